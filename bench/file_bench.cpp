// Times saving and loading a compilation file against copying the same file with the system's
// `cp`, at 200,000 and 400,000 structure records; twice the records should take about twice
// the time.
#include "compilation_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vellaro;

namespace {
// Four sites of 50 pages make 200 pages, and each page brings five records before any items:
// itself, three attributes and one type. With the root and the sites that is 1,005 fixed records,
// so the records argument of makeCompilation has to be larger than that.
constexpr int Sites = 4;
constexpr int PagesPerSite = 50;
constexpr int AttributesPerPage = 3;
constexpr int Rounds = 3;

// Appends a finished record under the Id the caller chose. The caller counts Ids up from 1, so
// they are unique, parents come before their children and Order rises with the Id.
qint32 add(StructureTable& table, qint32 id, qint32 parent, qint32 kind, const QString& name) {
    StructRecord record;
    record.Id = id;
    record.ParentId = parent;
    record.Kind = kind;
    record.Name = name;
    record.Order = id;
    table.AppendRecord(std::move(record));
    return id;
}

// About `records` structure records: sites, pages, three attributes and one item type per
// page, the rest items with three values, one of them long enough to need three file records.
StructureTable makeCompilation(int records) {
    StructureTable table;
    qint32 id = 0;
    const qint32 root = add(table, ++id, 0, StructKind::Compilation, QStringLiteral("Bench"));
    const int pages = Sites * PagesPerSite;
    // The fixed records come off first and integer division splits the rest: for 200,000 records,
    // 198,995 / 200 gives 994 items a page and leaves 195 over.
    const int itemsPerPage = (records - 1 - Sites - pages * (2 + AttributesPerPage)) / pages;
    const QString shortValue = QStringLiteral("A short value");
    const QString mediumValue = QStringLiteral("<p>A paragraph of some eighty characters, "
                                               "as item values often are.</p>");
    const QString longValue = QString(450, QLatin1Char('x'));
    for (int s = 0; s < Sites; ++s) {
        const qint32 site = add(table, ++id, root, StructKind::Site, QStringLiteral("Site"));
        table.findForEdit(site)->FtpTarget = QStringLiteral("ftp.example.org");
        for (int p = 0; p < PagesPerSite; ++p) {
            const qint32 page = add(table, ++id, site, StructKind::Page, QStringLiteral("Page"));
            table.findForEdit(page)->Template = QStringLiteral("/srv/templates/page.html");
            QList<qint32> attributes;
            for (int a = 0; a < AttributesPerPage; ++a) {
                attributes.append(
                    add(table, ++id, page, StructKind::Attribute, QStringLiteral("Attribute")));
                table.findForEdit(attributes.last())->Tag = QStringLiteral("TAG");
            }
            const qint32 type = add(table, ++id, page, StructKind::ItemType, QStringLiteral("T"));
            table.findForEdit(type)->AttributeIds = attributes;
            // The last page takes what the even split leaves over.
            const bool lastPage = s == Sites - 1 && p == PagesPerSite - 1;
            // id equals the number of records appended so far, so the difference is exactly what
            // is still missing: at 200,000 records the last page gets 200,000 - 198,811 = 1,189
            // items, which is 994 plus the 195 left over.
            const int items = lastPage ? records - id : itemsPerPage;
            for (int i = 0; i < items; ++i) {
                const qint32 item = add(table, ++id, page, StructKind::Item, QStringLiteral("I"));
                StructRecord* r = table.findForEdit(item);
                r->TypeId = type;
                // One value for each attribute the type lists, so this list has to change along
                // with AttributesPerPage. Only items 0, 10, 20 and so on get the 450-character
                // value, 100 of them on a page of 994.
                r->Values = {shortValue, mediumValue, i % 10 == 0 ? longValue : shortValue};
            }
        }
    }
    return table;
}

// The best of a few rounds, in milliseconds.
double bestOf(const std::function<void()>& step) {
    // Starts above any real time, so the first round replaces it.
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        step();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

struct Figures {
    double save = 0;
    double load = 0;
    double copy = 0;
};

bool measure(int records, Figures& figures) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.vl"));
    const QString copyPath = dir.filePath(QStringLiteral("copy.vl"));
    const StructureTable table = makeCompilation(records);
    bool ok = true;
    QString message;
    // The call stands to the left of ok so that each round really runs, even after a failed one,
    // while a single failure still leaves ok false. Saving has to come first, since loading and cp
    // both read the file it writes.
    figures.save = bestOf([&] { ok = SaveCompilation(table, path, nullptr, &message) && ok; });
    StructureTable loaded;
    figures.load =
        bestOf([&] { ok = LoadCompilation(loaded, path, FormatV12, nullptr, &message) && ok; });
    figures.copy = bestOf([&] {
        // execute waits for cp to end and returns its exit code, or a negative value if it crashed
        // or could not start. The time therefore includes starting the process.
        ok = QProcess::execute(QStringLiteral("cp"), {path, copyPath}) == 0 && ok;
    });
    if (!ok || loaded.StructureCount() != table.StructureCount()) {
        std::fprintf(stderr, "file_bench: %s\n", qPrintable(message));
        return false;
    }
    std::printf("%7d records, %6.1f MB: save %8.1f ms, load %8.1f ms, cp %6.1f ms; "
                "save/cp %5.1f, load/cp %5.1f\n",
                table.StructureCount(), QFileInfo(path).size() / 1e6, figures.save, figures.load,
                figures.copy, figures.save / figures.copy, figures.load / figures.copy);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Figures small;
    Figures large;
    if (!measure(200000, small) || !measure(400000, large))
        return 1;
    std::printf("400,000 / 200,000 records: save x%.2f, load x%.2f, cp x%.2f\n",
                large.save / small.save, large.load / small.load, large.copy / small.copy);
    return 0;
}
