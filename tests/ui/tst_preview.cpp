// The two tab strips, the value preview in the embedded view (F6) and the preview in the
// browser (Ctrl+P).
#include "file_bytes.h"
#include "html_view.h"
#include "item_grid_widget.h"
#include "main_window_fixture.h"
#include "program_temp_folder.h"
#include "tab_strip.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Copies the texts in row order, so that two snapshots can be compared after the widget has
// changed.
QStringList entries(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A site with one page whose template is pageTemplate; the page is selected in lb(2).
qint32 addSelectedPage(frmMain& window, const QString& pageTemplate) {
    // Records are reached by id through findForEdit for each field, so no pointer is held across
    // an AddRecord call.
    StructureTable& table = window.table();
    const qint32 site = table.AddRecord(window.RootId);
    table.findForEdit(site)->Kind = StructKind::Site;
    table.findForEdit(site)->Name = QStringLiteral("Site");
    const qint32 page = table.AddRecord(site);
    table.findForEdit(page)->Kind = StructKind::Page;
    table.findForEdit(page)->Name = QStringLiteral("Home");
    table.findForEdit(page)->Template = pageTemplate;
    // The lists are filled only after the records are complete. The site is chosen before the
    // page, and entry 0 is the right one in both lists because the callers add no other site or
    // page.
    window.FillSiteList();
    window.SelectListEntry(window.cb, 0);
    window.SelectListEntry(window.lb[2], 0);
    return page;
}

} // namespace

// Stands in for the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Addresses are kept in the order they were opened. The recorder lives as long as the test
    // object, so init() empties this list before each test.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it must remain a
    // slot that takes one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

// The tests drive a real window with keys, tab changes and a menu action, then check widgets,
// files on disk and opened addresses. Each one gets its own temporary folder through TMPDIR, which
// keeps file counts independent of other tests.
class TestPreview : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the first two once around the whole run, and init() and cleanup() around each
    // test function and each of its data rows.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startShowsCodeBoxAndItemTypes();
    void f6PreviewsBoxTextAndBackDeletesIt_data();
    void f6PreviewsBoxTextAndBackDeletesIt();
    void mouseTabsLeaveCodeViewShownAlone();
    void f6AfterMouseChangeShowsPreviewAgain();
    void eachPreviewWritesAFreshFile();
    void closingTheWindowRemovesThePreviewFile();
    void previewFollowsThePaneSize();
    void noTemporaryNameShowsEmptyPage();
    void strip0SwitchesListsWithoutChangingThem();
    void ctrlPWithoutPageDoesNothing();
    void ctrlPBuildsSelectedPageAndOpensIt();
    void ctrlPWithoutTemporaryNameOpensNothing();
    void ctrlPWithoutABrowserSaysSo();
    void ctrlPBuildsTheTextBeingTyped();
    void ctrlPWithUnreadableTemplateTellsWhich_data();
    void ctrlPWithUnreadableTemplateTellsWhich();
    void ctrlPWithPageGrowingPastTheLimitTellsWhich();

private:
    // Points the temporary directory at a folder of this test, or at folder when given.
    void useTempFolder(const QString& folder = QString());
    QStringList tempFiles() const;

    // Registered as the handler for file addresses, so it must outlive that registration;
    // cleanupTestCase() ends it while this object still exists.
    UrlRecorder browser_;
    // Owns the folder of the current test; resetting it deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> temp_;
    // A null array means TMPDIR was not set at all, which cleanup() keeps apart from a variable
    // that is set but empty.
    QByteArray savedTmpDir_;
};

void TestPreview::initTestCase() {
    IsolateSettings();
    // From here on, file addresses opened through QDesktopServices go to the recorder and no real
    // browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser_, "open");
    // This must be read before the first init(), which overwrites the variable.
    savedTmpDir_ = qgetenv("TMPDIR");
}

void TestPreview::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestPreview::init() {
    ClearSettings();
    browser_.urls.clear();
    temp_ = std::make_unique<QTemporaryDir>();
    // If this fails, Qt Test does not go on to run the test function, so no test works with an
    // unusable folder.
    QVERIFY(temp_->isValid());
    useTempFolder();
}

