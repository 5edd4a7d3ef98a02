// Fills the item grid of the main window for one page of 2,000 and of 4,000 items with 20
// attributes each and prints the time a fill takes; the figure should grow linearly.
#include "frmmain.h"
#include "item_grid_widget.h"
#include "structure_table.h"
#include "widget_prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vellaro;

namespace {

constexpr int AttributeCount = 20;
constexpr int Repetitions = 5;

// A site with one page holding the attributes, one item type listing them all and the items,
// each with a value per attribute. Returns the page's Id.
qint32 fillTable(StructureTable& table, qint32 rootId, int itemCount) {
    const auto add = [&table](qint32 parent, qint32 kind, const QString& name) {
        const qint32 id = table.AddRecord(parent);
        StructRecord& record = table.edit(table.FindRecord(id));
        record.Kind = kind;
        record.Name = name;
        return id;
    };
    const qint32 site = add(rootId, StructKind::Site, QStringLiteral("Site"));
    const qint32 page = add(site, StructKind::Page, QStringLiteral("Page"));
    QList<qint32> attributes;
    for (int a = 0; a < AttributeCount; ++a)
        attributes << add(page, StructKind::Attribute, QStringLiteral("Attribute %1").arg(a));
    const qint32 type = add(page, StructKind::ItemType, QStringLiteral("Type"));
    table.findForEdit(type)->AttributeIds = attributes;
    for (int i = 0; i < itemCount; ++i) {
        const qint32 item = add(page, StructKind::Item, QStringLiteral("Item %1").arg(i));
        StructRecord* record = table.findForEdit(item);
        record->TypeId = type;
        for (int a = 0; a < AttributeCount; ++a)
            record->Values << QStringLiteral("value %1/%2").arg(i).arg(a);
    }
    return page;
}

double medianMilliseconds(frmMain& window, qint32 page) {
    std::vector<double> times;
    for (int r = 0; r < Repetitions; ++r) {
        QElapsedTimer timer;
        timer.start();
        window.FillGrid(page);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // leave the user's settings alone

    for (const int items : {2000, 4000}) {
        StructureTable table;
        WidgetPrompts prompts;
        frmMain window(MainServices{table, prompts}, QString());
        window.show();
        const qint32 page = fillTable(table, window.RootId, items);
        const double ms = medianMilliseconds(window, page);
        if (window.lv->rowCount() != items + 1 || window.lv->columnCount() != AttributeCount + 1) {
            std::fprintf(stderr, "grid has the wrong size\n");
            return 1;
        }
        std::printf("FillGrid %d items x %d attributes: %.1f ms (median of %d), %.2f us per cell\n",
                    items, AttributeCount, ms, Repetitions, ms * 1000.0 / (items * AttributeCount));
    }
    return 0;
}
