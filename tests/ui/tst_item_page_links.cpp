// Item pages and list pages seen from the window: the Page tab follows the links between the
// list pages of a split list, from a list page to an item's page and on to its neighbours and
// back, and Ctrl+P at an item with a page of its own shows that page in the browser.
#include "file_bytes.h"
#include "html_view.h"
#include "item_grid_widget.h"
#include "item_page_settings.h"
#include "main_window_fixture.h"
#include "tab_strip.h"
#include "table_builder.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, NewsId = 5, NoteId = 6, AlphaId = 10,
                 BetaId = 11, GammaId = 12, RemarkId = 13;

QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer from the page to %s", qPrintable(script));
    return result;
}

QString textOf(QWebEnginePage* page, const QString& id) {
    return evaluate(page, QStringLiteral("document.getElementById('%1') ? "
                                         "document.getElementById('%1').textContent : ''")
                              .arg(id))
        .toString();
}

QString bodyText(QWebEnginePage* page) {
    return evaluate(page, "document.body ? document.body.innerText : ''").toString();
}

// Clicks the first element the selector finds.
void click(QWebEnginePage* page, const QString& selector) {
    evaluate(page, QStringLiteral("document.querySelector(\"%1\").click(); true").arg(selector));
}

} // namespace

// Stands in for the desktop's browser.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class TestItemPageLinks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageTabFollowsListAndItemPageLinks();
    void ctrlPShowsTheItemsOwnPage_data();
    void ctrlPShowsTheItemsOwnPage();

private:
    frmMain& showHome();
    QString path(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<MainWindowFixture> fixture_;
    BrowserRecorder browser_;
};

void TestItemPageLinks::initTestCase() {
    IsolateSettings();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser_, "open");
}

void TestItemPageLinks::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestItemPageLinks::init() {
    ClearSettings();
    browser_.urls.clear();
    dir_ = std::make_unique<QTemporaryDir>();
    WriteFixture(path("page.htm"), "<html><body><h1 id=\"heading\">News</h1>\r\n"
                                   "<!--VLRO:PAGELINKS-->\r\n<!--VLRO:BODY-->\r\n"
                                   "<a id=\"older\" href=\"<!--VLRO:NEXTPAGE-->\">Older</a>\r\n"
                                   "</body></html>\r\n");
    WriteFixture(
        path("item.htm"),
        "<p><a class=\"more\" href=\"<!--VLRO:ITEMPAGE-->\"><!--VLRO:title--></a></p>\r\n");
    WriteFixture(path("note.htm"), "<p class=\"note\"><!--VLRO:title--></p>\r\n");
    WriteFixture(path("news-page.htm"),
                 "<html><body><h1 id=\"title\"><!--VLRO:title--></h1>\r\n"
                 "<a id=\"list\" href=\"<!--VLRO:LISTPAGE-->\">All news</a>\r\n"
                 "<a id=\"previous\" href=\"<!--VLRO:PREVITEM-->\">Newer</a>\r\n"
                 "<a id=\"next\" href=\"<!--VLRO:NEXTITEM-->\">Older</a>\r\n"
                 "</body></html>\r\n");
    fixture_ = std::make_unique<MainWindowFixture>();
}

void TestItemPageLinks::cleanup() {
    fixture_.reset();
    dir_.reset();
}

