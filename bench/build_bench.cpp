// Times BuildPage on one page of 10,000 and of 20,000 items (one type, ten attributes, values
// of about fifty characters, a one-line item template with all ten markers). Doubling the
// items should no more than roughly double the time.
#include "page_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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
    return 0;
}
