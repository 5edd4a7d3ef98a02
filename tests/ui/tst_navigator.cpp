// The structure navigator: the cascade of the site drop-down and the three lists, the
// properties commands and the lists' context menus.
#include "frmProperties.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "modal_dialog_driver.h"
#include "table_builder.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Two sites A and B, each with a page called Home; B has a second page, News. Each Home page
// has attributes, item types and an item of its own.
constexpr qint32 SiteA = 2, SiteB = 3, HomeA = 4, HomeB = 5, NewsB = 6, TitleA = 7, BodyB = 8,
                 EntryA = 9, PostB = 10, ItemA = 11, ItemB = 12, TeaserB = 13, LinkA = 14,
                 ExtraB = 15;

// Parents go in before their children, and attributes before the item types that name them. Entry
// holds only Title and Post holds only Body, so Link and Extra belong to a page without belonging
// to an item type. News gets no children at all, which the tests use to see the lists and the grid
// run empty.
void addTwoSites(StructureTable& table) {
    addWithId(table, SiteA, StructKind::Site, 1, "A");
    addWithId(table, SiteB, StructKind::Site, 1, "B");
    addWithId(table, HomeA, StructKind::Page, SiteA, "Home");
    addWithId(table, HomeB, StructKind::Page, SiteB, "Home");
    addWithId(table, NewsB, StructKind::Page, SiteB, "News");
    addWithId(table, TitleA, StructKind::Attribute, HomeA, "Title");
    addWithId(table, BodyB, StructKind::Attribute, HomeB, "Body");
    addItemType(table, EntryA, HomeA, {TitleA}, "Entry");
    addItemType(table, PostB, HomeB, {BodyB}, "Post");
    addItem(table, ItemA, HomeA, EntryA, {"a"});
    addItem(table, ItemB, HomeB, PostB, {"b"});
    // These late additions give every list of site B a second entry, which the tests that act on
    // row 1 need. Their ids do not follow those of their siblings: the item types of HomeB are 10
    // and 13, its attributes 8 and 15.
    addItemType(table, TeaserB, HomeB, {}, "Teaser");
    addWithId(table, LinkA, StructKind::Attribute, HomeA, "Link");
    addWithId(table, ExtraB, StructKind::Attribute, HomeB, "Extra");
}

// A new window over the two sites, shown as after opening them.
frmMain& openTwoSites(MainWindowFixture& fixture) {
    frmMain& window = fixture.create();
    addTwoSites(fixture.table);
    // Cleared so that a test which later finds Modified set can put it down to the command it ran
    // itself.
    window.Modified = false;
    // The window was created before the records existed, so its lists stay empty until this
    // refill.
    window.RefreshAll();
    return window;
}

// The search goes by object name through all descendants of the dialog. It yields null if no
// button has that name, and the callers dereference the result at once.
QAbstractButton* dialogButton(QWidget* dialog, const char* name) {
    return dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

} // namespace

// QtTest runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the test of the same name. Each test builds its own fixture and window, so none
// depends on what another left in the table. Throughout, cb is the site drop-down, lb[0] lists
// item types, lb[1] attributes and lb[2] pages, while lv is the grid of items.
class TestNavigator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    // Unlike initTestCase, which runs once, this runs before each test and again before each data
    // row.
    void init() { ClearSettings(); }

    void refillCascadesFromTheSiteToTheGrid();
    void choosingAnotherSiteSelectsItsPageAtTheSameIndex();
    void switchToSiteWithFewerPagesLeavesNoPageSelected();
    void listsShowOnlyTheSelectedPagesRecords();
    void noSiteMeansEveryPageAndNoPageProperties();
    void fillStructureListIgnoresOtherControls();
    void propertiesOkRefillsAtTheSameIndex_data();
    void propertiesOkRefillsAtTheSameIndex();
    void propertiesCancelRefillsNothing_data();
    void propertiesCancelRefillsNothing();
    void pagePropertiesNeedASelectedSite();
    void rightClickShowsMenuAndKeepsSelection_data();
    void rightClickShowsMenuAndKeepsSelection();
    void leftClickSelectsAndRunsTheCascade();
    void onlyTheLeftButtonDoubleClicks_data();
    void onlyTheLeftButtonDoubleClicks();
};

