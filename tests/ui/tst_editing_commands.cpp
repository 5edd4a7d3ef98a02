// The commands that add, delete and move records, driven through the real main window.
#include "compilation_file.h"
#include "frmProperties.h"
#include "frmSelection.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "modal_dialog_driver.h"
#include "table_builder.h"
#include "value_editor.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <limits>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Ids are fixed by hand so that the tests can name records directly. They begin at 2 because id 1
// is the parent of the sites; deleteSite expects 1 to survive when a site goes. Records a test
// adds with its own ids, such as 20 and 21 there, must stay clear of this range.
constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, BodyId = 5, EntryId = 6, TeaserId = 7,
                 FirstId = 8, SecondId = 9, ThirdId = 10;
// Has to stay equal to the number written out in the message that counterAtLimitCreatesNothing
// expects.
constexpr qint32 Limit = std::numeric_limits<qint32>::max();

// One site with the page Home: attributes Title and Body, the item types Entry (both) and
// Teaser (Title only), the items First (Entry), Second (Teaser) and Third (Entry).
void addHome(StructureTable& table, bool withItems = true) {
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    addWithId(table, BodyId, StructKind::Attribute, HomeId, "Body");
    // Entry lists both attributes and Teaser only Title, so Second has no value for the Body
    // column. That gives the grid a row with a missing cell and lets a test tell the types apart
    // by the length of Values: two for Entry, one for Teaser.
    addItemType(table, EntryId, HomeId, {TitleId, BodyId}, "Entry");
    addItemType(table, TeaserId, HomeId, {TitleId}, "Teaser");
    // The types stay even without items, so a command that adds an item still has a type to use
    // while the grid has nothing but its header row.
    if (!withItems)
        return;
    addItem(table, FirstId, HomeId, EntryId, {"t1", "b1"}, "First");
    addItem(table, SecondId, HomeId, TeaserId, {"t2"}, "Second");
    addItem(table, ThirdId, HomeId, EntryId, {"t3", "b3"}, "Third");
    // The orders differ from the row numbers and from 0, which is the order a new item gets while
    // the item counter is still 0. So a test can see whether an order belongs to a moved record,
    // to a new one, or was renumbered.
    table.findForEdit(FirstId)->Order = 10;
    table.findForEdit(SecondId)->Order = 11;
    table.findForEdit(ThirdId)->Order = 12;
}

// The setups differ by what is missing: no site, no page, no item type or no item. Each command
// that needs one of these is run against a setup that lacks it.
enum class Setup { Empty, SiteWithoutPages, PageWithoutTypes, Home, HomeWithoutItems };

// A window over the setup, shown as after opening a file: nothing modified, no mark.
frmMain& open(MainWindowFixture& fixture, Setup setup = Setup::Home) {
    // The window is created before the records are put in, and the table is filled directly,
    // behind the window's back. What the lists and the grid show therefore comes from the
    // RefreshAll at the end.
    frmMain& window = fixture.create();
    StructureTable& table = fixture.table;
    switch (setup) {
    case Setup::Empty:
        break;
    case Setup::SiteWithoutPages:
        addWithId(table, SiteId, StructKind::Site, 1, "Site");
        break;
    case Setup::PageWithoutTypes:
        addWithId(table, SiteId, StructKind::Site, 1, "Site");
        addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
        break;
    case Setup::Home:
    case Setup::HomeWithoutItems:
        addHome(table, setup == Setup::Home);
        break;
    }
    // Cleared before the refresh, so a mark drawn by the refresh would have to come from this
    // false. Tests that expect an empty status panel afterwards start from here.
    window.Modified = false;
    window.RefreshAll();
    return window;
}

// The ids come in the order in which the records stand in the table, not sorted by Order: a new
// item with order 0 is found in the middle of items with orders 10 to 12. Tests compare this list
// with the grid rows.
QList<qint32> itemsOfHome(const StructureTable& table) {
    return table.ListChildren(StructKind::Item, HomeId).ids;
}

