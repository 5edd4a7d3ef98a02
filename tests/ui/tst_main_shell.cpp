// The main window's life: start-up, caption, new compilation, window settings, Help menu.
#include "first_placement.h"
#include "item_grid_widget.h"
#include "main_window_fixture.h"
#include "twips.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

// Takes the main window through start, use and close, and checks what it shows and what it stores.
// The window reads its settings when it starts, so a test stores values first, then shows the
// window through a MainWindowFixture, which also holds the structure table and the scripted
// prompts. Closing writes the placement back, and several tests open a second fixture to see how
// the next start reads it. Positions are in twips, with conversions to pixels where the real frame
// is compared. Bars 0 and 2 are measured from the top against the height, bar 1 from the left
// against the width.
class TestMainShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    void init() { ClearSettings(); }
    // Runs after a failed test too, so the German number format set by one test cannot change how
    // later ones read and write numbers.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void storedPlacementWithoutBarsPutsThemAtTwentyPercent();
    void firstStartFitsTheScreen();
    void firstPlacementOfALargeScreen();
    void firstStartShowsNewUnsavedCompilation();
    void startReplacesWhateverTheTableHeld();
    void unopenableArgumentStartsNewCompilation();
    void storedPlacementIsApplied();
    void nonNumberWindowValueReadsAsDefault_data();
    void nonNumberWindowValueReadsAsDefault();
    void storedSplitterReadsLeadingNumber_data();
    void storedSplitterReadsLeadingNumber();
    void closingWritesTheSevenSettings();
    void closingWhileMinimisedWritesNothing();
    void closingMaximisedStoresThatGeometry();
    void barAtOneThirdIsStoredWithSevenDigits();
    void settingsFollowTheUserNumberFormat();
    void captionShowsPathAndModifiedMark_data();
    void captionShowsPathAndModifiedMark();
    void newCompilationAsksBeforeDroppingChanges_data();
    void newCompilationAsksBeforeDroppingChanges();
    void statusBarHasTwoPanelsOf1440Twips();
    void killLogDeletesDumpLog();
    void importRefreshesCaption();
};

// With a placement but no Splitter values stored, the bars fall back to 20 %: 0.2 x 6500 = 1300
// twips.
void TestMainShell::storedPlacementWithoutBarsPutsThemAtTwentyPercent() {
    StoreWindowPlacement("1000", "1000", "6500", "6500");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QCOMPARE(window.windowRectTwips(), QRectF(1000, 1000, 6500, 6500));
    const QRect frame = window.frameGeometry();
    // The expected pixels come from the same conversion with the same window, so the test does not
    // depend on the screen's resolution.
    QCOMPARE(frame.topLeft(), QPoint(TwipsToPixelsX(1000, &window), TwipsToPixelsY(1000, &window)));
    QCOMPARE(frame.size(), QSize(TwipsToPixelsX(6500, &window), TwipsToPixelsY(6500, &window)));
    QCOMPARE(window.splitterBarTwips(0).top(), 1300.0);
    QCOMPARE(window.splitterBarTwips(1).left(), 1300.0);
    QCOMPARE(window.splitterBarTwips(2).top(), 1300.0);
}

