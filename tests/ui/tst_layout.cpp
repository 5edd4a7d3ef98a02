// The four panes, the three splitters and the controls laid over the panes.
#include "item_grid_widget.h"
#include "main_window_fixture.h"
#include "tab_strip.h"
#include "twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QtTest>
#include <cmath>

using namespace vellaro;
using namespace vellaro::test;

using Pane = frmMain::Pane;

namespace {

// Everything the layout places, to compare before and after.
struct LayoutSnapshot {
    // Four panes first, in the order of snapshot(), then hit areas 0 to 2.
    // verticalSplitterChangesOnlyWidths() relies on indexes 0 to 3 being panes.
    QList<QRectF> rects;
    bool operator==(const LayoutSnapshot&) const = default;
};

// Takes the panes and the hit areas but not the bars shown during a drag, so two snapshots can be
// equal while a bar is on its way.
LayoutSnapshot snapshot(const frmMain& window) {
    LayoutSnapshot result;
    for (Pane pane : {Pane::TopLeft, Pane::TopRight, Pane::BottomRight, Pane::BottomLeft})
        result.rects << window.paneRectTwips(pane);
    for (int i = 0; i < 3; ++i)
        result.rects << window.hitAreaTwips(i);
    return result;
}

// The client area's expected bottom edge, computed independently from the window's parts.
double expectedUsableHeight(const frmMain& window, double outerHeight) {
    const double text = PixelsToTwipsY(QFontMetrics(window.font()).height(), &window);
    const double status = PixelsToTwipsY(window.statusBar()->sizeHint().height(), &window);
    // With a text height of 240 and a status bar of 330 twips, an outer height of 6500 gives 6500
    // - 240 - 240 - 330 - 350 = 5340. Halves round to the even neighbour.
    return std::nearbyint(outerHeight - text - text - status - 350);
}

// The A in the limits of dragLimits_data(): the same parts as above without the fixed 350, so 810
// for a text height of 240 and a status bar of 330. It depends on font and style, hence it is
// measured on the window under test.
double dragAllowance(const frmMain& window) {
    const double text = PixelsToTwipsY(QFontMetrics(window.font()).height(), &window);
    const double status = PixelsToTwipsY(window.statusBar()->sizeHint().height(), &window);
    return std::nearbyint(status + text + text);
}

// Converts all four edges and takes width and height as differences. Converting the width on its
// own could round differently and leave a gap or an overlap of one pixel between neighbours; this
// way two rectangles that share the edge 1300 also share its pixel.
QRect pixelsOf(const QRectF& twips, const QWidget* widget) {
    const int left = TwipsToPixelsX(twips.left(), widget);
    const int top = TwipsToPixelsY(twips.top(), widget);
    return QRect(left, top, TwipsToPixelsX(twips.left() + twips.width(), widget) - left,
                 TwipsToPixelsY(twips.top() + twips.height(), widget) - top);
}

// Delivers the event synchronously, so the caller can check the window right after it. The
// position is in pixels relative to the target, and held is the button state after the event: the
// left button for press and move, none for the release.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    // Qt reports no causing button for a move; the one held down shows only in the button state.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    // Every layout here starts from the placement 1000, 1000, 6500 x 6500 twips.
    void init() {
        // Runs before every test function and every data row. Clearing has to come first, as it
        // would wipe the placement. A test that needs another size overwrites single settings
        // afterwards, before its fixture creates the window.
        ClearSettings();
        StoreWindowPlacement("1000", "1000", "6500", "6500");
    }

    void bindPanesNamesThePlaceholders();
    void usableSizeFromOuterSize();
    void defaultLayout();
    void widgetsStandWhereTheTwipsSay();
    void controlsLieOverTheirPanes();
    void splitterControlsLookAndPoint();
    void dragMovesOnlyTheBarUntilRelease();
    void dragLimits_data();
    void dragLimits();
    void dragWithMouseEvents();
    void releaseWithoutMoveKeepsLayout_data();
    void releaseWithoutMoveKeepsLayout();
    void verticalSplitterChangesOnlyWidths();
    void horizontalSplitterTwoMovesRightPanes();
    void twiceAsHighKeepsBars();
    void shrinkingBelowBarGivesAbsoluteHeight();
};

