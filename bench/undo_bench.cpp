// Times deleting a page of 10,000 items from a 200,000-record table as one undoable change, its
// undo and its redo, and weighs what the history holds: the removed records with their
// positions, nothing of the rest of the table.
#include "resident_memory.h"
#include "structure_table.h"
#include "table_change.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <cstdio>

using namespace vellaro;

namespace {
constexpr int TableRecords = 200000;
constexpr int BigPageItems = 10000;
constexpr int AttributesPerType = 10;
constexpr int ItemsPerPage = 39;
constexpr int Runs = 5;

qint32 add(StructureTable& t, qint32 parent, qint32 kind) {
    const qint32 id = t.AddRecord(parent);
    StructRecord& r = t.edit(t.FindRecord(id));
    r.Kind = kind;
    r.Name = QStringLiteral("Record %1").arg(id);
    return id;
}

// A page with its attributes, one item type and items, each item with one value per attribute.
qint32 addPage(StructureTable& t, qint32 site, int items) {
    const qint32 page = add(t, site, StructKind::Page);
    QList<qint32> attributeIds;
    for (int a = 0; a < AttributesPerType; ++a)
        attributeIds.append(add(t, page, StructKind::Attribute));
    const qint32 type = add(t, page, StructKind::ItemType);
    t.findForEdit(type)->AttributeIds = attributeIds;
    for (int i = 0; i < items; ++i) {
        const qint32 item = add(t, page, StructKind::Item);
        StructRecord* r = t.findForEdit(item);
        r->TypeId = type;
        for (int a = 0; a < AttributesPerType; ++a)
            r->Values.append(
                QStringLiteral("Value %1 of item %2, about forty characters").arg(a).arg(item));
    }
    return page;
}

// The big page stands in the middle of the table, so that records before and after it move.
qint32 build(StructureTable& t) {
    const qint32 root = add(t, 0, StructKind::Compilation);
    const qint32 site = add(t, root, StructKind::Site);
    const int recordsPerPage = 1 + AttributesPerType + 1 + ItemsPerPage;
    const int bigPageRecords = 1 + AttributesPerType + 1 + BigPageItems;
    const int smallPages = (TableRecords - 2 - bigPageRecords) / recordsPerPage;
    qint32 bigPage = 0;
    for (int p = 0; p < smallPages; ++p) {
        if (p == smallPages / 2)
            bigPage = addPage(t, site, BigPageItems);
        addPage(t, site, ItemsPerPage);
    }
    // Filled up to the exact count with items on the last page.
    const qint32 last = t.record(t.StructureCount()).ParentId;
    while (t.StructureCount() < TableRecords)
        add(t, last, StructKind::Item);
    return bigPage;
}

// A cheap fingerprint of the table, to check that undo gives back what was there.
quint64 fingerprint(const StructureTable& t) {
    quint64 sum = quint64(t.StructureCount());
    for (int p = 1; p <= t.StructureCount(); ++p) {
        const StructRecord& r = t.record(p);
        sum = sum * 1000003u + quint64(r.Id) * 31u + quint64(r.ParentId) + quint64(r.Values.size());
    }
    return sum;
}

double ms(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main() {
    StructureTable t;
    const qint32 page = build(t);
    const quint64 original = fingerprint(t);
    const int pageRecords = int(t.ListChildren(StructKind::Item, page).ids.size() +
                                t.ListChildren(StructKind::Attribute, page).ids.size() +
                                t.ListChildren(StructKind::ItemType, page).ids.size() + 1);
    std::printf("table: %d records; page %d holds %d records (%d items)\n", t.StructureCount(),
                page, pageRecords, BigPageItems);

    double plain = 1e300, recorded = 1e300, undo = 1e300, redo = 1e300;
    qint64 held = 0, residentDelta = 0;
    for (int run = 0; run < Runs; ++run) {
        // The deletion without a recording, for comparison, on a copy built the same way.
        {
            StructureTable copy;
            build(copy);
            copy.FindRecord(1);
            QElapsedTimer timer;
            timer.start();
            copy.DeleteRecord(page);
            plain = std::min(plain, ms(timer));
        }
        const qint64 residentBefore = bench::ResidentKiB();
        QElapsedTimer timer;
        timer.start();
        TableRecording recording(t);
        t.DeleteRecord(page);
        TableChange change = recording.finish();
        recorded = std::min(recorded, ms(timer));
        held = change.heldBytes();
        residentDelta = bench::ResidentKiB() - residentBefore;

        timer.restart();
        change.undo(t);
        undo = std::min(undo, ms(timer));
        if (fingerprint(t) != original) {
            std::printf("undo did not give back the table\n");
            return 1;
        }
        t.FindRecord(page); // the lookup index is rebuilt on first use, as the grid would
        timer.restart();
        change.redo(t);
        redo = std::min(redo, ms(timer));
        change.undo(t);
    }

    // One value edit, for scale.
    TableRecording edit(t);
    t.SetItemValue(t.ListChildren(StructKind::Item, page).ids.first(),
                   t.ListChildren(StructKind::Attribute, page).ids.first(), QStringLiteral("x"));
    const TableChange valueEdit = edit.finish();

    std::printf("delete page, no recording:   %8.2f ms\n", plain);
    std::printf("delete page, recorded:       %8.2f ms\n", recorded);
    std::printf("undo (records put back):     %8.2f ms\n", undo);
    std::printf("redo (records taken again):  %8.2f ms\n", redo);
    std::printf("history of the deletion:     %8.2f MB held (%lld bytes per removed record); "
                "resident memory grew by %lld kB while recording\n",
                held / 1048576.0, held / pageRecords, residentDelta);
    std::printf("history of one value edit:   %8lld bytes\n", valueEdit.heldBytes());
    std::printf("(best of %d runs)\n", Runs);
    return 0;
}