// With nothing stored the window takes most of the screen, centred, and the grid shows ten
// rows; closing stores that placement, which the next start takes as it is.
void TestMainShell::firstStartFitsTheScreen() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    QVERIFY(available.contains(frame));
    // Two pixels of slack here and below cover rounding of the size and of the centre.
    QVERIFY(qAbs(frame.width() - available.width() * 0.8) <= 2);
    QVERIFY(qAbs(frame.height() - available.height() * 0.8) <= 2);
    QVERIFY(qAbs(frame.center().x() - available.center().x()) <= 2);
    QVERIFY(qAbs(frame.center().y() - available.center().y()) <= 2);
    // Bar 2 lies at half the height or lower, so the grid above it gets its ten rows; the one twip
    // allows for rounding.
    QVERIFY(window.splitterBarTwips(2).top() >= 0.5 * window.windowRectTwips().height() - 1);
    // Ten rows fit under the header.
    const int rowHeight = window.lv->verticalHeader()->defaultSectionSize();
    // The message prints both numbers, since the row height depends on the font and style of the
    // machine.
    QVERIFY2(
        window.lv->viewport()->height() >= 10 * rowHeight,
        qPrintable(
            QStringLiteral("%1 < 10 x %2").arg(window.lv->viewport()->height()).arg(rowHeight)));

    // Read before closing, as the stored values are compared with it.
    const QRectF placed = window.windowRectTwips();
    QVERIFY(window.close());
    // Stored numbers carry single precision, so the expected width is rounded through float before
    // the comparison.
    QCOMPARE(StoredSetting("MainWidth").toDouble(), double(float(placed.width())));
    MainWindowFixture next;
    QCOMPARE(next.show().frameGeometry(), frame);
}

// Calls the placement function directly, with made-up screens, so the numbers hold whatever screen
// the test runs on.
void TestMainShell::firstPlacementOfALargeScreen() {
    // 1600 x 1000 pixels available; the grid's header and ten rows need 340 pixels.
    const FirstPlacement placement = FirstWindowPlacement(QRect(0, 0, 1600, 1000), 340);
    // 80 % of 1600 x 1000 is 1280 x 800, and half of what remains gives the margins: 160 left and
    // 100 on top.
    QCOMPARE(placement.outer, QRect(160, 100, 1280, 800));
    QCOMPARE(placement.splitters[1], 20.0f);
    // Half of 800 pixels holds the ten rows; the value box below keeps the rest.
    QCOMPARE(placement.splitters[2], 50.0f);
    // On a small screen the grid takes more, but leaves the value box its share.
    const FirstPlacement small = FirstWindowPlacement(QRect(0, 0, 800, 600), 340);
    // Again 80 %: 640 x 480, with margins of 80 and 60.
    QCOMPARE(small.outer, QRect(80, 60, 640, 480));
    // Half of 480 would be 240 pixels, too few for the 340 needed. 340 / 480 is 70.8 %, so the bar
    // must lie beyond 70, while the 72 keeps room below it.
    QVERIFY(small.splitters[2] > 70.0f && small.splitters[2] <= 72.0f);
}

void TestMainShell::firstStartShowsNewUnsavedCompilation() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // The caption ends in the blank that separates the version from the path, which is still empty
    // here.
    QCOMPARE(window.caption(), QStringLiteral("Vellaro v1.2.0 "));
    // What the title bar shows: an untouched new compilation carries no unsaved-changes mark.
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Vellaro v1.2.0 "));
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    QCOMPARE(window.statusPanelText(2), QString());
    // A new compilation counts as modified from the start although nobody has edited it; the
    // status panel says so, the title does not.
    QVERIFY(window.Modified);
    QVERIFY(window.CompilationPath.isEmpty());
    QVERIFY(window.CodeViewShown);
    QCOMPARE(fixture.prompts.asked.size(), 0);
}

// Fills the table before the window exists. create() without show() is enough to replace the
// contents.
void TestMainShell::startReplacesWhateverTheTableHeld() {
    MainWindowFixture fixture;
    for (int i = 0; i < 3; ++i)
        fixture.table.edit(fixture.table.FindRecord(fixture.table.AddRecord(0))).Name = "old";
    // Set to values other than zero, so that the comparison with fresh counters at the end proves
    // a reset.
    fixture.table.counters.Sites = 7;
    fixture.table.counters.ItemTypes = 3;
    frmMain& window = fixture.create();
    // Of the three old records none is left; the single record is the new root, and its Id is 1
    // again.
    QCOMPARE(fixture.table.StructureCount(), 1);
    QCOMPARE(window.RootId, 1);
    const StructRecord& root = fixture.table.record(1);
    QCOMPARE(root.Id, 1);
    QCOMPARE(root.ParentId, 0);
    QCOMPARE(root.Kind, qint32(StructKind::Compilation));
    QCOMPARE(root.Name, QStringLiteral("New Compilation"));
    QVERIFY(root.Template.isEmpty());
    QCOMPARE(fixture.table.counters, KindCounters{});
}

