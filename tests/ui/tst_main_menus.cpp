// The main window's menu bar and pop-up menus: entries, captions, shortcuts, visibility.
#include "main_window_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {
// One entry per text: "name|caption|shortcut" for a command, "-" for a separator, and a
// trailing "|hidden" for an entry that is never shown.
using Entries = QStringList;
} // namespace

// Checks the menu bar and the pop-up menus of a freshly shown main window against tables written
// out here. One test looks at the top level of the bar, one walks a whole menu per data row, and
// one presses keys and counts how often the matching action fires. Every run builds its own
// MainWindowFixture, so no window passes from one run to the next. Menus and actions are looked up
// by object name, so renaming one in the window means changing its row here too.
class TestMainMenus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    // Qt Test calls this before every test and again before each data row, so no row starts with
    // settings an earlier one left behind.
    void init() { ClearSettings(); }

    void menuBarHoldsItsMenusInOrder();
    // Qt Test pairs a test with its rows by the _data suffix. If the two names drift apart, QFETCH
    // finds no data and the test aborts.
    void menuEntries_data();
    void menuEntries();
    void shortcutsRunTheirEntries_data();
    void shortcutsRunTheirEntries();
};

void TestMainMenus::menuBarHoldsItsMenusInOrder() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QStringList titles;
    QStringList names;
    for (QAction* action : window.menuBar()->actions()) {
        titles << action->text();
        // An action without a menu adds an empty name, so a plain command in the bar shows up as a
        // mismatch below instead of a null pointer call.
        names << (action->menu() ? action->menu()->objectName() : QString());
        QVERIFY(action->isVisible());
    }
    // Edit, with Undo and Redo, stands between File and Site; Format, for the value box,
    // after Item.
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Site", "&Page", "&Item", "F&ormat", "&View",
                                  "&Help"}));
    QCOMPARE(names, (QStringList{"mnuFile", "mnuEdit", "mnuSite", "mnuPage", "mnuItem", "mnuFormat",
                                 "mnuView", "mnuHelp"}));
}

