// The item grid and its value editor: filling, cell entry, storing an edit, the keypad keys and
// the right click.
#include "compilation_file.h"
#include "item_grid_controller.h"
#include "item_grid_model.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "table_builder.h"
#include "twips.h"
#include "value_editor.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUndoStack>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// The ids are fixed numbers because tests spell them out in editor tags: "9,4" is item FirstId
// with attribute TitleId, and "11,5" is ThirdId with BodyId. Renumbering a record here breaks
// those literals.
constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, BodyId = 5, LinkId = 6, EntryId = 7,
                 TeaserId = 8, FirstId = 9, SecondId = 10, ThirdId = 11, NewsId = 12,
                 NewsAttrId = 13, NewsTypeId = 14, NewsItemId = 15;

// Home has the attributes Title, Body and Link, the item type Entry (all three) and Teaser
// (Title and Body only), and the items First (Entry), Second (Teaser) and Third (Entry), with
// Order 4, 5 and 9. News has records of its own.
void addHome(StructureTable& table) {
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    addWithId(table, BodyId, StructKind::Attribute, HomeId, "Body");
    addWithId(table, LinkId, StructKind::Attribute, HomeId, "Link");
    addItemType(table, EntryId, HomeId, {TitleId, BodyId, LinkId}, "Entry");
    addItemType(table, TeaserId, HomeId, {TitleId, BodyId}, "Teaser");
    // Values follow the order of the type's attribute list. Second has only two because Teaser
    // does not list Link, which makes row 2, column 3 the one missing cell of the standard grid.
    addItem(table, FirstId, HomeId, EntryId, {"t1", "b1", "l1"}, "First");
    addItem(table, SecondId, HomeId, TeaserId, {"t2", "b2"}, "Second");
    addItem(table, ThirdId, HomeId, EntryId, {"t3", "b3", "l3"}, "Third");
    // The gap between 5 and 9 is deliberate data for keypadKeys: if a move renumbered the items
    // consecutively, its comparison of the order numbers would fail.
    table.findForEdit(FirstId)->Order = 4;
    table.findForEdit(SecondId)->Order = 5;
    table.findForEdit(ThirdId)->Order = 9;
    // The second page gives selectingAnotherPageStoresTheEdit something to switch to; its single
    // item has an id that cannot be confused with a row of Home.
    addWithId(table, NewsId, StructKind::Page, SiteId, "News");
    addWithId(table, NewsAttrId, StructKind::Attribute, NewsId, "Headline");
    addItemType(table, NewsTypeId, NewsId, {NewsAttrId}, "Story");
    addItem(table, NewsItemId, NewsId, NewsTypeId, {"news"});
}

// A window showing Home, as after opening a file: nothing modified.
frmMain& openHome(MainWindowFixture& fixture,
                  const std::function<void(StructureTable&)>& adjust = {}) {
    // The window exists before the table is filled, so nothing is shown until RefreshAll. The
    // adjust callback runs between the two, which lets a test change or delete records and have
    // the very first fill see the result.
    frmMain& window = fixture.create();
    addHome(fixture.table);
    if (adjust)
        adjust(fixture.table);
    // Cleared before the refresh, not after it, so a fill that marked the window as modified would
    // be noticed by the tests that expect Modified to be false.
    window.Modified = false;
    window.RefreshAll();
    return window;
}

// The tag is "item id,attribute id" for the cell being edited and an empty string while no cell is
// entered. Tests use it as the sign of which cell the editor belongs to.
QString tagOf(const frmMain& window) {
    return EditorTag(window.tb);
}

// The lookup's own result is not checked. If it writes nothing, the returned text is empty, so
// only a comparison with a non-empty text also proves that the value was found.
QString valueOf(StructureTable& table, qint32 item, qint32 attribute) {
    QString value;
    table.GetItemValue(item, attribute, value);
    return value;
}

// This is the colour of the brush set on the cell, not what is painted. A cell without a brush of
// its own reports the default brush's black, so use hasOwnBack to ask whether there is one.
QColor backOf(const ItemGridWidget* grid, int row, int column) {
    return grid->cellBackground(row, column).color();
}

bool hasOwnBack(const ItemGridWidget* grid, int row, int column) {
    return grid->cellBackground(row, column).style() != Qt::NoBrush;
}

// Types text into the editor; a line feed is the Return key, a line separator Shift+Return.
void typeInto(QPlainTextEdit* editor, const QString& text) {
    // Characters go in one at a time so that the two kinds of line break can be sent as real key
    // presses. Return starts a new paragraph in the editor, while Shift+Return inserts a line
    // separator inside the paragraph; lineBreaksKeepCrLf needs both paths.
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(editor, Qt::Key_Return);
        else if (ch == QChar::LineSeparator)
            QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        else
            QTest::keyClicks(editor, QString(ch));
    }
}

} // namespace