// The numbers in the object names do not follow the places: Pic_2 is top left, Pic_0 bottom left
// and Pic_1 bottom right, while the grid itself serves as the top right pane.
void TestLayout::bindPanesNamesThePlaceholders() {
    MainWindowFixture fixture;
    frmMain& window = fixture.create();
    QCOMPARE(window.TopLeftPane, window.findChild<QWidget*>("Pic_2"));
    QCOMPARE(window.BottomLeftPane, window.findChild<QWidget*>("Pic_0"));
    // QCOMPARE wants the same type on both sides, hence the cast to the base class.
    QCOMPARE(window.TopRightPane, static_cast<QWidget*>(window.findChild<ItemGridWidget*>("lv")));
    QCOMPARE(window.BottomRightPane, window.findChild<QWidget*>("Pic_1"));
    QVERIFY(!window.Dragging);
}

void TestLayout::usableSizeFromOuterSize() {
    // The width takes 150 twips off the outer size, so the half twip survives as a tie and shows
    // which way ties are rounded. Both values must be stored before the window is created.
    StoreSetting("MainWidth", "7000.5");
    StoreSetting("MainHeight", "5000");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QCOMPARE(window.UsableWidth(), 6850.0); // 6850.5 rounds to the even neighbour
    QCOMPARE(window.UsableHeight(), expectedUsableHeight(window, 5000));
}

void TestLayout::defaultLayout() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // 6500 less the 150 twips taken off the outer width.
    const double usableWidth = 6350;
    const double usableHeight = expectedUsableHeight(window, 6500);
    QCOMPARE(window.UsableWidth(), usableWidth);
    QCOMPARE(window.UsableHeight(), usableHeight);

    // The splitters start at 20 percent of the outer size, not of the usable one: 0.2 * 6500 =
    // 1300.
    QCOMPARE(window.paneRectTwips(Pane::TopLeft), QRectF(0, 0, 1300, 1300));
    QCOMPARE(window.hitAreaTwips(0), QRectF(0, 1300, 1300, 120));
    // The lower pane starts below the bar, at 1300 + 120 = 1420, and takes what is left of the
    // usable height.
    QCOMPARE(window.paneRectTwips(Pane::BottomLeft), QRectF(0, 1420, 1300, usableHeight - 1420));
    // The vertical hit area runs over the whole usable height and parts the two horizontal ones:
    // the left one ends at 1300, the right one begins at 1300 + 72 = 1372.
    QCOMPARE(window.hitAreaTwips(1), QRectF(1300, 0, 72, usableHeight));
    QCOMPARE(window.paneRectTwips(Pane::TopRight), QRectF(1372, 0, usableWidth - 1372, 1300));
    QCOMPARE(window.hitAreaTwips(2), QRectF(1372, 1300, usableWidth - 1372, 120));
    QCOMPARE(window.paneRectTwips(Pane::BottomRight),
             QRectF(1372, 1420, usableWidth - 1372, usableHeight - 1420));
}

void TestLayout::widgetsStandWhereTheTwipsSay() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const QStringList names{
        "Pic_0",         "Pic_1",         "Pic_2",      "lv",         "imgSplitter_0",
        "imgSplitter_1", "imgSplitter_2", "TabBlock_0", "TabBlock_1", "lb_0",
        "lb_1",          "lb_2",          "cb",         "tb"};
    for (const QString& name : names) {
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        // Geometry is relative to the parent, so the comparison with client twips below holds only
        // for direct children of the central widget.
        QCOMPARE(control->parentWidget(), window.centralWidget());
        QCOMPARE(control->geometry(), pixelsOf(window.controlRectTwips(control), &window));
    }
    // The top-left pane of 1300 twips ends where the vertical hit area begins.
    QCOMPARE(window.findChild<QWidget*>("Pic_2")->geometry().right() + 1,
             window.findChild<QWidget*>("imgSplitter_1")->geometry().left());
}