// Answers the item type question with the entry carrying typeId, or cancels it.
std::shared_ptr<bool> chooseItemType(QObject* context, qint32 typeId,
                                     QStringList* offered = nullptr, QStringList* texts = nullptr) {
    // Call this before the command that opens the dialog: the dialog is modal, so the command does
    // not return until the answer has closed it. The shared flag tells afterwards whether the
    // dialog came up, and callers check it. The lambda copies the pointers offered and texts, so
    // the lists they point to must outlive the command.
    return OnNextModal<frmSelection>(context, [=](frmSelection* dialog) {
        auto* list = dialog->findChild<QListWidget*>("lb_0");
        if (offered)
            *offered = listNames(list);
        if (texts)
            *texts = {dialog->windowTitle(), dialog->findChild<QLabel*>("l")->text()};
        // The ids are in row order, so the index found is also the row. An id that is not offered
        // gives -1 and leads to the cancel button; passing 0 is how addItemCancelledAddsNothing
        // cancels.
        const int row = listIds(list).indexOf(typeId);
        if (row < 0) {
            dialog->findChild<QPushButton*>("com_1")->click();
            return;
        }
        // The row has to be current before the button is clicked, since the click ends the dialog
        // with whatever is chosen then.
        list->setCurrentRow(row);
        dialog->findChild<QPushButton*>("com_0")->click();
    });
}

using Command = std::function<void(frmMain&)>;

// Maps a name to a command so that the data tables can carry plain strings. Names such as AddPage
// call the window's method directly, names beginning with mnu trigger the menu action, and the two
// may take different paths. A misspelt name yields an empty std::function, and calling that throws
// std::bad_function_call.
const QHash<QString, Command>& commands() {
    static const QHash<QString, Command> all = {
        {"AddSite", [](frmMain& w) { w.AddSite(); }},
        {"AddPage", [](frmMain& w) { w.AddPage(); }},
        {"mnuPageAdd", [](frmMain& w) { w.mnuPageAdd->trigger(); }},
        {"AddItem", [](frmMain& w) { w.AddItem(0); }},
        {"AddItem Entry", [](frmMain& w) { w.AddItem(EntryId); }},
        {"mnuItemAdd", [](frmMain& w) { w.mnuItemAdd->trigger(); }},
        {"mnupItemTypeItemAdd", [](frmMain& w) { w.mnupItemTypeItemAdd->trigger(); }},
        {"AddAttribute", [](frmMain& w) { w.AddAttribute(); }},
        {"mnupAttributeAdd", [](frmMain& w) { w.mnupAttributeAdd->trigger(); }},
        {"AddItemType", [](frmMain& w) { w.AddItemType(); }},
        {"mnupItemTypeAdd", [](frmMain& w) { w.mnupItemTypeAdd->trigger(); }},
        {"DeleteSite", [](frmMain& w) { w.DeleteSite(); }},
        {"DeletePage", [](frmMain& w) { w.DeletePage(); }},
        {"DeleteItem", [](frmMain& w) { w.DeleteItem(); }},
        {"DeleteAttribute", [](frmMain& w) { w.DeleteAttribute(); }},
        {"DeleteItemType", [](frmMain& w) { w.DeleteItemType(); }},
        {"MoveItemUp", [](frmMain& w) { w.MoveItemUp(); }},
        {"MoveItemDown", [](frmMain& w) { w.MoveItemDown(); }},
    };
    return all;
}

// Everything a command could change, to see that it changed nothing.
struct Snapshot {
    QList<qint32> ids;
    QStringList names;
    KindCounters counters;
    QList<QStringList> grid;
    bool modified = false;

    // Reads both the records and the grid, so a change that reached just one of them is noticed
    // too. Item values come in through the grid texts, which cover the page being shown.
    static Snapshot of(const frmMain& window, const StructureTable& table) {
        Snapshot s;
        s.ids = idsInOrder(table);
        // Records are addressed here by position, counted from 1 up to and including
        // StructureCount(), and not by id.
        for (int p = 1; p <= table.StructureCount(); ++p)
            s.names << table.record(p).Name;
        s.counters = table.counters;
        s.grid = gridTexts(window.lv);
        s.modified = window.Modified;
        return s;
    }
    // The defaulted comparison goes through the members one by one, so a field added to the struct
    // is compared without further work, provided its type has an operator== of its own.
    bool operator==(const Snapshot&) const = default;
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot once for each row of its _data partner.
// The tests here build their own MainWindowFixture, so no window or table passes from one to the
// next.
class TestEditingCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    // Runs before each test function and also before each data row, so settings written by one row
    // do not reach the next.
    void init() { ClearSettings(); }