// Qt Test runs each private slot as a test and takes its data rows from the slot of the same name
// ending in _data. Every test builds its own MainWindowFixture, and most follow one path: openHome
// fills the grid, setCurrentCell or a click enters a cell, keys go to the editor, and a move
// elsewhere stores the text in the table. The current cell and the entered cell are separate
// things: a missing value or the type column can be current without being entered.
class TestItemGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    // Runs before each test and each data row. Without it the window sizes stored by showHome and
    // mouseClickEntersTheCell would carry over into later windows.
    void init() { ClearSettings(); }

    void fillShowsThePageLayout();
    void currentCellAfterFill_data();
    void currentCellAfterFill();
    void enteringLoadsTheEditor();
    void leavingStoresTheText_data();
    void leavingStoresTheText();
    void mouseClickEntersTheCell();
    void columnZeroStoresThePendingEdit();
    void selectingAnotherPageStoresTheEdit();
    void saveStoresThePendingEdit();
    void changesQuestionSeesThePendingEdit_data();
    void changesQuestionSeesThePendingEdit();
    void cellsNotEntered_data();
    void cellsNotEntered();
    void lineBreaksKeepCrLf_data();
    void lineBreaksKeepCrLf();
    void keypadKeys_data();
    void keypadKeys();
    void headerRowCannotBeEnteredWithKeys();
    void rightClickShowsItemMenu_data();
    void rightClickShowsItemMenu();
    void doubleClickOpensNoEditor();
    void editedCellShowsItsOwnColour();
    void fillLeavesNoCellLookingChosen();
    void typingALetterMovesNothing();
    void leftDragEntersOnlyThePressedCell();
    void storedValueIsShownAgain_data();
    void storedValueIsShownAgain();
    void cellsShowTheTableAsItStands();
    void fillAlignsShortValues();
};

void TestItemGrid::fillShowsThePageLayout() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    ItemGridWidget* lv = window.lv;
    // Row 0 holds the column titles and column 0 the item type names. The dash in row 2 stands for
    // Link, which Teaser does not list; it is not a stored value.
    QCOMPARE(gridTexts(lv), QList<QStringList>({{"Item Type", "Title", "Body", "Link"},
                                                {"Entry", "t1", "b1", "l1"},
                                                {"Teaser", "t2", "b2", "-"},
                                                {"Entry", "t3", "b3", "l3"}}));
    QCOMPARE(gridRowIds(window), QList<qint32>({FirstId, SecondId, ThirdId}));
    // Row 0 and column 0 belong to no item or attribute, so both lookups give 0 there. Item rows
    // and attribute columns therefore start at 1.
    QCOMPARE(window.GridRowId(0), 0);
    QCOMPARE(window.GridColumnId(0), 0);
    for (int column = 1; column <= 3; ++column)
        QCOMPARE(window.GridColumnId(column), QList<qint32>({TitleId, BodyId, LinkId})[column - 1]);

    for (int column = 0; column < 4; ++column) {
        QVERIFY(lv->cellFont(0, column).bold());
        // Row 0 stays in view as the column header.
        QCOMPARE(lv->headerText(column), lv->cellText(0, column));
        QVERIFY(lv->headerFont(column).bold());
    }
    // Row 0 is hidden in the body because the horizontal header shows its texts and fonts. It
    // still counts as a row, so the first item stays at row 1.
    QVERIFY(lv->isRowHidden(0));
    QVERIFY(!lv->horizontalHeader()->isHidden());
    for (int row = 1; row <= 3; ++row) {
        QVERIFY(lv->cellFont(row, 0).bold());
        QCOMPARE(backOf(lv, row, 0), QColor(200, 200, 200));
        for (int column = 1; column <= 3; ++column) {
            QVERIFY(!lv->cellFont(row, column).bold());
            // Only cell (2, 3) may have a brush of its own after a fill. A background on any other
            // value cell would look like one that has been entered or left.
            const bool missing = row == 2 && column == 3;
            QCOMPARE(hasOwnBack(lv, row, column), missing);
        }
    }
    QCOMPARE(backOf(lv, 2, 3), QColor(230, 230, 230));
    // The expected widths go through the same twips conversion for this widget instead of being
    // written as pixel counts, so the test does not depend on the screen's resolution.
    QCOMPARE(lv->columnWidth(0), TwipsToPixelsX(1000, lv));
    for (int column = 1; column <= 3; ++column)
        QCOMPARE(lv->columnWidth(column), TwipsToPixelsX(2000, lv));
}

// A fill makes the last missing value current. If there is none, it takes the last row in column
// 0, and with no items the last column of row 0. For example, all three attributes give (2, 3),
// but without Link nothing is missing and the result is (3, 0).
void TestItemGrid::currentCellAfterFill_data() {
    QTest::addColumn<int>("attributes"); // the first n of Title, Body, Link
    QTest::addColumn<bool>("withItems");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("last missing value") << 3 << true << 2 << 3;
    QTest::newRow("no missing value") << 2 << true << 3 << 0;
    QTest::newRow("no attributes") << 0 << true << 3 << 0;
    QTest::newRow("no items") << 3 << false << 0 << 3;
    QTest::newRow("nothing") << 0 << false << 0 << 0;
}