void TestLayout::controlsLieOverTheirPanes() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // Strip n covers Pic_n exactly, and its client rectangle is the part below the tabs, where the
    // page controls go.
    for (int strip = 0; strip < 2; ++strip) {
        auto* tabs = window.findChild<TabStrip*>(QStringLiteral("TabBlock_%1").arg(strip));
        QCOMPARE(window.controlRectTwips(tabs), window.controlRectTwips(window.findChild<QWidget*>(
                                                    QStringLiteral("Pic_%1").arg(strip))));
        const QRectF client = window.tabClientRectTwips(strip);
        QVERIFY(window.controlRectTwips(tabs).contains(client));
        QVERIFY(client.top() > window.controlRectTwips(tabs).top());
    }
    // Both lists have the same rectangle, the client area of strip 0, so they lie on top of each
    // other and their place does not tell which one is seen.
    QCOMPARE(window.controlRectTwips(window.findChild<QListWidget*>("lb_0")),
             window.tabClientRectTwips(0));
    QCOMPARE(window.controlRectTwips(window.findChild<QListWidget*>("lb_1")),
             window.tabClientRectTwips(0));
    QCOMPARE(window.controlRectTwips(window.findChild<QPlainTextEdit*>("tb")),
             window.tabClientRectTwips(1));
    QCOMPARE(window.findChild<TabStrip*>("TabBlock_0")->tabBar()->tabText(0),
             QStringLiteral("Item types"));
    QCOMPARE(window.findChild<TabStrip*>("TabBlock_0")->tabBar()->tabText(1),
             QStringLiteral("Attributes"));
    QCOMPARE(window.findChild<TabStrip*>("TabBlock_1")->tabBar()->tabText(0),
             QStringLiteral("HTML Code"));
    QCOMPARE(window.findChild<TabStrip*>("TabBlock_1")->tabBar()->tabText(1),
             QStringLiteral("Preview"));

    auto* dropDown = window.findChild<QComboBox*>("cb");
    QVERIFY(!dropDown->isEditable());
    const QRectF dropDownRect = window.controlRectTwips(dropDown);
    QCOMPARE(dropDownRect.topLeft(), QPointF(0, 0));
    QCOMPARE(dropDownRect.width(), 1300.0);
    // The height of the drop-down depends on style and font, so no fixed number is expected; the
    // list below is worked out from it.
    QVERIFY(dropDownRect.height() > 0);
    // The list starts 10 twips under the drop-down and fills the rest of the pane. A drop-down 315
    // high gives a top of 325 and a height of 1300 - 325 = 975.
    QCOMPARE(window.controlRectTwips(window.findChild<QListWidget*>("lb_2")),
             QRectF(0, dropDownRect.height() + 10, 1300, 1300 - (dropDownRect.height() + 10)));
}

