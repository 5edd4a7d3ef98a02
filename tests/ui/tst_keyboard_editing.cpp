// Editing in the window as people expect it: typing in the filter box, the value box as a
// spreadsheet's cell editor, clicks on the cell being edited, commands under a filter, keyboard
// work in the lists and the grid, copy and paste of a range, where the grid opens and the title
// bar's unsaved-changes mark.
#include "frmProperties.h"
#include "frmSelection.h"
#include "item_grid_model.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "modal_dialog_driver.h"
#include "tab_strip.h"
#include "table_builder.h"
#include "value_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Fixed ids, so that a test can name rows directly. They also appear in the value box's tag: "8,4"
// is SecondId with TitleId. BigId belongs to the one test that adds a second page.
constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, DateId = 5, EntryId = 6, FirstId = 7,
                 SecondId = 8, ThirdId = 9, BigId = 10;

// Home: attributes Title and Date, the type Entry with both, and the items Apples, Pears and
// Plums.
void addHome(StructureTable& table) {
    // The site hangs under id 1, which addHome does not add: the fixture's table has to hold it
    // already.
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    addWithId(table, DateId, StructKind::Attribute, HomeId, "Date");
    // The order of the attributes gives the grid its columns: 0 for the type, 1 for Title, 2 for
    // Date.
    addItemType(table, EntryId, HomeId, {TitleId, DateId}, "Entry");
    addItem(table, FirstId, HomeId, EntryId, {"Apples", "3 May"}, "New Item0");
    addItem(table, SecondId, HomeId, EntryId, {"Pears", "12 January"}, "New Item1");
    addItem(table, ThirdId, HomeId, EntryId, {"Plums", "28 Feb"}, "New Item2");
    // Three items are named New Item0 to New Item2, so the counter stands at 3 after them.
    table.counters.Items = 3;
}

// Reads the stored value and not the text in the value box, so an edit shows here only once it has
// been stored.
QString valueOf(const frmMain& window, qint32 item, qint32 attribute) {
    QString value;
    window.table().GetItemValue(item, attribute, value);
    return value;
}

// Every value of the three items, in order.
QStringList allValues(const frmMain& window) {
    // The list comes out as title and date of the first item, then of the second, then of the
    // third. Comparing all six shows that an edit touched no other cell.
    QStringList values;
    for (const qint32 item : {FirstId, SecondId, ThirdId})
        values << window.table().find(item)->Values;
    return values;
}

// Starts at row 1 to leave out the header row and skips hidden rows, so the result is what the
// filter lets through. Filtering hides rows without renumbering them.
QStringList shownTitles(const frmMain& window) {
    QStringList texts;
    for (int row = 1; row < window.lv->rowCount(); ++row)
        if (!window.lv->isRowHidden(row))
            texts.append(window.lv->cellText(row, 1));
    return texts;
}

// The point is relative to the grid's viewport, so clicks have to be sent to the viewport and not
// to the grid itself.
QPoint cellCentre(const frmMain& window, int row, int column) {
    return window.lv->cellRect(row, column).center();
}

} // namespace

// Qt Test calls init and cleanup around each test and around each data row, so every case gets a
// new window. openHome then brings it to the same starting state, which most tests build on.
class TestKeyboardEditing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typingInTheFilterKeepsFocusAndValues_data();
    void typingInTheFilterKeepsFocusAndValues();
    void valueBoxKeys_data();
    void valueBoxKeys();
    void clickOnTheEditedCellKeepsTheText();
    void choosingACellBringsTheValueBoxToTheFront_data();
    void choosingACellBringsTheValueBoxToTheFront();
    void newItemUnderAFilterIsShown();
    void movesUnderAFilterSwapWithTheShownNeighbour_data();
    void movesUnderAFilterSwapWithTheShownNeighbour();
    void contextMenuKeysOpenTheListMenus_data();
    void contextMenuKeysOpenTheListMenus();
    void enterOnAListOpensItsProperties_data();
    void enterOnAListOpensItsProperties();
    void goToKeysReachThePanes_data();
    void goToKeysReachThePanes();
    void enterOrTypingOnAGridCellEditsIt_data();
    void enterOrTypingOnAGridCellEditsIt();
    void copyAndPasteActOnTheChosenRange();
    void gridOpensAtItsFirstRowAndColumn();
    void currentRowIsMarkedInTheRowHeader();
    void titleMarkFollowsTheUnsavedState();