void TestMainShell::unopenableArgumentStartsNewCompilation() {
    QTemporaryDir folder;
    MainWindowFixture fixture;
    // The folder is new and empty, so the path cannot exist. The start must neither keep it in the
    // caption nor leave the table without a root.
    frmMain& window = fixture.show(folder.filePath(QStringLiteral("no such file.vl")));
    QCOMPARE(window.caption(), QStringLiteral("Vellaro v1.2.0 "));
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    QCOMPARE(fixture.table.StructureCount(), 1);
    QCOMPARE(fixture.table.record(1).Name, QStringLiteral("New Compilation"));
}

// Four different values, so that a mix-up of keys or of axes cannot pass unnoticed.
void TestMainShell::storedPlacementIsApplied() {
    StoreSetting("MainLeft", "1500");
    StoreSetting("MainTop", "750");
    StoreSetting("MainWidth", "7200");
    StoreSetting("MainHeight", "5400");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QCOMPARE(window.windowRectTwips(), QRectF(1500, 750, 7200, 5400));
    QCOMPARE(window.frameGeometry(),
             QRect(TwipsToPixelsX(1500, &window), TwipsToPixelsY(750, &window),
                   TwipsToPixelsX(7200, &window), TwipsToPixelsY(5400, &window)));
    // The bars lie at 20 % of the restored size.
    QCOMPARE(window.splitterBarTwips(0).top(), 1080.0);
    QCOMPARE(window.splitterBarTwips(1).left(), 1440.0);
}

void TestMainShell::nonNumberWindowValueReadsAsDefault_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("empty left") << "MainLeft"
                                << "" << QRectF(1000, 1000, 6500, 6500);
    QTest::newRow("word top") << "MainTop"
                              << "top" << QRectF(1000, 1000, 6500, 6500);
    // The leading 7000 is not used: a window value must be a number as a whole, unlike the
    // splitter values tested below.
    QTest::newRow("trailing text width") << "MainWidth"
                                         << "7000px" << QRectF(1000, 1000, 6500, 6500);
    // Qt's number parsing accepts this word as infinity, so a successful conversion alone is not
    // enough to take the value.
    QTest::newRow("infinite height") << "MainHeight"
                                     << "inf" << QRectF(1000, 1000, 6500, 6500);
    // The counterpart to the rows above: a valid width is taken while the other three values keep
    // their defaults.
    QTest::newRow("number beside") << "MainWidth"
                                   << "7200" << QRectF(1000, 1000, 7200, 6500);
}

// One stored key, even an unreadable one such as "top", is enough to leave the first-start
// placement: the window then uses 1000, 1000, 6500, 6500 for whatever it cannot read, not 80 % of
// the screen.
void TestMainShell::nonNumberWindowValueReadsAsDefault() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QRectF, expected);
    StoreSetting(key, stored);
    MainWindowFixture fixture;
    QCOMPARE(fixture.show().windowRectTwips(), expected);
}

void TestMainShell::storedSplitterReadsLeadingNumber_data() {
    QTest::addColumn<int>("splitter");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("percent");
    // Splitter values are read up to the first character that does not fit, whatever the user's
    // number format, so "33,5" gives 33.
    QTest::newRow("decimal comma stops") << 0 << "33,5" << 33.0;
    QTest::newRow("decimal point") << 2 << "12.5" << 12.5;
    QTest::newRow("vertical") << 1 << "40" << 40.0;
    QTest::newRow("no number") << 0 << "abc" << 0.0;
    QTest::newRow("empty") << 1 << "" << 0.0;
    // Blanks in front are skipped and the sign behind ends the number, which leaves 30.
    QTest::newRow("leading blanks") << 2 << "  30%" << 30.0;
}

