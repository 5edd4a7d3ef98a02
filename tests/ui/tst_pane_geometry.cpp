// The pane arithmetic on its own, without a window: where the panes and hit areas go when a
// splitter is released, and how far a bar may be dragged.
#include "pane_geometry.h"

#include <QtTest>

using namespace vellaro;
using Slot = PaneGeometry::Slot;

namespace {

// These are the size of the usable area, and the starting layout fills it exactly: 3000 + 100 +
// 5900 = 9000 across, and 2500 + 100 + 3400 = 6000 down on the left.
constexpr double Width = 9000;
constexpr double Height = 6000;

// Four panes around a cross of splitters, 100 twips wide each, as the window lays them out.
PaneGeometry startingLayout() {
    PaneGeometry g;
    g.setRect(Slot::TopLeftPane, QRectF(0, 0, 3000, 2500));
    g.setRect(Slot::BottomLeftPane, QRectF(0, 2600, 3000, 3400));
    g.setRect(Slot::TopRightPane, QRectF(3100, 0, 5900, 4000));
    g.setRect(Slot::BottomRightPane, QRectF(3100, 4100, 5900, 1900));
    // The hit areas fill the gaps between the panes. The bar slots stay unset here; the test
    // stores only the bar it releases.
    g.setRect(Slot::HitArea0, QRectF(0, 2500, 3000, 100));
    g.setRect(Slot::HitArea1, QRectF(3000, 0, 100, 6000));
    g.setRect(Slot::HitArea2, QRectF(3100, 4000, 5900, 100));
    return g;
}

using Rects = QList<QRectF>; // one per slot up to the bars, in Slot order

// Casting a counter to Slot relies on the seven enumerators being contiguous. The expected lists
// below must follow the same order: four panes, then three hit areas.
Rects panesAndHitAreas(const PaneGeometry& g) {
    Rects result;
    for (int slot = int(Slot::TopLeftPane); slot <= int(Slot::HitArea2); ++slot)
        result << g.rect(static_cast<Slot>(slot));
    return result;
}

} // namespace