// Checks the whole chain after one RefreshAll: the first site is chosen, then its first page, and
// that page decides the item types, the attributes and the grid. Nothing from site B may show up
// at any step.
void TestNavigator::refillCascadesFromTheSiteToTheGrid() {
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    QCOMPARE(comboNames(window.cb), QStringList({"A", "B"}));
    QCOMPARE(comboIds(window.cb), QList<qint32>({SiteA, SiteB}));
    QCOMPARE(window.cb->currentIndex(), 0);
    QCOMPARE(listIds(window.lb[2]), QList<qint32>({HomeA}));
    QCOMPARE(window.lb[2]->currentRow(), 0);
    QCOMPARE(listIds(window.lb[0]), QList<qint32>({EntryA}));
    QCOMPARE(window.lb[0]->currentRow(), 0);
    QCOMPARE(listNames(window.lb[1]), QStringList({"Title", "Link"}));
    QCOMPARE(window.lb[1]->currentRow(), 0);
    QCOMPARE(gridRowIds(window), QList<qint32>({ItemA}));
    // Attribute columns start at 1, so the first attribute of the page is found there.
    QCOMPARE(window.GridColumnId(1), TitleA);
}

void TestNavigator::choosingAnotherSiteSelectsItsPageAtTheSameIndex() {
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    // A programmatic index change emits the same signal as a choice by the user, so no fill method
    // has to be called here. Row 0 was selected in the page list of A, so row 0 of B becomes
    // selected. Both pages are called Home, and only the ids tell them apart.
    window.cb->setCurrentIndex(1); // as the user's choice in the drop-down
    QCOMPARE(listNames(window.lb[2]), QStringList({"Home", "News"}));
    QCOMPARE(listIds(window.lb[2]), QList<qint32>({HomeB, NewsB}));
    QCOMPARE(window.SelectedPageId(), HomeB);
    QCOMPARE(listIds(window.lb[0]), QList<qint32>({PostB, TeaserB}));
    QCOMPARE(listIds(window.lb[1]), QList<qint32>({BodyB, ExtraB}));
    QCOMPARE(gridRowIds(window), QList<qint32>({ItemB}));
    QCOMPARE(window.GridColumnId(1), BodyB);
    // Extra is no part of the item type Post, yet it has a column: the columns follow the
    // attributes of the page, not those of the item's type.
    QCOMPARE(window.GridColumnId(2), ExtraB);
    // Row 0 is not an item row, so the only item sits in row 1, and its value for Body is in
    // column 1.
    QCOMPARE(window.lv->cellText(1, 1), QStringLiteral("b"));
}

// The selected page index is carried over to the new site. Row 2 exists among the three pages of
// the first site but not in the second, which has just row 0, so the selection has to become -1
// instead of falling back to another page.
void TestNavigator::switchToSiteWithFewerPagesLeavesNoPageSelected() {
    MainWindowFixture fixture;
    frmMain& window = fixture.create();
    StructureTable& table = fixture.table;
    addWithId(table, 2, StructKind::Site, 1, "Three pages");
    addWithId(table, 3, StructKind::Site, 1, "One page");
    for (qint32 id : {4, 5, 6})
        addWithId(table, id, StructKind::Page, 2, QStringLiteral("Page %1").arg(id));
    addWithId(table, 7, StructKind::Page, 3, "Only");
    addWithId(table, 8, StructKind::Attribute, 6, "Third's attribute");
    addItemType(table, 9, 6, {8}, "Third's type");
    addItem(table, 10, 6, 9, {"third"});
    window.RefreshAll();

    // Selects page 6, the only one with an attribute, an item type and an item, so that there is
    // content to disappear after the switch.
    window.lb[2]->setCurrentRow(2);
    QCOMPARE(gridRowIds(window), QList<qint32>({10}));
    QCOMPARE(listIds(window.lb[0]), QList<qint32>({9}));

    window.cb->setCurrentIndex(1);
    QCOMPARE(listIds(window.lb[2]), QList<qint32>({7}));
    QCOMPARE(window.lb[2]->currentRow(), -1);
    // The id is 0 when no page is selected. FillStructureList treats a parent of 0 as a request
    // for every record, so passing this id straight on would list type 9 and attribute 8. The
    // empty lists below show that this does not happen.
    QCOMPARE(window.SelectedPageId(), 0);
    // Nothing of the third page stays on offer once it is no longer selected.
    QCOMPARE(window.lb[0]->count(), 0);
    QCOMPARE(window.lb[1]->count(), 0);
    // An empty grid keeps one row and one column, so a count of 1 means no items and no
    // attributes.
    QCOMPARE(window.lv->rowCount(), 1);
    QCOMPARE(window.lv->columnCount(), 1);
}