// Edit and Format have no row here; the bar test checks their titles and names, and some of their
// shortcuts are pressed further down.
void TestMainMenus::menuEntries_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("inMenuBar");
    // Entries is an alias of QStringList, so the type given here and the one in QFETCH must stay
    // the same type.
    QTest::addColumn<Entries>("entries");
    // The two separators in a row are both expected: the count and the positions are compared
    // exactly, so dropping one shifts Exit and fails the row.
    QTest::newRow("File") << "mnuFile"
                          << "&File" << true
                          << Entries{"mnuFileNew|&New compilation|Ctrl+N",
                                     "mnuFileNewFromStarter|New from s&tarter site...|",
                                     "mnuFileOpen|&Open...|Ctrl+O",
                                     "mnuFileSave|&Save...|F2",
                                     "mnuFileSaveAs|Save &as...|",
                                     "-",
                                     "-",
                                     "mnuFileExit|E&xit|Ctrl+Q"};
    QTest::newRow("Site") << "mnuSite"
                          << "&Site" << true
                          << Entries{"mnuSiteAdd|Add Site|",
                                     "mnuSiteDel|Delete Site|",
                                     "-",
                                     "mnuSiteProp|Properties|",
                                     "-",
                                     "mnuSitePublish|Publish site|Ctrl+F12"};
    QTest::newRow("Page") << "mnuPage"
                          << "&Page" << true
                          << Entries{"mnuPageAdd|Add Page|",
                                     "mnuPageDel|Delete Page|",
                                     "-",
                                     "mnupPreview|Preview in browser...|Ctrl+P",
                                     "mnupPageUploadFTP|Upload to FTP|F12",
                                     "mnuPageCheck|Check page|F7",
                                     "-",
                                     "mnuPageProp|Properties|"};
    // Sort and Import end in the single ellipsis character, while the File menu uses three full
    // stops. Captions are compared character by character, so the two are not interchangeable.
    QTest::newRow("Item") << "mnuItem"
                          << "&Item" << true
                          << Entries{"mnuItemAdd|Add Item|F4",
                                     "mnuItemDel|Delete Item|",
                                     "mnuItemUp|Move Item Up|Alt+Up",
                                     "mnuItemDown|Move Item Down|Alt+Down",
                                     "-",
                                     "mnuItemDuplicate|Duplicate item|Ctrl+D",
                                     "mnuItemSort|Sort items by\u2026|",
                                     "mnuItemImport|Import items\u2026|Ctrl+I",
                                     "mnuItemCopy|Copy cells|Ctrl+C",
                                     "mnuItemPaste|Paste cells|Ctrl+V"};
    QTest::newRow("View") << "mnuView"
                          << "&View" << true << Entries{"mnuvCodeHTML|Code View / HTML View|F6",
                                                        "mnuvFilter|Filter items|Ctrl+F",
                                                        "mnuvPageBeside|Page beside the editor|F8",
                                                        "-",
                                                        "mnuvGoPages|Go to pages|Ctrl+1",
                                                        "mnuvGoItemTypes|Go to item types|Ctrl+2",
                                                        "mnuvGoAttributes|Go to attributes|Ctrl+3",
                                                        "mnuvGoGrid|Go to items|Ctrl+4"};
    // In the hidden entries the shortcut field is left empty but its bar stays, which keeps
    // "hidden" in the fourth field, where the test looks for it.
    QTest::newRow("Help") << "mnuHelp"
                          << "&Help" << true
                          << Entries{"mnuhAbout|About|", "mnuhVisit|Visit homepage|",
                                     "mnuhDump|Dump||hidden", "mnuhKillLog|Kill log||hidden",
                                     "mnuhImport|Import||hidden"};
    QTest::newRow("item type pop-up") << "mnupItemType"
                                      << "<itemtype>" << false
                                      << Entries{"mnupItemTypeAdd|Add Item type|",
                                                 "mnupItemTypeDel|Delete Item type|",
                                                 "-",
                                                 "mnupItemTypeItemAdd|Add Item to Page|",
                                                 "-",
                                                 "mnupItemTypeProp|Properties|"};
    QTest::newRow("attribute pop-up")
        << "mnupAttribute"
        << "<attribute>" << false
        << Entries{"mnupAttributeAdd|Add Attribute|", "mnupAttributeDel|Delete Attribute|", "-",
                   "mnupAttributeProp|Properties|"};
}

// Compares one menu with its row, position by position, so a moved entry fails just as a missing
// one does.
void TestMainMenus::menuEntries() {
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(bool, inMenuBar);
    QFETCH(Entries, entries);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    auto* found = window.findChild<QMenu*>(menu);
    QVERIFY(found);
    QCOMPARE(found->title(), title);
    // Works in both directions: a bar menu must hang in the bar, and a pop-up must not.
    QCOMPARE(window.menuBar()->actions().contains(found->menuAction()), inMenuBar);

    const QList<QAction*> actions = found->actions();
    // Has to come before the loop, which indexes actions by the length of entries; a mismatch ends
    // the test here rather than reading past the end.
    QCOMPARE(actions.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* action = actions[i];
        if (entries[i] == QLatin1String("-")) {
            QVERIFY2(action->isSeparator(), qPrintable(QString::number(i)));
            continue;
        }
        // "mnuFileSave|&Save...|F2" splits into name, caption and shortcut. A trailing bar yields
        // an empty third part, so every command needs two bars even without a shortcut, and no
        // caption may contain one.
        const QStringList parts = entries[i].split(QLatin1Char('|'));
        QVERIFY(!action->isSeparator());
        QCOMPARE(action->objectName(), parts[0]);
        QCOMPARE(action->text(), parts[1]);
        // An empty text makes an empty key sequence, so an entry that gains a shortcut without a
        // change to its row fails as well.
        QCOMPARE(action->shortcut(), QKeySequence(parts[2]));
        // value(3) gives an empty string when there is no fourth part, as for the visible entries;
        // parts[3] would be out of range there.
        const bool visible = parts.value(3) != QLatin1String("hidden");
        QCOMPARE(action->isVisible(), visible);
        // Qt reports a hidden entry as disabled; the visible ones are never disabled.
        if (visible)
            QVERIFY(action->isEnabled());
        // Searching from the window must lead back to this same action. A second action of that
        // name found first would mislead the tests that fetch actions by name.
        QCOMPARE(window.findChild<QAction*>(parts[0]), action);
    }
}