void TestItemGrid::currentCellAfterFill() {
    QFETCH(int, attributes);
    QFETCH(bool, withItems);
    QFETCH(int, row);
    QFETCH(int, column);
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture, [&](StructureTable& table) {
        // The list from position n onwards is what gets deleted: 2 removes only Link, 0 removes
        // all three, and 3 removes none.
        const QList<qint32> removed = QList<qint32>({TitleId, BodyId, LinkId}).mid(attributes);
        for (qint32 id : removed)
            table.DeleteRecord(id);
        if (!withItems)
            for (qint32 id : {FirstId, SecondId, ThirdId})
                table.DeleteRecord(id);
    });
    // One column more than the attributes, for the item types, and one row more than the items,
    // for the titles. With everything deleted a grid of one cell remains.
    QCOMPARE(window.lv->columnCount(), attributes + 1);
    QCOMPARE(window.lv->rowCount(), withItems ? 4 : 1);
    QCOMPARE(window.lv->currentRow(), row);
    QCOMPARE(window.lv->currentColumn(), column);
    // Moving there entered no cell.
    QCOMPARE(window.grid().EditRow, 0);
    // Row 0 and column 0 are never entered, so 0 in EditRow and EditCol can mean that no cell is
    // being edited.
    QCOMPARE(window.grid().EditCol, 0);
    QCOMPARE(tagOf(window), QString());
    QCOMPARE(window.tb->toPlainText(), QString());
}

void TestItemGrid::enteringLoadsTheEditor() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    // Row 3, column 2 is Third's Body, hence the text "b3" and the tag "11,5" below.
    window.lv->setCurrentCell(3, 2);
    QCOMPARE(window.grid().EditRow, 3);
    QCOMPARE(window.grid().EditCol, 2);
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("b3"));
    // Nothing selected, the cursor at the end: a key adds to the value, it never replaces it.
    QVERIFY(!window.tb->textCursor().hasSelection());
    // Position 2 is the end of the two characters of "b3".
    QCOMPARE(window.tb->textCursor().position(), 2);
    QCOMPARE(tagOf(window), QStringLiteral("11,5"));
    // This pale colour marks the cell being edited. Leaving the cell replaces it with white, as
    // leavingStoresTheText checks.
    QCOMPARE(backOf(window.lv, 3, 2), QColor(200, 255, 255));
    // Entering alone stores nothing.
    QVERIFY(!window.Modified);
}

void TestItemGrid::leavingStoresTheText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("typed over") << "new title"
                                << "new title";
    // With nothing typed the stored text is the same, yet the test still expects Modified
    // afterwards: leaving an entered cell counts as a store whether or not the text differs. Only
    // entering it does not.
    QTest::newRow("nothing typed") << ""
                                   << "t1";
}

void TestItemGrid::leavingStoresTheText() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.lv->setCurrentCell(1, 1);
    // Entering puts the cursor at the end with nothing selected, so without Ctrl+A the typed text
    // would be appended and give "t1new title".
    if (!typed.isEmpty()) {
        QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
        QTest::keyClicks(window.tb, typed);
    }
    // Typing alone does not reach the status panel; "Modified" appears there only once the text
    // has been stored.
    QCOMPARE(window.statusPanelText(1), QString());

    window.lv->setCurrentCell(3, 3);
    QCOMPARE(valueOf(fixture.table, FirstId, TitleId), stored);
    QCOMPARE(window.lv->cellText(1, 1), stored);
    // The cell does not go back to having no colour but is set to white.
    // leftDragEntersOnlyThePressedCell uses such leftover backgrounds as the trace of a cell that
    // was entered and left.
    QCOMPARE(backOf(window.lv, 1, 1), QColor(255, 255, 255));
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    // The editor now holds the cell entered.
    QCOMPARE(tagOf(window), QStringLiteral("11,6"));
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("l3"));
    // Nothing else changed.
    QCOMPARE(fixture.table.find(FirstId)->Values, QStringList({stored, "b1", "l1"}));
    // Whole value lists are compared, so a text stored under the wrong attribute or in the newly
    // entered item would show up here.
    QCOMPARE(fixture.table.find(ThirdId)->Values, QStringList({"t3", "b3", "l3"}));
}

void TestItemGrid::mouseClickEntersTheCell() {
    // The sizes must be stored before openHome creates the window; they make the grid large enough
    // for the clicked cell to lie in view.
    StoreSetting("MainWidth", "12000");
    StoreSetting("MainHeight", "9000");
    StoreSetting("Splitter2", "60");
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ItemGridWidget* lv = window.lv;
    const QRect cell = lv->cellRect(1, 1);
    // A click on a point outside the viewport could not hit the cell, so a layout that is too
    // small fails here instead of as a puzzling mismatch below.
    QVERIFY(lv->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(lv->currentRow(), 1);
    QCOMPARE(lv->currentColumn(), 1);
    QCOMPARE(tagOf(window), QStringLiteral("9,4"));
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("t1"));
    // The click hands the focus on to the value editor. The window's own focusWidget is asked
    // because, unlike QApplication::focusWidget, it gives an answer even when the window is not
    // the active one.
    QCOMPARE(window.focusWidget(), window.tb);
}