void TestNavigator::listsShowOnlyTheSelectedPagesRecords() {
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    // Walks all three pages of the two sites and takes the expected ids from the table instead of
    // from constants. The page count is read after the site is chosen, so the inner loop covers
    // the pages of that site: one for A, two for B.
    for (int site = 0; site < window.cb->count(); ++site) {
        window.cb->setCurrentIndex(site);
        for (int page = 0; page < window.lb[2]->count(); ++page) {
            window.lb[2]->setCurrentRow(page);
            const qint32 pageId = window.SelectedPageId();
            QCOMPARE(fixture.table.find(pageId)->ParentId, window.SelectedSiteId());
            QCOMPARE(listIds(window.lb[0]),
                     fixture.table.ListChildren(StructKind::ItemType, pageId).ids);
            QCOMPARE(listIds(window.lb[1]),
                     fixture.table.ListChildren(StructKind::Attribute, pageId).ids);
            QCOMPARE(gridRowIds(window), fixture.table.ListChildren(StructKind::Item, pageId).ids);
        }
    }
}

void TestNavigator::noSiteMeansEveryPageAndNoPageProperties() {
    MainWindowFixture fixture;
    frmMain& window = fixture.create();
    QCOMPARE(window.cb->count(), 0);
    QCOMPARE(window.lb[2]->count(), 0);
    {
        // The catcher counts the modal dialogs that open while it exists. The block ends its life
        // before the second half of the test, which starts its own count.
        ModalCatcher catcher;
        window.mnuPageProp->trigger();
        // The double click on the page list is a second way to the same dialog and must be refused
        // as well.
        window.lb_DblClick(2);
        QCOMPARE(catcher.caught, 0);
    }

    // Pages whose site is not in the drop-down are all listed while no site is selected.
    addWithId(fixture.table, 2, StructKind::Page, 40, "Orphan 1");
    addWithId(fixture.table, 3, StructKind::Page, 41, "Orphan 2");
    // Finds no sites, leaves the drop-down at -1 and still goes on to fill the page list and
    // select its first entry.
    window.FillSiteList();
    QCOMPARE(window.cb->currentIndex(), -1);
    QCOMPARE(listIds(window.lb[2]), QList<qint32>({2, 3}));
    QCOMPARE(window.lb[2]->currentRow(), 0);
    // This time a page is selected, so it is the missing site alone that keeps the dialog from
    // opening.
    ModalCatcher catcher;
    window.mnuPageProp->trigger();
    QCOMPARE(catcher.caught, 0);
}

void TestNavigator::fillStructureListIgnoresOtherControls() {
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    const QString before = window.tb->toPlainText();
    // The table holds two sites that would match this call, so the unchanged text shows that the
    // text box was passed over, not that there was nothing to list.
    window.FillStructureList(window.tb, StructKind::Site, 0);
    QCOMPARE(window.tb->toPlainText(), before);

    // A parent of 0 or less lists every record of the kind; a fill selects nothing.
    window.FillStructureList(window.lb[0], StructKind::ItemType, 0);
    QCOMPARE(listIds(window.lb[0]), QList<qint32>({EntryA, PostB, TeaserB}));
    QCOMPARE(window.lb[0]->currentRow(), -1);
    // The control and the kind are independent: the drop-down that normally holds sites takes the
    // pages of B just as well.
    window.FillStructureList(window.cb, StructKind::Page, SiteB);
    QCOMPARE(comboIds(window.cb), QList<qint32>({HomeB, NewsB}));
    QCOMPARE(window.cb->currentIndex(), -1);
}

// The rows refer to the lists of site B, which the test selects first. Row 1 of the item types is
// Teaser, for example, and row 1 of the pages is News. The field is the object name of the line
// edit that receives the new name.
void TestNavigator::propertiesOkRefillsAtTheSameIndex_data() {
    QTest::addColumn<int>("list"); // 0..2 for lb(0..2), 3 for the site drop-down
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::newRow("item type") << 0 << 1 << "tb_5";
    QTest::newRow("attribute") << 1 << 0 << "tb_11";
    QTest::newRow("page") << 2 << 1 << "tb_9";
    QTest::newRow("site") << 3 << 1 << "tb_0";
}

