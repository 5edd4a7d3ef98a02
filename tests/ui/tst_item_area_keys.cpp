// The keys of the item area as a person types them: Add Item leaves typing in the new item,
// keypad + and - and Alt+Up/Down move the current item visibly, a stray key never replaces a
// whole value, Ctrl+V pastes cells or text by what the clipboard holds, the file and edit keys,
// new list entries chosen at once, renamed columns, and Tab passing over cells without a value.
#include "frmProperties.h"
#include "frmSelection.h"
#include "item_grid_controller.h"
#include "item_grid_model.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "modal_dialog_driver.h"
#include "tab_strip.h"
#include "table_builder.h"
#include "value_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 SiteId = 2, ShopId = 3, NameId = 4, PriceId = 5, TextId = 6, PictureId = 7,
                 BreadId = 8, SourdoughId = 9, BaguetteId = 10, BriocheId = 11, NoteId = 12,
                 HeadingId = 13, IntroId = 14;

// Shop: attributes Name, Price, Text, Picture and Heading; the type Bread with the first four,
// the type Note with Heading alone. Items: Sourdough, and with moreItems Baguette, Brioche and
// the note Intro last.
void addShop(StructureTable& table, bool moreItems) {
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, ShopId, StructKind::Page, SiteId, "Shop");
    addWithId(table, NameId, StructKind::Attribute, ShopId, "Name");
    addWithId(table, PriceId, StructKind::Attribute, ShopId, "Price");
    addWithId(table, TextId, StructKind::Attribute, ShopId, "Text");
    addWithId(table, PictureId, StructKind::Attribute, ShopId, "Picture");
    // Added before any type and after Picture, so it becomes the fifth column of the grid,
    // although its id is the last but one of the fixed ids.
    addWithId(table, HeadingId, StructKind::Attribute, ShopId, "Heading");
    addItemType(table, BreadId, ShopId, {NameId, PriceId, TextId, PictureId}, "Bread");
    addItem(table, SourdoughId, ShopId, BreadId, {"Sourdough", "4.20", "Tangy.", "sour.jpg"},
            "New Item0");
    // Kept one past the highest number used in an item's name: 1 after New Item0, 4 after New
    // Item3.
    table.counters.Items = 1;
    if (!moreItems)
        return;
    // A note has a value only under Heading, and a bread has none there. The two types together
    // give the grid the empty cells that Tab has to pass over.
    addItemType(table, NoteId, ShopId, {HeadingId}, "Note");
    addItem(table, BaguetteId, ShopId, BreadId, {"Baguette", "2.10", "Crisp.", "bag.jpg"},
            "New Item1");
    addItem(table, BriocheId, ShopId, BreadId, {"Brioche", "3.50", "Rich.", "bri.jpg"},
            "New Item2");
    addItem(table, IntroId, ShopId, NoteId, {"Fresh every day"}, "New Item3");
    table.counters.Items = 4;
}

// Returns a copy, so a list taken before an action can be compared afterwards. An id that is not
// in the table gives an empty list.
QStringList valuesOf(const frmMain& window, qint32 item) {
    const StructRecord* record = window.table().find(item);
    return record ? record->Values : QStringList();
}

// In the viewport's coordinates, so the clicks must go to window.lv->viewport() and not to the
// grid itself.
QPoint cellCentre(const frmMain& window, int row, int column) {
    return window.lv->cellRect(row, column).center();
}

// Keys go where a person's keys go: to the widget with the focus.
QWidget* focused(frmMain& window) {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == &window ? focus : &window;
}

// The focus is looked up anew for each key, so a Tab that moves it decides where the next key
// goes.
void press(frmMain& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused(window), key, modifiers);
}

// The focus is looked up once for the whole text; all its characters go to that widget, even if
// one of them should move the focus.
void type(frmMain& window, const QString& text) {
    QTest::keyClicks(focused(window), text);
}

// After a modal window the window manager gives the main window back its activation; the
// offscreen platform leaves that to the test. The focus goes back to where the window kept it.
void activateAgain(frmMain& window) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the main window did not become active again");
}