void TestItemGrid::columnZeroStoresThePendingEdit() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.lv->setCurrentCell(2, 2);
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    QTest::keyClicks(window.tb, "edited");
    // Column 0 cannot be entered, so this move must store the old cell without loading a new one.
    // Other tests use the same move to end an edit.
    window.lv->setCurrentCell(1, 0);
    QCOMPARE(valueOf(fixture.table, SecondId, BodyId), QStringLiteral("edited"));
    QCOMPARE(window.lv->cellText(2, 2), QStringLiteral("edited"));
    // The type column is not edited: the editor stays empty.
    QCOMPARE(tagOf(window), QString());
    QCOMPARE(window.tb->toPlainText(), QString());
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
}

void TestItemGrid::selectingAnotherPageStoresTheEdit() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.lv->setCurrentCell(1, 1);
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    QTest::keyClicks(window.tb, "kept");
    // Row 0 of this list is Home and row 1 is News. The change of row refills the grid while an
    // edit is open, so the text has to be stored under First and Title, although neither is shown
    // any more.
    window.lb[2]->setCurrentRow(1);
    QCOMPARE(gridRowIds(window), QList<qint32>({NewsItemId}));
    QCOMPARE(tagOf(window), QString());
    QCOMPARE(window.tb->toPlainText(), QString());
    window.lb[2]->setCurrentRow(0);
    // Both places are checked after coming back: the table proves that the edit was stored, the
    // cell that the refill shows it.
    QCOMPARE(valueOf(fixture.table, FirstId, TitleId), QStringLiteral("kept"));
    QCOMPARE(window.lv->cellText(1, 1), QStringLiteral("kept"));
    QVERIFY(window.Modified);
    QVERIFY(window.HasUnsavedChanges());
}

void TestItemGrid::saveStoresThePendingEdit() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("home.vl"));
    // With a path already set, saving has no reason to ask for a file name, which is why the list
    // of prompts must stay empty.
    window.CompilationPath = path;
    window.lv->setCurrentCell(1, 1);
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    QTest::keyClicks(window.tb, "typed");
    // No cell is left before this call, so saving itself has to take the text out of the editor.
    // Without that the file would still hold "t1".
    window.SaveCompilationFile();
    // The typed text reached the file without a dialog, and the edit is still open.
    QVERIFY(fixture.prompts.asked.isEmpty());
    StructureTable reread;
    QString error;
    // The file is read into a fresh table, so the check below cannot be satisfied by the value in
    // the window's own table.
    QVERIFY2(LoadCompilation(reread, path, FormatV12, nullptr, &error), qPrintable(error));
    QCOMPARE(valueOf(reread, FirstId, TitleId), QStringLiteral("typed"));
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("typed"));
    // The tag is still set, so the user can go on typing in the same cell. Modified is
    // nevertheless false, since the flushed text is already in the file.
    QVERIFY(!tagOf(window).isEmpty());
    QVERIFY(!window.Modified);
}

void TestItemGrid::changesQuestionSeesThePendingEdit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    // The "x" is appended to the loaded text, giving "t1x". It differs from the table's "t1"
    // although nothing has been stored yet, and that difference alone must raise the question.
    QTest::newRow("changed value") << "x" << true;
    QTest::newRow("value as loaded") << "" << false;
}

void TestItemGrid::changesQuestionSeesThePendingEdit() {
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.lv->setCurrentCell(1, 1);
    QTest::keyClicks(window.tb, typed);
    // The answer is queued in both data rows, but in the second no message is expected to use it.
    // A No makes ConfirmDiscardChanges return false and no question makes it return true, hence
    // the comparison with !asked.
    fixture.prompts.queueMessage(Prompts::Answer::No);
    QCOMPARE(window.ConfirmDiscardChanges(), !asked);
    QCOMPARE(fixture.prompts.asked.size(), asked ? 1 : 0);
}

void TestItemGrid::cellsNotEntered_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("titleOfFirst");
    QTest::newRow("missing value") << 2 << 3 << "t1";
    // This dash is a real stored value with blanks around it, yet the grid treats the cell like a
    // missing one and does not enter it. The check at the end makes sure that the blanks are not
    // trimmed in the table either.
    QTest::newRow("stored dash with blanks") << 1 << 1 << "  -  ";
    QTest::newRow("item type column") << 3 << 0 << "t1";
}

void TestItemGrid::cellsNotEntered() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, titleOfFirst);
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture, [&](StructureTable& table) {
        table.SetItemValue(FirstId, TitleId, titleOfFirst);
    });
    window.lv->setCurrentCell(3, 1); // some other cell, so that the move below is a change
    window.lv->setCurrentCell(1, 0); // stores it and leaves the editor empty
    // Taken after the two moves above, so it already includes any colour they left behind.
    // Comparing whole brushes also catches a cell that gained a brush where it had none.
    const QBrush before = window.lv->cellBackground(row, column);
    window.lv->setCurrentCell(row, column);
    QCOMPARE(tagOf(window), QString());
    QCOMPARE(window.tb->toPlainText(), QString());
    QCOMPARE(window.lv->cellBackground(row, column), before);
    QCOMPARE(valueOf(fixture.table, FirstId, TitleId), titleOfFirst);
}