void TestMainShell::storedSplitterReadsLeadingNumber() {
    QFETCH(int, splitter);
    QFETCH(QString, stored);
    QFETCH(double, percent);
    // Width and height are both 6500, so one formula serves the horizontal bars and the vertical
    // one.
    StoreWindowPlacement("1000", "1000", "6500", "6500");
    StoreSetting(QStringLiteral("Splitter%1").arg(splitter), stored);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const QRectF bar = window.splitterBarTwips(splitter);
    // The area that takes the mouse must start at the same edge as the bar, or the user would grab
    // beside what is drawn.
    const QRectF hit = window.hitAreaTwips(splitter);
    // 12.5 % of 6500 is 812.5 twips. The value passes through float because the bar positions have
    // single precision.
    const auto expected = static_cast<float>(percent / 100.0 * 6500.0);
    if (splitter == 1) {
        QCOMPARE(bar.left(), double(expected));
        QCOMPARE(hit.left(), double(expected));
    } else {
        QCOMPARE(bar.top(), double(expected));
        QCOMPARE(hit.top(), double(expected));
    }
}

void TestMainShell::closingWritesTheSevenSettings() {
    StoreWindowPlacement("1000", "1000", "6500", "6500");
    MainWindowFixture fixture;
    fixture.show();
    fixture.prompts.queueMessage(Prompts::Answer::No); // closing must not ask anything
    // The compilation is still marked as modified at this point, yet closing goes through without
    // a question, as the empty list of prompts shows at the end.
    QVERIFY(fixture.window->close());
    QCOMPARE(StoredSetting("MainLeft"), QStringLiteral("1000"));
    QCOMPARE(StoredSetting("MainTop"), QStringLiteral("1000"));
    QCOMPARE(StoredSetting("MainWidth"), QStringLiteral("6500"));
    QCOMPARE(StoredSetting("MainHeight"), QStringLiteral("6500"));
    // 1300 of 6500 twips is 20 %, written as a plain whole number without decimals.
    QCOMPARE(StoredSetting("Splitter0"), QStringLiteral("20"));
    QCOMPARE(StoredSetting("Splitter1"), QStringLiteral("20"));
    QCOMPARE(StoredSetting("Splitter2"), QStringLiteral("20"));
    QCOMPARE(fixture.prompts.asked.size(), 0);
}

// A minimised window has no placement worth restoring, so the stored one must survive the close.
void TestMainShell::closingWhileMinimisedWritesNothing() {
    StoreSetting("MainWidth", "7000");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.showMinimized();
    QVERIFY(window.isMinimized());
    QVERIFY(window.close());
    QCOMPARE(StoredSetting("MainWidth"), QStringLiteral("7000"));
    // The key list proves more than the value above: closing added no other placement or splitter
    // key either.
    QCOMPARE(SettingsStore().allKeys(), QStringList{QStringLiteral("Settings/MainWidth")});
}

void TestMainShell::closingMaximisedStoresThatGeometry() {
    QRect maximised;
    StoreWindowPlacement("1000", "1000", "6500", "6500");
    {
        // The inner block destroys the first window before the second one starts.
        MainWindowFixture fixture;
        frmMain& window = fixture.show();
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        const QSize normal(TwipsToPixelsX(6500, &window), TwipsToPixelsY(6500, &window));
        // The window system may report the maximised state before it has applied the size, so the
        // test waits until the frame differs from the normal one.
        QTRY_VERIFY(window.frameGeometry().size() != normal);
        maximised = window.frameGeometry();
        QVERIFY(window.close());
    }
    // The frame was read in pixels and the setting is in twips, hence the multiplication before
    // the rounding to float.
    QCOMPARE(StoredSetting("MainWidth").toDouble(),
             double(float(maximised.width() * TwipsPerPixelX())));
    QCOMPARE(StoredSetting("MainHeight").toDouble(),
             double(float(maximised.height() * TwipsPerPixelY())));
    MainWindowFixture next;
    frmMain& window = next.show();
    // Only the size comes back, not the state: the next window is an ordinary one as large as the
    // maximised one was.
    QVERIFY(!window.isMaximized());
    QCOMPARE(window.frameGeometry().size(), maximised.size());
}