// F4, and in the type chooser the keys given.
void addItemWithKeys(QObject* context, frmMain& window, const QList<Qt::Key>& chooserKeys,
                     QStringList* chooserSelection = nullptr) {
    // Registered before F4 is pressed, because the chooser blocks in press() until it is closed.
    // The captured references stay good for the same reason.
    auto ran = OnNextModal<frmSelection>(context, [&](frmSelection* dialog) {
        auto* list = dialog->findChild<QListWidget*>("lb_0");
        // Read before the keys are sent, so it shows what the chooser had selected by itself.
        if (chooserSelection)
            for (const QListWidgetItem* entry : list->selectedItems())
                chooserSelection->append(entry->text());
        // The last key has to close the chooser, as Return does; otherwise press() below would not
        // come back.
        for (const Qt::Key key : chooserKeys)
            QTest::keyClick(list, key);
    });
    press(window, Qt::Key_F4);
    // A failure here returns from this helper only; the test is marked as failed but runs on.
    QVERIFY(*ran);
    activateAgain(window);
}

// The clipboard as another program or this one leaves it.
void putOnClipboard(const QString& text, const QString& html = {}, bool cellsOfOurs = false) {
    // Not deleted here: setMimeData() hands the object to the clipboard, which then owns it.
    auto* mime = new QMimeData;
    mime->setText(text);
    if (!html.isEmpty())
        mime->setHtml(html);
    // The mark that tells cells copied by this program from text of the same content.
    if (cellsOfOurs)
        mime->setData(ItemGridController::CellsMimeType, text.toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

} // namespace

class TestItemAreaKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addItemKeysOfTheTrialTypeIntoTheNewItem();
    void addItemThenTypingFillsTheNewItem();
    void addItemAfterAClickOnRowOneMarksTheNewRow();
    void moveKeysMoveTheCurrentItemVisibly_data();
    void moveKeysMoveTheCurrentItemVisibly();
    void aStrayKeyAddsToTheValueAndEscapeTakesItBack();
    void pasteInTheValueBoxFollowsTheClipboard_data();
    void pasteInTheValueBoxFollowsTheClipboard();
    void editMenuOffersTheClipboardCommands();
    void editMenuCopyAndPasteActOnTheFocus();
    void fileKeysSaveOpenAndStartNew();
    void ctrlYRedoesTypingInTheValueBox();
    void addedEntryIsSelectedForItsProperties_data();
    void addedEntryIsSelectedForItsProperties();
    void renamedAttributeRenamesItsColumnAtOnce();
    void tabPassesOverCellsWithoutValue_data();
    void tabPassesOverCellsWithoutValue();
    void aCellWithoutValueSaysWhyNothingIsStored();

private:
    frmMain& openShop(bool moreItems);

    // Made in init() and destroyed in cleanup(), so each test and each data row starts with a new
    // window and a new table.
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestItemAreaKeys::initTestCase() {
    IsolateSettings();
}

void TestItemAreaKeys::init() {
    ClearSettings();
    fixture_ = std::make_unique<MainWindowFixture>();
}

void TestItemAreaKeys::cleanup() {
    fixture_.reset();
}

// Fills the table behind the window's back and then has it read again. MarkClean() comes after the
// table is filled, so the records added here do not count as unsaved changes.
frmMain& TestItemAreaKeys::openShop(bool moreItems) {
    // The clicks aim at cells by position, out to column 5, so the window must be large enough to
    // show them.
    StoreSetting("MainWidth", "14000");
    StoreSetting("MainHeight", "9000");
    StoreSetting("Splitter1", "20");
    StoreSetting("Splitter2", "60");
    frmMain& window = fixture_->show();
    addShop(fixture_->table, moreItems);
    window.Modified = false;
    window.RefreshAll();
    window.SelectListEntry(window.lb[2], 0);
    window.MarkClean();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the main window did not become active");
    return window;
}

// The trial's keys, as typed: F4, Down, Enter, Ctrl+4, Right, then the values. Ctrl+4 and Right
// were the way to the new row when F4 left the cursor elsewhere; now the new row's first value
// is current already, so Right moves one cell along it, and every key stays in the new item.
void TestItemAreaKeys::addItemKeysOfTheTrialTypeIntoTheNewItem() {
    frmMain& window = openShop(false);
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 1));
    QCOMPARE(QApplication::focusWidget(), window.tb);
    const QStringList sourdough = valuesOf(window, SourdoughId);

    QStringList chosenAtStart;
    // Bread is the only type here, so Down has nowhere to go and Return takes it.
    addItemWithKeys(this, window, {Qt::Key_Down, Qt::Key_Return}, &chosenAtStart);
    QCOMPARE(chosenAtStart, QStringList({"Bread"}));
    const qint32 added = window.GridRowId(1);
    // The new item has been put at row 1, above the item that was current.
    QVERIFY(added != SourdoughId && added > 0);
    QCOMPARE(QApplication::focusWidget(), window.tb);

    press(window, Qt::Key_4, Qt::ControlModifier);
    press(window, Qt::Key_Right);
    type(window, "Rye bread");
    press(window, Qt::Key_Tab);
    type(window, "3.80");
    press(window, Qt::Key_Tab);
    type(window, "Dark and dense.");
    press(window, Qt::Key_Return, Qt::ControlModifier);

    // Name stays empty because of the Right key; the three texts fill Price, Text and Picture, one
    // column further on than their meaning suggests.
    QCOMPARE(valuesOf(window, added), QStringList({"", "Rye bread", "3.80", "Dark and dense."}));
    QCOMPARE(valuesOf(window, SourdoughId), sourdough);
    QCOMPARE(gridRowIds(window), QList<qint32>({added, SourdoughId}));
}