void TestNavigator::propertiesOkRefillsAtTheSameIndex() {
    QFETCH(int, list);
    QFETCH(int, row);
    QFETCH(QString, field);
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    window.cb->setCurrentIndex(1);
    if (list < 3)
        window.lb[list]->setCurrentRow(row);
    // Read before the command runs, since the refill afterwards may replace the list entries.
    const qint32 id = list < 3 ? window.lb[list]->currentItem()->data(Qt::UserRole).toInt()
                               : window.SelectedSiteId();

    // Has to be set up before the trigger, because the callback works inside the modal dialog that
    // the command opens. The field is captured by value, and the flag returned tells afterwards
    // whether a dialog came up.
    const auto ran = OnNextModal<frmProperties>(&window, [field](frmProperties* dialog) {
        dialog->findChild<QLineEdit*>(field)->setText(QStringLiteral("Renamed"));
        dialogButton(dialog, "com_0")->click();
    });
    // The order must match the list column of the data: item type, attribute, page, site.
    QAction* command[] = {window.mnupItemTypeProp, window.mnupAttributeProp, window.mnuPageProp,
                          window.mnuSiteProp};
    command[list]->trigger();
    QVERIFY(*ran);

    QCOMPARE(fixture.table.find(id)->Name, QStringLiteral("Renamed"));
    if (list < 3) {
        // A refill that jumped back to the first entry would fail here for the rows that use index
        // 1.
        QCOMPARE(window.lb[list]->currentRow(), row);
        QCOMPARE(window.lb[list]->currentItem()->text(), QStringLiteral("Renamed"));
    } else {
        QCOMPARE(window.cb->currentIndex(), row);
        QCOMPARE(window.cb->currentText(), QStringLiteral("Renamed"));
    }
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
}

void TestNavigator::propertiesCancelRefillsNothing_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("field");
    QTest::newRow("item type") << 0 << "tb_5";
    QTest::newRow("attribute") << 1 << "tb_11";
    QTest::newRow("page") << 2 << "tb_9";
    QTest::newRow("site") << 3 << "tb_0";
}

void TestNavigator::propertiesCancelRefillsNothing() {
    QFETCH(int, list);
    QFETCH(QString, field);
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    // No selection is made in this test, so the record is the first entry of its list, or site A,
    // as openTwoSites left it.
    const qint32 id = list < 3 ? window.lb[list]->currentItem()->data(Qt::UserRole).toInt()
                               : window.SelectedSiteId();
    const QString shown =
        list < 3 ? window.lb[list]->currentItem()->text() : window.cb->currentText();
    // Renamed behind the lists' back: only a refill would show it.
    fixture.table.findForEdit(id)->Name = QStringLiteral("Changed in the table");

    const auto ran = OnNextModal<frmProperties>(&window, [field](frmProperties* dialog) {
        dialog->findChild<QLineEdit*>(field)->setText(QStringLiteral("Typed"));
        dialogButton(dialog, "com_1")->click();
    });
    if (list < 3)
        window.lb_DblClick(list);
    else
        window.mnuSiteProp->trigger();
    QVERIFY(*ran);

    // Shows that the typed name was dropped: the table still holds the name set directly by the
    // test. The next check shows the old caption still on screen, so no refill took place either.
    QCOMPARE(fixture.table.find(id)->Name, QStringLiteral("Changed in the table"));
    QCOMPARE(list < 3 ? window.lb[list]->currentItem()->text() : window.cb->currentText(), shown);
    QVERIFY(!window.Modified);
    QCOMPARE(window.statusPanelText(1), QString());
}

void TestNavigator::pagePropertiesNeedASelectedSite() {
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    {
        // With no site selected the page list shows every page, but offers no properties.
        const QSignalBlocker blocker(window.cb);
        window.cb->setCurrentIndex(-1);
    }
    // The blocked signal kept the cascade from running, so the page list still shows the page of A
    // until it is filled here.
    window.FillPageList();
    QCOMPARE(listIds(window.lb[2]), QList<qint32>({HomeA, HomeB, NewsB}));
    ModalCatcher catcher;
    window.mnuPageProp->trigger();
    QCOMPARE(catcher.caught, 0);
}