void TestMainShell::barAtOneThirdIsStoredWithSevenDigits() {
    StoreSetting("MainHeight", "6000");
    {
        MainWindowFixture fixture;
        frmMain& window = fixture.show();
        // Drag bar 0 from 1200 to 2000 twips, one third of the outer height.
        window.imgSplitter_MouseDown(0, 600, 10);
        // The y of the move is added to the bar's top: 1200 + 800 = 2000. The 10 from the press is
        // not subtracted, or the bar would stop at 1990.
        window.imgSplitter_MouseMove(0, 600, 800);
        window.imgSplitter_MouseUp(0, 600, 800);
        QCOMPARE(window.splitterBarTwips(0).top(), 2000.0);
        QVERIFY(window.close());
    }
    // 2000 / 6000 is 33.333... %, cut to seven significant digits in the setting.
    QCOMPARE(StoredSetting("Splitter0"), QStringLiteral("33.33333"));
    MainWindowFixture next;
    // 33.33333 % of 6000 is 1999.9998, so the bar comes back a hair off and needs the tolerance.
    QVERIFY(qAbs(next.show().splitterBarTwips(0).top() - 2000.0) < 0.01);
}

void TestMainShell::settingsFollowTheUserNumberFormat() {
    // German writes decimals with a comma. It must be the default before the window reads its
    // settings.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    StoreSetting("MainLeft", "1000,5");
    StoreSetting("MainWidth", "12000");
    StoreSetting("Splitter1", "25");
    {
        MainWindowFixture fixture;
        frmMain& window = fixture.show();
        // The comma is understood for the window values, unlike for the splitters at the end of
        // this test.
        QCOMPARE(window.windowRectTwips().left(), 1000.5);
        window.imgSplitter_MouseDown(1, 10, 600);
        window.imgSplitter_MouseMove(1, 1000, 600); // left edge 4000, one third of 12000
        window.imgSplitter_MouseUp(1, 1000, 600);
        QVERIFY(window.close());
    }
    QCOMPARE(StoredSetting("MainLeft"), QStringLiteral("1000,5"));
    QCOMPARE(StoredSetting("MainWidth"), QStringLiteral("12000"));
    QCOMPARE(StoredSetting("Splitter1"), QStringLiteral("33,33333"));
    // Read back, the comma ends the number.
    MainWindowFixture next;
    // The splitter was written as "33,33333" but is read up to the comma: 33 % of 12000 is 3960,
    // not the 4000 it was dragged to.
    QCOMPARE(next.show().splitterBarTwips(1).left(), 3960.0);
}

void TestMainShell::captionShowsPathAndModifiedMark_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("mark");
    QTest::newRow("saved") << "/tmp/site one.vl" << false << "Vellaro v1.2.0 /tmp/site one.vl"
                           << "";
    // The caption is the same as for a saved file; the change shows only in the status panel.
    QTest::newRow("modified") << "/tmp/a.vl" << true << "Vellaro v1.2.0 /tmp/a.vl"
                              << "Modified";
    QTest::newRow("no path") << "" << false << "Vellaro v1.2.0 "
                             << "";
    // Percent signs are placeholders in Qt's text formatting, so the path must come through
    // without being treated as a pattern.
    QTest::newRow("placeholder in path")
        << "/tmp/50%%/x.vl" << false << "Vellaro v1.2.0 /tmp/50%%/x.vl"
        << "";
    // Qt replaces this mark in window titles with its own sign for unsaved changes, or removes it.
    // The path must reach the title bar intact all the same.
    QTest::newRow("Qt mark in path") << "/tmp/[*]/x.vl" << false << "Vellaro v1.2.0 /tmp/[*]/x.vl"
                                     << "";
}

