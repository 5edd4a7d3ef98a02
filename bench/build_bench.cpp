// Times BuildPage on one page of 10,000 and of 20,000 items (one type, ten attributes, values
// of about fifty characters, a one-line item template with all ten markers). Doubling the
// items should no more than roughly double the time. Then one item whose values each hold the
// next attribute's marker twice: 18 attributes make a page of 131 KB, which must build in well
// under a second (filling is linear), and 40 attributes would grow past the page limit, which
// must be refused as quickly.
#include "page_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

using namespace vellaro;

namespace {

constexpr int Attributes = 10;
constexpr int Runs = 5;

qint32 add(StructureTable& table, qint32 parent, qint32 kind) {
    const qint32 id = table.AddRecord(parent);
    table.findForEdit(id)->Kind = kind;
    return id;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns the page's Id; the templates go into folder.
qint32 makePage(StructureTable& table, int items, const QString& folder) {
    const qint32 root = add(table, 0, StructKind::Compilation);
    const qint32 site = add(table, root, StructKind::Site);
    const qint32 page = add(table, site, StructKind::Page);
    const qint32 type = add(table, page, StructKind::ItemType);
    table.findForEdit(page)->Template = folder + QStringLiteral("/page.htm");
    table.findForEdit(type)->Template = folder + QStringLiteral("/item.htm");

    QByteArray itemTemplate = "<tr>";
    for (int a = 0; a < Attributes; ++a) {
        const qint32 attribute = add(table, page, StructKind::Attribute);
        StructRecord* record = table.findForEdit(attribute);
        record->Tag = QStringLiteral("field%1").arg(a);
        table.findForEdit(type)->AttributeIds.append(attribute);
        itemTemplate += "<td><!--VLRO:field" + QByteArray::number(a) + "--></td>";
    }
    itemTemplate += "</tr>\r\n";
    writeFile(folder + QStringLiteral("/item.htm"), itemTemplate);
    writeFile(folder + QStringLiteral("/page.htm"),
              "<html><body><table>\r\n<!--VLRO:BODY-->\r\n</table></body></html>\r\n");

    for (int i = 0; i < items; ++i) {
        const qint32 item = add(table, page, StructKind::Item);
        StructRecord* record = table.findForEdit(item);
        record->TypeId = type;
        for (int a = 0; a < Attributes; ++a)
            record->Values.append(
                QStringLiteral("Item %1, field %2: a value of about fifty chars.").arg(i).arg(a));
    }
    return page;
}

// The median of Runs builds, in milliseconds; the first build also creates the elements.
double timeBuilds(int items, const QString& folder, qint64& bytes) {
    StructureTable table;
    const qint32 page = makePage(table, items, folder);
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const BuildResult result = BuildPage(table, page, false);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (!result.written()) {
            std::fprintf(stderr, "build failed: %s\n", qPrintable(result.reason));
            return -1;
        }
        bytes = QFileInfo(result.outputFile).size();
        QFile::remove(result.outputFile);
        QFile::remove(result.outputFile.chopped(4));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One page, one item of `attributes` values, each holding the next attribute's marker twice.
qint64 timeChainedBuild(int attributes, const QString& folder, BuildResult::Outcome& outcome) {
    StructureTable table;
    const qint32 root = add(table, 0, StructKind::Compilation);
    const qint32 site = add(table, root, StructKind::Site);
    const qint32 page = add(table, site, StructKind::Page);
    const qint32 type = add(table, page, StructKind::ItemType);
    const QString pagePath = QDir(folder).filePath(QStringLiteral("chain-page.htm"));
    const QString itemPath = QDir(folder).filePath(QStringLiteral("chain-item.htm"));
    if (!writeFile(pagePath, "<!--VLRO:BODY-->") || !writeFile(itemPath, "<p><!--VLRO:c0--></p>"))
        return -1;
    table.findForEdit(page)->Template = pagePath;
    table.findForEdit(type)->Template = itemPath;
    QStringList values;
    for (int k = 0; k < attributes; ++k) {
        const qint32 attribute = add(table, page, StructKind::Attribute);
        table.findForEdit(attribute)->Tag = QStringLiteral("c%1").arg(k);
        table.findForEdit(type)->AttributeIds.append(attribute);
        values << (k + 1 < attributes ? QStringLiteral("<!--VLRO:c%1-->").arg(k + 1).repeated(2)
                                      : QStringLiteral("x"));
    }
    const qint32 item = add(table, page, StructKind::Item);
    table.findForEdit(item)->TypeId = type;
    table.findForEdit(item)->Values = values;
    QElapsedTimer clock;
    clock.start();
    const BuildResult result = BuildPage(table, page, false);
    const qint64 ms = clock.elapsed();
    outcome = result.outcome;
    QFile::remove(result.outputFile);
    return ms;
}

} // namespace

int main() {
    QTemporaryDir templates;
    QTemporaryDir outputs;
    if (!templates.isValid() || !outputs.isValid())
        return 1;
    qputenv("TMPDIR", outputs.path().toLocal8Bit());
    qputenv("SOURCE_DATE_EPOCH", "1700000000");

    double previous = 0;
    for (const int items : {10000, 20000}) {
        qint64 bytes = 0;
        const double ms = timeBuilds(items, templates.path(), bytes);
        if (ms < 0)
            return 1;
        std::printf("BuildPage, %5d items x %d attributes: %8.1f ms (median of %d), %6.1f us/item, "
                    "page %lld bytes",
                    items, Attributes, ms, Runs, ms * 1000 / items, static_cast<long long>(bytes));
        if (previous > 0)
            std::printf(", %.2fx the time for 2x the items", ms / previous);
        std::printf("\n");
        previous = ms;
    }

    // Targets: before the fill was linear, 18 attributes took 6.8 s and 20 over a minute. A
    // refused page has grown to about half the limit (some 100 MB) before the step that would
    // pass it, hence its larger target.
    bool met = true;
    for (const auto& [attributes, expected, targetMs] :
         {std::tuple{18, BuildResult::Written, qint64(500)},
          std::tuple{40, BuildResult::TooLarge, qint64(3000)}}) {
        BuildResult::Outcome outcome = BuildResult::NoSuchPage;
        const qint64 ms = timeChainedBuild(attributes, templates.path(), outcome);
        const bool ok = ms >= 0 && ms <= targetMs && outcome == expected;
        std::printf("BuildPage, one item of %d chained attributes: %lld ms (%s, target %lld ms)"
                    " %s\n",
                    attributes, static_cast<long long>(ms),
                    expected == BuildResult::Written ? "written" : "refused as too large",
                    static_cast<long long>(targetMs), ok ? "met" : "MISSED");
        met = met && ok;
    }
    return met ? 0 : 1;
}