void TestLayout::splitterControlsLookAndPoint() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // Each splitter is a pair of widgets: imgSplitter_n is there all the time and takes the mouse,
    // picSplitter_n is the grey bar shown only during a drag.
    for (int i = 0; i < 3; ++i) {
        auto* hit = window.findChild<QWidget*>(QStringLiteral("imgSplitter_%1").arg(i));
        auto* bar = window.findChild<QWidget*>(QStringLiteral("picSplitter_%1").arg(i));
        // Splitter 1 stands upright and moves sideways; the other two lie flat and move up and
        // down.
        QCOMPARE(hit->cursor().shape(), i == 1 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        QVERIFY(hit->isVisible());
        QVERIFY(!bar->isVisible());
        // A plain QWidget paints its palette's window colour only with this flag on, so the colour
        // checked next would otherwise not be seen.
        QVERIFY(bar->autoFillBackground());
        QCOMPARE(bar->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
    }
    // As thick as the hit areas, so a bar can cover its own exactly when a drag starts.
    QCOMPARE(window.splitterBarTwips(0).height(), 120.0);
    QCOMPARE(window.splitterBarTwips(1).width(), 72.0);
    QCOMPARE(window.splitterBarTwips(2).height(), 120.0);
}

void TestLayout::dragMovesOnlyTheBarUntilRelease() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const LayoutSnapshot before = snapshot(window);
    auto* bar = window.findChild<QWidget*>("picSplitter_2");

    // The handlers take twips relative to the splitter's hit area, not to the client area: this
    // press is at 1372 + 500 across and 1300 + 60 down.
    window.imgSplitter_MouseDown(2, 500, 60);
    QVERIFY(window.Dragging);
    QVERIFY(bar->isVisible());
    QCOMPARE(window.splitterBarTwips(2), window.hitAreaTwips(2));
    window.imgSplitter_MouseMove(2, 500, 1000);
    // 1300 + 1000 = 2300. If the grab at 60 were taken off, it would be 2240.
    QCOMPARE(window.splitterBarTwips(2).top(), 2300.0); // the pointer's place, not the grab's
    QVERIFY(snapshot(window) == before);

    // The release is what moves the layout: the upper pane grows to 2300 and the lower one starts
    // 120 further down, at 2420.
    window.imgSplitter_MouseUp(2, 500, 1000);
    QVERIFY(!window.Dragging);
    QVERIFY(!bar->isVisible());
    QCOMPARE(window.hitAreaTwips(2).top(), 2300.0);
    QCOMPARE(window.paneRectTwips(Pane::TopRight).height(), 2300.0);
    QCOMPARE(window.paneRectTwips(Pane::BottomRight).top(), 2420.0);
    // A move after the release does nothing.
    window.imgSplitter_MouseMove(2, 500, 200);
    // The hit area is now at 2300, so a move that still counted would have put the bar at 2500.
    QCOMPARE(window.splitterBarTwips(2).top(), 2300.0);
}

// The limits are exclusive: a pointer exactly on one is refused, one twip further in is accepted.
// Both coordinates count for every splitter, so a pointer too far left or right also stops a bar
// that only moves up and down. Places are given as text because the lower limit depends on font
// and status bar, known only once the window exists.
void TestLayout::dragLimits_data() {
    QTest::addColumn<int>("splitter");
    QTest::addColumn<QString>("xAt");
    QTest::addColumn<QString>("yAt");
    QTest::addColumn<bool>("moves");
    // Pointer places in client twips: a number, or "bottom-N" for H - 450 - A - N, or
    // "right-N" for W - 450 - N.
    QTest::newRow("0 at the top limit") << 0 << "600"
                                        << "450" << false;
    QTest::newRow("0 just below the top limit") << 0 << "600"
                                                << "451" << true;
    QTest::newRow("0 at the bottom limit") << 0 << "600"
                                           << "bottom-0" << false;
    QTest::newRow("0 just above the bottom limit") << 0 << "600"
                                                   << "bottom-1" << true;
    // The height of 2000 would be fine; the move is refused for x alone.
    QTest::newRow("0 pointer at the left limit") << 0 << "450"
                                                 << "2000" << false;
    QTest::newRow("0 pointer at the right limit") << 0 << "right-0"
                                                  << "2000" << false;
    QTest::newRow("0 pointer inside the right limit") << 0 << "right-1"
                                                      << "2000" << true;
    QTest::newRow("1 at the left limit") << 1 << "450"
                                         << "600" << false;
    QTest::newRow("1 just right of the left limit") << 1 << "451"
                                                    << "600" << true;
    QTest::newRow("1 at the right limit") << 1 << "right-0"
                                          << "600" << false;
    QTest::newRow("1 just left of the right limit") << 1 << "right-1"
                                                    << "600" << true;
    // The counterpart for the upright splitter: x is well inside, y alone refuses the move.
    QTest::newRow("1 pointer at the top limit") << 1 << "3000"
                                                << "450" << false;
    QTest::newRow("1 pointer at the bottom limit") << 1 << "3000"
                                                   << "bottom-0" << false;
    QTest::newRow("2 at the top limit") << 2 << "3000"
                                        << "450" << false;
    QTest::newRow("2 below the top limit") << 2 << "3000"
                                           << "900" << true;
    QTest::newRow("2 pointer at the right limit") << 2 << "right-0"
                                                  << "2000" << false;
}