    void addSiteNamesFromTheCounter();
    void commandsWithoutTheirSelectionDoNothing_data();
    void commandsWithoutTheirSelectionDoNothing();
    void addPageSelectsTheNewPage();
    void addItemTakesTheCurrentRow_data();
    void addItemTakesTheCurrentRow();
    void addItemToPageAsksNothing();
    void addItemCancelledAddsNothing();
    void addAttributeKeepsGridAddItemTypeRefillsIt();
    void moveItem_data();
    void moveItem();
    void deleteSite_data();
    void deleteSite();
    void deleteCommandsRefresh_data();
    void deleteCommandsRefresh();
    void counterAtLimitCreatesNothing_data();
    void counterAtLimitCreatesNothing();
    void f4AddsAnItem();
    void endToEnd();
};

void TestEditingCommands::addSiteNamesFromTheCounter() {
    MainWindowFixture fixture;
    frmMain& window = open(fixture, Setup::Empty);
    // A new name is the text followed by the counter's value before it advances: 0, 1 and 2 are
    // used up here and the counter ends at 3. Order takes the same number.
    for (int i = 0; i < 3; ++i)
        window.mnuSiteAdd->trigger();
    StructureTable& table = fixture.table;
    const StructureTable::Children sites = table.ListChildren(StructKind::Site, window.RootId);
    QCOMPARE(sites.names, QStringList({"New Site0", "New Site1", "New Site2"}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(table.find(sites.ids[i])->Order, i);
    QCOMPARE(comboNames(window.cb), sites.names);
    // Adding a site leaves the first one selected, unlike adding a page, which moves the selection
    // to the new page. That is why the test selects index 2 itself before deleting.
    QCOMPARE(window.cb->currentIndex(), 0);
    QCOMPARE(table.counters.Sites, 3);
    // Adding marks the change; the status bar shows it at the next caption update.
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), QString());

    window.cb->setCurrentIndex(2);
    // The answer has to be waiting before the trigger, because the question is asked and answered
    // while the trigger is still running.
    fixture.prompts.queueMessage(Prompts::Answer::Yes);
    window.mnuSiteDel->trigger();
    QCOMPARE(fixture.prompts.asked.size(), 1);
    const ScriptedPrompts::Asked& asked = fixture.prompts.asked.first();
    QCOMPARE(asked.title, QStringLiteral("Vellaro"));
    QCOMPARE(asked.text, QStringLiteral("Are you sure to delete New Site2 site?"));
    QCOMPARE(asked.icon, Prompts::Icon::Question);
    QCOMPARE(asked.buttons, Prompts::Buttons::YesNo);
    QCOMPARE(comboNames(window.cb), QStringList({"New Site0", "New Site1"}));

    // Deleting New Site2 did not lower the counter, so the next site takes 3 for its name and its
    // order, and the number 2 is not used again.
    window.mnuSiteAdd->trigger();
    QCOMPARE(comboNames(window.cb), QStringList({"New Site0", "New Site1", "New Site3"}));
    QCOMPARE(table.find(table.ListChildren(StructKind::Site, window.RootId).ids.last())->Order, 3);
}

void TestEditingCommands::commandsWithoutTheirSelectionDoNothing_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("gridRow"); // made current first; -1 leaves the grid as filled
    QTest::newRow("Add Page, no site") << Setup::Empty << "AddPage" << -1;
    QTest::newRow("Page menu Add Page, no site") << Setup::Empty << "mnuPageAdd" << -1;
    QTest::newRow("Add Item, no page") << Setup::SiteWithoutPages << "AddItem" << -1;
    QTest::newRow("Add Item of a type, no page")
        << Setup::SiteWithoutPages << "AddItem Entry" << -1;
    QTest::newRow("Item menu Add Item, no page") << Setup::SiteWithoutPages << "mnuItemAdd" << -1;
    QTest::newRow("Add Attribute, no page") << Setup::SiteWithoutPages << "AddAttribute" << -1;
    QTest::newRow("menu Add Attribute, no page")
        << Setup::SiteWithoutPages << "mnupAttributeAdd" << -1;
    QTest::newRow("Add Item type, no page") << Setup::SiteWithoutPages << "AddItemType" << -1;
    QTest::newRow("menu Add Item type, no page")
        << Setup::SiteWithoutPages << "mnupItemTypeAdd" << -1;
    // There is a page here but no item type to select, so the command has nothing to make an item
    // from and must not fall back on the item type question.
    QTest::newRow("Add Item to Page, no item type")
        << Setup::PageWithoutTypes << "mnupItemTypeItemAdd" << -1;
    QTest::newRow("Delete Site, no site") << Setup::Empty << "DeleteSite" << -1;
    QTest::newRow("Delete Page, no page") << Setup::SiteWithoutPages << "DeletePage" << -1;
    QTest::newRow("Delete Attribute, none") << Setup::PageWithoutTypes << "DeleteAttribute" << -1;
    QTest::newRow("Delete Item type, none") << Setup::PageWithoutTypes << "DeleteItemType" << -1;
    // Row 0 is the grid's header, so the items stand in rows 1 to 3. A current header row counts
    // as no item selected.
    QTest::newRow("Delete Item, header row") << Setup::Home << "DeleteItem" << 0;
    QTest::newRow("Delete Item, no items") << Setup::HomeWithoutItems << "DeleteItem" << -1;
    // The moves at both ends are covered too: row 1 has only the header above it, and row 3 is the
    // last of the three items.
    QTest::newRow("Move Item Up, row 1") << Setup::Home << "MoveItemUp" << 1;
    QTest::newRow("Move Item Up, header row") << Setup::Home << "MoveItemUp" << 0;
    QTest::newRow("Move Item Down, last row") << Setup::Home << "MoveItemDown" << 3;
    QTest::newRow("Move Item Down, header row") << Setup::Home << "MoveItemDown" << 0;
}

