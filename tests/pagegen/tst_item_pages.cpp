// Item pages and split lists: the names and addresses of the files, the link markers filled in
// list pages and item pages, and the site build's files, sitemap and feeds made from them.
#include "feed_site_fixture.h"
#include "generator_banner.h"
#include "item_addresses.h"
#include "item_page_settings.h"
#include "page_builder.h"
#include "publish_digest.h"
#include "site_build.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// The fixture's news type, which is the one given item pages here; the introduction's type gets
// none.
constexpr qint32 PostsTypeId = FeedSite::NewsTypeId;

// Turns a failed build into text with its reason, so a comparison with the expected page fails and
// says why. Tests that expect a failure look for the "<not written" at its start.
QByteArray built(const BuildResult& result, const QBuffer& buffer) {
    return result.written() ? buffer.data() : "<not written: " + result.reason.toUtf8() + ">";
}

} // namespace

class TestItemPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageNames_data();
    void pageNames();
    void relativeLinks_data();
    void relativeLinks();
    void listPageNames_data();
    void listPageNames();
    void addressesOfASplitPageWithItemPages();
    void duplicatesTakeNumbersInItemOrder();
    void itemPagesAvoidListPagesAndTheOtherPages();
    void extensionFollowsTheListPage();
    void namingAttributeChosenOrFirst();
    void folderLeavingThePageMakesNoItemPages();
    void withoutSettingsTheMarkersStay();
    void listPagesCarryTheirItemsAndLinks();
    void itemPageFilledFromItsTemplate();
    void attributeTaggedItemPageKeepsWinning();
    void unreadableItemPageTemplateWritesNothing();
    void previewBuildsTheFirstListPage();
    void siteBuildListsEveryPageOnce();
    void sitemapNamesEveryListAndItemPage();
    void feedEntriesLinkToTheirPages();
    void pageThatCannotBePublishedTakesItsPagesAlong();

private:
    // Call this after init and before asking for addresses or pages; tests that need other
    // settings change them afterwards.
    void useItemPages(int perListPage);
    QByteArray listPage(int number);
    QByteArray itemPage(qint32 itemId);
    SiteBuild buildSite();

    std::unique_ptr<QTemporaryDir> work_;
    // The folder to go back to in cleanup, since the current folder belongs to the whole process
    // and not to one test.
    QString previousDir_;
    StructureTable table_;
    // The site builds of the running test, kept so that cleanup can remove their files even when a
    // check fails halfway.
    QList<SiteBuild> builds_;
};

void TestItemPages::initTestCase() {
    // Built pages carry the banner of a fixed moment, so they compare whole.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
}

// Runs before each test and each data row. The three templates are written after FeedSite::write
// so that they are the ones in place; they hold the markers for list pages, item pages and
// neighbours that the tests look for.
void TestItemPages::init() {
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
    FeedSite::write(work_->path(), table_);
    const QDir dir(work_->path());
    WriteFixture(dir.filePath(QStringLiteral("tpl/page.htm")),
                 "<html>\r\n<!--VLRO:BODY-->\r\n<!--VLRO:PAGELINKS-->\r\n"
                 "<a href=\"<!--VLRO:PREVPAGE-->\">p</a><a href=\"<!--VLRO:NEXTPAGE-->\">n</a>\r\n"
                 "</html>\r\n");
    WriteFixture(dir.filePath(QStringLiteral("tpl/news.htm")),
                 "<h2 id=\"<!--VLRO:ITEMID-->\"><a href=\"<!--VLRO:ITEMPAGE-->\">"
                 "<!--VLRO:title--></a></h2>");
    WriteFixture(
        dir.filePath(QStringLiteral("tpl/post.htm")),
        "<html>\r\n<h1><!--VLRO:title--></h1><!--VLRO:text-->\r\n"
        "<a href=\"<!--VLRO:LISTPAGE-->\">up</a> <a href=\"<!--VLRO:PREVITEM-->\">prev</a> "
        "<a href=\"<!--VLRO:NEXTITEM-->\">next</a> <!--VLRO:ITEMPAGE--> "
        "<!--VLRO:ITEMID-->\r\n</html>");
    // Templates are named by relative paths such as tpl/post.htm, which resolve against the
    // current folder, so that has to be the work folder while pages are built.
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(work_->path());
}

// QtTest calls this after a failed test too. It leaves the work folder before the next init
// deletes it, as some systems do not remove a folder that is in use as the current one.
void TestItemPages::cleanup() {
    for (const SiteBuild& site : builds_)
        RemoveSiteBuild(site);
    builds_.clear();
    QDir::setCurrent(previousDir_);
}

