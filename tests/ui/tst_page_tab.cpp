// The "Page" tab as the web engine shows it: pages of any size, links between the site's pages,
// styles from the static files folder, and a reason instead of a blank area.
#include "file_bytes.h"
#include "html_view.h"
#include "item_grid_widget.h"
#include "main_window_fixture.h"
#include "tab_strip.h"
#include "table_builder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>
#include <optional>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Items are numbered from 100 up, clear of the fixed ids below it, so a test can add FirstItemId +
// i without meeting another entry.
constexpr qint32 SiteId = 2, HomeId = 3, AboutId = 4, TitleId = 5, EntryId = 6, FirstItemId = 100;
// Enough text for a page over the 2 MB that the engine accepts as a string.
constexpr int BigItemCount = 3000;
// 3000 items of about 1000 characters give some 3,000,000, well over 2 * 1024 * 1024 = 2,097,152.
constexpr int BigValueLength = 1000;

// Runs a script in the page and waits for its answer.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
    // Without an answer in time the result stays an invalid QVariant, which reads as false, 0 or
    // an empty string. Callers that poll then simply ask again.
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

// Waits until the page's text holds text.
bool showsText(QWebEnginePage* page, const QString& text) {
    // The text is put between single quotes unescaped, so it must hold no quote or backslash.
    const QString script =
        QStringLiteral("document.body ? document.body.innerText.includes('%1') : false").arg(text);
    return QTest::qWaitFor([&] { return evaluate(page, script).toBool(); }, 20000);
}

// What the view shows at an address of the site, or "refused". The address as the engine shows
// it once it has resolved "..": the load of that address counts, not one of the page before that
// ends late.
QString opened(QWebEnginePage* page, const QString& name, const QString& resolved) {
    // Scheme and host are taken from the page now shown, so a page of the site must have been
    // opened before the first call.
    QUrl address = page->url();
    address.setQuery(QString());
    address.setPath(QLatin1Char('/') + resolved);
    const QUrl shown = address;
    // TolerantMode reads percent escapes in the name, as in "%2E%2E/secret.txt"; the default mode
    // would take the percent sign literally.
    address.setPath(QLatin1Char('/') + name, QUrl::TolerantMode);
    // Empty means that no load of this address has ended, false that it was refused and true that
    // it was shown.
    std::optional<bool> loaded;
    // Connected before load() so that the end of the load cannot be missed, and disconnected below
    // because the lambda refers to local variables.
    const QMetaObject::Connection watch =
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [&](bool ok) {
            if (page->url() == shown)
                loaded = ok;
        });
    page->load(address);
    const bool ended = QTest::qWaitFor([&] { return loaded.has_value(); }, 10000);
    QObject::disconnect(watch);
    if (!ended)
        return QStringLiteral("no answer");
    if (!*loaded)
        return QStringLiteral("refused");
    return evaluate(page, "document.body ? document.body.innerText : ''").toString();
}

// Points HOME elsewhere for as long as it lives.
class HomeFolder {
public:
    // The old value is saved in the initialiser, before the body overwrites it.
    explicit HomeFolder(const QString& path) : saved_(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(path));
    }
    ~HomeFolder() { qputenv("HOME", saved_); }
    // A copy would put HOME back a second time, and perhaps too early.
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    QByteArray saved_;
};

} // namespace

class TestPageTab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    void init();
    // The window goes first; its folder is removed only when the next init() replaces dir_ or the
    // test object ends.
    void cleanup() { fixture_.reset(); }

    void pageLargerThanTwoMegabytesIsShown();
    void linksOpenTheSitesPagesWithItsStyles();
    void filesOutsideTheFoldersAreNotServed();
    void onlyWhatPublishingSendsIsServed();
    void pageThatCannotBeBuiltSaysWhy();
    void previewShowsPicturesAsThePageDoes_data();
    void previewShowsPicturesAsThePageDoes();
    void rebuildsKeepTheReadersPlace();
    void pageBesideTheEditorFollowsChangesAndTheItem();
    void pageBesideFindsAnItemWithoutAnchorByItsText();