void TestEditingCommands::commandsWithoutTheirSelectionDoNothing() {
    QFETCH(Setup, setup);
    QFETCH(QString, command);
    QFETCH(int, gridRow);
    MainWindowFixture fixture;
    frmMain& window = open(fixture, setup);
    if (gridRow >= 0)
        window.lv->setCurrentCell(gridRow, 1);
    // Taken after the cell was chosen, since entering a cell may load the value editor. The same
    // tag after the command means the editor was not emptied or pointed at another cell.
    const QString tag = EditorTag(window.tb);
    const Snapshot before = Snapshot::of(window, fixture.table);
    // Must exist before the command runs, so that a dialog opened against expectation is counted.
    // Message boxes go through fixture.prompts instead, which is why both counts are checked.
    ModalCatcher catcher;
    commands().value(command)(window);
    QCOMPARE(catcher.caught, 0);
    QCOMPARE(fixture.prompts.asked.size(), 0);
    QVERIFY(Snapshot::of(window, fixture.table) == before);
    // Nothing was refilled: a pending edit is still there.
    QCOMPARE(EditorTag(window.tb), tag);
    QCOMPARE(window.statusPanelText(1), QString());
}

void TestEditingCommands::addPageSelectsTheNewPage() {
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    // With one page in the table, a counter of 7 shows that the name and the order come from the
    // counter and not from the number of pages.
    fixture.table.counters.Pages = 7;
    window.mnuPageAdd->trigger();
    const qint32 page = window.SelectedPageId();
    // Home holds row 0 of the page list, so the page just added is in row 1 and is already the
    // selected one.
    QCOMPARE(window.lb[2]->currentRow(), 1);
    QCOMPARE(fixture.table.find(page)->Name, QStringLiteral("New Page7"));
    QCOMPARE(fixture.table.find(page)->Order, 7);
    QCOMPARE(fixture.table.find(page)->ParentId, SiteId);
    QCOMPARE(fixture.table.counters.Pages, 8);
    // The grid and the lists show the new, empty page.
    QCOMPARE(window.lv->rowCount(), 1);
    // What remains is the header row and the item type column, since the new page has neither
    // items nor attributes.
    QCOMPARE(window.lv->columnCount(), 1);
    QCOMPARE(window.lb[0]->count(), 0);
    QCOMPARE(window.lb[1]->count(), 0);
}

void TestEditingCommands::addItemTakesTheCurrentRow_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("newRow");
    // The new item takes the row that was current and pushes the old one down: with row 2 current,
    // Second moves to row 3.
    QTest::newRow("row 2 of three") << Setup::Home << 2 << 2;
    QTest::newRow("row 1") << Setup::Home << 1 << 1;
    // The header is no place to insert at, so the item goes after the three existing ones: rows 1
    // to 3 are taken and it lands in row 4.
    QTest::newRow("header row current: appended") << Setup::Home << 0 << 4;
    QTest::newRow("no item rows") << Setup::HomeWithoutItems << -1 << 1;
}