// The two settings live in different records: template and folder belong to the item type, the
// number of items per list page to the page. A perListPage of 0 keeps all items on one list page.
// Calling it again stores template and folder anew, over whatever a test had changed.
void TestItemPages::useItemPages(int perListPage) {
    ItemPageSettings settings;
    settings.templatePath = QStringLiteral("tpl/post.htm");
    settings.folder = QStringLiteral("posts");
    StoreItemPageSettings(*table_.findForEdit(PostsTypeId), settings);
    SetItemsPerListPage(*table_.findForEdit(FeedSite::NewsId), perListPage);
}

// Takes the number as readers see it, from 1, while the builder counts list pages from 0. The
// addresses are worked out on each call, so edits to table_ made between two calls take effect.
QByteArray TestItemPages::listPage(int number) {
    const PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return built(BuildListPageInto(table_, addresses, number - 1, buffer), buffer);
}

// For an item without a page of its own this gives the "<not written" text instead of a page.
QByteArray TestItemPages::itemPage(qint32 itemId) {
    const PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return built(BuildItemPageInto(table_, addresses, itemId, buffer), buffer);
}

// The moment is fixed so that the result does not depend on the day of the run. The build goes
// into builds_ before the test sees it, which leaves its removal to cleanup.
SiteBuild TestItemPages::buildSite() {
    SiteFilesOptions options;
    options.now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    options.remember = false;
    builds_ << BuildSite(table_, FeedSite::SiteId, 0, options);
    return builds_.last();
}

// The rows show how a value becomes a file name: tags, comments and markers are cut out, numeric
// references are decoded, letters are reduced to plain lower case, each run of anything else
// becomes one dash, and no dash stays at either end.
void TestItemPages::pageNames_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("words") << "New opening hours"
                           << "new-opening-hours";
    QTest::newRow("accents") << "Crème brûlée à la française"
                             << "creme-brulee-a-la-francaise";
    // Letters such as ß, æ, ø, œ, ł and þ do not split into a base letter and an accent in
    // Unicode, so stripping accents is not enough; each needs its own spelling.
    QTest::newRow("letters without accents") << "Straße, Ærø, Œuvre, Łódź, Þór"
                                             << "strasse-aero-oeuvre-lodz-thor";
    QTest::newRow("tags") << "<b>Tarts</b> &amp; <i>buns</i>"
                          << "tarts-buns";
    QTest::newRow("markers") << "Sale <!--VLRO:date--> today"
                             << "sale-today";
    // The comment ends at --> and not at the first >, or the "y" would leak into the name. It also
    // parts the words: "a-b", not "ab".
    QTest::newRow("comment holding >") << "A<!-- x > y -->B"
                                       << "a-b";
    // Only numeric references are decoded here. The named one loses its & and ; to dashes and
    // leaves "eacute" as a word, while "&#233;t&#xE9;" becomes "été" and then "ete".
    QTest::newRow("references") << "Caf&eacute; &#233;t&#xE9;"
                                << "caf-eacute-ete";
    QTest::newRow("digits kept") << "Top 10 of 2026"
                                 << "top-10-of-2026";
    QTest::newRow("runs become one dash") << "  --a -- b!!  "
                                          << "a-b";
    // Letters with no plain Latin form count as separators, and the dashes they leave at the ends
    // go.
    QTest::newRow("other scripts") << "Ψωμί bread 面包"
                                   << "bread";
    // An empty name is a valid result; AddressesOfPage then names the page after the item's id, as
    // the item-24 case below shows.
    QTest::newRow("nothing left") << "¡¿!?"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("cut at 80") << QString(100, u'a') << QString(80, u'a');
    // The dash would be the 80th character, so cutting at 80 leaves it at the end and it has to go
    // as well: 79 letters remain.
    QTest::newRow("cut leaves no dash at the end")
        << QString(79, u'b') + QStringLiteral(" cdef") << QString(79, u'b');
    // 40 letters, the dash and 39 letters make exactly 80, so nothing is cut.
    QTest::newRow("exactly 80") << QString(40, u'x') + u' ' + QString(39, u'y')
                                << QString(40, u'x') + u'-' + QString(39, u'y');
}

void TestItemPages::pageNames() {
    QFETCH(QString, value);
    QFETCH(QString, name);
    QCOMPARE(ItemPageName(value), name);
}

