// Undo and redo in the main window: the Edit menu, Ctrl+Z and its companions, what the lists and
// the grid show afterwards, the file written after an undo, and the unsaved-changes question.
#include "compilation_file.h"
#include "file_bytes.h"
#include "frmProperties.h"
#include "frmSelection.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "modal_dialog_driver.h"
#include "table_builder.h"
#include "table_image.h"
#include "value_editor.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>
#include <functional>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// The ids are fixed so that a test can prove a record came back under its old id and not as a new
// one. Id 1 goes to the compilation in openSite.
constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, BodyId = 5, EntryId = 6, TeaserId = 7,
                 FirstId = 8, SecondId = 9, ThirdId = 10, AboutId = 11;

// One site with the pages Home and About. Home has the attributes Title and Body, the item types
// Entry (both) and Teaser (Title only) and the items First, Second and Third.
void addSite(StructureTable& table) {
    addWithId(table, SiteId, StructKind::Site, 1, "Site", 0);
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home", 0);
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title", 0);
    addWithId(table, BodyId, StructKind::Attribute, HomeId, "Body", 1);
    addItemType(table, EntryId, HomeId, {TitleId, BodyId}, "Entry");
    addItemType(table, TeaserId, HomeId, {TitleId}, "Teaser");
    // Values stand in the order of the type's AttributeIds: Entry lists Title then Body, so First
    // holds t1 for Title and b1 for Body, while Teaser has Title alone and Second a single value.
    addItem(table, FirstId, HomeId, EntryId, {"t1", "b1"}, "First");
    addItem(table, SecondId, HomeId, TeaserId, {"t2"}, "Second");
    addItem(table, ThirdId, HomeId, EntryId, {"t3", "b3"}, "Third");
    addWithId(table, AboutId, StructKind::Page, SiteId, "About", 1);
    table.findForEdit(FirstId)->Order = 0;
    table.findForEdit(SecondId)->Order = 1;
    table.findForEdit(ThirdId)->Order = 2;
    // The counters match what was just added: 1 site, 2 pages, 3 items, and 2 each of attributes
    // and item types. The numbers in new names agree with them, so cases() expects New Site1, New
    // Page2 and New Item3; adding a record here means changing both.
    table.counters = KindCounters{1, 2, 3, 2, 2};
}

// The compilation written to a file and opened from it, as a user would have it: no history,
// nothing unsaved, the page Home selected.
struct UndoWindow : MainWindowFixture {
    QTemporaryDir dir;
    QString path;

    // Builds the site in a table of its own, writes it to the file and lets the window read it
    // back. A test therefore starts from what opening gave, and path holds the bytes to compare a
    // later save with.
    frmMain& openSite() {
        StructureTable source;
        addWithId(source, 1, StructKind::Compilation, 0, "Compilation");
        addSite(source);
        path = dir.filePath("site.vl");
        QString error;
        // Failures are only warned of, because QVERIFY returns without a value and cannot be used
        // in a function that returns a reference.
        if (!SaveCompilation(source, path, nullptr, &error))
            qWarning("%s", qPrintable(error));
        frmMain& shown = show(path);
        // QApplication::focusWidget() is null while no window of the program is active. keyTarget
        // and the editor tests go by it, so the window has to be active before a test begins.
        shown.activateWindow();
        if (!QTest::qWaitForWindowActive(&shown))
            qWarning("the main window did not become active");
        return shown;
    }

    // Saves to the open file without a dialog, as F2 does after a change.
    QByteArray saved() {
        // Set by hand because a test may have undone everything; the save then still acts as it
        // does after a change.
        window->Modified = true;
        window->SaveCompilationFile();
        return FileBytes(path);
    }
};

// What the window shows: the lists with their selections and the grid with its current cell.
struct Shown {
    QStringList sites, pages, itemTypes, attributes;
    QList<int> selections;
    QList<QStringList> grid;
    QList<qint32> rowIds;
    int row = -1, column = -1;
    // The defaulted operator compares every member, so a field added above joins the comparison by
    // itself. shown() must then fill it at the same place, as it initialises by position.
    bool operator==(const Shown&) const = default;
};