void TestMainShell::captionShowsPathAndModifiedMark() {
    QFETCH(QString, path);
    QFETCH(bool, modified);
    QFETCH(QString, caption);
    QFETCH(QString, mark);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.CompilationPath = path;
    window.Modified = modified;
    // Setting the path and the flag does not refresh the caption by itself; this call does.
    window.UpdateCaption();
    QCOMPARE(window.caption(), caption);
    QCOMPARE(window.statusPanelText(1), mark);
    // What the title bar shows: Qt's own mark handling must not eat any of it.
    QCOMPARE(window.windowHandle()->title(), caption);
}

void TestMainShell::newCompilationAsksBeforeDroppingChanges_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("replaced");
    // Where no question is expected, the queued answer is No: if the window asked after all, the
    // old compilation would stay and the row would fail twice.
    QTest::newRow("unchanged") << false << int(Prompts::Answer::No) << false << true;
    // Modified as a new compilation is, but nothing the user did would be lost.
    QTest::newRow("untouched new compilation")
        << false << int(Prompts::Answer::No) << false << true;
    QTest::newRow("declined") << true << int(Prompts::Answer::No) << true << false;
    QTest::newRow("agreed") << true << int(Prompts::Answer::Yes) << true << true;
}

void TestMainShell::newCompilationAsksBeforeDroppingChanges() {
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, replaced);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // Adds one site under the root and sets its counter by hand. The returned text is what
    // document().record expects from a change; the direct call ignores it.
    const auto addSite = [&] {
        const qint32 site = fixture.table.AddRecord(window.RootId);
        fixture.table.findForEdit(site)->Kind = StructKind::Site;
        fixture.table.counters.Sites = 1;
        return QStringLiteral("Add Site");
    };
    // Unsaved changes are those made through the window since the compilation was created.
    if (modified)
        window.document().record(addSite);
    else
        addSite();
    // A path is set in every row, so that clearing it on replacement and keeping it on refusal can
    // both be seen.
    window.CompilationPath = QStringLiteral("/tmp/open.vl");
    if (modified)
        window.Modified = true;
    else if (QTest::currentDataTag() == QLatin1String("unchanged"))
        window.Modified = false;
    fixture.prompts.queueMessage(static_cast<Prompts::Answer>(answer));

    window.NewCompilation();

    QCOMPARE(fixture.prompts.asked.size(), asked ? 1 : 0);
    if (asked) {
        // Reached only when the count above was 1, so first() has an entry to return.
        const ScriptedPrompts::Asked& question = fixture.prompts.asked.first();
        QCOMPARE(question.title, QStringLiteral("Changes confirmation"));
        QCOMPARE(question.text,
                 QStringLiteral("You changes will be lost! Do you really want to do it?"));
        QCOMPARE(question.icon, Prompts::Icon::Question);
        QCOMPARE(question.buttons, Prompts::Buttons::YesNo);
    }
    if (replaced) {
        QCOMPARE(fixture.table.StructureCount(), 1);
        QCOMPARE(fixture.table.counters.Sites, 0);
        // The replacement is marked as modified again, like the compilation of a first start.
        QVERIFY(window.Modified);
        // Save must not write the new compilation over the file that was open.
        QVERIFY(window.CompilationPath.isEmpty());
    } else {
        // The root and the added site are both still there.
        QCOMPARE(fixture.table.StructureCount(), 2);
        QCOMPARE(fixture.table.counters.Sites, 1);
        QCOMPARE(window.CompilationPath, QStringLiteral("/tmp/open.vl"));
    }
}