private:
    frmMain& openHome();
    void activate(frmMain& window);

    // Held by pointer so that the window can be created after the settings are cleared and
    // destroyed before the next case begins.
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestKeyboardEditing::initTestCase() {
    IsolateSettings();
}

void TestKeyboardEditing::init() {
    // Comes before the fixture is built: the sizes that openHome stores for one case must not be
    // left over when the next window starts.
    ClearSettings();
    fixture_ = std::make_unique<MainWindowFixture>();
}

void TestKeyboardEditing::cleanup() {
    fixture_.reset();
}

// Leaves an active window with Home chosen, three items in rows 1 to 3, no current edit and an
// unsaved mark that is off. Tests that count on the title or on undo start from here.
frmMain& TestKeyboardEditing::openHome() {
    // The size and splitter settings are stored before show(), so that they are there when the
    // window starts up.
    StoreSetting("MainWidth", "12000");
    StoreSetting("MainHeight", "9000");
    StoreSetting("Splitter2", "60");
    frmMain& window = fixture_->show();
    // Writes straight into the table behind the window, which therefore shows nothing of it until
    // it is refreshed below.
    addHome(fixture_->table);
    window.Modified = false;
    window.RefreshAll();
    // Chooses the first page, which is Home, and so fills the grid with its items.
    window.SelectListEntry(window.lb[2], 0);
    // Stands after the refresh and the choice of the page, so that this state is the one counted
    // as saved. The title's mark is later measured against it.
    window.MarkClean();
    activate(window);
    return window;
}

// QApplication::focusWidget() is null while no window of the application is active, so the checks
// of the focus depend on this. A timeout is only reported.
void TestKeyboardEditing::activate(frmMain& window) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the main window did not become active");
}

void TestKeyboardEditing::typingInTheFilterKeepsFocusAndValues_data() {
    QTest::addColumn<QString>("typedInCell");
    QTest::addColumn<QString>("storedTitle");
    // Leaves the typed text empty, so the cell is entered but not changed and must still hold
    // "Pears".
    QTest::newRow("nothing typed in the cell") << QString() << "Pears";
    QTest::newRow("typed text is stored first") << "Nashi"
                                                << "Nashi";
}

void TestKeyboardEditing::typingInTheFilterKeepsFocusAndValues() {
    QFETCH(QString, typedInCell);
    QFETCH(QString, storedTitle);
    frmMain& window = openHome();
    window.lv->setFocus();
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 2, 1));
    // The box says which cell it edits as item id and attribute id: 8 is the item Pears, 4 its
    // Title.
    QCOMPARE(EditorTag(window.tb), QStringLiteral("8,4"));
    if (!typedInCell.isEmpty()) {
        QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
        QTest::keyClicks(window.tb, typedInCell);
    }

    // Sent to the window and not to the filter box, so the shortcut itself has to move the focus.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), window.txtFilter);
    const QString filter = QStringLiteral("plums");
    for (const QChar c : filter) {
        // Each key goes to the widget that has the focus at that moment, as it would for a person
        // typing. Sending the keys to the filter box directly would hide a lost focus.
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        // Every key lands in the filter box, whatever the filter did to the grid.
        QCOMPARE(QApplication::focusWidget(), window.txtFilter);
    }
    QCOMPARE(window.txtFilter->text(), filter);
    // "plums" hides row 2, the very row whose cell was being edited.
    QCOMPARE(shownTitles(window), QStringList({"Plums"}));
    // The hidden current row's edit was stored and ended; nothing else changed.
    QCOMPARE(allValues(window),
             QStringList({"Apples", "3 May", storedTitle, "12 January", "Plums", "28 Feb"}));
    // With its row hidden the box belongs to no cell: its tag and text are empty and it takes no
    // typing, so text cannot reach a value nobody sees.
    QCOMPARE(EditorTag(window.tb), QString());
    QCOMPARE(window.tb->toPlainText(), QString());
    QVERIFY(window.tb->isReadOnly());
    QCOMPARE(window.lv->currentRow(), -1);
    // Typing into the empty box changes nothing.
    QTest::keyClicks(window.tb, "lost");
    QCOMPARE(window.tb->toPlainText(), QString());

    // A shown cell chosen: the box edits it again.
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 3, 1));
    // Choosing a visible cell ends the read-only state, loads that cell's value and gives the box
    // the focus.
    QVERIFY(!window.tb->isReadOnly());
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("Plums"));
    QCOMPARE(QApplication::focusWidget(), window.tb);
}