Shown shown(const frmMain& w) {
    return Shown{
        comboNames(w.cb),
        listNames(w.lb[2]),
        listNames(w.lb[0]),
        listNames(w.lb[1]),
        {w.cb->currentIndex(), w.lb[2]->currentRow(), w.lb[0]->currentRow(), w.lb[1]->currentRow()},
        gridTexts(w.lv),
        gridRowIds(w),
        w.lv->currentRow(),
        w.lv->currentColumn()};
}

QString describe(const Shown& s) {
    QStringList rows;
    for (const QStringList& row : s.grid)
        rows << row.join(u',');
    // The arg() with four strings fills %1 to %4 in one go, and each arg() after it replaces the
    // lowest marker left. The calls must therefore stay in the order of the numbers: %5 to %8 the
    // selections, %9 the grid, %10 and %11 the cell.
    const QString text =
        QStringLiteral("sites %1; pages %2; types %3; attributes %4; selected %5 %6 %7 %8; grid "
                       "[%9]; cell %10,%11")
            .arg(s.sites.join(u','), s.pages.join(u','), s.itemTypes.join(u','),
                 s.attributes.join(u','))
            .arg(s.selections.value(0))
            .arg(s.selections.value(1))
            .arg(s.selections.value(2))
            .arg(s.selections.value(3))
            .arg(rows.join(u';'))
            .arg(s.row)
            .arg(s.column);
    return text;
}

// A macro and not a function, since QVERIFY2 has to return from the test itself on failure. Both
// arguments appear twice in it, so pass expressions that can be evaluated again without effect.
#define COMPARE_SHOWN(actual, expected)                                                            \
    QVERIFY2(                                                                                      \
        (actual) == (expected),                                                                    \
        qPrintable(                                                                                \
            QStringLiteral("shown: %1\nexpected: %2").arg(describe(actual), describe(expected))))

using Command = std::function<void(frmMain&, ScriptedPrompts&)>;

// Each command after the selection it needs; the grid row is chosen before the command runs.
struct Case {
    const char* name;
    // All three count from 0, but row 0 of the grid holds the headings: gridRow 1 is First, 2 is
    // Second and 3 is Third. That is why Delete Item at row 2 expects 'Second' in its undo text.
    int itemTypeRow, attributeRow, gridRow;
    Command command;
    QString undoText;
    // Add Attribute leaves the grid as it was; a redo shows the grid filled afresh.
    bool gridFilledOnRedo = false;
};