// Both paths count from the root of the site. The link starts in the folder of the first path, so
// the folders they share drop out and each one left over on that side becomes "..".
void TestItemPages::relativeLinks_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("link");
    QTest::newRow("same folder") << "index.html"
                                 << "index-2.html"
                                 << "index-2.html";
    QTest::newRow("into a folder") << "news/index.html"
                                   << "news/posts/a.html"
                                   << "posts/a.html";
    QTest::newRow("out of a folder") << "news/posts/a.html"
                                     << "news/index.html"
                                     << "../index.html";
    // The page lies two folders deep, hence two steps up.
    QTest::newRow("to the root") << "a/b/c.html"
                                 << "index.html"
                                 << "../../index.html";
    QTest::newRow("across") << "a/x.html"
                            << "b/y.html"
                            << "../b/y.html";
    // A page linking to itself gets its file name; an empty link is kept for markers that have no
    // target.
    QTest::newRow("itself") << "news/a.html"
                            << "news/a.html"
                            << "a.html";
    // Each part of the path is percent-encoded while the slashes stay. & and the double quote are
    // encoded too, so the link can stand in an href without further escaping.
    QTest::newRow("encoded") << "index.html"
                             << "my news/a&b \"c\".html"
                             << "my%20news/a%26b%20%22c%22.html";
    // Unencoded, a browser would read "a:" as the scheme of an absolute address.
    QTest::newRow("colon is no scheme") << "index.html"
                                        << "a:b.html"
                                        << "a%3Ab.html";
}

void TestItemPages::relativeLinks() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, link);
    QCOMPARE(RelativeLink(from, to), link);
}

// The first list page keeps the upload name, so turning on splitting does not move the page's
// address. Later ones get their number in front of the extension.
void TestItemPages::listPageNames_data() {
    QTest::addColumn<QString>("upload");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << "index.html" << 1 << "index.html";
    QTest::newRow("second") << "index.html" << 2 << "index-2.html";
    QTest::newRow("in a folder") << "news/index.htm" << 12 << "news/index-12.htm";
    QTest::newRow("no extension") << "news/list" << 3 << "news/list-3";
    // The dot belongs to the folder, so the number goes at the end of the file name and not into
    // "v1.2".
    QTest::newRow("dot in the folder") << "v1.2/list" << 2 << "v1.2/list-2";
}

void TestItemPages::listPageNames() {
    QFETCH(QString, upload);
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(ListPageName(upload, number), name);
}

// The page has four items, the introduction and three news items. With two on each list page, the
// introduction and the first news item share index.html, and the other two go to index-2.html.
void TestItemPages::addressesOfASplitPageWithItemPages() {
    useItemPages(2);
    const PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QCOMPARE(addresses.remotePath, QStringLiteral("news/index.html"));
    QCOMPARE(addresses.listPages,
             QStringList({QStringLiteral("news/index.html"), QStringLiteral("news/index-2.html")}));
    // Every item of the page is listed in page order, the ones without an item page included,
    // since they take up places on the list pages too.
    QCOMPARE(addresses.itemIds,
             QList<qint32>({FeedSite::IntroItemId, FeedSite::FirstNewsId, FeedSite::FirstNewsId + 1,
                            FeedSite::FirstNewsId + 2}));
    QCOMPARE(addresses.listPageOf(FeedSite::FirstNewsId), QStringLiteral("news/index.html"));
    QCOMPARE(addresses.listPageOf(FeedSite::FirstNewsId + 1), QStringLiteral("news/index-2.html"));
    // The introduction's type has no item pages.
    QVERIFY(!addresses.itemPage(FeedSite::IntroItemId));
    QStringList paths;
    for (const ItemPageAddress& page : addresses.itemPages)
        paths << page.remotePath;
    QCOMPARE(paths, QStringList({QStringLiteral("news/posts/tarts-buns.html"),
                                 QStringLiteral("news/posts/new-hours.html"),
                                 QStringLiteral("news/posts/baking-class.html")}));
    // An index into listPages counted from 0, so 1 means index-2.html.
    QCOMPARE(addresses.itemPage(FeedSite::FirstNewsId + 2)->listPage, 1);
    // The other pages of the site have one list page each and no item pages.
    const SiteAddressMap map = SiteAddressMapOf(table_, FeedSite::SiteId);
    // Home, about and news: the map also covers pages that use neither splitting nor item pages.
    QCOMPARE(map.pages.size(), 3);
    QCOMPARE(map.page(FeedSite::HomeId)->listPages, QStringList{QStringLiteral("index.html")});
    QVERIFY(map.page(FeedSite::HomeId)->itemPages.isEmpty());
}