void TestLayout::dragLimits() {
    QFETCH(int, splitter);
    QFETCH(QString, xAt);
    QFETCH(QString, yAt);
    QFETCH(bool, moves);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // Measured from the outer size of 6500, not from the usable one. With an allowance of 810 the
    // limit is 6500 - 450 - 810 = 5240, so "bottom-1" means 5239.
    const double bottom = 6500 - 450 - dragAllowance(window);
    const double right = 6500 - 450;
    // Turns a place into client twips. mid(7) and mid(6) drop the prefixes "bottom-" and "right-"
    // and leave the number; "right-1" becomes 6050 - 1 = 6049.
    const auto place = [&](const QString& text) {
        if (text.startsWith(QLatin1String("bottom-")))
            return bottom - text.mid(7).toDouble();
        if (text.startsWith(QLatin1String("right-")))
            return right - text.mid(6).toDouble();
        return text.toDouble();
    };
    const double x = place(xAt);
    const double y = place(yAt);
    // Taken before the press, as the handlers' coordinates are relative to it. For splitter 1 at
    // 1300 the place 451 is passed as 451 - 1300 = -849; negative values are normal here.
    const QRectF hit = window.hitAreaTwips(splitter);

    window.imgSplitter_MouseDown(splitter, 10, 10);
    window.imgSplitter_MouseMove(splitter, x - hit.left(), y - hit.top());
    const QRectF bar = window.splitterBarTwips(splitter);
    const double position = splitter == 1 ? bar.left() : bar.top();
    // After a refused move the bar is still where the press showed it, over the hit area.
    const double expected =
        moves ? (splitter == 1 ? x : y) : (splitter == 1 ? hit.left() : hit.top());
    QCOMPARE(position, expected);
    // Released at the same place as the move, so a refused place must not slip into the layout
    // through the release either.
    window.imgSplitter_MouseUp(splitter, x - hit.left(), y - hit.top());
    const QRectF placed = window.hitAreaTwips(splitter);
    QCOMPARE(splitter == 1 ? placed.left() : placed.top(), expected);
}

void TestLayout::dragWithMouseEvents() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    auto* hit = window.findChild<QWidget*>("imgSplitter_0");
    auto* bar = window.findChild<QWidget*>("picSplitter_0");
    // Events carry whole pixels while the layout counts in twips, so the expected place is worked
    // out with the screen's own factor.
    const double perPixel = TwipsPerPixelY(&window);

    // Pressed 3 pixels down to show again that the grab's offset does not count.
    sendMouse(hit, QEvent::MouseButtonPress, QPoint(40, 3), Qt::LeftButton);
    QVERIFY(window.Dragging);
    QVERIFY(bar->isVisible());
    // The hit area stays put during the drag, so 60 is still measured from its old top at 1300. At
    // 15 twips per pixel the bar lands at 1300 + 900 = 2200.
    sendMouse(hit, QEvent::MouseMove, QPoint(40, 60), Qt::LeftButton);
    const double expectedTop = 1300 + 60 * perPixel;
    QCOMPARE(window.splitterBarTwips(0).top(), expectedTop);
    sendMouse(hit, QEvent::MouseButtonRelease, QPoint(40, 60), Qt::NoButton);
    QVERIFY(!window.Dragging);
    QVERIFY(!bar->isVisible());
    QCOMPARE(window.hitAreaTwips(0).top(), expectedTop);
    QCOMPARE(window.paneRectTwips(Pane::TopLeft).height(), expectedTop);
    // The widget itself has moved as well, not just the numbers in twips.
    QCOMPARE(hit->geometry().top(), TwipsToPixelsY(expectedTop, &window));
}