// The list is built at the first call and then kept, so the _data slot can pass a bare index and
// the test fetches the same entry by it.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"Add Site", 0, 0, 1, [](frmMain& w, ScriptedPrompts&) { w.mnuSiteAdd->trigger(); },
         "&Undo Add Site 'New Site1'"},
        {"Delete Site", 0, 0, 1,
         [](frmMain& w, ScriptedPrompts& p) {
             // trigger() runs the whole command before it returns, so the answer to its question
             // must be queued beforehand.
             p.queueMessage(Prompts::Answer::Yes);
             w.mnuSiteDel->trigger();
         },
         "&Undo Delete Site 'Site'"},
        {"Add Page", 0, 0, 1, [](frmMain& w, ScriptedPrompts&) { w.mnuPageAdd->trigger(); },
         "&Undo Add Page 'New Page2'"},
        {"Delete Page", 0, 0, 2, [](frmMain& w, ScriptedPrompts&) { w.mnuPageDel->trigger(); },
         "&Undo Delete Page 'Home'"},
        {"Add Item at a row", 0, 0, 2,
         [](frmMain& w, ScriptedPrompts&) { w.mnupItemTypeItemAdd->trigger(); },
         "&Undo Add Item 'New Item3'"},
        {"Delete Item", 0, 0, 2, [](frmMain& w, ScriptedPrompts&) { w.mnuItemDel->trigger(); },
         "&Undo Delete Item 'Second'"},
        {"Add Attribute", 0, 0, 1,
         [](frmMain& w, ScriptedPrompts&) { w.mnupAttributeAdd->trigger(); },
         "&Undo Add Attribute 'New Attribute2'", true},
        {"Delete Attribute", 0, 0, 1,
         [](frmMain& w, ScriptedPrompts&) { w.mnupAttributeDel->trigger(); },
         "&Undo Delete Attribute 'Title'"},
        {"Add Item type", 0, 0, 1,
         [](frmMain& w, ScriptedPrompts&) { w.mnupItemTypeAdd->trigger(); },
         "&Undo Add Item type 'New Item Type2'"},
        {"Delete Item type", 0, 0, 1,
         [](frmMain& w, ScriptedPrompts&) { w.mnupItemTypeDel->trigger(); },
         "&Undo Delete Item type 'Entry'"},
        {"Move Item Up", 0, 0, 3, [](frmMain& w, ScriptedPrompts&) { w.mnuItemUp->trigger(); },
         "&Undo Move Item Up 'Third'"},
        {"Move Item Down", 0, 0, 1, [](frmMain& w, ScriptedPrompts&) { w.mnuItemDown->trigger(); },
         "&Undo Move Item Down 'First'"},
        {"keypad plus", 0, 0, 2,
         [](frmMain& w, ScriptedPrompts&) {
             w.lv->setFocus();
             // The modifier tells the keypad's plus from the one on the main keys. Both keypad
             // cases start on Second, which has a neighbour on either side and can move both ways.
             QTest::keyClick(w.lv, Qt::Key_Plus, Qt::KeypadModifier);
         },
         "&Undo Move Item Up 'Second'"},
        {"keypad minus", 0, 0, 2,
         [](frmMain& w, ScriptedPrompts&) {
             w.lv->setFocus();
             QTest::keyClick(w.lv, Qt::Key_Minus, Qt::KeypadModifier);
         },
         "&Undo Move Item Down 'Second'"},
    };
    return all;
}

// Keys go where the user's keys go: to the widget with the focus, which may take them first.
QWidget* keyTarget(frmMain& window) {
    // With no focus at all, or a focus in another window such as a dialog, the key goes to the
    // main window.
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == &window ? focus : &window;
}

// The target is looked up at each press, so the current focus decides who sees Ctrl+Z first: an
// editor with typed text undoes its own typing, otherwise the window's step is taken back.
void pressUndo(frmMain& window) {
    QTest::keyClick(keyTarget(window), Qt::Key_Z, Qt::ControlModifier);
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    void deletePageThenCtrlZ();
    void eachCommandUndoneAndRedone_data();
    void eachCommandUndoneAndRedone();
    void valueEditUndone();
    void typingIsUndoneInTheEditorFirst();
    void propertiesChangeUndone();
    void itemTypePropertiesUndoneKeepsValues();
    void editMenuTextsAndStates();
    void undoToTheSavedStateLeavesNoUnsavedChanges();
    void newAndOpenClearTheHistory();
};

