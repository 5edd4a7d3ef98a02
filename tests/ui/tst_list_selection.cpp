// The lists act only on what they show as selected: no current-but-unselected entry, commands
// that do nothing without a visible choice, and a first Down or Up key that chooses the first
// entry, in the main window's lists and in the selection dialog. Driven with the mouse and the
// keyboard, as a user would.
#include "frmSelection.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "modal_dialog_driver.h"
#include "tab_strip.h"
#include "table_builder.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// One site with the pages Home and News; Home has the attribute Title and the item types Entry
// and Teaser, News nothing.
constexpr qint32 SiteId = 2, HomeId = 3, NewsId = 4, TitleId = 5, EntryId = 6, TeaserId = 7,
                 ItemId = 8;

frmMain& showSite(MainWindowFixture& fixture, bool onePage = false) {
    // Tall enough that every list has empty space below its entries.
    StoreSetting(QStringLiteral("MainHeight"), QStringLiteral("9000"));
    StoreSetting(QStringLiteral("MainWidth"), QStringLiteral("9000"));
    StoreSetting(QStringLiteral("Splitter0"), QStringLiteral("45"));
    frmMain& window = fixture.show();
    StructureTable& table = fixture.table;
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    if (!onePage)
        addWithId(table, NewsId, StructKind::Page, SiteId, "News");
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    addItemType(table, EntryId, HomeId, {TitleId}, "Entry");
    addItemType(table, TeaserId, HomeId, {TitleId}, "Teaser");
    addItem(table, ItemId, HomeId, EntryId, {"t"});
    window.Modified = false;
    window.RefreshAll();
    return window;
}

QPoint belowTheEntries(const QListWidget* list) {
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    return QPoint(last.center().x(), last.bottom() + 10);
}

QPoint onEntry(const QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

// Shows the list whose entries the test clicks: lb(0) and lb(1) share one pane.
void reveal(frmMain& window, int index) {
    if (index == 2)
        return;
    window.TabBlock[0]->selectTab(index == 0 ? 1 : 2);
    window.TabBlock_Click(0);
}

} // namespace

class TestListSelection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    void init() { ClearSettings(); }

    void noVisibleChoiceLeavesNoSelection_data();
    void noVisibleChoiceLeavesNoSelection();
    void commandsWithoutAVisibleChoiceDoNothing_data();
    void commandsWithoutAVisibleChoiceDoNothing();
    void firstKeyChoosesTheFirstEntry_data();
    void firstKeyChoosesTheFirstEntry();
    void focusAloneChoosesNothing();
    void selectionDialogStartsOnTheFirstType_data();
    void selectionDialogStartsOnTheFirstType();
};

void TestListSelection::noVisibleChoiceLeavesNoSelection_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<bool>("ctrlClick"); // else a click below the entries
    for (int list : {2, 0, 1}) {
        QTest::addRow("lb(%d), empty space", list) << list << false;
        QTest::addRow("lb(%d), Ctrl+click on the chosen entry", list) << list << true;
    }
}

void TestListSelection::noVisibleChoiceLeavesNoSelection() {
    QFETCH(int, list);
    QFETCH(bool, ctrlClick);
    MainWindowFixture fixture;
    frmMain& window = showSite(fixture);
    reveal(window, list);
    SelectionList* lb = window.lb[list];
    QVERIFY(lb->isVisible());
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, onEntry(lb, 0));
    QCOMPARE(lb->selectedRow(), 0);

    if (ctrlClick)
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, Qt::ControlModifier, onEntry(lb, 0));
    else
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, belowTheEntries(lb));

    QVERIFY(lb->selectedItems().isEmpty());
    QCOMPARE(lb->selectedRow(), -1);
    // No entry is current either, so nothing can look chosen or be acted on.
    QCOMPARE(lb->currentRow(), -1);
    if (list == 2) {
        QCOMPARE(window.SelectedPageId(), 0);
        // The grid shows no page once none is chosen.
        QCOMPARE(gridRowIds(window), QList<qint32>());
    }
}

void TestListSelection::commandsWithoutAVisibleChoiceDoNothing_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("command");
    QTest::newRow("Delete Page") << 2 << "mnuPageDel";
    QTest::newRow("Page Properties") << 2 << "mnuPageProp";
    QTest::newRow("Delete Item type") << 0 << "mnupItemTypeDel";
    QTest::newRow("Item type Properties") << 0 << "mnupItemTypeProp";
    QTest::newRow("Add Item to Page") << 0 << "mnupItemTypeItemAdd";
    QTest::newRow("Delete Attribute") << 1 << "mnupAttributeDel";
    QTest::newRow("Attribute Properties") << 1 << "mnupAttributeProp";
}