private:
    // Fills the table, shows the window and opens Home in the Page tab. Tests that need other
    // templates or files write them before the call; later changes to the table need a refresh.
    frmMain& showHomeOnPageTab();
    QString path(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is destroyed before it and the window never outlives the files it
    // shows.
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestPageTab::init() {
    ClearSettings();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(dir_->path()).mkpath("static"));
    QVERIFY(QDir(dir_->path()).mkpath("templates"));
    // The items of a page take the place of the BODY mark. Each is built from item.htm, where the
    // title mark gives way to the item's value, so "First entry" arrives as a paragraph.
    WriteFixture(path("templates/page.htm"),
                 "<html><head><link rel=\"stylesheet\" href=\"style.css\"></head><body>\r\n"
                 "<a id=\"about\" href=\"about.html\">About</a>\r\n<!--VLRO:BODY-->\r\n"
                 "</body></html>\r\n");
    WriteFixture(path("templates/about.htm"),
                 "<html><body><h1 id=\"heading\">About us</h1>\r\n<!--VLRO:BODY-->\r\n"
                 "</body></html>\r\n");
    WriteFixture(path("templates/item.htm"), "<p><!--VLRO:title--></p>\r\n");
    WriteFixture(path("static/style.css"), "p { color: rgb(1, 2, 3); }\n");
    // Lies beside the static folder, not in it, as the file that must not be reachable.
    WriteFixture(path("secret.txt"), "not for the page\n");
    fixture_ = std::make_unique<MainWindowFixture>();
}

frmMain& TestPageTab::showHomeOnPageTab() {
    frmMain& window = fixture_->show();
    StructureTable& table = fixture_->table;
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    // For the site, Template holds the static files folder; for pages and item types it holds a
    // template file.
    table.findForEdit(SiteId)->Template = path("static");
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    table.findForEdit(HomeId)->Template = path("templates/page.htm");
    // The upload name is also the path in the page's address: the link to about.html in the
    // template finds the About page by it.
    table.findForEdit(HomeId)->FtpTarget = "index.html";
    addWithId(table, AboutId, StructKind::Page, SiteId, "About");
    table.findForEdit(AboutId)->Template = path("templates/about.htm");
    table.findForEdit(AboutId)->FtpTarget = "about.html";
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    table.findForEdit(TitleId)->Tag = "title";
    addItemType(table, EntryId, HomeId, {TitleId}, "Entry");
    table.findForEdit(EntryId)->Template = path("templates/item.htm");
    addItem(table, FirstItemId, HomeId, EntryId, {"First entry"});
    // The table was filled behind the window's back, so the lists must be refreshed before entry
    // 0, Home, can be selected.
    window.RefreshAll();
    window.SelectListEntry(window.lb[2], 0);
    window.TabBlock[1]->selectTab(3);
    window.TabBlock_Click(1);
    return window;
}

void TestPageTab::pageLargerThanTwoMegabytesIsShown() {
    frmMain& window = showHomeOnPageTab();
    // Ids run from 101 to 3100. Only the last item holds LAST-ITEM, so finding it shows that the
    // page arrived to its end.
    for (int i = 1; i <= BigItemCount; ++i) {
        const QString text = i == BigItemCount ? QStringLiteral("LAST-ITEM")
                                               : QString(BigValueLength, QLatin1Char('x'));
        addItem(fixture_->table, FirstItemId + i, HomeId, EntryId, {text});
    }
    window.RefreshPageView();
    // Guards the premise: with a smaller page the test would pass without trying the large case.
    QVERIFY(window.PageViewText().size() > 2 * 1024 * 1024);

    QWebEnginePage* page = window.pageView()->page();
    // The 2999 filler values alone make 2,999,000 characters, so a page cut short or still loading
    // stays under the limit.
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(page, "document.body ? document.body.innerText.length : 0").toLongLong() >
            qint64(BigItemCount - 1) * BigValueLength,
        30000);
    QVERIFY(evaluate(page, "document.body.innerText.includes('LAST-ITEM')").toBool());
}

void TestPageTab::linksOpenTheSitesPagesWithItsStyles() {
    frmMain& window = showHomeOnPageTab();
    QWebEnginePage* page = window.pageView()->page();
    // Waits for the item first, because the style query below needs a paragraph to exist.
    QVERIFY(showsText(page, "First entry"));
    // The style sheet comes from the static files folder.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page, "getComputedStyle(document.querySelector('p')).color").toString(),
        QStringLiteral("rgb(1, 2, 3)"), 10000);
    // A link to another page of the site opens that page, built from its own template.
    evaluate(page, "document.getElementById('about').click(); true");
    // The address is waited for before the heading. The heading's id stands only in about.htm, and
    // the script gives an empty string while that page is not there yet.
    QTRY_COMPARE_WITH_TIMEOUT(page->url().path(), QStringLiteral("/about.html"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, "document.getElementById('heading') ? "
                                             "document.getElementById('heading').textContent : ''")
                                  .toString(),
                              QStringLiteral("About us"), 10000);
}