// Values use CR LF between lines while the editor counts paragraphs. Each row gives the stored
// value, the lines expected in the editor, the keys typed and the value expected back:
// "one\r\ntwo" shows two lines, and typing Return and "three" must add "\r\nthree".
void TestItemGrid::lineBreaksKeepCrLf_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("appendAtEnd"); // else typed over the selected text
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("untouched") << "one\r\ntwo"
                               << "one\ntwo" << true << ""
                               << "one\r\ntwo";
    QTest::newRow("line added") << "one\r\ntwo"
                                << "one\ntwo" << true << "\nthree"
                                << "one\r\ntwo\r\nthree";
    QTest::newRow("typed over") << "x"
                                << "x" << false << "a\nb\n"
                                << "a\r\nb\r\n";
    // QTextDocument turns no-break spaces into ordinary ones in its plain text, so a store based
    // on that text alone would lose this character.
    QTest::newRow("no-break space kept") << QStringLiteral("a\u00a0b") << QStringLiteral("a\u00a0b")
                                         << true << "c" << QStringLiteral("a\u00a0bc");
    // Shift+Return leaves U+2028 in the editor's text. It must be stored as CR LF like an ordinary
    // Return and not reach the table as that character.
    QTest::newRow("Shift+Return") << "one"
                                  << "one" << true << QStringLiteral("\u2028two\u2028")
                                  << "one\r\ntwo\r\n";
    // A value that was not typed in comes back exactly as it was. Its single line feed is not
    // turned into CR LF merely because the cell was entered and left.
    QTest::newRow("lone line feed untouched") << "a\nb"
                                              << "a\nb" << true << ""
                                              << "a\nb";
}

void TestItemGrid::lineBreaksKeepCrLf() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(bool, appendAtEnd);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    MainWindowFixture fixture;
    frmMain& window = openHome(
        fixture, [&](StructureTable& table) { table.SetItemValue(ThirdId, BodyId, value); });
    window.lv->setCurrentCell(3, 2);
    // The raw text is read because it keeps no-break spaces, which toPlainText would replace. It
    // separates paragraphs with U+2029, so that is changed to a line feed for the comparison.
    QCOMPARE(window.tb->document()->toRawText().replace(QChar::ParagraphSeparator, '\n'), shown);
    // One block for each line: "one\ntwo" has one line feed and so two blocks. A line break taken
    // in as an ordinary character would fail here.
    QCOMPARE(window.tb->blockCount(), int(shown.count('\n')) + 1);
    if (appendAtEnd)
        QTest::keyClick(window.tb, Qt::Key_End, Qt::ControlModifier);
    else
        QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    typeInto(window.tb, typed);
    window.lv->setCurrentCell(1, 0);
    QCOMPARE(valueOf(fixture.table, ThirdId, BodyId), stored);
    QCOMPARE(window.lv->cellText(3, 2), stored);

    // Entering it again shows the same lines.
    window.lv->setCurrentCell(3, 2);
    // EditorValue returns the text in its stored form, with CR LF or the lone line feed as before,
    // so the round trip through the editor is compared with the table's value and not with the
    // lines shown.
    QCOMPARE(EditorValue(window.tb), stored);
}

// Plus on the keypad moves the current item one row up and minus one row down. From First, Second,
// Third, plus on row 2 and minus on row 1 both give Second, First, Third. At either end nothing
// moves, and the same key off the keypad is ordinary typing.
void TestItemGrid::keypadKeys_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QList<qint32>>("rows"); // the grid's items afterwards
    const QList<qint32> unmoved{FirstId, SecondId, ThirdId};
    QTest::newRow("plus on row 2")
        << 2 << int(Qt::Key_Plus) << true << QList<qint32>{SecondId, FirstId, ThirdId};
    QTest::newRow("minus on row 1")
        << 1 << int(Qt::Key_Minus) << true << QList<qint32>{SecondId, FirstId, ThirdId};
    QTest::newRow("plus on row 1") << 1 << int(Qt::Key_Plus) << true << unmoved;
    QTest::newRow("minus on row 3") << 3 << int(Qt::Key_Minus) << true << unmoved;
    QTest::newRow("plus off the keypad") << 2 << int(Qt::Key_Plus) << false << unmoved;
}

