// The filter over the item grid: a bar that is seen while it filters, counts what it shows,
// clears with its button or Escape, and does not follow the user to another page.
#include "filter_bar.h"
#include "item_grid_widget.h"
#include "main_window_fixture.h"
#include "table_builder.h"
#include "twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Fixed ids, distinct within the table, so that a test can name a record directly. 6, 7 and 8 are
// left free for Home's three items, which addPages gives by number.
constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, EntryId = 5, AboutId = 9, TextId = 10,
                 PlainId = 11, UsId = 12;

// Home with Apples, Pears and Plums; About with one item.
void addPages(StructureTable& table) {
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    addItemType(table, EntryId, HomeId, {TitleId}, "Entry");
    // The names are chosen for the filter text "pl": Apples holds it in the middle, Plums holds it
    // with a capital P, Pears not at all. So 2 of 3 match, and only if case is ignored.
    addItem(table, 6, HomeId, EntryId, {"Apples"});
    addItem(table, 7, HomeId, EntryId, {"Pears"});
    addItem(table, 8, HomeId, EntryId, {"Plums"});
    addWithId(table, AboutId, StructKind::Page, SiteId, "About us");
    addWithId(table, TextId, StructKind::Attribute, AboutId, "Text");
    addItemType(table, PlainId, AboutId, {TextId}, "Plain");
    addItem(table, UsId, AboutId, PlainId, {"We bake."});
}

// Counts the item rows the filter has left visible. Items start at row 1, so row 0 is never looked
// at.
int shownRows(const frmMain& window) {
    int shown = 0;
    for (int row = 1; row < window.lv->rowCount(); ++row)
        shown += window.lv->isRowHidden(row) ? 0 : 1;
    return shown;
}

// Where the layout puts the grid's pane, worked out from its twips rather than read from the grid,
// so it can be held against the real geometry.
QRect paneInPixels(const frmMain& window) {
    const QRectF twips = window.controlRectTwips(window.lv);
    const double x = TwipsPerPixelX(&window);
    const double y = TwipsPerPixelY(&window);
    // Width and height are differences of rounded edges, not rounded sizes. With left 10.4 and
    // width 10.4 the edges round to 10 and 21, giving 11, where rounding the width alone would
    // give 10 and miss the right edge by a pixel.
    return QRect(qRound(twips.left() / x), qRound(twips.top() / y),
                 qRound((twips.left() + twips.width()) / x) - qRound(twips.left() / x),
                 qRound((twips.top() + twips.height()) / y) - qRound(twips.top() / y));
}

} // namespace

class TestFilterBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ctrlFShowsTheBarOverTheGrid();
    void countFollowsTheText_data();
    void countFollowsTheText();
    void clearingHidesTheBarAndShowsAll_data();
    void clearingHidesTheBarAndShowsAll();
    void anotherPageClearsTheFilter();

private:
    frmMain& openHome();

    // Made anew in init() and destroyed in cleanup(), so the reference openHome() returns holds
    // only until the end of the running test.
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestFilterBar::initTestCase() {
    IsolateSettings();
}

void TestFilterBar::init() {
    ClearSettings();
    fixture_ = std::make_unique<MainWindowFixture>();
}

void TestFilterBar::cleanup() {
    fixture_.reset();
}

frmMain& TestFilterBar::openHome() {
    StoreSetting("MainWidth", "12000");
    StoreSetting("MainHeight", "9000");
    StoreSetting("Splitter2", "60");
    frmMain& window = fixture_->show();
    addPages(fixture_->table);
    // The pages went straight into the table, so the window has to read it again before Home can
    // be selected in its list.
    window.RefreshAll();
    window.SelectListEntry(window.lb[2], 0);
    window.MarkClean();
    window.activateWindow();
    // The focus checks need an active window. This can only warn: QVERIFY returns without a value,
    // which a function returning a reference cannot do.
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the main window did not become active");
    return window;
}