void TestKeyboardEditing::valueBoxKeys_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    // Key and modifiers travel as plain int, a type that QFETCH already knows, and are turned back
    // into Qt's types where the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("values"); // after the key and one more move
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<int>("columnAfter");
    QTest::addColumn<QString>("boxAfter");

    const QStringList unchanged = {"Apples", "3 May", "Pears", "12 January", "Plums", "28 Feb"};
    QTest::newRow("Tab stores, moves right")
        << 1 << 1 << "Figs" << int(Qt::Key_Tab) << int(Qt::NoModifier)
        << QStringList({"Figs", "3 May", "Pears", "12 January", "Plums", "28 Feb"}) << 1 << 2
        << "3 May";
    // From (1,2) the next cell is (2,1) and not (2,0): the type column is passed over.
    QTest::newRow("Tab at the row's end goes on to the next row")
        << 1 << 2 << "4 May" << int(Qt::Key_Tab) << int(Qt::NoModifier)
        << QStringList({"Apples", "4 May", "Pears", "12 January", "Plums", "28 Feb"}) << 2 << 1
        << "Pears";
    // Qt reports Shift+Tab as Key_Backtab with Shift held, so that is what is sent. From (2,1) it
    // goes back to the last cell of the row above, (1,2).
    QTest::newRow("Shift+Tab stores, moves back")
        << 2 << 1 << "Nashi" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier)
        << QStringList({"Apples", "3 May", "Nashi", "12 January", "Plums", "28 Feb"}) << 1 << 2
        << "3 May";
    // There is no cell to go on to, so the current cell stays (3,2), but the text is stored all
    // the same.
    QTest::newRow("Tab on the last cell stores in place")
        << 3 << 2 << "1 Mar" << int(Qt::Key_Tab) << int(Qt::NoModifier)
        << QStringList({"Apples", "3 May", "Pears", "12 January", "Plums", "1 Mar"}) << 3 << 2
        << "1 Mar";
    // Keeps the column: (1,2) goes to (2,2), where Tab would have gone to (2,1).
    QTest::newRow("Ctrl+Enter stores, moves down")
        << 1 << 2 << "5 May" << int(Qt::Key_Return) << int(Qt::ControlModifier)
        << QStringList({"Apples", "5 May", "Pears", "12 January", "Plums", "28 Feb"}) << 2 << 2
        << "12 January";
    // The box shows the stored "Pears" again and stays on the cell, so leaving it afterwards must
    // not store "Quince".
    QTest::newRow("Escape takes the typed text back")
        << 2 << 1 << "Quince" << int(Qt::Key_Escape) << int(Qt::NoModifier) << unchanged << 2 << 1
        << "Pears";
    // The tab becomes part of the text and the cell stays current, so "Red" plus a tab is what
    // gets stored.
    QTest::newRow("Ctrl+Tab types a tab")
        << 1 << 1 << "Red" << int(Qt::Key_Tab) << int(Qt::ControlModifier)
        << QStringList({"Red\t", "3 May", "Pears", "12 January", "Plums", "28 Feb"}) << 1 << 1
        << "Red\t";
}

void TestKeyboardEditing::valueBoxKeys() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, values);
    QFETCH(int, rowAfter);
    QFETCH(int, columnAfter);
    QFETCH(QString, boxAfter);
    frmMain& window = openHome();
    window.lv->setCurrentCell(row, column);
    // Making a value cell current passes the focus on to the value box, so typing can begin at
    // once.
    QCOMPARE(QApplication::focusWidget(), window.tb);
    // Typed over the value, chosen whole first: entering the cell selects nothing.
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.tb, typed);
    QTest::keyClick(window.tb, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(window.lv->currentRow(), rowAfter);
    QCOMPARE(window.lv->currentColumn(), columnAfter);
    // After a move the box must already hold the value of the new cell, not the text just typed.
    QCOMPARE(window.tb->toPlainText(), boxAfter);
    QCOMPARE(QApplication::focusWidget(), window.tb);
    // Whatever the box still holds is stored by leaving for the type column.
    window.lv->setCurrentCell(1, 0);
    // Checked only after leaving the cell. This covers the cases that stay on it, where the text
    // is in the box but not necessarily in the table yet.
    QCOMPARE(allValues(window), values);
}

