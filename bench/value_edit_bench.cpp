// Enters a cell whose value is 2 MB of HTML, types into the value box and stores the value by
// entering the next cell, with HTML highlighting and spelling on, as a user would; prints the
// time of each step until the window has handled every event it caused.
#include "frmmain.h"
#include "html_highlighter.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "spell_checker.h"
#include "structure_table.h"
#include "value_editor_panel.h"
#include "widget_prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace vellaro;

namespace {

constexpr qsizetype ValueBytes = 2 * 1024 * 1024;
constexpr int Repetitions = 5;

QString largeValue() {
    const QString paragraph = QStringLiteral(
        "<p>Our <strong>sourdough</strong> rye bread is baked before the boats go out, with "
        "flour from the <a href=\"mill.html\">Linden mill</a> and a crust you can hear. "
        "Misspeled words and <em>emphasis</em> here and there.</p>\r\n");
    QString value;
    value.reserve(ValueBytes + paragraph.size());
    while (value.size() < ValueBytes)
        value += paragraph;
    return value;
}

// The page's Id: one type with two attributes and three items, the second item's first value
// the large one.
qint32 fillTable(StructureTable& table, qint32 rootId, const QString& large) {
    const auto add = [&table](qint32 parent, qint32 kind, const QString& name) {
        const qint32 id = table.AddRecord(parent);
        StructRecord& record = table.edit(table.FindRecord(id));
        record.Kind = kind;
        record.Name = name;
        return id;
    };
    const qint32 site = add(rootId, StructKind::Site, QStringLiteral("Site"));
    const qint32 page = add(site, StructKind::Page, QStringLiteral("Page"));
    const qint32 text = add(page, StructKind::Attribute, QStringLiteral("Text"));
    const qint32 title = add(page, StructKind::Attribute, QStringLiteral("Title"));
    const qint32 type = add(page, StructKind::ItemType, QStringLiteral("Type"));
    table.findForEdit(type)->AttributeIds = {text, title};
    for (int i = 0; i < 3; ++i) {
        const qint32 item = add(page, StructKind::Item, QStringLiteral("Item %1").arg(i));
        StructRecord* record = table.findForEdit(item);
        record->TypeId = type;
        record->Values = {i == 1 ? large : QStringLiteral("short"), QStringLiteral("title")};
    }
    return page;
}

// The processor time of this thread, which other processes on a busy machine do not inflate.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct StepTime {
    double wall = 0;
    double processor = 0;
};

// Runs step and then every event it caused (painting, timers that fire at once).
StepTime timeOf(const std::function<void()>& step) {
    QElapsedTimer timer;
    const double before = threadMilliseconds();
    timer.start();
    step();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return {double(timer.nsecsElapsed()) / 1e6, threadMilliseconds() - before};
}

// The medians of the wall and processor times, as text.
QString medians(std::vector<StepTime> times) {
    std::vector<double> wall, processor;
    for (const StepTime& t : times) {
        wall.push_back(t.wall);
        processor.push_back(t.processor);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    return QStringLiteral("%1 ms (processor %2 ms)")
        .arg(wall[wall.size() / 2], 0, 'f', 1)
        .arg(processor[processor.size() / 2], 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // leave the user's settings alone

    StructureTable table;
    WidgetPrompts prompts;
    frmMain window(MainServices{table, prompts}, QString());
    window.resize(1200, 800);
    window.show();
    // A real dictionary when one is installed, else the tests' small one, so that spelling runs
    // as it does for a user.
    SpellChecker& spelling = window.valueEditor().spelling();
    const QString tests = QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                          QStringLiteral("/../tests/data/spelling");
    if (spelling.loadLanguage(QStringLiteral("en_US")) ||
        spelling.loadLanguage(QStringLiteral("en_ZZ"), tests))
        window.valueEditor().highlighter()->setSpellChecker(&spelling);
    else
        std::fprintf(stderr, "no dictionary: spelling is off\n");
    std::printf("spelling with %s\n", qPrintable(spelling.language()));

    const QString large = largeValue();
    const qint32 page = fillTable(table, window.RootId, large);
    window.RefreshAll();
    window.FillGrid(page);
    QCoreApplication::processEvents();

    std::vector<StepTime> enter, store, leave;
    for (int r = 0; r < Repetitions; ++r) {
        window.lv->setCurrentCell(1, 1);
        QCoreApplication::processEvents();
        // Entering the cell loads the value into the box.
        enter.push_back(timeOf([&] { window.lv->setCurrentCell(2, 1); }));
        if (window.tb->toPlainText().size() < ValueBytes / 2) {
            std::fprintf(stderr, "the value box does not hold the value\n");
            return 1;
        }
        // A change at the end, then the next cell stores it.
        QTextCursor cursor = window.tb->textCursor();
        cursor.movePosition(QTextCursor::End);
        window.tb->setTextCursor(cursor);
        window.tb->insertPlainText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        store.push_back(timeOf([&] { window.lv->setCurrentCell(3, 1); }));
        QString stored;
        table.GetItemValue(window.GridRowId(2), window.lv->gridModel()->attributeId(1), stored);
        if (stored.size() != large.size() + 1 + r) {
            std::fprintf(stderr, "the value was not stored\n");
            return 1;
        }
        // Entering it again and leaving it unchanged.
        window.lv->setCurrentCell(2, 1);
        QCoreApplication::processEvents();
        leave.push_back(timeOf([&] { window.lv->setCurrentCell(1, 1); }));
    }
    std::printf("2 MB value: enter the cell %s, store a change %s, leave it unchanged %s "
                "(medians of %d)\n",
                qPrintable(medians(enter)), qPrintable(medians(store)), qPrintable(medians(leave)),
                Repetitions);
    return 0;
}