void TestFilterBar::ctrlFShowsTheBarOverTheGrid() {
    frmMain& window = openHome();
    const QRect pane = paneInPixels(window);
    QVERIFY(!window.filterBar->isVisible());
    QCOMPARE(window.lv->geometry(), pane);

    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window.filterBar->isVisible());
    QCOMPARE(QApplication::focusWidget(), window.txtFilter);
    // The bar takes the top of the grid's pane, the grid the rest; the pane itself stays.
    const QRect bar = window.filterBar->geometry();
    QVERIFY(bar.height() >= window.txtFilter->sizeHint().height());
    QCOMPARE(bar.topLeft(), pane.topLeft());
    QCOMPARE(bar.width(), pane.width());
    // Only the top edge moves down, by the bar's height; left, right and bottom stay where the
    // pane has them.
    QCOMPARE(window.lv->geometry(), pane.adjusted(0, bar.height(), 0, 0));
    QVERIFY(window.txtFilter->isVisible());
    QVERIFY(window.txtFilter->width() > 0);
}

void TestFilterBar::countFollowsTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("count");
    // No key is sent for an empty text: the bar is open but filters nothing, and the count drops
    // its "of".
    QTest::newRow("nothing typed") << "" << 3 << "3 items";
    QTest::newRow("two match") << "pl" << 2 << "2 of 3 items";
    QTest::newRow("none match") << "kiwi" << 0 << "0 of 3 items";
}

void TestFilterBar::countFollowsTheText() {
    QFETCH(QString, text);
    QFETCH(int, shown);
    QFETCH(QString, count);
    frmMain& window = openHome();
    window.mnuvFilter->trigger();
    QTest::keyClicks(window.txtFilter, text);
    QCOMPARE(shownRows(window), shown);
    auto* label = window.filterBar->findChild<QLabel*>("lblFilterCount");
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), count);
}

void TestFilterBar::clearingHidesTheBarAndShowsAll_data() {
    QTest::addColumn<bool>("button"); // else Escape in the box
    QTest::newRow("clear button") << true;
    QTest::newRow("Escape") << false;
}

void TestFilterBar::clearingHidesTheBarAndShowsAll() {
    QFETCH(bool, button);
    frmMain& window = openHome();
    const QRect pane = window.lv->geometry();
    window.mnuvFilter->trigger();
    QTest::keyClicks(window.txtFilter, "pears");
    QCOMPARE(shownRows(window), 1);
    if (button)
        window.filterBar->findChild<QToolButton*>("cmdFilterClear")->click();
    else
        QTest::keyClick(window.txtFilter, Qt::Key_Escape);
    // Clearing has to do it all at once: empty the text, hide the bar, show the rows, give the
    // pane back to the grid and move the focus there.
    QCOMPARE(window.txtFilter->text(), QString());
    QVERIFY(!window.filterBar->isVisible());
    QCOMPARE(shownRows(window), 3);
    QCOMPARE(window.lv->geometry(), pane);
    QCOMPARE(QApplication::focusWidget(), window.lv);
}

void TestFilterBar::anotherPageClearsTheFilter() {
    frmMain& window = openHome();
    window.mnuvFilter->trigger();
    QTest::keyClicks(window.txtFilter, "pl");
    QCOMPARE(shownRows(window), 2);
    // "About us" has no value with "pl": kept, the filter would show an empty page.
    window.SelectListEntry(window.lb[2], 1);
    QCOMPARE(window.SelectedPageId(), AboutId);
    QCOMPARE(window.txtFilter->text(), QString());
    QVERIFY(!window.filterBar->isVisible());
    QCOMPARE(shownRows(window), 1);
    // Home comes back with its 3 items, so the filter was dropped and not kept for the page.
    window.SelectListEntry(window.lb[2], 0);
    QCOMPARE(shownRows(window), 3);
}

QTEST_MAIN(TestFilterBar)
#include "tst_filter_bar.moc"