// The keys are built from key codes, independent of the shortcut texts above. Ctrl+N, Ctrl+O and
// Ctrl+Q are among those compared as text but not pressed here.
void TestMainMenus::shortcutsRunTheirEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Save") << "mnuFileSave" << QKeySequence(Qt::Key_F2);
    QTest::newRow("Preview") << "mnupPreview" << QKeySequence(Qt::CTRL | Qt::Key_P);
    QTest::newRow("Upload") << "mnupPageUploadFTP" << QKeySequence(Qt::Key_F12);
    QTest::newRow("Publish site") << "mnuSitePublish" << QKeySequence(Qt::CTRL | Qt::Key_F12);
    QTest::newRow("Add Item") << "mnuItemAdd" << QKeySequence(Qt::Key_F4);
    QTest::newRow("Code View") << "mnuvCodeHTML" << QKeySequence(Qt::Key_F6);
    QTest::newRow("Check page") << "mnuPageCheck" << QKeySequence(Qt::Key_F7);
    QTest::newRow("Page beside the editor") << "mnuvPageBeside" << QKeySequence(Qt::Key_F8);
    QTest::newRow("Duplicate item") << "mnuItemDuplicate" << QKeySequence(Qt::CTRL | Qt::Key_D);
    QTest::newRow("Import items") << "mnuItemImport" << QKeySequence(Qt::CTRL | Qt::Key_I);
    QTest::newRow("Filter items") << "mnuvFilter" << QKeySequence(Qt::CTRL | Qt::Key_F);
    QTest::newRow("Go to pages") << "mnuvGoPages" << QKeySequence(Qt::CTRL | Qt::Key_1);
    QTest::newRow("Go to item types") << "mnuvGoItemTypes" << QKeySequence(Qt::CTRL | Qt::Key_2);
    QTest::newRow("Go to attributes") << "mnuvGoAttributes" << QKeySequence(Qt::CTRL | Qt::Key_3);
    QTest::newRow("Go to items") << "mnuvGoGrid" << QKeySequence(Qt::CTRL | Qt::Key_4);
    QTest::newRow("Find and replace") << "mnuEditReplace" << QKeySequence(Qt::CTRL | Qt::Key_H);
    QTest::newRow("Bold") << "mnuFormatBold" << QKeySequence(Qt::CTRL | Qt::Key_B);
    QTest::newRow("Insert image") << "mnuFormatImage" << QKeySequence(Qt::CTRL | Qt::Key_G);
}

void TestMainMenus::shortcutsRunTheirEntries() {
    QFETCH(QString, entry);
    QFETCH(QKeySequence, keys);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.activateWindow();
    // Shortcuts reach an action only while its window is active, and activation may arrive late,
    // so the keys must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The spy counts from its creation on, so it has to exist before the keys are sent.
    QSignalSpy triggered(window.findChild<QAction*>(entry), &QAction::triggered);
    QTest::keySequence(&window, keys);
    // Zero can also mean that two enabled actions share the keys: Qt then treats the shortcut as
    // ambiguous and triggers neither.
    QCOMPARE(triggered.size(), 1);
}

QTEST_MAIN(TestMainMenus)
#include "tst_main_menus.moc"