// The environment is restored before the folder is removed, so TMPDIR does not point to a deleted
// folder in between.
void TestPreview::cleanup() {
    if (savedTmpDir_.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmpDir_);
    temp_.reset();
}

// Some tests call this while a window is open, and expect the next preview to use the new folder.
// The window therefore has to look up the temporary folder for each preview and not just at start.
void TestPreview::useTempFolder(const QString& folder) {
    qputenv("TMPDIR", (folder.isEmpty() ? temp_->path() : folder).toLocal8Bit());
}

// Looks below temp_ even while TMPDIR points elsewhere. A folder that does not exist gives an
// empty list, and sorting by name lets two listings be compared directly.
QStringList TestPreview::tempFiles() const {
    return QDir(ProgramTempFolderIn(temp_->path())).entryList(QDir::Files, QDir::Name);
}

void TestPreview::startShowsCodeBoxAndItemTypes() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QVERIFY(window.CodeViewShown);
    // selectedTab() counts from 1, while the tab bar's currentIndex counts from 0. Tab 1 here is
    // index 0 in the tests that switch tabs through the bar.
    QCOMPARE(window.TabBlock[0]->selectedTab(), 1);
    QCOMPARE(window.TabBlock[1]->selectedTab(), 1);
    QVERIFY(window.lb[0]->isVisible());
    QVERIFY(!window.lb[1]->isVisible());
    QVERIFY(window.tb->isVisible());
    // The web engine is not started until the preview is first asked for.
    QVERIFY(window.prev == nullptr);
    // A null prev alone would not show that no view had been created, so the window's children are
    // searched too.
    QVERIFY(!window.findChild<HtmlView*>());
    // Each control has to fill the client area of its own strip, compared in twips.
    QCOMPARE(window.controlRectTwips(window.tb), window.tabClientRectTwips(1));
    QCOMPARE(window.controlRectTwips(window.lb[0]), window.tabClientRectTwips(0));
}

// The file gets CR LF line ends plus one more CR LF after the text. An empty box therefore gives
// two bytes, and text that already ends in a line break ends in two CR LF pairs.
void TestPreview::f6PreviewsBoxTextAndBackDeletesIt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty box") << "" << QByteArray("\r\n");
    QTest::newRow("markup") << "<p>Hello <b>world</b></p>"
                            << QByteArray("<p>Hello <b>world</b></p>\r\n");
    QTest::newRow("lines end in CR LF") << "<p>one</p>\n<p>two</p>\n"
                                        << QByteArray("<p>one</p>\r\n<p>two</p>\r\n\r\n");
    // The expected bytes are UTF-8. The literal is split before the "e" because a hex escape takes
    // as many hex digits as follow, so "\x9fe" would be read as one escape.
    QTest::newRow("system encoding") << QString::fromUtf8("Gr\u00fc\u00dfe \u20ac")
                                     << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                   "e \xe2\x82\xac\r\n");
}

void TestPreview::f6PreviewsBoxTextAndBackDeletesIt() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.tb->setPlainText(text);

    // The key goes to the window itself and not to the text box, so the shortcut must work at
    // window level.
    QTest::keyClick(&window, Qt::Key_F6);
    QVERIFY(!window.CodeViewShown);
    QCOMPARE(window.TabBlock[1]->selectedTab(), 2);
    // The cast gives null both for a missing view and for a widget of another class, so the next
    // check covers both.
    auto* view = qobject_cast<HtmlView*>(window.prev);
    QVERIFY(view);
    QCOMPARE(view->objectName(), QStringLiteral("prev"));
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("prev")), window.prev);
    QVERIFY(view->isVisible());
    QVERIFY(!window.tb->isVisible());
    QCOMPARE(window.controlRectTwips(view), window.tabClientRectTwips(1));

    // The path is copied because PreviewFile is cleared on the way back, and the test still has to
    // look for the file then.
    const QString shown = window.PreviewFile;
    QVERIFY(shown.startsWith(QDir(ProgramTempFolderIn(temp_->path())).filePath("IMG")));
    QVERIFY(shown.endsWith(QStringLiteral(".tmp.htm")));
    QCOMPARE(view->url(), QUrl::fromLocalFile(shown));
    // Comparing the raw bytes on disk catches line end and encoding changes that a text comparison
    // could hide.
    QCOMPARE(FileBytes(shown), bytes);
    // The empty file that reserved the name stays, as the builder's do.
    QVERIFY(QFile::exists(shown.chopped(4)));

    QTest::keyClick(&window, Qt::Key_F6);
    QVERIFY(window.CodeViewShown);
    QCOMPARE(window.TabBlock[1]->selectedTab(), 1);
    QVERIFY(window.tb->isVisible());
    // The view is only hidden on the way back, so the pointer taken above stays usable.
    QVERIFY(!view->isVisible());
    QVERIFY(!QFile::exists(shown));
    QVERIFY(window.PreviewFile.isEmpty());
    QCOMPARE(window.tb->toPlainText(), text);
}