void TestUndo::deletePageThenCtrlZ() {
    UndoWindow f;
    frmMain& window = f.openSite();
    QCOMPARE(window.SelectedPageId(), HomeId);
    window.lv->setCurrentCell(2, 1);
    const Shown before = shown(window);
    // The table and the display are captured apart, because an undo could restore the one and
    // leave the other stale.
    const TableImage image = ImageOf(f.table);
    const QByteArray file = FileBytes(f.path);

    window.mnuPageDel->trigger();
    QCOMPARE(listNames(window.lb[2]), QStringList{"About"});
    QCOMPARE(window.lv->rowCount(), 1);

    // Puts the focus outside the value editor, which would otherwise get Ctrl+Z first.
    window.lv->setFocus();
    pressUndo(window);
    VERIFY_TABLE_IMAGE(image, f.table);
    COMPARE_SHOWN(shown(window), before);
    QCOMPARE(gridRowIds(window), (QList<qint32>{FirstId, SecondId, ThirdId}));
    // Undo leaves the Modified flag set even though the table is back to what the file holds.
    // HasUnsavedChanges() goes by the state reached instead, as eachCommandUndoneAndRedone checks.
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    // Saved after the undo, the file is the file before the deletion, byte for byte.
    QCOMPARE(f.saved(), file);

    // Redo by either key takes the page away again.
    for (const QKeyCombination redo :
         {QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
          QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)}) {
        // The save above must not have cost the step its redo. Each pass ends with an undo, so the
        // second key starts from the same state as the first.
        QTest::keyClick(keyTarget(window), redo.key(), redo.keyboardModifiers());
        QCOMPARE(listNames(window.lb[2]), QStringList{"About"});
        QCOMPARE(f.table.FindRecord(HomeId), 0);
        QCOMPARE(f.table.FindRecord(FirstId), 0);
        pressUndo(window);
        VERIFY_TABLE_IMAGE(image, f.table);
    }
}

void TestUndo::eachCommandUndoneAndRedone_data() {
    QTest::addColumn<int>("index");
    for (std::size_t k = 0; k < cases().size(); ++k)
        QTest::newRow(cases()[k].name) << int(k);
}

void TestUndo::eachCommandUndoneAndRedone() {
    QFETCH(int, index);
    const Case& c = cases()[index];
    UndoWindow f;
    frmMain& window = f.openSite();
    window.lb[0]->setCurrentRow(c.itemTypeRow);
    window.lb[1]->setCurrentRow(c.attributeRow);
    window.lv->setCurrentCell(c.gridRow, 1);
    const Shown before = shown(window);
    const TableImage image = ImageOf(f.table);
    const QByteArray file = FileBytes(f.path);

    c.command(window, f.prompts);
    const Shown after = shown(window);
    const TableImage changed = ImageOf(f.table);
    // Without a real change here, the comparisons after the undo would pass for nothing.
    QVERIFY(!ImageDifference(image, changed).isEmpty());
    QCOMPARE(window.mnuEditUndo->text(), c.undoText);
    QVERIFY(window.HasUnsavedChanges());

    window.mnuEditUndo->trigger();
    VERIFY_TABLE_IMAGE(image, f.table);
    COMPARE_SHOWN(shown(window), before);
    QVERIFY(!window.HasUnsavedChanges());

    window.mnuEditRedo->trigger();
    VERIFY_TABLE_IMAGE(changed, f.table);
    Shown expected = after;
    // The expected grid is read from the window itself here, so comparing it proves nothing; the
    // check of the last heading, New Attribute2, takes over that work. The other fields are still
    // compared with the state after the command.
    if (c.gridFilledOnRedo) {
        expected.grid = gridTexts(window.lv);
        QCOMPARE(expected.grid.first().last(), QStringLiteral("New Attribute2"));
    }
    COMPARE_SHOWN(shown(window), expected);

    window.mnuEditUndo->trigger();
    QCOMPARE(f.saved(), file);
}