void TestLayout::releaseWithoutMoveKeepsLayout_data() {
    QTest::addColumn<int>("splitter");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
}

// A press and a release at 30, 30 without a move between them. Taking the release's own position
// would shift a bar at 1300 to 1330; nothing may change at all.
void TestLayout::releaseWithoutMoveKeepsLayout() {
    QFETCH(int, splitter);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const LayoutSnapshot before = snapshot(window);
    window.imgSplitter_MouseDown(splitter, 30, 30);
    window.imgSplitter_MouseUp(splitter, 30, 30);
    // Comparing the lists rather than the snapshots lets a failure name the index of the first
    // rectangle that differs.
    QCOMPARE(snapshot(window).rects, before.rects);
    QVERIFY(
        !window.findChild<QWidget*>(QStringLiteral("picSplitter_%1").arg(splitter))->isVisible());
}

void TestLayout::verticalSplitterChangesOnlyWidths() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const LayoutSnapshot before = snapshot(window);
    window.imgSplitter_MouseDown(1, 30, 600);
    window.imgSplitter_MouseMove(1, 700, 600); // left edge 2000
    window.imgSplitter_MouseUp(1, 700, 600);

    const double usableWidth = window.UsableWidth();
    // Only the four panes, which come first in the snapshot; the hit areas are checked one by one
    // below.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(snapshot(window).rects[i].height(), before.rects[i].height());
        QCOMPARE(snapshot(window).rects[i].top(), before.rects[i].top());
    }
    QCOMPARE(window.paneRectTwips(Pane::TopLeft).width(), 2000.0);
    QCOMPARE(window.paneRectTwips(Pane::BottomLeft).width(), 2000.0);
    // The right column starts behind the bar at 2000 + 72 = 2072 and gives up the width that the
    // left one gained.
    QCOMPARE(window.paneRectTwips(Pane::TopRight), QRectF(2072, 0, usableWidth - 2072, 1300));
    QCOMPARE(window.paneRectTwips(Pane::BottomRight).left(), 2072.0);
    QCOMPARE(window.paneRectTwips(Pane::BottomRight).width(), usableWidth - 2072);
    // The flat hit areas follow their columns: the left one grows to 2000, the right one starts at
    // 2072.
    QCOMPARE(window.hitAreaTwips(0), QRectF(0, 1300, 2000, 120));
    QCOMPARE(window.hitAreaTwips(2), QRectF(2072, 1300, usableWidth - 2072, 120));
    QCOMPARE(window.hitAreaTwips(1).left(), 2000.0);
    // The controls over the panes follow.
    QCOMPARE(window.controlRectTwips(window.findChild<QComboBox*>("cb")).width(), 2000.0);
    // The strip still covers its pane after the move, as in the default layout.
    QCOMPARE(window.controlRectTwips(window.findChild<QWidget*>("TabBlock_1")),
             window.paneRectTwips(Pane::BottomRight));
}

void TestLayout::horizontalSplitterTwoMovesRightPanes() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // Kept from before the drag: splitter 2 belongs to the right column, so the left one must come
    // out of it unchanged.
    const QRectF leftTop = window.paneRectTwips(Pane::TopLeft);
    const QRectF leftBottom = window.paneRectTwips(Pane::BottomLeft);
    window.imgSplitter_MouseDown(2, 100, 30);
    window.imgSplitter_MouseMove(2, 100, 700); // top edge 2000
    window.imgSplitter_MouseUp(2, 100, 700);
    const double usableHeight = window.UsableHeight();
    QCOMPARE(window.paneRectTwips(Pane::TopRight).height(), 2000.0);
    // 2000 plus the bar's 120; the lower pane shrinks by what the upper one gained.
    QCOMPARE(window.paneRectTwips(Pane::BottomRight).top(), 2120.0);
    QCOMPARE(window.paneRectTwips(Pane::BottomRight).height(), usableHeight - 2120);
    QCOMPARE(window.paneRectTwips(Pane::TopLeft), leftTop);
    QCOMPARE(window.paneRectTwips(Pane::BottomLeft), leftBottom);
    QCOMPARE(window.controlRectTwips(window.findChild<QPlainTextEdit*>("tb")),
             window.tabClientRectTwips(1));
    QCOMPARE(window.controlRectTwips(window.findChild<QWidget*>("TabBlock_1")).top(), 2120.0);
}