void TestItemAreaKeys::addItemThenTypingFillsTheNewItem() {
    frmMain& window = openShop(false);
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 3));
    // The click leaves the cursor at the end of "Tangy.", so the text is added to it, and the edit
    // is still open when F4 comes.
    type(window, " Sour.");
    addItemWithKeys(this, window, {Qt::Key_Return});
    // The edit in progress was kept, and the new item's first value is current.
    QCOMPARE(valuesOf(window, SourdoughId).at(2), QStringLiteral("Tangy. Sour."));
    const qint32 added = window.GridRowId(1);
    // Four things must agree on the new item: the current cell, the marked row, the tag of the
    // value box and the focus. If one lagged behind, the typing below could go to Sourdough.
    QCOMPARE(window.lv->currentRow(), 1);
    QCOMPARE(window.lv->currentColumn(), 1);
    QCOMPARE(window.lv->gridModel()->markedRow(), 1);
    QCOMPARE(EditorTag(window.tb), QStringLiteral("%1,%2").arg(added).arg(NameId));
    QCOMPARE(QApplication::focusWidget(), window.tb);

    type(window, "Rye bread");
    press(window, Qt::Key_Tab);
    type(window, "3.80");
    press(window, Qt::Key_Tab);
    type(window, "Dark and dense.");
    press(window, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(valuesOf(window, added), QStringList({"Rye bread", "3.80", "Dark and dense.", ""}));
    QCOMPARE(valuesOf(window, SourdoughId),
             QStringList({"Sourdough", "4.20", "Tangy. Sour.", "sour.jpg"}));
}

void TestItemAreaKeys::addItemAfterAClickOnRowOneMarksTheNewRow() {
    frmMain& window = openShop(true);
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 2));
    window.TabBlock[1]->selectTab(2); // "Preview" in front: the value box must come back
    window.TabBlock_Click(1);
    QStringList chosenAtStart;
    addItemWithKeys(this, window, {Qt::Key_Return}, &chosenAtStart);
    QCOMPARE(chosenAtStart, QStringList({"Bread"}));
    const qint32 added = window.GridRowId(1);
    QCOMPARE(gridRowIds(window),
             QList<qint32>({added, SourdoughId, BaguetteId, BriocheId, IntroId}));
    // Sourdough was at row 1 and has moved to row 2. The mark must be on the new row, not go along
    // with the old item.
    QCOMPARE(window.lv->gridModel()->markedRow(), 1);
    QCOMPARE(window.lv->currentColumn(), 1);
    QCOMPARE(window.TabBlock[1]->selectedTab(), 1);
    QCOMPARE(QApplication::focusWidget(), window.tb);
    type(window, "Spelt");
    press(window, Qt::Key_Tab);
    QCOMPARE(valuesOf(window, added).first(), QStringLiteral("Spelt"));
    QCOMPARE(valuesOf(window, SourdoughId).first(), QStringLiteral("Sourdough"));
}