void TestUndo::valueEditUndone() {
    UndoWindow f;
    frmMain& window = f.openSite();
    window.lv->setCurrentCell(1, 2);
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    QTest::keyClicks(window.tb, "new body");
    // Typed text stays in the editor until the current cell changes; moving from First's Body to
    // another row stores it and makes the undo step.
    window.lv->setCurrentCell(3, 1);
    QCOMPARE(window.lv->cellText(1, 2), QStringLiteral("new body"));
    QCOMPARE(window.mnuEditUndo->text(), QStringLiteral("&Undo Edit value"));

    // The editor now holds the cell just entered, with nothing typed: Ctrl+Z there is the
    // window's.
    QCOMPARE(QApplication::focusWidget(), window.tb);
    pressUndo(window);
    QString value;
    QVERIFY(f.table.GetItemValue(FirstId, BodyId, value));
    QCOMPARE(value, QStringLiteral("b1"));
    QCOMPARE(window.lv->cellText(1, 2), QStringLiteral("b1"));
    // The edited cell is current again, loaded in the editor.
    QCOMPARE(window.lv->currentRow(), 1);
    QCOMPARE(window.lv->currentColumn(), 2);
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("b1"));
    QCOMPARE(window.mnuEditRedo->text(), QStringLiteral("&Redo Edit value"));
    QVERIFY(!window.HasUnsavedChanges());

    window.mnuEditRedo->trigger();
    QVERIFY(f.table.GetItemValue(FirstId, BodyId, value));
    QCOMPARE(value, QStringLiteral("new body"));
    QCOMPARE(window.lv->cellText(1, 2), QStringLiteral("new body"));
}

void TestUndo::typingIsUndoneInTheEditorFirst() {
    UndoWindow f;
    frmMain& window = f.openSite();
    window.mnuItemDel->trigger(); // a step on the stack that Ctrl+Z must not take yet
    window.lv->setCurrentCell(1, 1);
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    QTest::keyClicks(window.tb, "abc");
    QCOMPARE(QApplication::focusWidget(), window.tb);
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("abc"));
    pressUndo(window);
    // Only a difference from abc is asked for, as how much typing one undo takes back is up to the
    // editor widget. The window's stack must still hold its one step.
    QVERIFY(window.tb->toPlainText() != QStringLiteral("abc"));
    QCOMPARE(window.UndoStack->count(), 1);
    QCOMPARE(window.mnuEditUndo->text(), QStringLiteral("&Undo Delete Item 'Second'"));

    // Typing pending but the Edit menu used: the typed value is the change Undo takes back.
    QTest::keyClicks(window.tb, "xyz");
    // The menu command first stores the pending text as a step of its own and then undoes that
    // step. So the title is t1 again and the stack counts 2: the deletion, still in force, and the
    // undone edit, which QUndoStack::count() includes.
    window.mnuEditUndo->trigger();
    QString value;
    QVERIFY(f.table.GetItemValue(FirstId, TitleId, value));
    QCOMPARE(value, QStringLiteral("t1"));
    QCOMPARE(window.mnuEditRedo->text(), QStringLiteral("&Redo Edit value"));
    QCOMPARE(window.UndoStack->count(), 2);
}

void TestUndo::propertiesChangeUndone() {
    UndoWindow f;
    frmMain& window = f.openSite();
    const Shown before = shown(window);
    const TableImage image = ImageOf(f.table);
    // Triggering the menu entry returns only after the dialog has closed, so the handler is set up
    // first. The checks after the redo show where the fields go: tb_9 into the page's Name, tb_8
    // into its Template.
    const auto ran = OnNextModal<frmProperties>(&window, [](frmProperties* dialog) {
        dialog->findChild<QLineEdit*>("tb_9")->setText("Start & more");
        dialog->findChild<QLineEdit*>("tb_8")->setText("start.htm");
        dialog->findChild<QPushButton*>("com_0")->click();
    });
    window.mnuPageProp->trigger();
    QVERIFY(*ran);
    QCOMPARE(listNames(window.lb[2]), (QStringList{"Start & more", "About"}));
    QCOMPARE(window.mnuEditUndo->text(), QStringLiteral("&Undo Page properties 'Home'"));

    window.mnuEditUndo->trigger();
    VERIFY_TABLE_IMAGE(image, f.table);
    COMPARE_SHOWN(shown(window), before);
    QCOMPARE(window.mnuEditRedo->text(), QStringLiteral("&Redo Page properties 'Home'"));
    window.mnuEditRedo->trigger();
    QCOMPARE(f.table.find(HomeId)->Name, QStringLiteral("Start & more"));
    QCOMPARE(f.table.find(HomeId)->Template, QStringLiteral("start.htm"));
    // The next step names the page by its new name, its '&' shown as written.
    const auto again = OnNextModal<frmProperties>(&window, [](frmProperties* dialog) {
        dialog->findChild<QLineEdit*>("tb_9")->setText("Home");
        dialog->findChild<QPushButton*>("com_0")->click();
    });
    window.mnuPageProp->trigger();
    QVERIFY(*again);
    // A single & in a menu text marks a key letter and is not shown, so the step's text doubles
    // it: the name Start & more is written as Start && more.
    QCOMPARE(window.mnuEditUndo->text(), QStringLiteral("&Undo Page properties 'Start && more'"));

    // OK without a change is no step.
    const auto unchanged = OnNextModal<frmProperties>(
        &window, [](frmProperties* dialog) { dialog->findChild<QPushButton*>("com_0")->click(); });
    const int steps = window.UndoStack->count();
    window.mnuPageProp->trigger();
    QVERIFY(*unchanged);
    QCOMPARE(window.UndoStack->count(), steps);
}