// Names are handed out in item order, and the first item to ask keeps the plain one. Tags, case
// and accents fall away first, so the three titles all become "bread" and get bread, bread-2 and
// bread-3. The title "bread 2" then finds its own name taken and becomes bread-2-2. An item's
// address can thus depend on the items before it.
void TestItemPages::duplicatesTakeNumbersInItemOrder() {
    useItemPages(0);
    // Index 0 is the title, the first attribute of the type, and that one names the page when no
    // other is chosen.
    table_.findForEdit(FeedSite::FirstNewsId)->Values[0] = QStringLiteral("Bread");
    table_.findForEdit(FeedSite::FirstNewsId + 1)->Values[0] = QStringLiteral("<b>BREAD</b>");
    table_.findForEdit(FeedSite::FirstNewsId + 2)->Values[0] = QStringLiteral("Bréad");
    // The title is empty, so the id has to serve as the name: item-24.
    addItem(table_, 24, FeedSite::NewsId, PostsTypeId, {QStringLiteral("")});
    addItem(table_, 25, FeedSite::NewsId, PostsTypeId, {QStringLiteral("bread 2")});
    const PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QStringList paths;
    for (const ItemPageAddress& page : addresses.itemPages)
        paths << page.remotePath;
    QCOMPARE(paths, QStringList({QStringLiteral("news/posts/bread.html"),
                                 QStringLiteral("news/posts/bread-2.html"),
                                 QStringLiteral("news/posts/bread-3.html"),
                                 QStringLiteral("news/posts/item-24.html"),
                                 QStringLiteral("news/posts/bread-2-2.html")}));
}

// Item pages must not overwrite any other file of the site, so names already in use count as
// taken, and letter case makes no difference.
void TestItemPages::itemPagesAvoidListPagesAndTheOtherPages() {
    useItemPages(2);
    // No folder: the item pages stand beside the list pages.
    ItemPageSettings settings = ItemPageSettingsOf(*table_.find(PostsTypeId));
    settings.folder.clear();
    StoreItemPageSettings(*table_.findForEdit(PostsTypeId), settings);
    table_.findForEdit(FeedSite::FirstNewsId)->Values[0] = QStringLiteral("Index");
    table_.findForEdit(FeedSite::FirstNewsId + 1)->Values[0] = QStringLiteral("INDEX");
    const PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    // The list pages hold index.html and index-2.html, so "Index" gets the first free number, 3,
    // and "INDEX" the next one, 4.
    QCOMPARE(addresses.itemPages.at(0).remotePath, QStringLiteral("news/index-3.html"));
    QCOMPARE(addresses.itemPages.at(1).remotePath, QStringLiteral("news/index-4.html"));
    // Another page's upload name is taken too.
    table_.findForEdit(FeedSite::AboutId)->FtpTarget = QStringLiteral("news/new-hours.html");
    table_.findForEdit(FeedSite::FirstNewsId + 1)->Values[0] = QStringLiteral("New hours");
    // PageAddresses is a snapshot of the table, so it has to be worked out again after the edits.
    const PageAddresses again = AddressesOfPage(table_, FeedSite::NewsId);
    QCOMPARE(again.itemPages.at(1).remotePath, QStringLiteral("news/new-hours-2.html"));
}

// Item pages take the extension of the page's upload name, and .html when it has none. The upload
// names here have no folder, so posts/ now lies at the root instead of below news/.
void TestItemPages::extensionFollowsTheListPage() {
    useItemPages(0);
    table_.findForEdit(FeedSite::NewsId)->FtpTarget = QStringLiteral("news.htm");
    PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QCOMPARE(addresses.itemPages.at(0).remotePath, QStringLiteral("posts/tarts-buns.htm"));
    table_.findForEdit(FeedSite::NewsId)->FtpTarget = QStringLiteral("news");
    addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QCOMPARE(addresses.itemPages.at(0).remotePath, QStringLiteral("posts/tarts-buns.html"));
    // A page without an upload name has no pages of its own to link to.
    table_.findForEdit(FeedSite::NewsId)->FtpTarget.clear();
    addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QVERIFY(addresses.itemPages.isEmpty());
    QVERIFY(addresses.listPages.isEmpty());
}