class TestPaneGeometry : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the function of the same name once for each row. QFETCH looks columns up by
    // name and type, so both must match here and there.
    void releasingASplitterMovesItsNeighbours_data() {
        QTest::addColumn<int>("splitter");
        QTest::addColumn<QRectF>("bar");
        QTest::addColumn<Rects>("expected");

        const Rects unchanged = panesAndHitAreas(startingLayout());
        QTest::newRow("0 up: the left panes meet at the bar")
            << 0 << QRectF(0, 2000, 3000, 100)
            << Rects{{0, 0, 3000, 2000},       {0, 2100, 3000, 3900}, {3100, 0, 5900, 4000},
                     {3100, 4100, 5900, 1900}, {0, 2000, 3000, 100},  {3000, 0, 100, 6000},
                     {3100, 4000, 5900, 100}};
        // The right panes start at 4000 + 100 = 4100 and keep 9000 - 4100 = 4900. Hit areas 0 and
        // 2 change width as well, because they span the left and right columns.
        QTest::newRow("1 right: left panes widen, right panes narrow, hit areas follow")
            << 1 << QRectF(4000, 0, 100, 6000)
            << Rects{{0, 0, 4000, 2500},       {0, 2600, 4000, 3400}, {4100, 0, 4900, 4000},
                     {4100, 4100, 4900, 1900}, {0, 2500, 4000, 100},  {4000, 0, 100, 6000},
                     {4100, 4000, 4900, 100}};
        // The lower pane starts at 3000 + 100 = 3100 and gets the remaining 6000 - 3100 = 2900.
        QTest::newRow("2 up: the grid shrinks, the value pane grows")
            << 2 << QRectF(3100, 3000, 5900, 100)
            << Rects{{0, 0, 3000, 2500},       {0, 2600, 3000, 3400}, {3100, 0, 5900, 3000},
                     {3100, 3100, 5900, 2900}, {0, 2500, 3000, 100},  {3000, 0, 100, 6000},
                     {3100, 3000, 5900, 100}};
        // A bar below the usable area still leaves a pane of positive height.
        QTest::newRow("0 past the bottom")
            << 0 << QRectF(0, 6500, 3000, 100)
            << Rects{{0, 0, 3000, 6500},       {0, 6600, 3000, 600}, {3100, 0, 5900, 4000},
                     {3100, 4100, 5900, 1900}, {0, 6500, 3000, 100}, {3000, 0, 100, 6000},
                     {3100, 4000, 5900, 100}};
        // Index 3 has no bar, so the call must leave each rectangle as it was.
        QTest::newRow("no such splitter") << 3 << QRectF(1, 2, 3, 4) << unchanged;
    }
    void releasingASplitterMovesItsNeighbours() {
        QFETCH(int, splitter);
        QFETCH(QRectF, bar);
        QFETCH(Rects, expected);
        PaneGeometry g = startingLayout();
        // The released bar has to be stored before sizeControls, which is given only the index and
        // the usable size. In the row past the bottom, 6000 - 6600 is -600 and the expected height
        // is 600.
        if (splitter >= 0 && splitter < 3)
            g.setRect(PaneGeometry::bar(splitter), bar);
        g.sizeControls(splitter, Width, Height);
        QCOMPARE(panesAndHitAreas(g), expected);
    }

    void usableArea_data() {
        QTest::addColumn<double>("outerWidth");
        QTest::addColumn<double>("outerHeight");
        QTest::addColumn<double>("text");
        QTest::addColumn<double>("statusBar");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("whole twips") << 9150.0 << 7000.0 << 200.0 << 300.0 << 9000.0 << 5950.0;
        // Halves round to the even neighbour.
        QTest::newRow("halves") << 9150.5 << 7000.5 << 200.0 << 300.0 << 9000.0 << 5950.0;
        // 9001.5 goes up to 9002 here, while 9000.5 went down to 9000 in the row before. Together
        // the rows rule out both truncation and always rounding halves up.
        QTest::newRow("odd halves") << 9151.5 << 7001.5 << 200.0 << 300.0 << 9002.0 << 5952.0;
        // Negative results come back as they are, 100 - 150 = -50, and are not raised to zero.
        QTest::newRow("too small") << 100.0 << 500.0 << 200.0 << 300.0 << -50.0 << -550.0;
    }
    void usableArea() {
        QFETCH(double, outerWidth);
        QFETCH(double, outerHeight);
        QFETCH(double, text);
        QFETCH(double, statusBar);
        QFETCH(double, width);
        QFETCH(double, height);
        QCOMPARE(PaneGeometry::usableWidth(outerWidth), width);
        QCOMPARE(PaneGeometry::usableHeight(outerHeight, text, statusBar), height);
    }

    void dragStaysInsideTheWindow_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("reaches");
        // Window 9000 x 7000, text 200, status bar 300: the bottom limit is
        // 7000 - 450 - (300 + 400) = 5850.
        QTest::newRow("middle") << 4000.0 << 3000.0 << true;
        QTest::newRow("at the left margin") << 450.0 << 3000.0 << false;
        QTest::newRow("just inside the left margin") << 451.0 << 3000.0 << true;
        // The right limit is 9000 - 450 = 8550. Like the other limits, it is itself out of reach.
        QTest::newRow("at the right margin") << 8550.0 << 3000.0 << false;
        QTest::newRow("at the top margin") << 4000.0 << 450.0 << false;
        QTest::newRow("just above the bottom limit") << 4000.0 << 5849.0 << true;
        QTest::newRow("at the bottom limit") << 4000.0 << 5850.0 << false;
    }
    void dragStaysInsideTheWindow() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, reaches);
        QCOMPARE(PaneGeometry::dragMayReach(x, y, 9000, 7000, 200, 300), reaches);
    }

    // The name describes how the bar lies, not how it is dragged: bars 0 and 2 are wide and 100
    // high, bar 1 is 100 wide and 6000 high.
    void onlySplitterOneRunsDown() {
        QVERIFY(PaneGeometry::isHorizontalSplitter(0));
        QVERIFY(!PaneGeometry::isHorizontalSplitter(1));
        QVERIFY(PaneGeometry::isHorizontalSplitter(2));
    }
};

// The arithmetic needs no application object, so none is created.
QTEST_APPLESS_MAIN(TestPaneGeometry)
#include "tst_pane_geometry.moc"