void TestUndo::itemTypePropertiesUndoneKeepsValues() {
    UndoWindow f;
    frmMain& window = f.openSite();
    window.lb[0]->setCurrentRow(0); // Entry: Title, Body
    const TableImage image = ImageOf(f.table);
    const auto ran = OnNextModal<frmProperties>(&window, [](frmProperties* dialog) {
        auto* list = dialog->findChild<QListWidget*>("lb_0");
        // Row 0 is Title; comb_1 takes the chosen attribute out of the item type, which leaves
        // Body alone.
        list->item(0)->setSelected(true);
        dialog->findChild<QPushButton*>("comb_1")->click();
        dialog->findChild<QPushButton*>("com_0")->click();
    });
    window.mnupItemTypeProp->trigger();
    QVERIFY(*ran);
    // Losing Title also takes its value out of the items: First goes from t1, b1 to b1 alone. Undo
    // therefore has to bring back a value that the changed record no longer holds.
    QCOMPARE(f.table.find(FirstId)->Values, QStringList{"b1"});

    window.mnuEditUndo->trigger();
    VERIFY_TABLE_IMAGE(image, f.table);
    QCOMPARE(window.lv->cellText(1, 1), QStringLiteral("t1"));
    window.mnuEditRedo->trigger();
    QCOMPARE(f.table.find(EntryId)->AttributeIds, QList<qint32>{BodyId});
    QCOMPARE(f.table.find(ThirdId)->Values, QStringList{"b3"});
}

void TestUndo::editMenuTextsAndStates() {
    UndoWindow f;
    frmMain& window = f.openSite();
    QMenu* edit = window.findChild<QMenu*>("mnuEdit");
    QVERIFY(edit);
    QCOMPARE(edit->title(), QStringLiteral("&Edit"));
    const QList<QAction*> entries = edit->actions();
    // The size is checked before the entries are indexed: a failed QCOMPARE ends the test, so a
    // shorter menu is not read past its end.
    QCOMPARE(entries.size(), 9);
    QCOMPARE(entries[0], window.mnuEditUndo);
    QCOMPARE(entries[1], window.mnuEditRedo);
    QVERIFY(entries[2]->isSeparator());
    QCOMPARE(entries[3], window.mnuEditCut);
    QCOMPARE(entries[4], window.mnuEditCopy);
    QCOMPARE(entries[5], window.mnuEditPaste);
    QCOMPARE(entries[6], window.mnuEditPasteCells);
    QVERIFY(entries[7]->isSeparator());
    QCOMPARE(entries[8], window.mnuEditReplace);
    QCOMPARE(window.mnuEditUndo->shortcuts(),
             QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QCOMPARE(window.mnuEditRedo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));

    const auto state = [&] {
        return QStringList{
            window.mnuEditUndo->text(), window.mnuEditUndo->isEnabled() ? "on" : "off",
            window.mnuEditRedo->text(), window.mnuEditRedo->isEnabled() ? "on" : "off"};
    };
    QCOMPARE(state(), (QStringList{"&Undo", "off", "&Redo", "off"}));
    // Ctrl+Z with nothing to undo changes nothing.
    pressUndo(window);
    QVERIFY(!window.HasUnsavedChanges());

    window.mnuPageDel->trigger();
    QCOMPARE(state(), (QStringList{"&Undo Delete Page 'Home'", "on", "&Redo", "off"}));
    // With Home gone, About is selected without the test's doing, so the same command now deletes
    // About.
    window.mnuPageDel->trigger();
    QCOMPARE(state(), (QStringList{"&Undo Delete Page 'About'", "on", "&Redo", "off"}));
    pressUndo(window);
    QCOMPARE(state(),
             (QStringList{"&Undo Delete Page 'Home'", "on", "&Redo Delete Page 'About'", "on"}));
    // Steps are undone in reverse order, so redo now offers Home's deletion, with About's waiting
    // behind it.
    pressUndo(window);
    QCOMPARE(state(), (QStringList{"&Undo", "off", "&Redo Delete Page 'Home'", "on"}));
    // A new change after undo drops what could have been redone.
    window.mnuSiteAdd->trigger();
    QCOMPARE(state(), (QStringList{"&Undo Add Site 'New Site1'", "on", "&Redo", "off"}));
}