void TestPreview::mouseTabsLeaveCodeViewShownAlone() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.tb->setPlainText(QStringLiteral("<i>x</i>"));
    // Changing the tab bar's index takes the same signal path as a click on the tab, and does not
    // pass through the F6 shortcut.
    window.TabBlock[1]->tabBar()->setCurrentIndex(1);
    QVERIFY(window.prev && window.prev->isVisible());
    // CodeViewShown follows F6 only. After a tab change it can still say "code" while the preview
    // is visible, and the next test depends on that.
    QVERIFY(window.CodeViewShown);
    const QString shown = window.PreviewFile;
    QCOMPARE(FileBytes(shown), QByteArray("<i>x</i>\r\n"));

    window.TabBlock[1]->tabBar()->setCurrentIndex(0);
    QVERIFY(window.tb->isVisible());
    // The file is deleted when the preview tab is left, whether that happens by mouse or by F6.
    QVERIFY(!QFile::exists(shown));
    QVERIFY(window.CodeViewShown);
}

void TestPreview::f6AfterMouseChangeShowsPreviewAgain() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.tb->setPlainText(QStringLiteral("a"));
    window.TabBlock[1]->tabBar()->setCurrentIndex(1);
    // Kept for comparison, since the next preview replaces the value in PreviewFile.
    const QString first = window.PreviewFile;
    // CodeViewShown still says "code", so F6 selects "Preview" once more: the tab already shown.
    QTest::keyClick(&window, Qt::Key_F6);
    QVERIFY(!window.CodeViewShown);
    QCOMPARE(window.TabBlock[1]->selectedTab(), 2);
    const QString second = window.PreviewFile;
    // Selecting the tab that is already current emits no change signal from a tab bar, so the
    // window must build the preview anew by another way. A different file name proves that it did.
    QVERIFY(second != first);
    QCOMPARE(FileBytes(second), QByteArray("a\r\n"));
    // The address is read as a Qt property, which works through the plain widget pointer without a
    // cast to HtmlView.
    QCOMPARE(window.prev->property("url").toUrl(), QUrl::fromLocalFile(second));
    // Only the file shown last is tracked, so the one it replaced goes at once.
    QVERIFY(!QFile::exists(first));
}

void TestPreview::eachPreviewWritesAFreshFile() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QStringList seen;
    // Each round presses F6 twice, so it starts and ends in the code view and the next text goes
    // into a visible box.
    for (const char* text : {"first", "second", "third"}) {
        window.tb->setPlainText(QString::fromLatin1(text));
        QTest::keyClick(&window, Qt::Key_F6);
        const QString shown = window.PreviewFile;
        // Names cannot repeat while the empty reservation files stay in the folder, because each
        // of them keeps its name taken.
        QVERIFY(!seen.contains(shown));
        seen << shown;
        QCOMPARE(FileBytes(shown), QByteArray(text) + "\r\n");
        QTest::keyClick(&window, Qt::Key_F6);
        QVERIFY(!QFile::exists(shown));
    }
    // Left behind: only the three empty name reservations.
    QCOMPARE(tempFiles().size(), 3);
    for (const QString& name : tempFiles())
        QVERIFY(name.endsWith(QStringLiteral(".tmp")));
}