void TestNavigator::rightClickShowsMenuAndKeepsSelection_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("menu");
    QTest::newRow("item types") << 0 << "mnupItemType";
    QTest::newRow("attributes") << 1 << "mnupAttribute";
    QTest::newRow("pages") << 2 << "mnuPage";
}

// The press goes to row 1 while row 0 is selected, so a selection change by the right button would
// be visible in both the current row and, for pages, the grid.
void TestNavigator::rightClickShowsMenuAndKeepsSelection() {
    QFETCH(int, list);
    QFETCH(QString, menu);
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    window.cb->setCurrentIndex(1);
    window.show();
    // The window must really be on screen before item positions are taken and the mouse events are
    // sent.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidget* lb = window.lb[list];
    // Entry 0 is selected; the click goes to entry 1.
    QCOMPARE(lb->currentRow(), 0);
    // The rectangle is in viewport coordinates, which is why the events go to the viewport and not
    // to the list itself.
    const QPoint at = lb->visualItemRect(lb->item(1)).center();
    const QList<qint32> gridBefore = gridRowIds(window);

    QTest::mousePress(lb->viewport(), Qt::RightButton, {}, at);
    auto* shown = window.findChild<QMenu*>(menu);
    QVERIFY(shown);
    // Retries while events are processed, so the menu need not be visible the moment the press
    // returns.
    QTRY_VERIFY(shown->isVisible());
    QCOMPARE(shown->pos(), lb->viewport()->mapToGlobal(at));
    QCOMPARE(lb->currentRow(), 0);
    QCOMPARE(gridRowIds(window), gridBefore);
    // An open popup takes the mouse input, so it is closed before the left press.
    shown->hide();

    // The same press with the left button does select the entry.
    QTest::mousePress(lb->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(lb->currentRow(), 1);
}

void TestNavigator::leftClickSelectsAndRunsTheCascade() {
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    window.cb->setCurrentIndex(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidget* pages = window.lb[2];
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                      pages->visualItemRect(pages->item(1)).center());
    // News has no children, so both lists empty and the grid shrinks to its single fixed row.
    // Clicking back to Home must bring the content of HomeB back, which shows that the cascade
    // runs in both directions.
    QCOMPARE(window.SelectedPageId(), NewsB);
    QCOMPARE(window.lb[0]->count(), 0);
    QCOMPARE(window.lb[1]->count(), 0);
    QCOMPARE(window.lv->rowCount(), 1);
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                      pages->visualItemRect(pages->item(0)).center());
    QCOMPARE(gridRowIds(window), QList<qint32>({ItemB}));
    QCOMPARE(listIds(window.lb[0]), QList<qint32>({PostB, TeaserB}));
}

// A left double click opens one dialog and moves the selection to row 1. A right one opens none
// and leaves row 0 selected.
void TestNavigator::onlyTheLeftButtonDoubleClicks_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("rowAfter");
    QTest::newRow("left, pages") << 2 << Qt::LeftButton << 1 << 1;
    QTest::newRow("left, item types") << 0 << Qt::LeftButton << 1 << 1;
    QTest::newRow("right, pages") << 2 << Qt::RightButton << 0 << 0;
    QTest::newRow("right, attributes") << 1 << Qt::RightButton << 0 << 0;
}

void TestNavigator::onlyTheLeftButtonDoubleClicks() {
    QFETCH(int, list);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, dialogs);
    QFETCH(int, rowAfter);
    MainWindowFixture fixture;
    frmMain& window = openTwoSites(fixture);
    window.cb->setCurrentIndex(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidget* lb = window.lb[list];
    QCOMPARE(lb->currentRow(), 0);
    // Created before the double click, since a properties dialog would otherwise open with nothing
    // there to count it.
    ModalCatcher catcher;
    QTest::mouseDClick(lb->viewport(), button, {}, lb->visualItemRect(lb->item(1)).center());
    QCOMPARE(catcher.caught, dialogs);
    // A right button never selects: the menu's commands act on the entry selected before.
    QCOMPARE(lb->currentRow(), rowAfter);
    // The right button rows can leave a context menu open, so all menus of the window are hidden
    // before the test ends.
    for (QMenu* menu : window.findChildren<QMenu*>())
        menu->hide();
}

// Supplies main with an application object that widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