void TestKeyboardEditing::clickOnTheEditedCellKeepsTheText() {
    frmMain& window = openHome();
    // Enters the cell of Pears. The text typed below is in the box only, so loading the cell again
    // would bring back the old value.
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 2, 1));
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    QTest::keyClicks(window.tb, "Nashi");
    // Clicked again, twice in a row as well.
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 2, 1));
    // A double click arrives as an event of its own kind, so it has to keep the text as well.
    QTest::mouseDClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 2, 1));
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("Nashi"));
    QCOMPARE(EditorTag(window.tb), QStringLiteral("8,4"));
    QTest::keyClicks(QApplication::focusWidget(), " pears");
    // The new text lands at the end, so the repeated clicks moved neither the cursor nor the focus
    // and selected nothing.
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("Nashi pears"));
    // Only a click on a different cell ends the edit and stores it.
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 3, 2));
    QCOMPARE(valueOf(window, SecondId, TitleId), QStringLiteral("Nashi pears"));
}

void TestKeyboardEditing::choosingACellBringsTheValueBoxToTheFront_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("Preview") << 2;
    QTest::newRow("Page") << 3;
}

void TestKeyboardEditing::choosingACellBringsTheValueBoxToTheFront() {
    QFETCH(int, tab);
    frmMain& window = openHome();
    // Brings a tab other than the value box's to the front. Calling the click handler afterwards
    // stands for the click a person would have made.
    window.TabBlock[1]->selectTab(tab);
    window.TabBlock_Click(1);
    QVERIFY(window.tb->isHidden());
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 1));
    // Tab 1 is the one with the value box. Choosing a cell has to bring it forward, or the typing
    // would go into something hidden.
    QCOMPARE(window.TabBlock[1]->selectedTab(), 1);
    QVERIFY(window.tb->isVisible());
    QCOMPARE(QApplication::focusWidget(), window.tb);
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    QTest::keyClicks(QApplication::focusWidget(), "Figs");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(valueOf(window, FirstId, TitleId), QStringLiteral("Figs"));
}

void TestKeyboardEditing::newItemUnderAFilterIsShown() {
    frmMain& window = openHome();
    // "pl" is found inside "Apples" as well as at the start of "Plums", but not in "Pears", so row
    // 2 is hidden between two shown rows.
    window.txtFilter->setText("pl");
    QCOMPARE(shownTitles(window), QStringList({"Apples", "Plums"}));
    window.lv->setCurrentCell(3, 1);
    // Prepared before the key is sent, because F4 opens a modal dialog and the key call does not
    // return until it is closed.
    auto ran = OnNextModal<frmSelection>(this, [](frmSelection* dialog) {
        auto* list = dialog->findChild<QListWidget*>("lb_0");
        // Entry is the only item type of the page, so the first line is the one to choose.
        list->setCurrentRow(0);
        dialog->findChild<QPushButton*>("com_0")->click();
    });
    QTest::keyClick(&window, Qt::Key_F4);
    QVERIFY(*ran);
    // The new item took the place of Plums and is shown, empty as it is.
    QCOMPARE(shownTitles(window), QStringList({"Apples", "", "Plums"}));
    // Until the filter changes.
    window.txtFilter->setText("p");
    // The empty title contains no "p", so the new item is now filtered like any other and
    // disappears, while Pears comes back.
    QCOMPARE(shownTitles(window), QStringList({"Apples", "Pears", "Plums"}));
}