void TestItemGrid::keypadKeys() {
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(QList<qint32>, rows);
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.lv->setCurrentCell(row, 1);
    // The item's id is kept, not its row, because after a move the same item sits in another row.
    const qint32 item = window.GridRowId(row);
    const QString pendingTag = tagOf(window);
    QVERIFY(!pendingTag.isEmpty());
    const QList<qint32> orders = {fixture.table.find(FirstId)->Order,
                                  fixture.table.find(SecondId)->Order,
                                  fixture.table.find(ThirdId)->Order};

    // QApplication::focusWidget, compared below, is null unless a window of the application is
    // active, so the window must be shown and activated before the key is sent.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.lv->setFocus();
    QTest::keyClick(window.lv, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
    // The keypad moves the item as Move Item Up and Down do: the rows show it, and the moved
    // item's cell is entered again. A plus off the keypad is typing, which edits the current
    // cell in the value box. A move past the end does nothing.
    const bool moved = rows != QList<qint32>({FirstId, SecondId, ThirdId});
    QCOMPARE(gridRowIds(window), rows);
    // The focus goes to the editor when a move enters the cell again or when the key is typed into
    // it. Only a keypad move that has nowhere to go leaves it in the grid.
    QCOMPARE(QApplication::focusWidget(), moved || !keypad ? static_cast<QWidget*>(window.tb)
                                                           : static_cast<QWidget*>(window.lv));
    // A character typed in the grid replaces the value: the box holds "+" alone and not "t2+".
    // Typing in the editor itself appends instead.
    if (!keypad)
        QCOMPARE(window.tb->toPlainText(), QStringLiteral("+"));
    // The item stays current, its cell entered again; the order numbers stay as they were.
    QCOMPARE(window.GridRowId(window.lv->currentRow()), item);
    QCOMPARE(tagOf(window), pendingTag);
    const QList<qint32> after = {fixture.table.find(FirstId)->Order,
                                 fixture.table.find(SecondId)->Order,
                                 fixture.table.find(ThirdId)->Order};
    QCOMPARE(after, orders);
    // The typed plus is only pending, since no cell was left, so Modified stays false for it. A
    // real move sets Modified and adds exactly one undo step, with no second one for entering the
    // cell again.
    QCOMPARE(window.Modified, moved);
    QCOMPARE(window.UndoStack->count(), moved ? 1 : 0);
}

void TestItemGrid::headerRowCannotBeEnteredWithKeys() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.lv->setCurrentCell(1, 2);
    // Row 0 lies directly above. Up must stop at row 1, since the hidden title row would otherwise
    // become current.
    QTest::keyClick(window.lv, Qt::Key_Up);
    QCOMPARE(window.lv->currentRow(), 1);
    QTest::keyClick(window.lv, Qt::Key_Down);
    QCOMPARE(window.lv->currentRow(), 2);
    QCOMPARE(tagOf(window), QStringLiteral("10,5"));
    // Ctrl+Home is the other way to the top of a table view, and it too has to end on row 1.
    QTest::keyClick(window.lv, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(window.lv->currentRow(), 1);
}

void TestItemGrid::rightClickShowsItemMenu_data() {
    QTest::addColumn<bool>("pageSelected");
    QTest::newRow("page selected") << true;
    QTest::newRow("no page selected") << false;
}

void TestItemGrid::rightClickShowsItemMenu() {
    QFETCH(bool, pageSelected);
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!pageSelected) {
        // With signals blocked, the page list loses its selection without anything refilling the
        // grid. The blocker ends with this block, so later changes to the list are signalled
        // again.
        const QSignalBlocker blocker(window.lb[2]);
        window.lb[2]->setCurrentRow(-1);
    }
    window.lv->setCurrentCell(2, 1);
    // The press lands on (1, 1) while (2, 1) is current, so a right click that moved the current
    // cell would be seen in the checks below.
    const QPoint at = window.lv->cellRect(1, 1).center();
    QTest::mousePress(window.lv->viewport(), Qt::RightButton, {}, at);
    if (pageSelected) {
        // The check is repeated for a while because the menu need not be visible as soon as the
        // press returns. It is hidden again so that the open popup does not take the events that
        // follow.
        QTRY_VERIFY(window.mnuItem->isVisible());
        QCOMPARE(window.mnuItem->pos(), window.lv->viewport()->mapToGlobal(at));
        window.mnuItem->hide();
    } else {
        // There is nothing to wait for when no menu is expected, so the event loop runs briefly to
        // give a delayed one the chance to appear.
        QTest::qWait(20);
        QVERIFY(!window.mnuItem->isVisible());
    }
    QCOMPARE(window.lv->currentRow(), 2);
    QCOMPARE(window.lv->currentColumn(), 1);
    QCOMPARE(tagOf(window), QStringLiteral("10,4"));

    // A quick second right press arrives as a double click; it too leaves the current cell.
    QTest::mouseDClick(window.lv->viewport(), Qt::RightButton, {}, at);
    window.mnuItem->hide();
    QCOMPARE(window.lv->currentRow(), 2);
    QCOMPARE(window.lv->currentColumn(), 1);
    QCOMPARE(tagOf(window), QStringLiteral("10,4"));

    // The column header is the grid's fixed row 0: a right click there is one on the grid.
    QHeaderView* header = window.lv->horizontalHeader();
    // Five pixels inside the section of column 1 at half the header's height, clear of the border
    // where a section is resized.
    const QPoint onHeader(header->sectionViewportPosition(1) + 5, header->height() / 2);
    // The header is asked through a context menu event, built by hand with both the local and the
    // screen position. The menu must then open at that screen position.
    QContextMenuEvent request(QContextMenuEvent::Mouse, onHeader,
                              header->viewport()->mapToGlobal(onHeader));
    QApplication::sendEvent(header->viewport(), &request);
    if (pageSelected) {
        QTRY_VERIFY(window.mnuItem->isVisible());
        QCOMPARE(window.mnuItem->pos(), header->viewport()->mapToGlobal(onHeader));
        window.mnuItem->hide();
    } else {
        QTest::qWait(20);
        QVERIFY(!window.mnuItem->isVisible());
    }
    QCOMPARE(window.lv->currentRow(), 2);
}