void TestUndo::undoToTheSavedStateLeavesNoUnsavedChanges() {
    UndoWindow f;
    frmMain& window = f.openSite();
    window.mnuSiteAdd->trigger();
    window.mnuPageDel->trigger();
    QVERIFY(window.HasUnsavedChanges());
    // Saving makes the point after both steps the saved one. From here on a step away from it
    // counts as unsaved and the way back to it as saved.
    const QByteArray savedBoth = f.saved();
    QVERIFY(!window.HasUnsavedChanges());

    // Back behind the saved state is unsaved again, and so is a redo past it.
    window.mnuEditUndo->trigger();
    QVERIFY(window.HasUnsavedChanges());
    f.prompts.queueMessage(Prompts::Answer::No);
    QVERIFY(!window.ConfirmDiscardChanges());
    QCOMPARE(f.prompts.asked.size(), 1);
    window.mnuEditRedo->trigger();
    QVERIFY(!window.HasUnsavedChanges());
    // At the saved state the answer is true without a question, so the count of questions stays at
    // the one asked above.
    QVERIFY(window.ConfirmDiscardChanges());
    QCOMPARE(f.prompts.asked.size(), 1);

    // The Modified flag still says modified, so F2 writes to the open file without a dialog.
    QVERIFY(window.Modified);
    QTest::keyClick(&window, Qt::Key_F2);
    QVERIFY(f.prompts.askedOfKind(ScriptedPrompts::Kind::Save).isEmpty());
    QCOMPARE(FileBytes(f.path), savedBoth);
}

void TestUndo::newAndOpenClearTheHistory() {
    UndoWindow f;
    frmMain& window = f.openSite();
    window.mnuPageDel->trigger();
    f.prompts.queueMessage(Prompts::Answer::Yes);
    window.mnuFileNew->trigger();
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(window.UndoStack->count(), 0);
    QVERIFY(!window.mnuEditUndo->isEnabled());
    QVERIFY(!window.HasUnsavedChanges());

    // A step has to exist first, or the empty stack after opening would prove nothing.
    // OpenCompilationFile() is then called directly, with this step unsaved and no answer queued.
    window.mnuSiteAdd->trigger();
    QVERIFY(window.UndoStack->canUndo());
    QVERIFY(window.OpenCompilationFile(f.path));
    QCOMPARE(window.UndoStack->count(), 0);
    QVERIFY(!window.HasUnsavedChanges());
    QCOMPARE(window.mnuEditUndo->text(), QStringLiteral("&Undo"));
}

// QTEST_MAIN supplies a main() with a QApplication, which has to exist before the first widget is
// made.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