void TestEditingCommands::addItemTakesTheCurrentRow() {
    QFETCH(Setup, setup);
    QFETCH(int, row);
    QFETCH(int, newRow);
    MainWindowFixture fixture;
    frmMain& window = open(fixture, setup);
    if (row >= 0)
        window.lv->setCurrentCell(row, 1);
    // Kept from before the command, as the list that the expected result is built from further
    // down.
    QList<qint32> rows = gridRowIds(window);

    QStringList offered;
    QStringList texts;
    const auto ran = chooseItemType(&window, EntryId, &offered, &texts);
    window.mnuItemAdd->trigger();
    QVERIFY(*ran);
    QCOMPARE(offered, QStringList({"Entry", "Teaser"}));
    QCOMPARE(texts, QStringList({"Selection", "Select item type"}));

    // The items of the setup were placed without touching the counter, so it goes from 0 to 1
    // although the page already held three items in most rows.
    QCOMPARE(fixture.table.counters.Items, 1);
    const QList<qint32> items = itemsOfHome(fixture.table);
    QCOMPARE(items.size(), rows.size() + 1);
    const qint32 added = window.GridRowId(newRow);
    QVERIFY(!rows.contains(added));
    // The list has no entry for the header, so grid row n is index n - 1. For row 2 the new id
    // goes to index 1, giving First, new, Second, Third.
    rows.insert(newRow - 1, added);
    QCOMPARE(gridRowIds(window), rows);
    // The table has to agree with the grid: the record itself was put in that place, so the order
    // will last beyond the next refill.
    QCOMPARE(items, rows);
    const StructRecord* item = fixture.table.find(added);
    QCOMPARE(item->Kind, qint32(StructKind::Item));
    QCOMPARE(item->ParentId, HomeId);
    QCOMPARE(item->Name, QStringLiteral("New Item0"));
    QCOMPARE(item->Order, 0);
    QCOMPARE(item->TypeId, EntryId);
    // One empty value for each attribute of Entry, so the cells can be filled in straight away.
    QCOMPARE(item->Values, QStringList({"", ""}));
    QCOMPARE(window.lv->cellText(newRow, 0), QStringLiteral("Entry"));
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), QString());
}

void TestEditingCommands::addItemToPageAsksNothing() {
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    // Selects Teaser in the item type list. This command takes its type from that selection, which
    // is why no question may appear.
    window.lb[0]->setCurrentRow(1);
    ModalCatcher catcher;
    window.mnupItemTypeItemAdd->trigger();
    QCOMPARE(catcher.caught, 0);
    // The fill left row 2 current (its last missing value), so the new item is in row 2.
    const qint32 added = window.GridRowId(2);
    QCOMPARE(gridRowIds(window), QList<qint32>({FirstId, added, SecondId, ThirdId}));
    QCOMPARE(itemsOfHome(fixture.table), gridRowIds(window));
    QCOMPARE(fixture.table.find(added)->TypeId, TeaserId);
    // Teaser lists Title alone, so the new item has one value and not one per attribute of the
    // page.
    QCOMPARE(fixture.table.find(added)->Values, QStringList({""}));
}

void TestEditingCommands::addItemCancelledAddsNothing() {
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    const Snapshot before = Snapshot::of(window, fixture.table);
    // The two zeros are unrelated: this one is an id the list does not offer, which makes the
    // helper cancel, while AddItem(0) asks the window to put the question. Checking the flag
    // matters, because a command that did nothing would leave the snapshot equal as well.
    const auto ran = chooseItemType(&window, 0);
    window.AddItem(0);
    QVERIFY(*ran);
    QVERIFY(Snapshot::of(window, fixture.table) == before);
}

void TestEditingCommands::addAttributeKeepsGridAddItemTypeRefillsIt() {
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    // Entering a value cell loads the editor. Whether its tag survives then shows whether the grid
    // was refilled.
    window.lv->setCurrentCell(1, 1);
    QVERIFY(!EditorTag(window.tb).isEmpty());

    window.mnupAttributeAdd->trigger();
    QCOMPARE(listNames(window.lb[1]), QStringList({"Title", "Body", "New Attribute0"}));
    // Still the type column, Title and Body: the new attribute is in the attribute list but has no
    // column yet. The fourth column appears with the refill that adding an item type causes.
    QCOMPARE(window.lv->columnCount(), 3);
    QVERIFY(!EditorTag(window.tb).isEmpty());

    window.mnupItemTypeAdd->trigger();
    QCOMPARE(listNames(window.lb[0]), QStringList({"Entry", "Teaser", "New Item Type0"}));
    QCOMPARE(window.lv->columnCount(), 4);
    QCOMPARE(window.lv->cellText(0, 3), QStringLiteral("New Attribute0"));
    QCOMPARE(EditorTag(window.tb), QString());
}

