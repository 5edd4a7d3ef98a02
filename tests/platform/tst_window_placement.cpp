// Where a window of its own (upload, publish) opens: over the main window, wholly on the screen.
#include "window_placement.h"

#include <QtTest>

using namespace vellaro;

// Checks the placing of a second window in two ways: CentredInside as plain arithmetic on fixed
// rectangles, independent of the machine's screen, and PlaceOverWindow with real widgets, whose
// frame the window system adds.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void centredInside_data();
    void centredInside();
    void placedWindowLiesOnTheScreen();
};

void TestWindowPlacement::centredInside_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QRect>("expected");
    // Frame: 4 at the sides and bottom, 28 above; the screen 1600 x 1000.
    QTest::newRow("centred on the main window")
        << QSize(600, 400) << QRect(200, 100, 1000, 800) << QRect(400, 300, 600, 400);
    // Centred, x would be 1400 + (400 - 800) / 2 = 1200, so the frame would end at 2004. It is
    // pushed back to 1600 - 4 - 800 = 796.
    QTest::newRow("main window near the right edge")
        << QSize(800, 400) << QRect(1400, 100, 400, 600) << QRect(796, 200, 800, 400);
    // Centred, y would be -500 + 100 = -400; 28 is the least that keeps the title bar on the
    // screen.
    QTest::newRow("main window above the top")
        << QSize(600, 400) << QRect(100, -500, 600, 600) << QRect(100, 28, 600, 400);
    // Too large to move into place, so it shrinks by the frame: 1600 - 8 = 1592 and 1000 - 32 =
    // 968.
    QTest::newRow("larger than the screen")
        << QSize(2000, 1200) << QRect(0, 0, 800, 600) << QRect(4, 28, 1592, 968);
}

void TestWindowPlacement::centredInside() {
    QFETCH(QSize, size);
    QFETCH(QRect, over);
    QFETCH(QRect, expected);
    const QMargins frame(4, 28, 4, 4);
    const QRect available(0, 0, 1600, 1000);
    const QRect placed = CentredInside(size, frame, over, available);
    QCOMPARE(placed, expected);
    // The placed rectangle leaves out the frame, so the frame is added before asking whether it
    // fits.
    QVERIFY(available.contains(placed.marginsAdded(frame)));
}

void TestWindowPlacement::placedWindowLiesOnTheScreen() {
    QWidget main;
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect available = main.screen()->availableGeometry();
    // Leaves about 50 pixels of the main window on the screen, so a window merely centred on it
    // would hang over the corner.
    main.move(available.right() - 50, available.bottom() - 50);

    QWidget window(&main, Qt::Window);
    window.setMinimumSize(500, 350);
    PlaceOverWindow(&window, &main);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(available.width())
                                                       .arg(available.height())));
    // Being moved onto the screen must not cost the window its minimum size.
    QVERIFY(window.width() >= 500 && window.height() >= 350);
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