void TestKeyboardEditing::movesUnderAFilterSwapWithTheShownNeighbour_data() {
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("rowAfter");
    // The rows are Apples, hidden Pears, Plums. Moving Plums up swaps it with Apples in row 1 and
    // leaves Pears in row 2. A swap with Pears would change nothing on the screen.
    QTest::newRow("up over a hidden row")
        << true << 3 << QStringList({"Plums", "Pears", "Apples"}) << 1;
    // The same swap from the other end: Apples goes to row 3, so the final order is the same but a
    // different item is current.
    QTest::newRow("down over a hidden row")
        << false << 1 << QStringList({"Plums", "Pears", "Apples"}) << 3;
}

void TestKeyboardEditing::movesUnderAFilterSwapWithTheShownNeighbour() {
    QFETCH(bool, up);
    QFETCH(int, fromRow);
    QFETCH(QStringList, order);
    QFETCH(int, rowAfter);
    frmMain& window = openHome();
    window.txtFilter->setText("pl");
    // Kept so that the test can check that the current row follows the moved item and does not
    // stay at its old number.
    const qint32 moved = window.GridRowId(fromRow);
    window.lv->setCurrentCell(fromRow, 1);
    (up ? window.mnuItemUp : window.mnuItemDown)->trigger();
    QStringList titles;
    // Goes through all the rows, hidden ones too, unlike shownTitles, because the place of the
    // hidden item matters here.
    for (int row = 1; row < window.lv->rowCount(); ++row)
        titles << window.lv->cellText(row, 1);
    QCOMPARE(titles, order);
    QCOMPARE(window.lv->currentRow(), rowAfter);
    QCOMPARE(window.GridRowId(window.lv->currentRow()), moved);
    // The filter still applies after the move: one row of the three stays hidden.
    QCOMPARE(shownTitles(window).size(), 2);
}

void TestKeyboardEditing::contextMenuKeysOpenTheListMenus_data() {
    QTest::addColumn<int>("list"); // 0..2: lb(0)..lb(2); 3: the grid
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("menu");
    QTest::newRow("pages, Menu key") << 2 << int(Qt::Key_Menu) << int(Qt::NoModifier) << "mnuPage";
    QTest::newRow("item types, Shift+F10")
        << 0 << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "mnupItemType";
    QTest::newRow("attributes, Menu key")
        << 1 << int(Qt::Key_Menu) << int(Qt::NoModifier) << "mnupAttribute";
    QTest::newRow("grid, Shift+F10")
        << 3 << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "mnuItem";
}

void TestKeyboardEditing::contextMenuKeysOpenTheListMenus() {
    QFETCH(int, list);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menu);
    frmMain& window = openHome();
    // The cast gives both branches a common type: the lists and the grid are different classes.
    QWidget* target = list < 3 ? static_cast<QWidget*>(window.lb[list]) : window.lv;
    // The attribute list is on another tab, which must be in front before the list can take the
    // focus.
    if (list == 1) {
        window.TabBlock[0]->selectTab(2);
        window.TabBlock_Click(0);
    }
    target->setFocus();
    auto* shown = window.findChild<QMenu*>(menu);
    QVERIFY(shown);
    QVERIFY(!shown->isVisible());
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Waits for the menu, which may come up after the key call has returned.
    QTRY_VERIFY(shown->isVisible());
    // It starts on its first entry, so that Enter runs it.
    QCOMPARE(shown->activeAction(), shown->actions().first());
    // Closed by hand, so that no open popup is left when the window is destroyed.
    shown->close();
}

void TestKeyboardEditing::enterOnAListOpensItsProperties_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("caption");
    QTest::newRow("page") << 2 << "Page properties";
    QTest::newRow("item type") << 0 << "Item Type properties";
    QTest::newRow("attribute") << 1 << "Attribute properties";
}

void TestKeyboardEditing::enterOnAListOpensItsProperties() {
    QFETCH(int, list);
    QFETCH(QString, caption);
    frmMain& window = openHome();
    if (list == 1) {
        window.TabBlock[0]->selectTab(2);
        window.TabBlock_Click(0);
    }
    window.SelectListEntry(window.lb[list], 0);
    window.lb[list]->setFocus();
    // Set only by the callback and compared at the end, so the caption is checked after the dialog
    // has closed.
    QString seen;
    auto ran = OnNextModal<frmProperties>(this, [&](frmProperties* dialog) {
        seen = dialog->windowTitle();
        // Rejected, since the test only asks which dialog Enter opens and nothing should be
        // changed.
        dialog->reject();
    });
    QTest::keyClick(window.lb[list], Qt::Key_Return);
    QVERIFY(*ran);
    QCOMPARE(seen, caption);
}