void TestEditingCommands::moveItem_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<qint32>>("order");
    QTest::addColumn<int>("rowAfter");
    const QList<qint32> unchanged = {FirstId, SecondId, ThirdId};
    QTest::newRow("up from row 1") << "MoveItemUp" << 1 << 1 << unchanged << 1;
    QTest::newRow("down from the last row") << "MoveItemDown" << 3 << 2 << unchanged << 3;
    QTest::newRow("up from row 2")
        << "MoveItemUp" << 2 << 1 << QList<qint32>{SecondId, FirstId, ThirdId} << 1;
    QTest::newRow("down from row 2")
        << "MoveItemDown" << 2 << 1 << QList<qint32>{FirstId, ThirdId, SecondId} << 3;
    // Column 0 shows the item type and has no value to edit, so this row checks the move and the
    // current cell but not the editor's tag.
    QTest::newRow("up from row 3, type column")
        << "MoveItemUp" << 3 << 0 << QList<qint32>{FirstId, ThirdId, SecondId} << 2;
}

void TestEditingCommands::moveItem() {
    QFETCH(QString, command);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<qint32>, order);
    QFETCH(int, rowAfter);
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    window.lv->setCurrentCell(row, column);
    // The id is read before the move, because afterwards the same row belongs to another item.
    const qint32 moved = window.GridRowId(row);
    const QStringList movedValues = fixture.table.find(moved)->Values;
    const qint32 movedOrder = fixture.table.find(moved)->Order;

    commands().value(command)(window);
    QCOMPARE(itemsOfHome(fixture.table), order);
    QCOMPARE(gridRowIds(window), order);
    // The current cell follows the moved item, so repeating the command carries the same item
    // further. The column stays as it was.
    QCOMPARE(window.lv->currentRow(), rowAfter);
    QCOMPARE(window.lv->currentColumn(), column);
    QCOMPARE(window.GridRowId(rowAfter), moved);
    // Whole records travel: fields and Order go with them.
    QCOMPARE(fixture.table.find(moved)->Values, movedValues);
    QCOMPARE(fixture.table.find(moved)->Order, movedOrder);
    // The moved item's cell was entered again.
    if (column > 0)
        QCOMPARE(EditorTag(window.tb),
                 QStringLiteral("%1,%2").arg(moved).arg(window.GridColumnId(column)));
    QCOMPARE(window.statusPanelText(1), QString());
}

void TestEditingCommands::deleteSite_data() {
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::newRow("No") << Prompts::Answer::No;
    QTest::newRow("Yes") << Prompts::Answer::Yes;
}

void TestEditingCommands::deleteSite() {
    QFETCH(Prompts::Answer, answer);
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    // A second site with a page of its own shows that the deletion stops at the selected site.
    // Both go straight into the table, so the site list has to be filled again before the snapshot
    // is taken.
    addWithId(fixture.table, 20, StructKind::Site, 1, "Other");
    addWithId(fixture.table, 21, StructKind::Page, 20, "Other page");
    window.FillSiteList();
    const Snapshot before = Snapshot::of(window, fixture.table);
    fixture.prompts.queueMessage(answer);
    window.mnuSiteDel->trigger();
    QCOMPARE(fixture.prompts.asked.size(), 1);
    QCOMPARE(fixture.prompts.asked.first().text,
             QStringLiteral("Are you sure to delete Site site?"));
    if (answer == Prompts::Answer::No) {
        QVERIFY(Snapshot::of(window, fixture.table) == before);
        return;
    }
    // The site takes its page, attributes, item types and items with it, ids 2 to 10. What stays
    // is the root record 1 and the other site with its page.
    QCOMPARE(idsInOrder(fixture.table), QList<qint32>({1, 20, 21}));
    // The window moves on to the remaining site and lists its page; that page is empty, so the
    // grid keeps just its header row.
    QCOMPARE(comboIds(window.cb), QList<qint32>({20}));
    QCOMPARE(listIds(window.lb[2]), QList<qint32>({21}));
    QCOMPARE(window.lv->rowCount(), 1);
    QCOMPARE(window.lb[0]->count(), 0);
    QVERIFY(window.Modified);
    // Deleting gives no numbers back, so later names do not repeat those of deleted records.
    QCOMPARE(fixture.table.counters, before.counters);
}