void TestLayout::twiceAsHighKeepsBars() {
    // Replaces only the height stored by init(). The bars then start at 20 percent of 4000, which
    // is 800.
    StoreSetting("MainHeight", "4000");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const QRectF leftBottom = window.paneRectTwips(Pane::BottomLeft);
    const QRectF rightBottom = window.paneRectTwips(Pane::BottomRight);
    window.setWindowRectTwips(QRectF(1000, 1000, 6500, 8000));
    // The window system may apply a resize later, so the test waits for the new height before it
    // looks at the layout.
    QTRY_COMPARE(window.windowRectTwips().height(), 8000.0);

    // The bars keep their distance from the top. Had they kept their 20 percent, they would now be
    // at 1600.
    QCOMPARE(window.hitAreaTwips(0).top(), 800.0);
    QCOMPARE(window.hitAreaTwips(2).top(), 800.0);
    QCOMPARE(window.paneRectTwips(Pane::TopLeft).height(), 800.0);
    QCOMPARE(window.paneRectTwips(Pane::TopRight).height(), 800.0);
    QCOMPARE(window.paneRectTwips(Pane::BottomLeft).top(), leftBottom.top());
    // The whole gain of 4000 goes to the lower panes.
    QCOMPARE(window.paneRectTwips(Pane::BottomLeft).height(), leftBottom.height() + 4000);
    QCOMPARE(window.paneRectTwips(Pane::BottomRight).height(), rightBottom.height() + 4000);
    QCOMPARE(window.hitAreaTwips(1).height(), window.UsableHeight());
    // Stored relative to the new height.
    QCOMPARE(window.SplitterPercent(0), 10.0f);
}

void TestLayout::shrinkingBelowBarGivesAbsoluteHeight() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.setWindowRectTwips(QRectF(1000, 1000, 6500, 2000));
    QTRY_COMPARE(window.windowRectTwips().height(), 2000.0);
    const double usableHeight = window.UsableHeight();
    QCOMPARE(usableHeight, expectedUsableHeight(window, 2000));
    // Makes sure the case is really met: the usable height must end above 1420, where the lower
    // panes begin, or the next checks would prove nothing.
    QVERIFY(usableHeight < 1420);
    // usableHeight - 1420 is negative here, and the pane gets its absolute value as height. A
    // usable height of 840 gives 1420 - 840 = 580, for a pane that starts below the visible area.
    QCOMPARE(window.paneRectTwips(Pane::BottomLeft), QRectF(0, 1420, 1300, 1420 - usableHeight));
    QCOMPARE(window.paneRectTwips(Pane::BottomRight).height(), 1420 - usableHeight);
    // The bar is not pulled up into the smaller window, which is why growing back can give the old
    // layout.
    QCOMPARE(window.hitAreaTwips(0).top(), 1300.0);
    // Growing again restores the layout.
    window.setWindowRectTwips(QRectF(1000, 1000, 6500, 6500));
    QTRY_COMPARE(window.windowRectTwips().height(), 6500.0);
    // The same rectangle as in defaultLayout(), so the small size in between has left no trace.
    QCOMPARE(window.paneRectTwips(Pane::BottomLeft),
             QRectF(0, 1420, 1300, expectedUsableHeight(window, 6500) - 1420));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