void TestItemAreaKeys::moveKeysMoveTheCurrentItemVisibly_data() {
    QTest::addColumn<bool>("fromGrid"); // else from the value box after a click
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<qint32>>("rows");
    QTest::addColumn<QString>("undoText");
    // Baguette starts at row 2, so up swaps it with Sourdough and down with Brioche.
    const QList<qint32> up{BaguetteId, SourdoughId, BriocheId, IntroId};
    const QList<qint32> down{SourdoughId, BriocheId, BaguetteId, IntroId};
    // The modifier is what makes plus and minus move keys; without it a plus is typed as text, as
    // in aStrayKeyAddsToTheValueAndEscapeTakesItBack().
    const int keypad = int(Qt::KeypadModifier);
    const int alt = int(Qt::AltModifier);
    for (const bool grid : {true, false}) {
        const char* where = grid ? "grid" : "value box";
        QTest::addRow("keypad plus, %s", where)
            << grid << int(Qt::Key_Plus) << keypad << up << "&Undo Move Item Up 'New Item1'";
        QTest::addRow("keypad minus, %s", where)
            << grid << int(Qt::Key_Minus) << keypad << down << "&Undo Move Item Down 'New Item1'";
        QTest::addRow("Alt+Up, %s", where)
            << grid << int(Qt::Key_Up) << alt << up << "&Undo Move Item Up 'New Item1'";
        QTest::addRow("Alt+Down, %s", where)
            << grid << int(Qt::Key_Down) << alt << down << "&Undo Move Item Down 'New Item1'";
    }
}

void TestItemAreaKeys::moveKeysMoveTheCurrentItemVisibly() {
    QFETCH(bool, fromGrid);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<qint32>, rows);
    QFETCH(QString, undoText);
    frmMain& window = openShop(true);
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 2, 1));
    if (fromGrid)
        window.lv->setFocus();
    // Kept to show that the key moved the item and did not also type a + or - into the box.
    const QString box = window.tb->toPlainText();
    const QList<qint32> orders{window.table().find(SourdoughId)->Order,
                               window.table().find(BaguetteId)->Order};

    press(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(gridRowIds(window), rows);
    // The moved item stays current, in the same column, and nothing was typed.
    QCOMPARE(window.GridRowId(window.lv->currentRow()), BaguetteId);
    QCOMPARE(window.lv->currentColumn(), 1);
    QCOMPARE(window.tb->toPlainText(), box);
    QCOMPARE(valuesOf(window, BaguetteId).first(), QStringLiteral("Baguette"));
    QCOMPARE(window.mnuEditUndo->text(), undoText);
    // The order numbers nobody sees are left alone; the table's order is what moved.
    QCOMPARE(window.table().find(SourdoughId)->Order, orders.at(0));
    QCOMPARE(window.table().find(BaguetteId)->Order, orders.at(1));
    window.mnuEditUndo->trigger();
    QCOMPARE(gridRowIds(window), QList<qint32>({SourdoughId, BaguetteId, BriocheId, IntroId}));
}

void TestItemAreaKeys::aStrayKeyAddsToTheValueAndEscapeTakesItBack() {
    frmMain& window = openShop(false);
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 3));
    QCOMPARE(QApplication::focusWidget(), window.tb);
    // With the value selected, the first key typed would replace all of it.
    QVERIFY(!window.tb->textCursor().hasSelection());
    press(window, Qt::Key_Plus);
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("Tangy.+"));
    press(window, Qt::Key_Escape);
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("Tangy."));
    QVERIFY(!window.tb->textCursor().hasSelection());
    press(window, Qt::Key_Tab);
    QCOMPARE(valuesOf(window, SourdoughId).at(2), QStringLiteral("Tangy."));
    QVERIFY(!window.HasUnsavedChanges());
}

