// Times the structure table's queries and cascade deletion at two table sizes; doubling the
// table should no more than roughly double any of the times.
#include "structure_table.h"

#include <QElapsedTimer>
#include <QList>
#include <cstdio>

using namespace vellaro;

namespace {
constexpr int Sites = 10;
constexpr int AttributesPerType = 10;
constexpr int ItemsPerPage = 39;
// The page, its attributes, its item type and its items: 1 + 10 + 1 + 39 = 51. build divides by
// this, so a record added to each page there has to be counted here too.
constexpr int RecordsPerPage = 1 + AttributesPerType + 1 + ItemsPerPage;

struct Built {
    StructureTable table;
    QList<qint32> pages;
    QList<qint32> items;
    QList<qint32> attributes; // per page, the same count; flattened
    QList<qint32> sites;
};

// AddRecord hands out the Id, and FindRecord turns it into the position that edit takes.
qint32 add(StructureTable& t, qint32 parent, qint32 kind, const QString& name) {
    const qint32 id = t.AddRecord(parent);
    StructRecord& r = t.edit(t.FindRecord(id));
    r.Kind = kind;
    r.Name = name;
    return id;
}

Built build(int targetRecords) {
    Built b;
    StructureTable& t = b.table;
    const qint32 root = add(t, 0, StructKind::Compilation, QStringLiteral("Bench"));
    // Both divisions round down, so the table stays a little below the target: 100,000 / 10 / 51
    // gives 196 pages per site and 1 + 10 * (1 + 196 * 51) = 99,971 records. A target below 510
    // would give no pages at all.
    const int pagesPerSite = targetRecords / Sites / RecordsPerPage;
    const QString value = QStringLiteral("A value of about fifty characters, give or take.");
    for (int s = 0; s < Sites; ++s) {
        const qint32 site = add(t, root, StructKind::Site, QStringLiteral("Site"));
        b.sites.append(site);
        for (int p = 0; p < pagesPerSite; ++p) {
            const qint32 page = add(t, site, StructKind::Page, QStringLiteral("Page"));
            b.pages.append(page);
            QList<qint32> attributeIds;
            for (int a = 0; a < AttributesPerType; ++a) {
                attributeIds.append(add(t, page, StructKind::Attribute, QStringLiteral("Attr")));
                b.attributes.append(attributeIds.last());
            }
            const qint32 type = add(t, page, StructKind::ItemType, QStringLiteral("Type"));
            t.findForEdit(type)->AttributeIds = attributeIds;
            for (int i = 0; i < ItemsPerPage; ++i) {
                const qint32 item = add(t, page, StructKind::Item, QStringLiteral("Item"));
                StructRecord* r = t.findForEdit(item);
                r->TypeId = type;
                for (int a = 0; a < attributeIds.size(); ++a)
                    r->Values.append(value);
                b.items.append(item);
            }
        }
    }
    return b;
}

struct Times {
    int records = 0;
    double find = 0, children = 0, values = 0, deletion = 0;
};

Times measure(int targetRecords) {
    Built b = build(targetRecords);
    StructureTable& t = b.table;
    Times times;
    times.records = t.StructureCount();
    QElapsedTimer timer;

    t.ListChildren(StructKind::Page, 0); // build the indexes outside the timings
    timer.start();
    // The three query loops add their results to sum, which is tested at the end. That keeps the
    // calls from being optimised away as having no effect.
    qint64 sum = 0;
    for (int p = 1; p <= t.StructureCount(); ++p)
        sum += t.FindRecord(t.record(p).Id);
    times.find = timer.nsecsElapsed() / 1e6;

    timer.start();
    for (const qint32 page : b.pages)
        sum += t.ListChildren(StructKind::Item, page).ids.size();
    times.children = timer.nsecsElapsed() / 1e6;

    timer.start();
    QString value;
    // Goes from the item to its type and then through the attributes the type lists, so the two
    // find calls count towards the time. At the small size, 76,440 items with ten attributes make
    // 764,400 GetItemValue calls.
    for (const qint32 item : b.items) {
        const StructRecord* r = t.find(item);
        const QList<qint32> attributeIds = t.find(r->TypeId)->AttributeIds;
        for (const qint32 attribute : attributeIds)
            sum += t.GetItemValue(item, attribute, value) ? 1 : 0;
    }
    times.values = timer.nsecsElapsed() / 1e6;

    timer.start();
    // Has to run last, and only once per table, because it removes records that the Ids in b refer
    // to. At the small size the site and its pages are 1 + 196 * 51 = 9,997 of the 99,971 records.
    t.DeleteRecord(b.sites.first());
    times.deletion = timer.nsecsElapsed() / 1e6;
    if (sum == 0 || t.StructureCount() >= times.records)
        std::fprintf(stderr, "unexpected result\n");
    return times;
}
} // namespace

int main() {
    const Times small = measure(100000);
    const Times large = measure(200000);
    std::printf("%-38s %12s %12s %7s\n", "model_bench (ms)", "small", "large", "ratio");
    // The cast keeps the fraction: 199,931 / 99,971 would be 1 in whole numbers but prints as
    // 2.00. The ratios in the rows below are to be read against this one.
    std::printf("%-38s %12d %12d %7.2f\n", "records", small.records, large.records,
                double(large.records) / small.records);
    auto row = [](const char* label, double a, double b) {
        std::printf("%-38s %12.2f %12.2f %7.2f\n", label, a, b, b / a);
    };
    row("FindRecord of every Id", small.find, large.find);
    row("ListChildren of every page", small.children, large.children);
    row("GetItemValue of every item cell", small.values, large.values);
    row("DeleteRecord of a site (a tenth)", small.deletion, large.deletion);
    return 0;
}