void TestPageTab::filesOutsideTheFoldersAreNotServed() {
    // The link's own name is inside the static folder, but its target is outside.
    QVERIFY(QFile::link(path("secret.txt"), path("static/leak.txt")));
    frmMain& window = showHomeOnPageTab();
    QWebEnginePage* page = window.pageView()->page();
    QVERIFY(showsText(page, "First entry"));
    // The check itself works: a file inside the folder arrives.
    const QString style = opened(page, "style.css", "style.css");
    QVERIFY2(style.contains("rgb(1, 2, 3)"), qPrintable(style));
    // Three ways out of the folder: through a link, by "..", and by ".." in percent escapes. For
    // the last two the engine drops the step up and shows /secret.txt, which is why the resolved
    // name differs.
    QCOMPARE(opened(page, "leak.txt", "leak.txt"), QStringLiteral("refused"));
    QCOMPARE(opened(page, "../secret.txt", "secret.txt"), QStringLiteral("refused"));
    QCOMPARE(opened(page, "%2E%2E/secret.txt", "secret.txt"), QStringLiteral("refused"));
}

void TestPageTab::onlyWhatPublishingSendsIsServed() {
    // A template in the home folder, beside its keys; a static folder with a repository and
    // secrets in it, and a hidden folder it lists to publish.
    const HomeFolder home(path("home"));
    QVERIFY(QDir(path("home")).mkpath(".ssh"));
    // The template is copied here so that its folder is the home folder; being beside a template
    // must not make a file available.
    QVERIFY(QFile::copy(path("templates/page.htm"), path("home/page.htm")));
    WriteFixture(path("home/.ssh/id_ed25519"), "PRIVATE KEY\n");
    WriteFixture(path("home/notes.txt"), "private notes\n");
    WriteFixture(path("static/.env"), "PASSWORD=secret\n");
    QVERIFY(QDir(path("static")).mkpath(".git"));
    WriteFixture(path("static/.git/config"), "[remote \"origin\"]\n");
    QVERIFY(QDir(path("static")).mkpath(".well-known"));
    WriteFixture(path("static/.well-known/security.txt"), "Contact: someone\n");
    // Only this entry separates .well-known from the other hidden names: .env and .git are not
    // listed and must be refused.
    WriteFixture(path("static/.vellaro-include"), ".well-known/\n");
    // A link to a whole folder: up/notes.txt would lead to the home folder's notes.
    QVERIFY(QFile::link(path("home"), path("static/up")));

    frmMain& window = showHomeOnPageTab();
    fixture_->table.findForEdit(HomeId)->Template = path("home/page.htm");
    window.RefreshPageView();
    QWebEnginePage* page = window.pageView()->page();
    QVERIFY(showsText(page, "First entry"));
    // What publishing sends is served.
    QVERIFY(opened(page, "style.css", "style.css").contains("rgb(1, 2, 3)"));
    QVERIFY(opened(page, ".well-known/security.txt", ".well-known/security.txt")
                .contains("Contact: someone"));
    // The first three lie beside the template, the next two are hidden and unlisted, then comes
    // the list itself, and the last goes through the folder link. The name is the failure message,
    // so it tells which one was served.
    for (const char* name : {".ssh/id_ed25519", "notes.txt", "page.htm", ".env", ".git/config",
                             ".vellaro-include", "up/notes.txt"})
        QVERIFY2(opened(page, name, name) == QStringLiteral("refused"), name);
}

void TestPageTab::pageThatCannotBeBuiltSaysWhy() {
    frmMain& window = showHomeOnPageTab();
    // No file of this name is written, so building the page must fail.
    fixture_->table.findForEdit(HomeId)->Template = path("missing.htm");
    window.RefreshPageView();
    QWebEnginePage* page = window.pageView()->page();
    QVERIFY(showsText(page, "missing.htm"));
    QVERIFY(evaluate(page, "document.body.innerText").toString().contains("cannot be built"));
}

void TestPageTab::previewShowsPicturesAsThePageDoes_data() {
    QTest::addColumn<QString>("uploadName");
    QTest::addColumn<QString>("source");
    // As Insert image writes it: relative to the page's place on the site.
    QTest::newRow("page at the top") << "index.html"
                                     << "images/dot.png";
    // From news/ one step up leads to images/dot.png, the same picture as in the first row.
    QTest::newRow("page in a folder") << "news/index.html"
                                      << "../images/dot.png";
}