void TestItemGrid::doubleClickOpensNoEditor() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint at = window.lv->cellRect(1, 1).center();
    QTest::mouseDClick(window.lv->viewport(), Qt::LeftButton, {}, at);
    // Item views open a QLineEdit inside the cell for in-place editing by default. Its absence
    // shows that the value box stays the only place where a cell is edited.
    QVERIFY(window.lv->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(window.lv->cellText(1, 1), QStringLiteral("t1"));
    QCOMPARE(valueOf(fixture.table, FirstId, TitleId), QStringLiteral("t1"));
}

// A grid large enough that the cells of the tests are in view, in a shown window.
frmMain& showHome(MainWindowFixture& fixture) {
    // Stored before openHome, because the window must find these sizes when it is created. The
    // tests that sample pixels or send clicks need the cells in view.
    StoreSetting("MainWidth", "12000");
    StoreSetting("MainHeight", "9000");
    StoreSetting("Splitter2", "60");
    frmMain& window = openHome(fixture);
    window.show();
    // QVERIFY cannot be used here: on failure it returns without a value, and this function must
    // return a reference. A warning is logged and the calling test goes on.
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("the main window was not exposed");
    return window;
}

QColor paintedAt(ItemGridWidget* grid, int row, int column) {
    // The grab renders the viewport as the user would see it, including any selection colour,
    // which backOf cannot show. The cell must lie inside the viewport or the pixel read is not
    // part of it.
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->cellRect(row, column);
    // Right of the text, away from the grid lines.
    return image.pixelColor(cell.right() - 4, cell.center().y());
}

void TestItemGrid::editedCellShowsItsOwnColour() {
    MainWindowFixture fixture;
    frmMain& window = showHome(fixture);
    ItemGridWidget* lv = window.lv;
    lv->setFocus();
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->cellRect(1, 2).center());
    QCOMPARE(tagOf(window), QStringLiteral("9,5"));
    QCOMPARE(backOf(lv, 1, 2), QColor(200, 255, 255));
    // What the user sees: no selection colour painted over it, also with the grid focused.
    QCOMPARE(paintedAt(lv, 1, 2), QColor(200, 255, 255));
    // The click moved the focus to the editor. It is given back because a view may paint a
    // selected cell differently while it has the focus, so both states are sampled.
    lv->setFocus();
    QCOMPARE(paintedAt(lv, 1, 2), QColor(200, 255, 255));
    QVERIFY(lv->selectionModel()->selectedIndexes().isEmpty());
}

void TestItemGrid::fillLeavesNoCellLookingChosen() {
    MainWindowFixture fixture;
    frmMain& window = showHome(fixture);
    ItemGridWidget* lv = window.lv;
    // The fill left the current cell on the last missing value, (2, 3).
    QCOMPARE(lv->currentRow(), 2);
    QCOMPARE(lv->currentColumn(), 3);
    QVERIFY(lv->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(paintedAt(lv, 2, 3), QColor(230, 230, 230));
    // (3, 3) is an ordinary value cell and must show the plain base colour, so neither the grey of
    // a missing value nor a selection reaches beyond (2, 3).
    QCOMPARE(paintedAt(lv, 3, 3), lv->palette().color(QPalette::Base));
}

void TestItemGrid::typingALetterMovesNothing() {
    MainWindowFixture fixture;
    frmMain& window = showHome(fixture);
    ItemGridWidget* lv = window.lv;
    // The type column is not edited, so a letter typed here has no value to go into. What remains
    // to be ruled out is the item view's keyboard search, which would jump to a cell starting with
    // that letter.
    lv->setCurrentCell(1, 0);
    lv->setFocus();
    QVERIFY(lv->hasFocus());
    // "T" starts the type name "Teaser" of row 2 and "t" the value "t3" of row 3.
    for (const char* letters : {"T", "t", "b"})
        QTest::keyClicks(lv, QString::fromLatin1(letters));
    QCOMPARE(lv->currentRow(), 1);
    QCOMPARE(lv->currentColumn(), 0);
    QVERIFY(!window.Modified);
}

void TestItemGrid::leftDragEntersOnlyThePressedCell() {
    MainWindowFixture fixture;
    frmMain& window = showHome(fixture);
    ItemGridWidget* lv = window.lv;
    QWidget* viewport = lv->viewport();
    const auto centre = [lv](int row, int column) { return lv->cellRect(row, column).center(); };
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(1, 1));
    QCOMPARE(tagOf(window), QStringLiteral("9,4"));
    for (const QPoint at : {centre(1, 2), centre(2, 2), centre(3, 1)}) {
        // The event names the left button as held while no button caused it, which is what makes
        // the move a drag. Item views by default follow such a drag with the current cell, and
        // here that would enter and store each cell crossed.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(3, 1));
    // Only the pressed cell was entered; no cell crossed was stored on the way.
    QCOMPARE(lv->currentRow(), 1);
    QCOMPARE(lv->currentColumn(), 1);
    QCOMPARE(tagOf(window), QStringLiteral("9,4"));
    QVERIFY(!window.Modified);
    // Column 3 is left out because the missing cell (2, 3) has a background of its own. In columns
    // 1 and 2 any brush apart from that of the pressed cell would mean that the cell had been
    // entered.
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 2; ++column)
            if (row != 1 || column != 1)
                QVERIFY(!hasOwnBack(lv, row, column));
}