void TestMainShell::statusBarHasTwoPanelsOf1440Twips() {
    // Wide enough for the long text further down to fit into panel 2.
    StoreSetting("MainWidth", "12000");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QCOMPARE(window.statusBar()->objectName(), QStringLiteral("sb"));
    // The pattern is anchored at both ends, so other labels in the bar do not add to the count.
    const QList<QLabel*> panels = window.statusBar()->findChildren<QLabel*>(
        QRegularExpression(QStringLiteral("^sbPanel_[12]$")));
    QCOMPARE(panels.size(), 2);
    QLabel* mark = window.findChild<QLabel*>(QStringLiteral("sbPanel_1"));
    QLabel* progress = window.findChild<QLabel*>(QStringLiteral("sbPanel_2"));
    QCOMPARE(mark->width(), TwipsToPixelsX(1440, &window));
    // Panel 2 takes the rest of the bar, so longer texts are readable in full.
    QVERIFY(progress->width() >= TwipsToPixelsX(1440, &window));
    // The 30 pixels leave room for margins and the size grip at the right end of the bar.
    QVERIFY2(progress->geometry().right() >= window.statusBar()->width() - 30,
             qPrintable(QStringLiteral("panel 2 ends at %1 of %2")
                            .arg(progress->geometry().right())
                            .arg(window.statusBar()->width())));
    const QString longText =
        QStringLiteral("No temporary file could be created in /tmp; the page was not written.");
    window.setStatusPanelText(2, longText);
    // Measures the text against the inner width of the label, so a text that would be cut off
    // fails.
    QVERIFY(progress->fontMetrics().horizontalAdvance(longText) <=
            progress->contentsRect().width());
    // In a window too narrow for it the whole text is the panel's tool tip.
    QCOMPARE(progress->toolTip(), longText);
    window.setStatusPanelText(2, QStringLiteral("Saving..."));
    QCOMPARE(window.statusPanelText(2), QStringLiteral("Saving..."));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("sbPanel_2"))->text(),
             QStringLiteral("Saving..."));
    // Writing to panel 2 must leave the mark in panel 1 alone.
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
}

void TestMainShell::killLogDeletesDumpLog() {
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // The command looks for dump.log in the current directory, so the test moves into a temporary
    // folder to keep real logs out of reach.
    QVERIFY(QDir::setCurrent(folder.path()));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QAction* killLog = window.findChild<QAction*>(QStringLiteral("mnuhKillLog"));
    QVERIFY(killLog);
    killLog->trigger(); // no log yet: nothing happens
    QFile log(folder.filePath(QStringLiteral("dump.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();
    // A second log that must survive, which shows that only dump.log is deleted and not every log
    // in the folder.
    QFile other(folder.filePath(QStringLiteral("other.log")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    killLog->trigger();
    // Goes back before the last two checks, because a failing check returns at once and would
    // leave later tests in a folder that is about to be removed.
    QDir::setCurrent(previous);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("dump.log"))));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("other.log"))));
}

void TestMainShell::importRefreshesCaption() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.CompilationPath = QStringLiteral("/tmp/imported.vl");
    window.Modified = false;
    // The fields were changed without a refresh, so the caption is out of date here, and Dump
    // leaves it that way.
    window.findChild<QAction*>(QStringLiteral("mnuhDump"))->trigger();
    QCOMPARE(window.caption(), QStringLiteral("Vellaro v1.2.0 "));
    window.findChild<QAction*>(QStringLiteral("mnuhImport"))->trigger();
    // Import brings the caption and the panel up to date with the path and the cleared flag set
    // above.
    QCOMPARE(window.caption(), QStringLiteral("Vellaro v1.2.0 /tmp/imported.vl"));
    QCOMPARE(window.statusPanelText(1), QString());
}

QTEST_MAIN(TestMainShell)
#include "tst_main_shell.moc"