void TestListSelection::commandsWithoutAVisibleChoiceDoNothing() {
    QFETCH(int, list);
    QFETCH(QString, command);
    MainWindowFixture fixture;
    frmMain& window = showSite(fixture);
    reveal(window, list);
    SelectionList* lb = window.lb[list];
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, belowTheEntries(lb));
    QCOMPARE(lb->selectedRow(), -1);
    const QList<qint32> idsBefore = idsInOrder(fixture.table);
    const KindCounters countersBefore = fixture.table.counters;

    auto* action = window.findChild<QAction*>(command);
    QVERIFY2(action, qPrintable(command));
    ModalCatcher dialogs;
    action->trigger();
    QTest::qWait(50);

    QCOMPARE(dialogs.caught, 0);
    QCOMPARE(idsInOrder(fixture.table), idsBefore);
    QCOMPARE(fixture.table.counters, countersBefore);
    QVERIFY(!window.Modified);
}

void TestListSelection::firstKeyChoosesTheFirstEntry_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<bool>("onePage");
    QTest::addColumn<int>("key");
    QTest::newRow("lb(2), Down") << 2 << false << int(Qt::Key_Down);
    QTest::newRow("lb(2), Up") << 2 << false << int(Qt::Key_Up);
    QTest::newRow("lb(2) with one page, Down") << 2 << true << int(Qt::Key_Down);
    QTest::newRow("lb(0), Down") << 0 << false << int(Qt::Key_Down);
    QTest::newRow("lb(1), Down") << 1 << false << int(Qt::Key_Down);
}

void TestListSelection::firstKeyChoosesTheFirstEntry() {
    QFETCH(int, list);
    QFETCH(bool, onePage);
    QFETCH(int, key);
    MainWindowFixture fixture;
    frmMain& window = showSite(fixture, onePage);
    reveal(window, list);
    SelectionList* lb = window.lb[list];
    // Nothing chosen, and the focus elsewhere, as after a click into empty space and away.
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, belowTheEntries(lb));
    window.tb->setFocus();
    QCOMPARE(lb->selectedRow(), -1);

    lb->setFocus();
    QTest::keyClick(lb, static_cast<Qt::Key>(key));
    QCOMPARE(lb->selectedRow(), 0);
    QCOMPARE(lb->currentRow(), 0);
    if (list == 2) {
        QCOMPARE(window.SelectedPageId(), HomeId);
        QCOMPARE(gridRowIds(window), QList<qint32>({ItemId}));
    }
    // From there the keys move as usual.
    if (!onePage && list == 2) {
        QTest::keyClick(lb, Qt::Key_Down);
        QCOMPARE(window.SelectedPageId(), NewsId);
    }
}

void TestListSelection::focusAloneChoosesNothing() {
    MainWindowFixture fixture;
    frmMain& window = showSite(fixture);
    SelectionList* pages = window.lb[2];
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, belowTheEntries(pages));
    window.tb->setFocus();
    // Taking the focus with the Tab key makes no entry current behind the user's back.
    pages->setFocus(Qt::TabFocusReason);
    QCOMPARE(pages->currentRow(), -1);
    QCOMPARE(window.SelectedPageId(), 0);
    window.mnuPageDel->trigger();
    QCOMPARE(listIds(pages), QList<qint32>({HomeId, NewsId}));
}

void TestListSelection::selectionDialogStartsOnTheFirstType_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<qint32>("type");
    QTest::newRow("Down goes on to the second type") << int(Qt::Key_Down) << 1 << TeaserId;
    QTest::newRow("Up stays on the first") << int(Qt::Key_Up) << 0 << EntryId;
}

void TestListSelection::selectionDialogStartsOnTheFirstType() {
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(qint32, type);
    MainWindowFixture fixture;
    frmMain& window = showSite(fixture);
    window.lv->setCurrentCell(1, 1);
    const QList<qint32> before = fixture.table.ListChildren(StructKind::Item, HomeId).ids;
    const auto ran = OnNextModal<frmSelection>(&window, [key, row](frmSelection* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lb_0"));
        // The keys the user presses go to the list.
        QCOMPARE(dialog->focusWidget(), list);
        // The first type starts chosen, so that Enter alone takes it.
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->selectedItems().size(), 1);
        QTest::keyClick(list, static_cast<Qt::Key>(key));
        QCOMPARE(list->currentRow(), row);
        QTest::keyClick(list, Qt::Key_Return);
    });
    QTest::keyClick(&window, Qt::Key_F4);
    QVERIFY(*ran);

    const QList<qint32> after = fixture.table.ListChildren(StructKind::Item, HomeId).ids;
    QCOMPARE(after.size(), before.size() + 1);
    qint32 added = 0;
    for (const qint32 id : after)
        if (!before.contains(id))
            added = id;
    QCOMPARE(fixture.table.find(added)->TypeId, type);
}

QTEST_MAIN(TestListSelection)
#include "tst_list_selection.moc"