void TestPageTab::previewShowsPicturesAsThePageDoes() {
    QFETCH(QString, uploadName);
    QFETCH(QString, source);
    QVERIFY(QDir(dir_->path()).mkpath("static/images"));
    // The width of 7 is what the script looks for; a picture that failed to load would report 0.
    QImage dot(7, 5, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QVERIFY(dot.save(path("static/images/dot.png")));
    frmMain& window = showHomeOnPageTab();
    // Changed before the preview tab is opened, as the picture's relative address depends on the
    // page's place on the site.
    fixture_->table.findForEdit(HomeId)->FtpTarget = uploadName;

    // The text starts with a document type so that the last check can tell standards mode from
    // quirks mode.
    window.tb->setPlainText(
        QStringLiteral("<!DOCTYPE html><p><img id=\"dot\" src=\"%1\"></p>").arg(source));
    window.TabBlock[1]->selectTab(2);
    window.TabBlock_Click(1);
    // The cast is not checked at run time: prev has to be an HtmlView.
    QWebEnginePage* page = static_cast<HtmlView*>(window.prev)->page();
    // Gives -1 while the picture is missing or still loading, so the wait goes on until it is
    // complete.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page, "document.getElementById('dot') && document.getElementById('dot').complete "
                       "? document.getElementById('dot').naturalWidth : -1")
            .toInt(),
        7, 20000);
    // The document type stays first, so the page keeps its standards mode.
    QCOMPARE(evaluate(page, "document.compatMode").toString(), QStringLiteral("CSS1Compat"));
}

void TestPageTab::rebuildsKeepTheReadersPlace() {
    frmMain& window = showHomeOnPageTab();
    for (int i = 1; i <= 200; ++i)
        addItem(fixture_->table, FirstItemId + i, HomeId, EntryId,
                {QStringLiteral("Entry %1").arg(i)});
    window.RefreshPageView();
    QWebEnginePage* page = window.pageView()->page();
    // The last entry must be there before scrolling: a page still too short could not reach 1500.
    QVERIFY(showsText(page, "Entry 200"));
    evaluate(page, "window.scrollTo(0, 1500); true");
    // The view learns of the scrolling with a delay. Without this wait the first rebuild could
    // start from the old position.
    QTRY_COMPARE_WITH_TIMEOUT(page->scrollPosition().y(), 1500.0, 10000);

    // Changes come one after another, the next before the page of the last one has loaded.
    for (int round = 0; round < 3; ++round) {
        fixture_->table.findForEdit(FirstItemId)->Values = {QStringLiteral("Edit %1").arg(round)};
        window.RefreshPageView();
        // Long enough to let events run, yet meant to be too short for a load to finish, so the
        // rebuilds overlap.
        QTest::qWait(5);
    }
    // Rounds count from 0, so "Edit 2" is the last change; an earlier page that ends late must not
    // remain.
    QVERIFY(showsText(page, "Edit 2"));
    QTRY_COMPARE_WITH_TIMEOUT(page->scrollPosition().y(), 1500.0, 10000);
    // Another page starts at its top.
    window.SelectListEntry(window.lb[2], 1);
    window.RefreshPageView();
    QVERIFY(showsText(page, "About us"));
    QTRY_COMPARE_WITH_TIMEOUT(page->scrollPosition().y(), 0.0, 10000);
}