void TestKeyboardEditing::goToKeysReachThePanes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("widget");
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << "lb_2";
    QTest::newRow("Ctrl+2") << int(Qt::Key_2) << "lb_0";
    QTest::newRow("Ctrl+3") << int(Qt::Key_3) << "lb_1";
    QTest::newRow("Ctrl+4") << int(Qt::Key_4) << "lv";
}

void TestKeyboardEditing::goToKeysReachThePanes() {
    QFETCH(int, key);
    QFETCH(QString, widget);
    frmMain& window = openHome();
    // From the value box, where Tab moves between cells.
    window.lv->setCurrentCell(1, 1);
    QCOMPARE(QApplication::focusWidget(), window.tb);
    // The value box handles many keys itself, so this checks that these shortcuts still get past
    // it.
    QTest::keyClick(window.tb, Qt::Key(key), Qt::ControlModifier);
    // Checked first because the next line reads the object name through this pointer, which is
    // null when nothing has the focus.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), widget);
    // Having the focus is not enough: the pane must also be in sight, so a list on a tab at the
    // back has to be brought forward.
    QVERIFY(QApplication::focusWidget()->isVisible());
}

void TestKeyboardEditing::enterOrTypingOnAGridCellEditsIt_data() {
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Enter, then typed at the end") << true << "Apples pie";
    QTest::newRow("typed over the value") << false << "Kiwi pie";
}

void TestKeyboardEditing::enterOrTypingOnAGridCellEditsIt() {
    QFETCH(bool, enter);
    QFETCH(QString, stored);
    frmMain& window = openHome();
    window.lv->setCurrentCell(1, 1);
    // Making the cell current moved the focus to the value box. It is put back so that the keys
    // below start from the grid.
    window.lv->setFocus();
    QCOMPARE(QApplication::focusWidget(), window.lv);
    if (enter) {
        QTest::keyClick(window.lv, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.tb);
        // Moves the cursor to the end without selecting anything, so " pie" is added to "Apples".
        QTest::keyClick(window.tb, Qt::Key_End, Qt::ControlModifier);
    } else {
        // Typing on the grid replaces the value. This first character must be passed on to the box
        // and not lost: "K", "iwi" and " pie" make "Kiwi pie".
        QTest::keyClick(window.lv, 'K');
        QCOMPARE(QApplication::focusWidget(), window.tb);
        QTest::keyClicks(window.tb, "iwi");
    }
    QTest::keyClicks(window.tb, " pie");
    QTest::keyClick(window.tb, Qt::Key_Tab);
    QCOMPARE(valueOf(window, FirstId, TitleId), stored);
}

void TestKeyboardEditing::copyAndPasteActOnTheChosenRange() {
    frmMain& window = openHome();
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 1, 1));
    // A click with Shift extends the range from the cell clicked before: two rows by two columns,
    // from (1,1) to (2,2).
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCentre(window, 2, 2));
    // Sent to whatever has the focus after the clicks, so it also shows that copying takes the
    // chosen range and not the text of a single cell.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Apples\t3 May\nPears\t12 January\n"));

    // The range chosen from its top-right to its bottom-left corner: the paste starts at its
    // top-left cell.
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, {}, cellCentre(window, 2, 2));
    QTest::mouseClick(window.lv->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCentre(window, 3, 1));
    // Two rows of two values, divided by a tab and ended by a line break, in the form that copying
    // produces.
    QApplication::clipboard()->setText("Figs\t1 Jun\nLimes\t2 Jun\n");
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
    // The paste starts at (2,1), although the clicks went to (2,2) and (3,1). Starting at either
    // of those would shift the values. The row of Apples lies outside the range and is unchanged.
    QCOMPARE(allValues(window),
             QStringList({"Apples", "3 May", "Figs", "1 Jun", "Limes", "2 Jun"}));
}