void TestItemGrid::storedValueIsShownAgain_data() {
    QTest::addColumn<bool>("leave"); // else the edit is only flushed, as saving does
    QTest::newRow("cell left") << true;
    QTest::newRow("edit flushed") << false;
}

void TestItemGrid::storedValueIsShownAgain() {
    QFETCH(bool, leave);
    MainWindowFixture fixture;
    frmMain& window = showHome(fixture);
    ItemGridWidget* lv = window.lv;
    lv->setCurrentCell(2, 2);
    QTest::keyClick(window.tb, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(window.tb, " more");
    // The spy starts after the typing, so it records only the signals sent while the text is being
    // stored.
    QSignalSpy changed(lv->gridModel(), &QAbstractItemModel::dataChanged);
    if (leave)
        lv->setCurrentCell(3, 1);
    else
        window.grid().flushPendingEdit();
    QCOMPARE(valueOf(fixture.table, SecondId, BodyId), QStringLiteral("b2 more"));
    QCOMPARE(lv->cellText(2, 2), QStringLiteral("b2 more"));
    // The view was told that the cell's text changed, so that it draws it again.
    const bool told = std::any_of(changed.cbegin(), changed.cend(), [&](const QList<QVariant>& s) {
        // The signal carries the top left index, the bottom right index and the roles. Any range
        // that contains (2, 2) is accepted, whether a single cell or the whole grid, and an empty
        // list of roles means that all of them changed.
        const QModelIndex from = s.at(0).toModelIndex(), to = s.at(1).toModelIndex();
        const QList<int> roles = s.at(2).value<QList<int>>();
        return from.row() <= 2 && to.row() >= 2 && from.column() <= 2 && to.column() >= 2 &&
               (roles.isEmpty() || roles.contains(Qt::DisplayRole));
    });
    QVERIFY(told);
}

void TestItemGrid::cellsShowTheTableAsItStands() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture);
    // Changed in the table after the fill, as a command changes it before the grid refills.
    QVERIFY(fixture.table.SetItemValue(ThirdId, TitleId, QStringLiteral("changed")));
    // The type's name is shown in column 0 of its items. The cell follows the change without a
    // refill, so the grid does not hold a copy of the text from the last fill.
    fixture.table.findForEdit(TeaserId)->Name = QStringLiteral("Short");
    QCOMPARE(window.lv->cellText(3, 1), QStringLiteral("changed"));
    QCOMPARE(window.lv->cellText(2, 0), QStringLiteral("Short"));
    // Once the type lists Link no more, the next fill shows its items without a value there.
    fixture.table.findForEdit(EntryId)->AttributeIds = {TitleId, BodyId};
    window.FillGrid(HomeId);
    QCOMPARE(gridTexts(window.lv), QList<QStringList>({{"Item Type", "Title", "Body", "Link"},
                                                       {"Entry", "t1", "b1", "-"},
                                                       {"Short", "t2", "b2", "-"},
                                                       {"Entry", "changed", "b3", "-"}}));
    // Link is now missing from all three items, so the last missing value has moved from (2, 3) to
    // (3, 3), and the fill makes that cell current.
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(backOf(window.lv, row, 3), QColor(230, 230, 230));
    QCOMPARE(window.lv->currentRow(), 3);
    QCOMPARE(window.lv->currentColumn(), 3);
}

void TestItemGrid::fillAlignsShortValues() {
    MainWindowFixture fixture;
    frmMain& window = openHome(fixture, [](StructureTable& table) {
        // First gets one value for a type with three attributes, and Second three values for a
        // type with two. The fill has to pad the one and cut the other.
        table.findForEdit(FirstId)->Values = {"t1"};
        table.findForEdit(SecondId)->Values = {"t2", "b2", "extra"};
    });
    // Showing the page brought the values to their types' lengths, as looking them up does.
    QCOMPARE(fixture.table.find(FirstId)->Values, QStringList({"t1", "", ""}));
    QCOMPARE(fixture.table.find(SecondId)->Values, QStringList({"t2", "b2"}));
    // A value not there yet is empty, not missing: the cell can be entered.
    QCOMPARE(gridTexts(window.lv).at(1), QStringList({"Entry", "t1", "", ""}));
    // No grey here: the type does list Body, so the padded value is an empty one. Whether a cell
    // is missing depends on the type's attribute list, not on how many values the item holds.
    QVERIFY(!hasOwnBack(window.lv, 1, 2));
    window.lv->setCurrentCell(1, 3);
    QCOMPARE(tagOf(window), QStringLiteral("9,6"));
}

// Supplies a main function that creates the QApplication these widgets need and runs the tests.
// The moc file is included after it because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestItemGrid)
#include "tst_item_grid.moc"