void TestPageTab::pageBesideTheEditorFollowsChangesAndTheItem() {
    // Replaces the template from init() before the window is shown. Each item gets an anchor from
    // its title and a height of 400 pixels, so 21 items make a page far longer than the view.
    WriteFixture(path("templates/item.htm"),
                 "<p id=\"item-<!--VLRO:title-->\" style=\"height: 400px\">Entry</p>\r\n");
    frmMain& window = showHomeOnPageTab();
    // Each title is the item's own id, from 101 to 120, so item 115 gets the anchor item-115. The
    // first item is brought into line below.
    for (int i = 1; i <= 20; ++i)
        addItem(fixture_->table, FirstItemId + i, HomeId, EntryId,
                {QString::number(FirstItemId + i)});
    fixture_->table.findForEdit(FirstItemId)->Values = {QString::number(FirstItemId)};
    window.FillGrid(HomeId);
    window.TabBlock[1]->selectTab(1);
    window.TabBlock_Click(1);

    window.mnuvPageBeside->trigger();
    HtmlView* beside = window.pageBesideView();
    QVERIFY(beside && beside->isVisible());
    QVERIFY(window.tb->isVisible());
    // The value box keeps the left part of its pane, the page takes the right.
    const QRectF box = window.controlRectTwips(window.tb);
    const QRectF pageArea = window.controlRectTwips(beside);
    QVERIFY(box.right() < pageArea.left());
    // One twip is allowed for rounding.
    QVERIFY(pageArea.right() <= window.tabClientRectTwips(1).right() + 1);
    QVERIFY(box.width() > 0 && pageArea.width() > 0);

    // The current item's place comes into view.
    QWebEnginePage* page = beside->page();
    QVERIFY(showsText(page, "Entry"));
    window.lv->setCurrentCell(15, 1);
    // The id is asked of the grid, so the test does not depend on how rows and items are matched.
    const qint32 item = window.GridRowId(15);
    QVERIFY(item > FirstItemId);
    // The item's top edge must lie within 2 pixels of the view's top edge, not merely somewhere in
    // view.
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(page, QStringLiteral("Math.abs(document.getElementById('item-%1')"
                                      ".getBoundingClientRect().top) < 2")
                           .arg(item))
            .toBool(),
        10000);
    // The view hears of the page's scrolling a little after the page has scrolled.
    QTRY_COMPARE_WITH_TIMEOUT(page->scrollPosition().y(),
                              evaluate(page, "window.scrollY").toDouble(), 10000);
    const double placed = page->scrollPosition().y();
    // The page must really have moved, or the later check that it stays in place would prove
    // nothing.
    QVERIFY(placed > 1000);

    // A stored change shows at once, and the page stays where it was.
    window.tb->setPlainText(QStringLiteral("Changed"));
    // Committing stores the text as the item's title. The template puts the title into the anchor,
    // so item-Changed in the page shows that it was rebuilt.
    window.CommitCell(window.tb);
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(page, "document.body.innerHTML.includes('item-Changed')").toBool(), 10000);
    // The old anchor is gone after the change, so the position itself has to be kept.
    QTRY_COMPARE_WITH_TIMEOUT(page->scrollPosition().y(), placed, 10000);

    // Typing alone is not stored: Escape can still take it back.
    window.tb->setPlainText(QStringLiteral("Typed"));
    // A rebuild that must not happen cannot be waited for; the pause gives a wrong one time to
    // show before the single check.
    QTest::qWait(400);
    QVERIFY(!evaluate(page, "document.body.innerHTML.includes('item-Typed')").toBool());
    QCOMPARE(fixture_->table.find(item)->Values.value(0), QStringLiteral("Changed"));

    // The same action switches the page off again.
    window.mnuvPageBeside->trigger();
    QVERIFY(!window.pageBesideView());
    // The old pointer is still read here, so switching off must hide the view and not delete it at
    // once.
    QVERIFY(!beside->isVisible());
    // With the page gone, the value box has the whole pane again.
    QCOMPARE(window.controlRectTwips(window.tb), window.tabClientRectTwips(1));
}

void TestPageTab::pageBesideFindsAnItemWithoutAnchorByItsText() {
    // No id here, so the item can only be found by its text.
    WriteFixture(path("templates/item.htm"),
                 "<div style=\"height: 400px\"><!--VLRO:title--></div>\r\n");
    frmMain& window = showHomeOnPageTab();
    // arg() fills both marks with the same number. The value holds a tag and an entity on purpose:
    // for 12 the page shows "No. 12 Loaf & bun number 12", which differs from the stored text.
    for (int i = 1; i <= 20; ++i)
        addItem(fixture_->table, FirstItemId + i, HomeId, EntryId,
                {QStringLiteral("<strong>No. %1</strong> Loaf &amp; bun number %1").arg(i)});
    window.FillGrid(HomeId);
    window.TabBlock[1]->selectTab(1);
    window.TabBlock_Click(1);
    window.mnuvPageBeside->trigger();
    QWebEnginePage* page = window.pageBesideView()->page();
    QVERIFY(showsText(page, "bun number 20"));

    window.lv->setCurrentCell(16, 1);
    // Ids start at FirstItemId, so item 112 is the one with number 12.
    const QString number = QString::number(window.GridRowId(16) - FirstItemId);
    // Above 10 the number has two digits, so "bun number 12" fits one item only, while "bun number
    // 1" would also match 10 to 19. At 400 pixels each, such an item is also far down the page.
    QVERIFY(number.toInt() > 10);
    // The item's first piece of text between tags is what the page shows of it.
    const QString script =
        QStringLiteral("(function() { var all = document.querySelectorAll('div');"
                       " for (var i = 0; i < all.length; ++i)"
                       "  if (all[i].textContent.indexOf('bun number %1') >= 0)"
                       "   return Math.abs(all[i].getBoundingClientRect().top) < 30;"
                       " return false; })()")
            .arg(number);
    // The script gives false while no block holds the text or the block is 30 pixels or more from
    // the top, so the wait covers both loading and scrolling.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, script).toBool(), 10000);
}

QTEST_MAIN(TestPageTab)
#include "tst_page_tab.moc"