// The chosen attribute's value goes through the same naming as a title: "3 May" becomes 3-may.
void TestItemPages::namingAttributeChosenOrFirst() {
    useItemPages(0);
    ItemPageSettings settings = ItemPageSettingsOf(*table_.find(PostsTypeId));
    settings.nameAttributeId = FeedSite::DateId;
    StoreItemPageSettings(*table_.findForEdit(PostsTypeId), settings);
    PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QCOMPARE(addresses.itemPages.at(0).remotePath, QStringLiteral("news/posts/3-may.html"));
    QCOMPARE(addresses.itemPages.at(1).remotePath, QStringLiteral("news/posts/2026-04-12.html"));
    // An attribute the type does not list names nothing: the first one does.
    settings.nameAttributeId = 999;
    StoreItemPageSettings(*table_.findForEdit(PostsTypeId), settings);
    addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QCOMPARE(addresses.itemPages.at(0).remotePath, QStringLiteral("news/posts/tarts-buns.html"));
}

// A folder that climbs out with ".." could put files among those of other pages. It yields no item
// pages at all and one problem that quotes the folder as entered, so the user can find it.
void TestItemPages::folderLeavingThePageMakesNoItemPages() {
    useItemPages(0);
    ItemPageSettings settings = ItemPageSettingsOf(*table_.find(PostsTypeId));
    settings.folder = QStringLiteral("../elsewhere");
    StoreItemPageSettings(*table_.findForEdit(PostsTypeId), settings);
    PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QVERIFY(addresses.itemPages.isEmpty());
    QCOMPARE(addresses.problems.size(), 1);
    QVERIFY(addresses.problems.at(0).contains(QStringLiteral("../elsewhere")));
    // A folder written with back slashes, dots and slashes at its ends is cleaned.
    settings.folder = QStringLiteral("/./a\\b/");
    // The slashes at the ends and the "." go and the back slash becomes a slash, which leaves a/b
    // below news/.
    StoreItemPageSettings(*table_.findForEdit(PostsTypeId), settings);
    addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QVERIFY(addresses.problems.isEmpty());
    QCOMPARE(addresses.itemPages.at(0).remotePath, QStringLiteral("news/a/b/tarts-buns.html"));
}

// As long as no type of the page has item pages and the page is not split, these markers are left
// in the output letter for letter. This differs from a marker that is in use but has no target,
// which is filled with nothing.
void TestItemPages::withoutSettingsTheMarkersStay() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QByteArray page = built(BuildPageInto(table_, FeedSite::NewsId, buffer), buffer);
    const QByteArray banner = GeneratorBanner(BuildMoment()).toUtf8();
    // The banner comes where the body begins, and the introduction has no heading because its type
    // uses another template.
    QCOMPARE(page, "<html>\r\n" + banner +
                       "<p>All our news.</p>"
                       "<h2 id=\"<!--VLRO:ITEMID-->\"><a href=\"<!--VLRO:ITEMPAGE-->\">Tarts &amp; "
                       "buns</a></h2>"
                       "<h2 id=\"<!--VLRO:ITEMID-->\"><a href=\"<!--VLRO:ITEMPAGE-->\">New "
                       "hours</a></h2>"
                       "<h2 id=\"<!--VLRO:ITEMID-->\"><a href=\"<!--VLRO:ITEMPAGE-->\">Baking "
                       "class</a></h2>\r\n"
                       "<!--VLRO:PAGELINKS-->\r\n"
                       "<a href=\"<!--VLRO:PREVPAGE-->\">p</a><a "
                       "href=\"<!--VLRO:NEXTPAGE-->\">n</a>\r\n</html>\r\n");
}