void TestItemAreaKeys::pasteInTheValueBoxFollowsTheClipboard_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("ours");
    // Pasted as cells from Baguette's name on: Baguette's first two values and Brioche's name
    // afterwards; empty when the text goes into the value box.
    QTest::addColumn<QStringList>("baguette");
    QTest::addColumn<QString>("brioche");
    // Two rows of two and one cells, laid from Baguette's name on: A and 1 go to its Name and
    // Price, B to Brioche's Name.
    QTest::newRow("cells copied here")
        << "A\t1\nB\t2" << QString() << true << QStringList({"A", "1"}) << "B";
    // No tab in the text, but the program's own mark says that the two lines are two cells. Price
    // keeps its 2.10.
    QTest::newRow("one column copied here")
        << "A\nB" << QString() << true << QStringList({"A", "2.10"}) << "B";
    // The HTML table does the same for text from elsewhere: two rows, two cells, although the
    // plain text has no tab.
    QTest::newRow("spreadsheet range as a table")
        << "A\n2"
        << "<table><tr><td>A</td></tr><tr><td>2</td></tr></table>" << false
        << QStringList({"A", "2.10"}) << "2";
    // A tab alone is enough for cells, without mark or table.
    QTest::newRow("tab-separated text")
        << "A\t1" << QString() << false << QStringList({"A", "1"}) << "Brioche";
    // The same text as in the one-column row above, without the mark: with no tab and no table it
    // is only text with a line break.
    QTest::newRow("lines of text") << "A\nB" << QString() << false << QStringList() << "Brioche";
    // A single cell is pasted as text even with the mark, and likewise from a table of one cell,
    // so it is added to the value and does not replace it.
    QTest::newRow("one cell copied here") << "A" << QString() << true << QStringList() << "Brioche";
    QTest::newRow("one spreadsheet cell")
        << "A"
        << "<table><tr><td>A</td></tr></table>" << false << QStringList() << "Brioche";
}

void TestItemAreaKeys::pasteInTheValueBoxFollowsTheClipboard() {
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(bool, ours);
    QFETCH(QStringList, baguette);
    QFETCH(QString, brioche);
    frmMain& window = openShop(true);
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 2, 1));
    QCOMPARE(QApplication::focusWidget(), window.tb);
    putOnClipboard(text, html, ours);
    press(window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(valuesOf(window, BriocheId).first(), brioche);
    if (!baguette.isEmpty()) {
        QCOMPARE(valuesOf(window, BaguetteId).mid(0, 2), baguette);
        QCOMPARE(window.mnuEditUndo->text(), QStringLiteral("&Undo Paste cells"));
        return;
    }
    // Pasted as text at the cursor, stored when the cell is left (lines end as a value's do).
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("Baguette") + text);
    press(window, Qt::Key_Tab);
    // The box breaks lines with \n and the stored value with \r\n: A\nB shows in the box as
    // BaguetteA\nB and is stored as BaguetteA\r\nB.
    QCOMPARE(valuesOf(window, BaguetteId).first(),
             QStringLiteral("Baguette") + QString(text).replace("\n", "\r\n"));
}

void TestItemAreaKeys::editMenuOffersTheClipboardCommands() {
    frmMain& window = openShop(false);
    QStringList entries;
    for (QAction* action : window.mnuEdit->actions())
        if (!action->isSeparator())
            entries << action->text() + u'|' + action->shortcut().toString();
    QVERIFY2(entries.contains("Cu&t|Ctrl+X"), qPrintable(entries.join(", ")));
    QVERIFY(entries.contains("&Copy|Ctrl+C"));
    QVERIFY(entries.contains("&Paste|Ctrl+V"));
    // Nothing after the bar: this command has no key, since Ctrl+V already belongs to Paste.
    QVERIFY(entries.contains("Paste c&ells|"));
}

void TestItemAreaKeys::editMenuCopyAndPasteActOnTheFocus() {
    frmMain& window = openShop(true);
    // In the value box: the text's own clipboard.
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 1));
    window.tb->selectAll();
    window.mnuEditCut->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Sourdough"));
    QCOMPARE(window.tb->toPlainText(), QString());
    // Pasted twice: the second text stands behind the first, so pasting inserts at the cursor and
    // does not replace the value.
    window.mnuEditPaste->trigger();
    window.mnuEditPaste->trigger();
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("SourdoughSourdough"));
    // Takes the edit back before the next cell is chosen; otherwise the doubled text would be
    // stored in Sourdough.
    press(window, Qt::Key_Escape);

    // On the grid: cells, and Paste cells from anywhere in the item area.
    window.lv->setCurrentCell(2, 1);
    // setCurrentCell() puts the focus in the value box, and the edit commands go by the focus, so
    // it has to be moved to the grid by hand.
    window.lv->setFocus();
    window.mnuEditCopy->trigger();
    // Copied as a row of cells, which ends with a line break even when it is one cell.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Baguette\n"));
    window.lv->setCurrentCell(3, 1);
    window.lv->setFocus();
    window.mnuEditPaste->trigger();
    QCOMPARE(valuesOf(window, BriocheId).first(), QStringLiteral("Baguette"));
    // Plain text without tab or mark, which Ctrl+V would put in the value box; Paste cells writes
    // it to the cell at once, over 4.20.
    putOnClipboard("Rye");
    window.lv->setCurrentCell(1, 2);
    QCOMPARE(QApplication::focusWidget(), window.tb);
    window.mnuEditPasteCells->trigger();
    QCOMPARE(valuesOf(window, SourdoughId).at(1), QStringLiteral("Rye"));
}