void TestPreview::closingTheWindowRemovesThePreviewFile() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.tb->setPlainText(QStringLiteral("kept until the end"));
    QTest::keyClick(&window, Qt::Key_F6);
    const QString shown = window.PreviewFile;
    QVERIFY(QFile::exists(shown));
    // This destroys the window, so the reference above must not be used any more. The checks that
    // follow rely only on the copied path.
    fixture.window.reset();
    QVERIFY(!QFile::exists(shown));
    // The empty file that reserved the name stays, as after every preview.
    QVERIFY(QFile::exists(shown.chopped(4)));
}

void TestPreview::previewFollowsThePaneSize() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QTest::keyClick(&window, Qt::Key_F6);
    QVERIFY(window.prev);
    // Taken before the resize, so that the wait below has a value to compare with.
    const QRect before = window.prev->geometry();
    window.resize(window.size() + QSize(120, 90));
    // The new layout may arrive only through the event loop. This macro keeps processing events
    // until the geometry changes, or fails after 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(window.prev->geometry() != before, 5000);
    QCOMPARE(window.controlRectTwips(window.prev), window.tabClientRectTwips(1));
    // The text box is hidden at this point but must be resized as well, otherwise it would have
    // the old size when the user goes back to it.
    QCOMPARE(window.prev->geometry(), window.tb->geometry());
}

void TestPreview::noTemporaryNameShowsEmptyPage() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.tb->setPlainText(QStringLiteral("<p>lost?</p>"));
    // Neither "missing" nor the folder below it exists, so no file name can be reserved. The
    // window is already open when this changes.
    useTempFolder(temp_->filePath(QStringLiteral("missing/folder")));
    QTest::keyClick(&window, Qt::Key_F6);
    auto* view = qobject_cast<HtmlView*>(window.prev);
    QVERIFY(view && view->isVisible());
    // The view still opens, but on a blank page, so that an earlier preview cannot be mistaken for
    // the current text.
    QCOMPARE(view->url(), QUrl(QStringLiteral("about:blank")));
    // An empty PreviewFile means there is nothing to delete when the preview is left.
    QVERIFY(window.PreviewFile.isEmpty());
    QVERIFY(window.statusPanelText(2).contains(QStringLiteral("empty page")));
    QVERIFY(tempFiles().isEmpty());

    // Back to the code box: the text is untouched and nothing is deleted.
    QTest::keyClick(&window, Qt::Key_F6);
    // The failed preview must not cost the user any text, as the box holds the only copy of it.
    QCOMPARE(window.tb->toPlainText(), QStringLiteral("<p>lost?</p>"));

    // With a temporary folder again the preview works and the notice goes.
    useTempFolder();
    QTest::keyClick(&window, Qt::Key_F6);
    QVERIFY(!window.PreviewFile.isEmpty());
    QCOMPARE(FileBytes(window.PreviewFile), QByteArray("<p>lost?</p>\r\n"));
    // A successful preview clears the notice; otherwise the message about the empty page would
    // stay beside a working preview.
    QCOMPARE(window.statusPanelText(2), QString());
}

void TestPreview::strip0SwitchesListsWithoutChangingThem() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.lb[0]->addItems({QStringLiteral("News"), QStringLiteral("Teaser")});
    window.lb[1]->addItems(
        {QStringLiteral("title"), QStringLiteral("text"), QStringLiteral("date")});
    // Row 2 is "date", the last entry. A list that was refilled during the switch would lose this
    // selection even if its texts came back the same.
    window.lb[1]->setCurrentRow(2);
    const QStringList types = entries(window.lb[0]);
    const QStringList attributes = entries(window.lb[1]);

    // The second round catches entries that are added again on each switch, or a list that cannot
    // be shown twice.
    for (int round = 0; round < 2; ++round) {
        window.TabBlock[0]->tabBar()->setCurrentIndex(1);
        QVERIFY(window.lb[1]->isVisible());
        QVERIFY(!window.lb[0]->isVisible());
        QCOMPARE(window.controlRectTwips(window.lb[1]), window.tabClientRectTwips(0));
        window.TabBlock[0]->tabBar()->setCurrentIndex(0);
        QVERIFY(window.lb[0]->isVisible());
        QVERIFY(!window.lb[1]->isVisible());
    }
    QCOMPARE(entries(window.lb[0]), types);
    QCOMPARE(entries(window.lb[1]), attributes);
    QCOMPARE(window.lb[1]->currentRow(), 2);
    // Switching the left strip must not create the web view, which belongs to the other strip.
    QVERIFY(window.prev == nullptr);
}