// Three news, two to a list page, each with a page of its own in "news/", and a note without.
frmMain& TestItemPageLinks::showHome() {
    frmMain& window = fixture_->show();
    StructureTable& table = fixture_->table;
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    table.findForEdit(HomeId)->Template = path("page.htm");
    table.findForEdit(HomeId)->FtpTarget = "index.html";
    SetItemsPerListPage(*table.findForEdit(HomeId), 2);
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    table.findForEdit(TitleId)->Tag = "title";
    addItemType(table, NewsId, HomeId, {TitleId}, "News");
    table.findForEdit(NewsId)->Template = path("item.htm");
    ItemPageSettings pages;
    pages.templatePath = path("news-page.htm");
    pages.folder = "news";
    StoreItemPageSettings(*table.findForEdit(NewsId), pages);
    addItemType(table, NoteId, HomeId, {TitleId}, "Note");
    table.findForEdit(NoteId)->Template = path("note.htm");
    addItem(table, AlphaId, HomeId, NewsId, {"Alpha"});
    addItem(table, BetaId, HomeId, NewsId, {"Beta"});
    addItem(table, GammaId, HomeId, NewsId, {"Gamma"});
    addItem(table, RemarkId, HomeId, NoteId, {"Remark"});
    for (const qint32 id : {AlphaId, BetaId, GammaId, RemarkId})
        table.findForEdit(id)->Order = id;
    table.counters = KindCounters{1, 1, 4, 1, 2};
    window.RefreshAll();
    window.SelectListEntry(window.lb[2], 0);
    return window;
}

void TestItemPageLinks::pageTabFollowsListAndItemPageLinks() {
    frmMain& window = showHome();
    window.TabBlock[1]->selectTab(3);
    window.TabBlock_Click(1);
    QWebEnginePage* page = window.pageView()->page();
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(page).contains("Beta"), 20000);
    QVERIFY(!bodyText(page).contains("Gamma"));

    // The split list's second page.
    click(page, "#older");
    QTRY_COMPARE_WITH_TIMEOUT(page->url().path(), QStringLiteral("/index-2.html"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(page).contains("Gamma"), 10000);
    QVERIFY(!bodyText(page).contains("Alpha"));
    // From there to the item's own page.
    click(page, "a.more");
    QTRY_COMPARE_WITH_TIMEOUT(page->url().path(), QStringLiteral("/news/gamma.html"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(page, "title"), QStringLiteral("Gamma"), 10000);
    // Its neighbour before it, and back to the list page that holds that one.
    click(page, "#previous");
    QTRY_COMPARE_WITH_TIMEOUT(page->url().path(), QStringLiteral("/news/beta.html"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(page, "title"), QStringLiteral("Beta"), 10000);
    click(page, "#list");
    QTRY_COMPARE_WITH_TIMEOUT(page->url().path(), QStringLiteral("/index.html"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(bodyText(page).contains("Alpha"), 10000);
    // The list page's navigation leads to its second page as well.
    click(page, "nav.pages a[href$='index-2.html']");
    QTRY_COMPARE_WITH_TIMEOUT(page->url().path(), QStringLiteral("/index-2.html"), 10000);
}

void TestItemPageLinks::ctrlPShowsTheItemsOwnPage_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("inGrid");
    QTest::addColumn<QString>("expected");
    // From the grid: the item's page; a note has none, so the page shows.
    QTest::newRow("news in the grid") << 2 << true << "<h1 id=\"title\">Beta</h1>";
    QTest::newRow("note in the grid") << 4 << true << "<h1 id=\"heading\">";
    // From the page list the page is what the user works on.
    QTest::newRow("news, the page list in front") << 2 << false << "<h1 id=\"heading\">";
}

void TestItemPageLinks::ctrlPShowsTheItemsOwnPage() {
    QFETCH(int, row);
    QFETCH(bool, inGrid);
    QFETCH(QString, expected);
    frmMain& window = showHome();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.lv->setCurrentCell(row, 1);
    if (inGrid)
        window.lv->setFocus();
    else
        window.lb[2]->setFocus();
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(browser_.urls.size(), 1);
    const QString built = browser_.urls.first().toLocalFile();
    const QString text = QString::fromUtf8(FileBytes(built));
    QVERIFY2(text.contains(expected), qPrintable(text));
    if (row == 2 && inGrid) {
        QVERIFY(text.contains("<a id=\"list\" href=\"../index.html\">"));
        QVERIFY(text.contains("<a id=\"next\" href=\"gamma.html\">"));
    }
    QFile::remove(built);
}

QTEST_MAIN(TestItemPageLinks)
#include "tst_item_page_links.moc"