void TestEditingCommands::deleteCommandsRefresh_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("listRow"); // selected in the command's list first
    QTest::addColumn<QList<qint32>>("rows");
    QTest::addColumn<QStringList>("header");
    // The text expected in the status panel. It differs from the Modified flag, which must be set
    // in all four rows: after deleting an attribute or an item type the panel stays empty although
    // the flag is set.
    QTest::addColumn<QString>("mark");
    // For this command the number is a grid row, where row 2 is Second. For the commands that work
    // on a list it is a list row counted from 0.
    QTest::newRow("Delete Item") << "DeleteItem" << 2 << QList<qint32>{FirstId, ThirdId}
                                 << QStringList{"Item Type", "Title", "Body"} << "Modified";
    QTest::newRow("Delete Attribute")
        << "DeleteAttribute" << 0 << QList<qint32>{FirstId, SecondId, ThirdId}
        << QStringList{"Item Type", "Body"} << "";
    // Deleting Entry also removes First and Third, the items of that type. The attributes belong
    // to the page, so both columns remain.
    QTest::newRow("Delete Item type") << "DeleteItemType" << 0 << QList<qint32>{SecondId}
                                      << QStringList{"Item Type", "Title", "Body"} << "";
    QTest::newRow("Delete Page") << "DeletePage" << 0 << QList<qint32>{} << QStringList{"Item Type"}
                                 << "Modified";
}

void TestEditingCommands::deleteCommandsRefresh() {
    QFETCH(QString, command);
    QFETCH(int, listRow);
    QFETCH(QList<qint32>, rows);
    QFETCH(QStringList, header);
    QFETCH(QString, mark);
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    // DeletePage has no branch here because opening the window already selected Home.
    if (command == "DeleteItem")
        window.lv->setCurrentCell(listRow, 1);
    else if (command == "DeleteAttribute")
        window.lb[1]->setCurrentRow(listRow);
    else if (command == "DeleteItemType")
        window.lb[0]->setCurrentRow(listRow);
    commands().value(command)(window);
    QCOMPARE(gridRowIds(window), rows);
    QCOMPARE(gridTexts(window.lv).first(), header);
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), mark);
}

void TestEditingCommands::counterAtLimitCreatesNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::newRow("site") << "AddSite"
                          << "site";
    QTest::newRow("page") << "mnuPageAdd"
                          << "page";
    // The limit has to be noticed before the type is asked for; the test expects the message and
    // no dialog, so the user does not answer a question in vain.
    QTest::newRow("item, type to be asked") << "mnuItemAdd"
                                            << "item";
    QTest::newRow("item of a type") << "mnupItemTypeItemAdd"
                                    << "item";
    QTest::newRow("attribute") << "mnupAttributeAdd"
                               << "attribute";
    QTest::newRow("item type") << "mnupItemTypeAdd"
                               << "item type";
}

void TestEditingCommands::counterAtLimitCreatesNothing() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    // With every counter at its limit, the row need not know which one its command uses. The
    // snapshot taken next contains these values, so a counter that wrapped round to a negative
    // number would show up as a difference.
    fixture.table.counters = KindCounters{Limit, Limit, Limit, Limit, Limit};
    const Snapshot before = Snapshot::of(window, fixture.table);
    ModalCatcher catcher;
    commands().value(command)(window);
    QCOMPARE(catcher.caught, 0);
    QVERIFY(Snapshot::of(window, fixture.table) == before);
    QCOMPARE(fixture.prompts.asked.size(), 1);
    const ScriptedPrompts::Asked& asked = fixture.prompts.asked.first();
    QCOMPARE(asked.title, QStringLiteral("Vellaro"));
    QCOMPARE(asked.icon, Prompts::Icon::Exclamation);
    QCOMPARE(asked.buttons, Prompts::Buttons::Ok);
    // The kind appears twice in the message, and a single arg() call fills in both places.
    QCOMPARE(asked.text, QStringLiteral("No new %1 can be added: the compilation's %1 counter has "
                                        "reached its limit (2147483647).")
                             .arg(kind));
}

void TestEditingCommands::f4AddsAnItem() {
    MainWindowFixture fixture;
    frmMain& window = open(fixture);
    window.show();
    window.activateWindow();
    // Shortcuts are delivered to the active window only, so the key must not be sent before the
    // window system has made this window active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const auto ran = chooseItemType(&window, TeaserId);
    QTest::keyClick(&window, Qt::Key_F4);
    QVERIFY(*ran);
    QCOMPARE(itemsOfHome(fixture.table).size(), 4);
}