void TestPreview::ctrlPWithoutPageDoesNothing() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // An id of 0 stands for no selected page.
    QCOMPARE(window.SelectedPageId(), 0);
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(tempFiles().isEmpty());
    QVERIFY(browser_.urls.isEmpty());
    // The key is ignored silently: there is no file, no opened address and no message in the
    // status bar.
    QCOMPARE(window.statusPanelText(2), QString());
}

void TestPreview::ctrlPBuildsSelectedPageAndOpensIt() {
    const QString pageTemplate = temp_->filePath(QStringLiteral("page.htm"));
    {
        QFile file(pageTemplate);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The line ends are written as CR LF in binary mode, so the checks below can tell whether
        // the build preserves them.
        file.write("<html>\r\n<body><!--VLRO:BODY--></body>\r\n</html>\r\n");
    }
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const qint32 page = addSelectedPage(window, pageTemplate);
    // Confirms that the helper's selection took effect. Without a selected page, Ctrl+P would do
    // nothing and the later checks would fail for a less obvious reason.
    QCOMPARE(window.SelectedPageId(), page);

    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    // The build stores the path in the page's record, so it can be read only after the key press.
    // The copy keeps the first path when the second build replaces it.
    const QString built = window.table().find(page)->OutputFile;
    QVERIFY(built.startsWith(QDir(ProgramTempFolderIn(temp_->path())).filePath("IMG")));
    QCOMPARE(browser_.urls, QList<QUrl>{QUrl::fromLocalFile(built)});
    const QByteArray bytes = FileBytes(built);
    // The start and the end are compared separately because the text between them is not fixed by
    // this test. On failure the bytes are printed in hex, which makes line ends visible.
    QVERIFY2(bytes.startsWith("<html>\r\n<body><!--Generated by Vellaro v1.2.0 "),
             bytes.toHex().constData());
    QVERIFY(bytes.endsWith("--></body>\r\n</html>\r\n"));

    // A second preview is a new file; the first stays for the browser that may still read it.
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(browser_.urls.size(), 2);
    QVERIFY(browser_.urls.at(1) != browser_.urls.at(0));
    QVERIFY(QFile::exists(built));
}

// Opening fails here although the build succeeds, so the page must be kept and the message must
// say where it is.
void TestPreview::ctrlPWithoutABrowserSaysSo() {
    const QString pageTemplate = temp_->filePath(QStringLiteral("page.htm"));
    WriteFixture(pageTemplate, "<html><body><!--VLRO:BODY--></body></html>\r\n");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const qint32 page = addSelectedPage(window, pageTemplate);
    // No browser and no program to find one: the desktop cannot open the page.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Both variables belong to the whole process and are saved for the tests that follow. A null
    // value for BROWSER means it was not set.
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // The folder does not exist, so no helper program can be found through PATH.
    qputenv("PATH", temp_->filePath(QStringLiteral("no-programs")).toLocal8Bit());
    qunsetenv("BROWSER");
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    // Everything is restored before the first check. A failing check returns from the function at
    // once and would leave later tests without PATH and without the recorder.
    qputenv("PATH", path);
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser_, "open");

    const QString built = window.table().find(page)->OutputFile;
    QVERIFY(QFile::exists(built));
    const auto messages = fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().text.contains(QStringLiteral("No web browser")) &&
                 messages.first().text.contains(QDir::toNativeSeparators(built)),
             qPrintable(messages.first().text));
}