void TestItemAreaKeys::fileKeysSaveOpenAndStartNew() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    frmMain& window = openShop(false);
    const QString path = folder.filePath("shop.vl");
    // With a path set, Ctrl+S has a file to write to and need not ask for one.
    window.CompilationPath = path;
    window.lv->setCurrentCell(1, 1);
    type(window, " loaf");
    // The typed text is still in the value box; saving has to store it first, or the file would
    // miss it.
    press(window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!window.HasUnsavedChanges());
    QCOMPARE(valuesOf(window, SourdoughId).first(), QStringLiteral("Sourdough loaf"));

    press(window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(window.table().find(SourdoughId), nullptr);
    QCOMPARE(window.CompilationPath, QString());

    // The answer is queued before the key, for the window asks while the key is handled.
    fixture_->prompts.queueOpen(path);
    press(window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(fixture_->prompts.askedOfKind(ScriptedPrompts::Kind::Open).size(), 1);
    // New had emptied the table, so this value can only have come from the file.
    QCOMPARE(valuesOf(window, SourdoughId).first(), QStringLiteral("Sourdough loaf"));
}

void TestItemAreaKeys::ctrlYRedoesTypingInTheValueBox() {
    frmMain& window = openShop(false);
    window.lv->setCurrentCell(1, 2);
    type(window, "5");
    press(window, Qt::Key_Tab); // one step in the history: "Edit value"
    QCOMPARE(window.UndoStack->count(), 1);
    window.lv->setCurrentCell(1, 1);
    // Typed and not yet stored, so undo and redo have a change in the box itself to work on.
    type(window, "!");
    press(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("Sourdough"));
    press(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("Sourdough!"));
    // The compilation's own history was left alone.
    QCOMPARE(window.UndoStack->count(), 1);
    // An index of 0 would mean that Ctrl+Z had undone the Price edit instead.
    QCOMPARE(window.UndoStack->index(), 1);
    QCOMPARE(valuesOf(window, SourdoughId).at(1), QStringLiteral("4.205"));
}

void TestItemAreaKeys::addedEntryIsSelectedForItsProperties_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameField"); // in the properties window
    QTest::newRow("item type") << 0 << "New Item Type0"
                               << "tb_5";
    QTest::newRow("attribute") << 1 << "New Attribute0"
                               << "tb_11";
}

void TestItemAreaKeys::addedEntryIsSelectedForItsProperties() {
    QFETCH(int, list);
    QFETCH(QString, name);
    QFETCH(QString, nameField);
    frmMain& window = openShop(true);
    // The item type list is on tab 1 and the attribute list on tab 2, hence one more than the
    // list's index.
    window.TabBlock[0]->selectTab(list + 1);
    window.TabBlock_Click(0);
    // An older entry is selected first, so the selection has to move to the new one.
    window.SelectListEntry(window.lb[list], 0);
    (list == 0 ? window.mnupItemTypeAdd : window.mnupAttributeAdd)->trigger();
    QListWidget* entries = window.lb[list];
    QCOMPARE(entries->selectedItems().size(), 1);
    QCOMPARE(entries->selectedItems().first()->text(), name);
    QCOMPARE(QApplication::focusWidget(), entries);

    QString opened;
    auto ran = OnNextModal<frmProperties>(this, [&](frmProperties* dialog) {
        opened = dialog->findChild<QLineEdit*>(nameField)->text();
        dialog->reject();
    });
    // Enter goes to the focused list, so it opens the properties of whatever entry is selected
    // there.
    press(window, Qt::Key_Return);
    QVERIFY(*ran);
    QCOMPARE(opened, name);
}