// Compares both list pages whole, so the split of the items, the navigation and the neighbour
// links are checked together. Links are relative to news/, which is why item pages begin with
// posts/.
void TestItemPages::listPagesCarryTheirItemsAndLinks() {
    useItemPages(2);
    const QByteArray banner = GeneratorBanner(BuildMoment()).toUtf8();
    // The first page has no predecessor: PREVPAGE gives an empty href and the navigation has no
    // &laquo; link. Its own number is marked with aria-current.
    QCOMPARE(listPage(1),
             "<html>\r\n" + banner +
                 "<p>All our news.</p>"
                 "<h2 id=\"item-21\"><a href=\"posts/tarts-buns.html\">Tarts &amp; buns</a></h2>"
                 "\r\n<nav class=\"pages\"><a href=\"index.html\" aria-current=\"page\">1</a> "
                 "<a href=\"index-2.html\">2</a> <a href=\"index-2.html\" "
                 "rel=\"next\">&raquo;</a></nav>\r\n"
                 "<a href=\"\">p</a><a href=\"index-2.html\">n</a>\r\n</html>\r\n");
    // The mirror image: this is the last page, so NEXTPAGE is empty and the &raquo; link is
    // missing.
    QCOMPARE(listPage(2),
             "<html>\r\n" + banner +
                 "<h2 id=\"item-22\"><a href=\"posts/new-hours.html\">New hours</a></h2>"
                 "<h2 id=\"item-23\"><a href=\"posts/baking-class.html\">Baking class</a></h2>"
                 "\r\n<nav class=\"pages\"><a href=\"index.html\" rel=\"prev\">&laquo;</a> "
                 "<a href=\"index.html\">1</a> <a href=\"index-2.html\" "
                 "aria-current=\"page\">2</a></nav>\r\n"
                 "<a href=\"index.html\">p</a><a href=\"\">n</a>\r\n</html>\r\n");
    // One list page: nothing to navigate, yet the markers are filled.
    SetItemsPerListPage(*table_.findForEdit(FeedSite::NewsId), 10);
    // All four items fit on one page of ten. PAGELINKS is filled with nothing, so its line remains
    // as an empty one.
    const QByteArray one = listPage(1);
    QVERIFY(one.contains("\r\n\r\n<a href=\"\">p</a><a href=\"\">n</a>"));
    QVERIFY(one.contains("id=\"item-23\""));
}

// The item page lies in news/posts/, so its list page is reached through ../ while its neighbours
// and itself are bare file names. The list page is index-2.html, the one that holds this item, not
// simply the first.
void TestItemPages::itemPageFilledFromItsTemplate() {
    useItemPages(2);
    const QByteArray banner = GeneratorBanner(BuildMoment()).toUtf8();
    // Here the banner stands ahead of the template's first line. The template's last line has no
    // line end, but the built page does.
    QCOMPARE(itemPage(FeedSite::FirstNewsId + 1),
             banner + "\r\n<html>\r\n<h1>New hours</h1><p>Open on Sundays.</p>\r\n"
                      "<a href=\"../index-2.html\">up</a> <a href=\"tarts-buns.html\">prev</a> "
                      "<a href=\"baking-class.html\">next</a> new-hours.html item-22\r\n"
                      "</html>\r\n");
    // The ends have no neighbour there.
    const QByteArray first = itemPage(FeedSite::FirstNewsId);
    // The introduction comes before this item on the page, yet PREVITEM is empty: only items with
    // a page of their own count as neighbours.
    QVERIFY(first.contains("<a href=\"../index.html\">up</a> <a href=\"\">prev</a> "
                           "<a href=\"new-hours.html\">next</a>"));
    QVERIFY(itemPage(FeedSite::FirstNewsId + 2).contains("<a href=\"\">next</a>"));
    // An item without a page of its own has none to build.
    QVERIFY(itemPage(FeedSite::IntroItemId).startsWith("<not written"));
}

// A user's attribute may carry a tag that is also a built-in marker name. The attribute is filled
// in then, so sites already using such a tag keep their output.
void TestItemPages::attributeTaggedItemPageKeepsWinning() {
    useItemPages(0);
    table_.findForEdit(FeedSite::LinkId)->Tag = QStringLiteral("ITEMPAGE");
    const QByteArray page = listPage(1);
    QVERIFY(page.contains("<a href=\"hours.html\">New hours</a>"));
    // This item has no link value, and even the empty value wins; the address of the item page
    // does not step in.
    QVERIFY(page.contains("<a href=\"\">Baking class</a>"));
    QVERIFY(!page.contains("posts/"));
}

// A missing item template hurts only the item pages. The single build reports which template it
// was and leaves the device untouched, and the site build carries on with the other pages.
void TestItemPages::unreadableItemPageTemplateWritesNothing() {
    useItemPages(0);
    // The relative path works because init made the work folder the current one.
    QVERIFY(QFile::remove(QStringLiteral("tpl/post.htm")));
    const PageAddresses addresses = AddressesOfPage(table_, FeedSite::NewsId);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const BuildResult result = BuildItemPageInto(table_, addresses, FeedSite::FirstNewsId, buffer);
    QCOMPARE(result.outcome, BuildResult::TemplateUnreadable);
    QCOMPARE(result.templateProblems.size(), 1);
    QCOMPARE(result.templateProblems.at(0).path, QStringLiteral("tpl/post.htm"));
    QVERIFY(buffer.data().isEmpty());
    // The site build lists each of those pages as failed, the list page as built.
    const SiteBuild site = buildSite();
    int failed = 0;
    // The failed pages are still in the list, each with its reason, so the user learns which pages
    // are affected.
    for (const PublishFile& file : site.files) {
        if (file.remotePath.startsWith(QStringLiteral("news/posts/"))) {
            QVERIFY(file.failure.contains(QStringLiteral("tpl/post.htm")));
            ++failed;
        }
        if (file.remotePath == QStringLiteral("news/index.html"))
            QVERIFY(file.failure.isEmpty());
    }
    // One for each news item; the count also guards against the loop finding no such files and
    // passing without a check.
    QCOMPARE(failed, 3);
}