// From a new compilation to a filled grid, through the menus and the dialogs as a user would go,
// then saved and opened again.
void TestEditingCommands::endToEnd() {
    MainWindowFixture fixture;
    // Uses create() and not open(), so the table holds no records from the test, and the names
    // below all start from 0.
    frmMain& window = fixture.create();
    StructureTable& table = fixture.table;
    window.mnuSiteAdd->trigger();
    window.mnuPageAdd->trigger();
    window.mnupAttributeAdd->trigger();
    window.mnupAttributeAdd->trigger();
    window.mnupItemTypeAdd->trigger();
    QCOMPARE(comboNames(window.cb), QStringList({"New Site0"}));
    QCOMPARE(listNames(window.lb[2]), QStringList({"New Page0"}));
    QCOMPARE(listNames(window.lb[1]), QStringList({"New Attribute0", "New Attribute1"}));
    QCOMPARE(listNames(window.lb[0]), QStringList({"New Item Type0"}));
    const qint32 type = window.SelectedItemTypeId();

    // The item type takes both attributes through "+" in its properties.
    const auto ran = OnNextModal<frmProperties>(&window, [](frmProperties* dialog) {
        // Dialogs nest here, so the driver for the inner one is set up first: the click on "+"
        // does not return until the selection dialog has closed. Only then does the click on com_0
        // close the properties.
        OnNextModal<frmSelection>(dialog, [](frmSelection* selection) {
            auto* list = selection->findChild<QListWidget*>("lb_1");
            for (int row = 0; row < list->count(); ++row)
                list->item(row)->setSelected(true);
            selection->findChild<QPushButton*>("com_0")->click();
        });
        dialog->findChild<QPushButton*>("comb_0")->click();
        dialog->findChild<QPushButton*>("com_0")->click();
    });
    window.mnupItemTypeProp->trigger();
    QVERIFY(*ran);
    // The type takes the attributes in the order of the page's list, which is also the order of
    // the columns and of each item's values.
    QCOMPARE(table.find(type)->AttributeIds, listIds(window.lb[1]));

    for (int i = 0; i < 3; ++i) {
        // Set up anew in each round, since a driver answers a single dialog.
        const auto chosen = chooseItemType(&window, type);
        window.mnuItemAdd->trigger();
        QVERIFY(*chosen);
    }
    QCOMPARE(window.lv->rowCount(), 4);
    QCOMPARE(window.lv->columnCount(), 3);

    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 2; ++column) {
            // Going to the next cell stores what was typed into the previous one, so the loop
            // needs no separate step to accept a value.
            window.lv->setCurrentCell(row, column);
            QTest::keyClicks(window.tb, QStringLiteral("r%1c%2").arg(row).arg(column));
        }
    }
    // Leaves the last cell, so that r3c2 is stored as well before the grid is read. Column 0 has
    // no value to edit.
    window.lv->setCurrentCell(1, 0);
    const QList<QStringList> filled = gridTexts(window.lv);
    QCOMPARE(filled.at(2), QStringList({"New Item Type0", "r2c1", "r2c2"}));
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));

    // Another page and back: the same grid.
    window.mnuPageAdd->trigger();
    QCOMPARE(window.lv->rowCount(), 1);
    window.lb[2]->setCurrentRow(0);
    QCOMPARE(gridTexts(window.lv), filled);

    QTemporaryDir folder;
    const QString path = folder.filePath("flow.vl");
    QString error;
    QVERIFY2(SaveCompilation(table, path, nullptr, &error), qPrintable(error));
    // Empties the window first, so that the grid compared below can come from nowhere but the
    // file.
    window.NewCompilation();
    QCOMPARE(window.lv->rowCount(), 1);
    QVERIFY(window.OpenCompilationFile(path));
    QCOMPARE(window.CompilationPath, path);
    QCOMPARE(listNames(window.lb[2]), QStringList({"New Page0", "New Page1"}));
    // Opening selects the first page, the one that was filled; without that the grid could not be
    // compared with the earlier one.
    QCOMPARE(window.lb[2]->currentRow(), 0);
    QCOMPARE(gridTexts(window.lv), filled);
}

// The Q_OBJECT class stands in a .cpp, so the .moc file has to be included after it; without it
// the test class has no meta-object code to link with.
QTEST_MAIN(TestEditingCommands)
#include "tst_editing_commands.moc"