void TestPreview::ctrlPBuildsTheTextBeingTyped() {
    const QString pageTemplate = temp_->filePath(QStringLiteral("page.htm"));
    const QString itemTemplate = temp_->filePath(QStringLiteral("item.htm"));
    // The brackets in the item template mark where the value lands, so the built page shows
    // "[old]" or "[new]".
    for (const auto& [path, text] : {std::pair{pageTemplate, QByteArray("<!--VLRO:BODY-->")},
                                     std::pair{itemTemplate, QByteArray("[<!--VLRO:t-->]")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const qint32 page = addSelectedPage(window, pageTemplate);
    StructureTable& table = window.table();
    const qint32 attribute = table.AddRecord(page);
    table.findForEdit(attribute)->Kind = StructKind::Attribute;
    table.findForEdit(attribute)->Tag = QStringLiteral("t");
    const qint32 type = table.AddRecord(page);
    table.findForEdit(type)->Kind = StructKind::ItemType;
    table.findForEdit(type)->Template = itemTemplate;
    // Values are matched to attributes by position: Values[0] belongs to AttributeIds[0], whose
    // tag "t" is the marker in the item template.
    table.findForEdit(type)->AttributeIds = {attribute};
    const qint32 item = table.AddRecord(page);
    table.findForEdit(item)->Kind = StructKind::Item;
    table.findForEdit(item)->TypeId = type;
    table.findForEdit(item)->Values = {QStringLiteral("old")};
    // The grid is filled after the records are complete, since the cell chosen next must already
    // show the item's value.
    window.FillGrid(page);
    window.lv->setCurrentCell(1, 1);
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    // Nothing moves the focus or changes the cell after typing, so the new text has not been
    // committed by leaving the field.
    QTest::keyClicks(window.tb, "new");

    // The shortcut itself has to store the text being typed before it builds; otherwise the page
    // would still contain "[old]".
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    const QByteArray bytes = FileBytes(table.find(page)->OutputFile);
    QVERIFY2(bytes.contains("[new]"), bytes.constData());
    // Storing the typed text is an edit, so the document must be marked as changed even though it
    // was a preview that caused it.
    QVERIFY(window.Modified);
}

// The third row checks that the build does not stop at the first unreadable template, since one
// message has to name both.
void TestPreview::ctrlPWithUnreadableTemplateTellsWhich_data() {
    QTest::addColumn<bool>("pageMissing");
    QTest::addColumn<bool>("itemMissing");
    QTest::newRow("page template") << true << false;
    QTest::newRow("item template") << false << true;
    QTest::newRow("both") << true << true;
}

void TestPreview::ctrlPWithUnreadableTemplateTellsWhich() {
    QFETCH(bool, pageMissing);
    QFETCH(bool, itemMissing);
    const QString pageTemplate = temp_->filePath(QStringLiteral("page.htm"));
    const QString itemTemplate = temp_->filePath(QStringLiteral("item.htm"));
    // A template counts as missing simply because its file is not written; the records below refer
    // to it either way.
    if (!pageMissing)
        WriteFixture(pageTemplate, "<!--VLRO:BODY-->");
    if (!itemMissing)
        WriteFixture(itemTemplate, "[<!--VLRO:t-->]");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const qint32 page = addSelectedPage(window, pageTemplate);
    StructureTable& table = window.table();
    const qint32 type = table.AddRecord(page);
    table.findForEdit(type)->Kind = StructKind::ItemType;
    table.findForEdit(type)->Name = QStringLiteral("Entry");
    table.findForEdit(type)->Template = itemTemplate;
    // An item of this type brings the item template into the page, so its absence matters to the
    // build.
    const qint32 item = table.AddRecord(page);
    table.findForEdit(item)->Kind = StructKind::Item;
    table.findForEdit(item)->TypeId = type;
    // Compared after the key press, to show that a failed build leaves no page and no empty
    // reservation in the program's folder.
    const QStringList filesBefore = tempFiles();

    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);

    // No browser is handed an empty or partial page; a message says which templates and why.
    QVERIFY(browser_.urls.isEmpty());
    QCOMPARE(tempFiles(), filesBefore);
    const QList<ScriptedPrompts::Asked> asked =
        fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(asked.size(), 1);
    const QString text = asked.first().text;
    QCOMPARE(asked.first().icon, Prompts::Icon::Exclamation);
    // Comparing with the flag checks both directions: an unreadable template must be named with
    // its path and reason, and a readable one must not be mentioned.
    QCOMPARE(text.contains(QStringLiteral("Page \"Home\": cannot read the template ") +
                           pageTemplate + QStringLiteral(": No such file")),
             pageMissing);
    QCOMPARE(text.contains(QStringLiteral("Item type \"Entry\": cannot read the template ") +
                           itemTemplate + QStringLiteral(": No such file")),
             itemMissing);
}

// Values that each hold the next attribute's marker twice: forty attributes would make a page of
// a trillion characters. The build stops at the limit and says where, and the window goes on.
void TestPreview::ctrlPWithPageGrowingPastTheLimitTellsWhich() {
    const QString pageTemplate = temp_->filePath(QStringLiteral("page.htm"));
    const QString itemTemplate = temp_->filePath(QStringLiteral("item.htm"));
    WriteFixture(pageTemplate, "<!--VLRO:BODY-->");
    WriteFixture(itemTemplate, "[<!--VLRO:a0-->]");
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const qint32 page = addSelectedPage(window, pageTemplate);
    StructureTable& table = window.table();
    const qint32 type = table.AddRecord(page);
    table.findForEdit(type)->Kind = StructKind::ItemType;
    table.findForEdit(type)->Template = itemTemplate;
    // With three attributes the values would be two a1 markers, two a2 markers and "x". Then a0
    // becomes two a1, these become four a2, and the result is "xxxx". Each further attribute
    // doubles the length.
    QStringList values;
    constexpr int Attributes = 40;
    for (int k = 0; k < Attributes; ++k) {
        const qint32 attribute = table.AddRecord(page);
        table.findForEdit(attribute)->Kind = StructKind::Attribute;
        table.findForEdit(attribute)->Tag = QStringLiteral("a%1").arg(k);
        // Appended in the same loop as the value, so that position k in both lists belongs to
        // attribute a<k>.
        table.findForEdit(type)->AttributeIds.append(attribute);
        // The last value is plain text and ends the chain. Each earlier one refers only to the
        // next attribute, so the growth is finite and does not come from a cycle.
        values << (k + 1 < Attributes ? QStringLiteral("<!--VLRO:a%1-->").arg(k + 1).repeated(2)
                                      : QStringLiteral("x"));
    }
    const qint32 item = table.AddRecord(page);
    table.findForEdit(item)->Kind = StructKind::Item;
    // The item has a name so that the message can tell the user which item made the page grow.
    table.findForEdit(item)->Name = QStringLiteral("Doubling item");
    table.findForEdit(item)->TypeId = type;
    table.findForEdit(item)->Values = values;

    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);

    QVERIFY(browser_.urls.isEmpty());
    const QList<ScriptedPrompts::Asked> asked =
        fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    // The build gives up once and reports once, however many markers are still waiting to be
    // replaced.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, Prompts::Icon::Exclamation);
    QVERIFY2(asked.first().text.contains(QStringLiteral("The page \"Home\" grows past")),
             qPrintable(asked.first().text));
    QVERIFY2(asked.first().text.contains(QStringLiteral("\"Doubling item\"")),
             qPrintable(asked.first().text));
    // No page was left behind, and the window still answers.
    for (const QString& name : tempFiles())
        QVERIFY2(!name.endsWith(QLatin1String(".htm")) || name == QLatin1String("page.htm") ||
                     name == QLatin1String("item.htm"),
                 qPrintable(name));
    // A second attempt must fail in the same way. The recorded prompts add up, so two messages
    // mean one for each key press.
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message).size(), 2);
}

void TestPreview::ctrlPWithoutTemporaryNameOpensNothing() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const QString pageTemplate = temp_->filePath(QStringLiteral("page.htm"));
    // Any readable file will do as the template, because this test is about the output name and
    // not about the content.
    QFile::copy(QStringLiteral(VELLARO_SOURCE_DIR "/CMakeLists.txt"), pageTemplate);
    addSelectedPage(window, pageTemplate);
    // Only TMPDIR changes. The template keeps its full path inside temp_ and stays readable, so
    // the missing output folder is the only obstacle.
    useTempFolder(temp_->filePath(QStringLiteral("missing")));
    // This goes through the menu action, while the other tests use the Ctrl+P key.
    window.mnupPreview->trigger();
    QVERIFY(browser_.urls.isEmpty());
    QVERIFY(window.statusPanelText(2).contains(QStringLiteral("not written")));
    // The template is still the only file directly in the folder, so the page was not written
    // there as a substitute.
    QCOMPARE(QDir(temp_->path()).entryList(QDir::Files), QStringList{QStringLiteral("page.htm")});
}

// The tests show real widgets, so this main creates the application object that they need.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