void TestKeyboardEditing::gridOpensAtItsFirstRowAndColumn() {
    frmMain& window = openHome();
    // A big page whose last item misses the last value: the fill's current cell is far down
    // and far right.
    StructureTable& table = window.table();
    addWithId(table, BigId, StructKind::Page, SiteId, "Big");
    QList<qint32> attributes;
    for (int k = 0; k < 12; ++k)
        attributes << addWithId(table, 100 + k, StructKind::Attribute, BigId,
                                QStringLiteral("Attribute %1").arg(k));
    addItemType(table, 200, BigId, attributes, "Full");
    addItemType(table, 201, BigId, attributes.mid(0, 11), "Short");
    // Eighty items, of which only the last, k = 79, is of the type with 11 attributes. It ends up
    // in row 80 and has no value in the twelfth attribute's column.
    for (int k = 0; k < 80; ++k)
        addItem(table, 300 + k, BigId, k == 79 ? 201 : 200, QStringList(12, "v"));
    // The page was added straight to the table, so the list has to be filled again before its
    // second entry can be chosen.
    window.FillPageList();
    window.SelectListEntry(window.lb[2], 1);
    // The current row is the last one, far outside the first screenful, and the view must still
    // not have scrolled to it.
    QCOMPARE(window.lv->currentRow(), 80);
    // Makes sure there is something to scroll in both directions. In a grid that fits its window,
    // a position of 0 would prove nothing.
    QVERIFY(window.lv->verticalScrollBar()->maximum() > 0);
    QVERIFY(window.lv->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(window.lv->verticalScrollBar()->value(), 0);
    QCOMPARE(window.lv->horizontalScrollBar()->value(), 0);
    QVERIFY(window.lv->viewport()->rect().contains(window.lv->cellRect(1, 0).center()));
}

void TestKeyboardEditing::currentRowIsMarkedInTheRowHeader() {
    frmMain& window = openHome();
    QVERIFY(window.lv->verticalHeader()->isVisible());
    // Reads the text from the model, where the mark is put in front of the row's label.
    const auto header = [&](int row) {
        return window.lv->model()->headerData(row, Qt::Vertical).toString();
    };
    window.lv->setCurrentCell(2, 1);
    QVERIFY(header(2).startsWith(ItemGridModel::CurrentRowMark));
    QVERIFY(!header(1).startsWith(ItemGridModel::CurrentRowMark));
    QVERIFY(!header(3).startsWith(ItemGridModel::CurrentRowMark));
    // Delete Item acts on the marked row.
    window.mnuItemDel->trigger();
    // The marked row 2 held Pears, so the items left are Apples and Plums: the mark and the
    // command agree on the row.
    QCOMPARE(gridRowIds(window), QList<qint32>({FirstId, ThirdId}));
}

void TestKeyboardEditing::titleMarkFollowsTheUnsavedState() {
    frmMain& window = openHome();
    // Takes the title from the native window, as the window system gets it, and not the text
    // stored in the widget.
    const auto shownTitle = [&] { return window.windowHandle()->title(); };
    QVERIFY(!shownTitle().endsWith('*'));
    window.lv->setCurrentCell(1, 1);
    // Typed without selecting the old value first. Only the fact that the value changes matters
    // here, not what it becomes.
    QTest::keyClicks(window.tb, "Figs");
    // Tab stores the text, and with that the table differs from the state marked clean in
    // openHome.
    QTest::keyClick(window.tb, Qt::Key_Tab);
    QVERIFY(shownTitle().endsWith('*'));
    // Undone back to the saved state: no mark.
    window.mnuEditUndo->trigger();
    QCOMPARE(valueOf(window, FirstId, TitleId), QStringLiteral("Apples"));
    QVERIFY(!shownTitle().endsWith('*'));
    // Delete Attribute, which updates no caption.
    window.TabBlock[0]->selectTab(2);
    window.TabBlock_Click(0);
    // Entry 1 is the attribute Date, whose column disappears with it.
    window.SelectListEntry(window.lb[1], 1);
    window.mnupAttributeDel->trigger();
    // The type column and Title are left, so the delete did take place before the title is looked
    // at.
    QCOMPARE(window.lv->columnCount(), 2);
    QVERIFY(shownTitle().endsWith('*'));
    // The status panel keeps its own text.
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
}

QTEST_MAIN(TestKeyboardEditing)
#include "tst_keyboard_editing.moc"