// BuildPage writes one file, and for a split page that has to be the first list page, byte for
// byte as the site build would make it.
void TestItemPages::previewBuildsTheFirstListPage() {
    useItemPages(2);
    const BuildResult result = BuildPage(table_, FeedSite::NewsId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), listPage(1));
    // This file is not part of any site build in builds_, so cleanup would not remove it.
    QFile::remove(result.outputFile);
}

// Each file appears once and in a fixed order: the pages, with list pages followed by item pages,
// then the feeds, the sitemap and robots.txt. The contents are compared with those of the single
// builders, so both ways of building have to agree.
void TestItemPages::siteBuildListsEveryPageOnce() {
    useItemPages(2);
    const SiteBuild site = buildSite();
    QStringList paths;
    for (const PublishFile& file : site.files) {
        QVERIFY2(file.failure.isEmpty(), qPrintable(file.remotePath + u' ' + file.failure));
        paths << file.remotePath;
    }
    QCOMPARE(paths, QStringList({"index.html", "about.html", "news/index.html", "news/index-2.html",
                                 "news/posts/tarts-buns.html", "news/posts/new-hours.html",
                                 "news/posts/baking-class.html", "news/feed.xml", "news/atom.xml",
                                 "sitemap.xml", "robots.txt"}));
    for (const PublishFile& file : site.files) {
        if (file.remotePath == QStringLiteral("news/index-2.html"))
            QCOMPARE(FileBytes(file.localPath), listPage(2));
        if (file.remotePath == QStringLiteral("news/posts/new-hours.html")) {
            QCOMPARE(FileBytes(file.localPath), itemPage(FeedSite::FirstNewsId + 1));
            // The digest kept with the file has to be the one worked out from the page's bytes,
            // since publishing compares digests to tell what changed.
            QCOMPARE(file.digest, BuiltPageDigest(itemPage(FeedSite::FirstNewsId + 1)));
            // Qt reports the rights of the owner and of the current user separately, and here they
            // are the same person. The exact comparison also shows that group and others have no
            // rights.
            QVERIFY(QFileInfo(file.localPath).permissions() ==
                    (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
        }
    }
    // Without the settings the site has the files it always had.
    useItemPages(0);
    // Has to follow useItemPages, which stores the template and folder again; the empty settings
    // then take the item pages away.
    StoreItemPageSettings(*table_.findForEdit(PostsTypeId), ItemPageSettings());
    const SiteBuild plain = buildSite();
    paths.clear();
    for (const PublishFile& file : plain.files)
        paths << file.remotePath;
    QCOMPARE(paths, QStringList({"index.html", "about.html", "news/index.html", "news/feed.xml",
                                 "news/atom.xml", "sitemap.xml", "robots.txt"}));
}

// Search engines should find every page, so the later list pages and the item pages each get an
// entry of their own, with the full address of the site in front.
void TestItemPages::sitemapNamesEveryListAndItemPage() {
    useItemPages(2);
    const SiteBuild site = buildSite();
    QString sitemapPath;
    for (const PublishFile& file : site.files)
        if (file.remotePath == QStringLiteral("sitemap.xml"))
            sitemapPath = file.localPath;
    QVERIFY(!sitemapPath.isEmpty());
    QCOMPARE(SitemapProblems(sitemapPath), QString());
    const QByteArray sitemap = FileBytes(sitemapPath);
    for (const char* url :
         {"https://bakery.example/index.html", "https://bakery.example/about.html",
          "https://bakery.example/news/index.html", "https://bakery.example/news/index-2.html",
          "https://bakery.example/news/posts/tarts-buns.html",
          "https://bakery.example/news/posts/new-hours.html",
          "https://bakery.example/news/posts/baking-class.html"})
        QVERIFY2(sitemap.contains(QByteArray("<loc>") + url + "</loc>"), url);
    // Home and about, two list pages and three item pages make 7; the count shows that nothing
    // else slipped in, such as the feeds.
    QCOMPARE(sitemap.count("<loc>"), 7);
    // A page left out of the sitemap takes its list and item pages along.
    SetSetting(*table_.findForEdit(FeedSite::NewsId), SettingLeaveOutOfSitemap,
               QStringLiteral("1"));
    // Only home and about remain: the setting on the news page takes its five addresses out
    // together.
    const SiteBuild without = buildSite();
    for (const PublishFile& file : without.files)
        if (file.remotePath == QStringLiteral("sitemap.xml"))
            QCOMPARE(FileBytes(file.localPath).count("<loc>"), 2);
}

// An entry's link is chosen in steps: the item's own page if it has one, else the link attribute's
// value, else the list page that holds the item, with the item's id as the anchor.
void TestItemPages::feedEntriesLinkToTheirPages() {
    useItemPages(2);
    // The introduction is an entry too, when its type has the title attribute: give the
    // introduction's type no item pages but a title, so it shows the list page's link.
    table_.findForEdit(FeedSite::IntroTypeId)->AttributeIds = {FeedSite::TitleId, FeedSite::TextId};
    // Values follow the order of AttributeIds, so the title comes first here as well.
    table_.findForEdit(FeedSite::IntroItemId)->Values = {QStringLiteral("Welcome"),
                                                         QStringLiteral("All our news.")};
    // Overrides the 2 set above: with one item on each list page, the page number in a link tells
    // exactly which item it belongs to.
    SetItemsPerListPage(*table_.findForEdit(FeedSite::NewsId), 1);
    const SiteBuild site = buildSite();
    QString rss;
    for (const PublishFile& file : site.files)
        if (file.remotePath == QStringLiteral("news/feed.xml"))
            rss = work_->filePath(QStringLiteral("feed.xml")), QFile::copy(file.localPath, rss);
    // Reads the copy in the work folder, which stays at the same path for both builds.
    const QJsonObject feed = ReadFeed(rss);
    QVERIFY2(!feed.contains(QStringLiteral("failed")), qPrintable(feed.value("failed").toString()));
    const QJsonArray entries = feed.value(QStringLiteral("entries")).toArray();
    QStringList links;
    for (const QJsonValue& entry : entries)
        links << entry.toObject().value(QStringLiteral("link")).toString();
    // The item with a link of its own to hours.html is read on its page all the same.
    QCOMPARE(links, QStringList({"https://bakery.example/news/index.html#item-20",
                                 "https://bakery.example/news/posts/tarts-buns.html",
                                 "https://bakery.example/news/posts/new-hours.html",
                                 "https://bakery.example/news/posts/baking-class.html"}));
    // Without item pages an entry on a later list page links there, unless it has a link of
    // its own.
    StoreItemPageSettings(*table_.findForEdit(PostsTypeId), ItemPageSettings());
    const SiteBuild listed = buildSite();
    // QFile::copy does not overwrite, so without the removal the feed of the first build would be
    // read again.
    for (const PublishFile& file : listed.files)
        if (file.remotePath == QStringLiteral("news/feed.xml"))
            QFile::remove(rss), QFile::copy(file.localPath, rss);
    links.clear();
    for (const QJsonValue& entry : ReadFeed(rss).value(QStringLiteral("entries")).toArray())
        links << entry.toObject().value(QStringLiteral("link")).toString();
    // Item 21 stands on the second list page and item 23 on the fourth. Item 22 has the link value
    // hours.html, which is resolved against the page's folder news/ and takes the place of
    // index-3.html#item-22.
    QCOMPARE(links, QStringList({"https://bakery.example/news/index.html#item-20",
                                 "https://bakery.example/news/index-2.html#item-21",
                                 "https://bakery.example/news/hours.html",
                                 "https://bakery.example/news/index-4.html#item-23"}));
}

// With the page template gone, the further list pages and the item pages are left out of the build
// altogether, unlike with an unreadable item template, where each page is listed with its failure.
// Otherwise item pages could go up whose links lead to list pages that do not exist.
void TestItemPages::pageThatCannotBePublishedTakesItsPagesAlong() {
    useItemPages(2);
    // The page template cannot be read: no list page and no item page goes up.
    QVERIFY(QFile::remove(QStringLiteral("tpl/page.htm")));
    const SiteBuild site = buildSite();
    for (const PublishFile& file : site.files)
        QVERIFY2(file.remotePath != QStringLiteral("news/index-2.html") &&
                     !file.remotePath.startsWith(QStringLiteral("news/posts/")),
                 qPrintable(file.remotePath));
}

QTEST_GUILESS_MAIN(TestItemPages)
#include "tst_item_pages.moc"