void TestItemAreaKeys::renamedAttributeRenamesItsColumnAtOnce() {
    frmMain& window = openShop(true);
    window.lv->setCurrentCell(3, 2);
    window.TabBlock[0]->selectTab(2);
    window.TabBlock_Click(0);
    window.SelectListEntry(window.lb[1], 1);
    QCOMPARE(window.SelectedAttributeId(), PriceId);
    QCOMPARE(window.lv->headerText(2), QStringLiteral("Price"));
    auto ran = OnNextModal<frmProperties>(this, [](frmProperties* dialog) {
        dialog->findChild<QLineEdit*>("tb_11")->setText("Price (EUR)");
        dialog->findChild<QPushButton*>("com_0")->click();
    });
    window.mnupAttributeProp->trigger();
    QVERIFY(*ran);
    QCOMPARE(window.lv->headerText(2), QStringLiteral("Price (EUR)"));
    // The cell the user was on stays current.
    QCOMPARE(window.GridRowId(window.lv->currentRow()), BriocheId);
    QCOMPARE(window.lv->currentColumn(), 2);
}

void TestItemAreaKeys::tabPassesOverCellsWithoutValue_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<int>("columnAfter");
    // Rows: Sourdough, Baguette, Brioche (Bread: columns 1 to 4), Intro (Note: column 5).
    const int tab = int(Qt::Key_Tab);
    const int enter = int(Qt::Key_Return);
    // From Picture the next cell is Brioche's Heading, which has no value, then columns 1 to 4 of
    // the note, which have none either. The first cell with one is the note's Heading, at row 4
    // and column 5.
    QTest::newRow("Tab from a bread's last value to the note") << 3 << 4 << tab << 0 << 4 << 5;
    QTest::newRow("Tab from a bread's picture passes over its heading")
        << 1 << 4 << tab << 0 << 2 << 1;
    QTest::newRow("Shift+Tab from the note back to a bread")
        << 4 << 5 << tab << int(Qt::ShiftModifier) << 3 << 4;
    // The way back from row 2 meets Sourdough's empty Heading first and goes on to its Picture.
    QTest::newRow("Shift+Tab from a bread's name over the heading")
        << 2 << 1 << tab << int(Qt::ShiftModifier) << 1 << 4;
    // Below Brioche there is only the note, and it has no Price, so the cursor stays and the value
    // is stored all the same.
    QTest::newRow("Ctrl+Enter from a bread over the note stays")
        << 3 << 2 << enter << int(Qt::ControlModifier) << 3 << 2;
}

void TestItemAreaKeys::tabPassesOverCellsWithoutValue() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, rowAfter);
    QFETCH(int, columnAfter);
    frmMain& window = openShop(true);
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, row, column));
    QCOMPARE(QApplication::focusWidget(), window.tb);
    // Changes the value, so it can be seen below whether the key stored it.
    type(window, "x");
    press(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(window.lv->currentRow(), rowAfter);
    QCOMPARE(window.lv->currentColumn(), columnAfter);
    // A cell without a value would make the box read-only, so this shows that the key ended on a
    // cell with one.
    QVERIFY(!window.tb->isReadOnly());
    QVERIFY(!EditorTag(window.tb).isEmpty());
    // What was typed before the key was stored.
    QString stored;
    window.table().GetItemValue(window.GridRowId(row), window.GridColumnId(column), stored);
    QVERIFY2(stored.endsWith(u'x'), qPrintable(stored));
}

void TestItemAreaKeys::aCellWithoutValueSaysWhyNothingIsStored() {
    frmMain& window = openShop(true);
    // Sourdough's cell under Heading, an attribute that Bread does not list.
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 5));
    QVERIFY(window.tb->isReadOnly());
    QVERIFY2(window.statusPanelText(2).contains(QStringLiteral("\"Heading\"")),
             qPrintable(window.statusPanelText(2)));
    // A cell with a value takes the words back.
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 1));
    QCOMPARE(window.statusPanelText(2), QString());
}

QTEST_MAIN(TestItemAreaKeys)
#include "tst_item_area_keys.moc"
