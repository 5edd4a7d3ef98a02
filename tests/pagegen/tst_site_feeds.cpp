// A site with an address gets sitemap.xml, robots.txt and its pages' feeds: checked with the
// sitemaps.org schema (xmllint) and a real feed reader library (feedparser), across builds.
#include "feed_site_fixture.h"
#include "page_builder.h"
#include "site_build.h"

#include <QUrl>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {
// Noon UTC on 10 May 2026, the moment most builds here are made at. The expected dates follow from
// it: 2026-05-10 in the sitemap, 2026-05-10T12:00:00Z for an entry without a date of its own, and
// 2026-05-15 for a build made with addDays(5).
const QDateTime FirstBuild = QDateTime(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);
} // namespace

// Each test starts from a newly written site in a folder of its own, edits table_ if it needs to,
// calls build() and then looks at the result through bytesOf(), or through saved() where an
// outside tool has to read a file from disk. Builds made within one test share the folder that
// dates are remembered in, which is what the tests with two builds rely on.
class TestSiteFeeds : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void producesSitemapRobotsAndFeeds();
    void sitemapValidatesAndNamesEveryPage();
    void sitemapSchemaRefusesAPageWithoutAddress();
    void feedsReadAsMeant_data();
    void feedsReadAsMeant();
    void unchangedSiteKeepsItsBytes();
    void editedItemKeepsItsIdAndOnlyItsPageChanges();
    void leftOutPageIsNotInTheSitemap();
    void mostEntries();
    void noAddressNoFiles();
    void baseUrlTakesThePlaceOfTheAddress();
    void staticRobotsIsTheUsersOwn();
    void feedNameTakenByAPageFails();
    void feedLinksArePercentEncoded_data();
    void feedLinksArePercentEncoded();
    void feedNeverTakesAGeneratedName_data();
    void feedNeverTakesAGeneratedName();
    void feedTakesTheNameOfAStaticFile();
    void dryRunRemembersNothing();
    void feedLinksComeOnlyFromTheTemplate();
    void everyPageLeftOutMakesNoSitemap();
    void linkThatLeadsNowhereGivesWayToThePage();

private:
    // An empty baseUrl leaves the address stored with the site in force.
    SiteBuild build(const QDateTime& now, bool remember = true, const QString& baseUrl = {});
    QString saved(const SiteBuild& site, const QString& remotePath);
    QByteArray bytesOf(const SiteBuild& site, const QString& remotePath);

    // Qt Test runs all tests on one object, so this table outlives each of them. Edits made by one
    // test are followed by another FeedSite::write() in init() before the next.
    StructureTable table_;
    // Holds the site's files, the remembered dates, and the copies that saved() makes. Giving it a
    // new value in init() deletes the folder of the test before.
    std::unique_ptr<QTemporaryDir> work_;
    QString previousDir_;
    // Every build a test has made. A failed QCOMPARE returns from the test at once, so removal
    // cannot be left to the end of the test body; cleanup() does it from this list.
    QList<SiteBuild> builds_;
};

// Runs before every test function and again before every data row, so rows do not see each other's
// edits or remembered dates.
void TestSiteFeeds::init() {
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
    FeedSite::write(work_->path(), table_);
    // Must be read before the next line changes the current folder, or cleanup() would have
    // nothing to go back to.
    previousDir_ = QDir::currentPath();
    // The tests with a static folder create it below work_ but name it to the site only as
    // "static", a relative path.
    QDir::setCurrent(work_->path());
}

// Leaves the temporary folder before the next init() deletes it; some platforms refuse to delete a
// folder that is still the current one.
void TestSiteFeeds::cleanup() {
    for (const SiteBuild& site : builds_)
        RemoveSiteBuild(site);
    // The object lives on, so without this the next cleanup() would remove the same builds a
    // second time.
    builds_.clear();
    QDir::setCurrent(previousDir_);
}

// Folder and key of the remembered dates are the same for every build of a test, so a later build
// can find what an earlier one stored. The folder lies in work_, so each test begins with no
// memory. The moment of the build is passed in and not taken from the clock, which keeps expected
// dates fixed.
SiteBuild TestSiteFeeds::build(const QDateTime& now, bool remember, const QString& baseUrl) {
    SiteFilesOptions options;
    options.datesFolder = work_->filePath(QStringLiteral("memory"));
    options.datesKey = QStringLiteral("test#site");
    options.now = now;
    options.remember = remember;
    options.baseUrl = baseUrl;
    // Listed before anything is checked, so that cleanup() also finds a build whose test fails.
    builds_ << BuildSite(table_, FeedSite::SiteId, 0, options);
    return builds_.last();
}

// Copies a produced file out of the build under its own name, for the tools to read.
QString TestSiteFeeds::saved(const SiteBuild& site, const QString& remotePath) {
    // The remote path is kept below "out/", so news/atom.xml becomes out/news/atom.xml. A file
    // that was not built still gets a copy, holding the placeholder from bytesOf(), which the
    // reading tool then has to cope with.
    const QString path = work_->filePath(QStringLiteral("out/") + remotePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Two builds in one test may save the same name, and the later copy takes the place of the
    // earlier. Whoever compares them must read the first before saving the second.
    QFile::remove(path);
    WriteFixture(path, bytesOf(site, remotePath));
    return path;
}

// Several entries may carry the same remote path, for example a static file that was skipped and
// the feed sent in its stead. Entries with a failure or a skip reason are passed over, and the
// first one left supplies the bytes.
QByteArray TestSiteFeeds::bytesOf(const SiteBuild& site, const QString& remotePath) {
    for (const PublishFile& file : site.files)
        if (file.remotePath == remotePath && file.failure.isEmpty() && file.skipped.isEmpty())
            return FileBytes(file.localPath);
    // Text that no built file holds, so a comparison with real content fails and shows why. Two
    // missing files compare equal, though, and a search for something that must be absent
    // succeeds, so such tests need a further check.
    return QByteArray("<not built>");
}

void TestSiteFeeds::producesSitemapRobotsAndFeeds() {
    const SiteBuild site = build(FirstBuild);
    // The order counts, since lists are compared element by element: the RSS feed, the Atom feed,
    // the sitemap, then robots.txt.
    const QStringList produced{"news/feed.xml", "news/atom.xml", "sitemap.xml", "robots.txt"};
    QCOMPARE(site.producedFiles, produced);
    QStringList names;
    for (const PublishFile& file : site.files) {
        QVERIFY2(file.failure.isEmpty(), qPrintable(file.failure));
        names << file.remotePath;
    }
    // The pages come first in the upload list and the produced files follow, with nothing else in
    // between or after.
    QCOMPARE(names, QStringList({"index.html", "about.html", "news/index.html"}) + produced);
    QCOMPARE(
        bytesOf(site, "robots.txt"),
        QByteArray("User-agent: *\nAllow: /\n\nSitemap: https://bakery.example/sitemap.xml\n"));
    // The built news page announces its feeds, beside it.
    const QByteArray page = bytesOf(site, "news/index.html");
    // The links are relative to the page: news/index.html names feed.xml, not news/feed.xml. The
    // RSS link stands before the Atom one, and each line ends in CRLF.
    QVERIFY2(page.contains("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"News\" "
                           "href=\"feed.xml\">\r\n<link rel=\"alternate\" "
                           "type=\"application/atom+xml\" title=\"News\" href=\"atom.xml\">\r\n"),
             page.constData());
    // A page without feeds has nothing where the marker stood.
    QVERIFY(bytesOf(site, "index.html").startsWith("<html>\r\n<head>\r\n\r\n</head>\r\n"));
}

void TestSiteFeeds::sitemapValidatesAndNamesEveryPage() {
    const SiteBuild site = build(FirstBuild);
    const QString path = saved(site, "sitemap.xml");
    // SitemapProblems() gives an empty text for a valid file; comparing with QString() prints the
    // problems when there are some.
    QCOMPARE(SitemapProblems(path), QString());
    const QString xml = QString::fromUtf8(FileBytes(path));
    // Address and date are searched as one text, line break and indent included, so the date is
    // known to belong to that very page.
    for (const char* page : {"index.html", "about.html", "news/index.html"})
        QVERIFY2(xml.contains(QStringLiteral("<loc>https://bakery.example/%1</loc>\n  "
                                             "<lastmod>2026-05-10</lastmod>")
                                  .arg(QLatin1String(page))),
                 qPrintable(xml));
    // The loop shows that the three pages are there; the count shows that nothing else is, such as
    // a feed.
    QCOMPARE(xml.count(QStringLiteral("<url>")), 3);
}

void TestSiteFeeds::sitemapSchemaRefusesAPageWithoutAddress() {
    // The check itself can fail: a sitemap whose entry lacks its <loc> does not validate.
    const SiteBuild site = build(FirstBuild);
    QByteArray broken = bytesOf(site, "sitemap.xml");
    // If the sitemap were written differently and this text not found, nothing would be removed,
    // the file would stay valid and the check below would fail. The address must therefore match
    // the sitemap to the letter.
    broken.replace("<loc>https://bakery.example/about.html</loc>", "");
    const QString path = work_->filePath(QStringLiteral("broken.xml"));
    WriteFixture(path, broken);
    QVERIFY(!SitemapProblems(path).isEmpty());
}

// Both formats go through the same expectations; only the file and the version name that
// feedparser reports differ.
void TestSiteFeeds::feedsReadAsMeant_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("version");
    QTest::newRow("rss") << "news/feed.xml"
                         << "rss20";
    QTest::newRow("atom") << "news/atom.xml"
                          << "atom10";
}

void TestSiteFeeds::feedsReadAsMeant() {
    QFETCH(QString, file);
    QFETCH(QString, version);
    const SiteBuild site = build(FirstBuild);
    const QJsonObject feed = ReadFeed(saved(site, file));
    // On failure the whole parsed feed is printed, which shows what the reader made of it.
    QVERIFY2(feed.value("wellFormed").toBool(), qPrintable(QJsonDocument(feed).toJson()));
    QCOMPARE(feed.value("version").toString(), version);
    QCOMPARE(feed.value("title").toString(), QStringLiteral("Bakery - News"));
    QCOMPARE(feed.value("link").toString(),
             QStringLiteral("https://bakery.example/news/index.html"));
    const QJsonArray entries = feed.value("entries").toArray();
    // The intro is of another type: three news items make three entries, in the page's order.
    QCOMPARE(entries.size(), 3);
    const QString page = QStringLiteral("https://bakery.example/news/index.html");
    // The link is a QString because two of the three are put together from the page's address at
    // run time.
    struct Expected {
        const char* title;
        QString link;
        const char* date;
        const char* html;
    };
    // Values as the reader hands them out, so the ampersand and the markup are already unescaped.
    // Only the second item has a link of its own; the others lead to their place on the news page.
    const QList<Expected> expected = {
        {"Tarts & buns", page + "#item-21", "2026-05-03T00:00:00Z",
         "<p>Our <b>spring</b> favourite.</p>"},
        {"New hours", QStringLiteral("https://bakery.example/news/hours.html"),
         "2026-04-12T00:00:00Z", "<p>Open on Sundays.</p>"},
        // "soon" is no date: the entry is dated when it first appeared.
        {"Baking class", page + "#item-23", "2026-05-10T12:00:00Z", "<p>Shape a pretzel.</p>"},
    };
    for (int k = 0; k < 3; ++k) {
        const QJsonObject entry = entries.at(k).toObject();
        // The id is made from the page's address and the item's number, whatever the link is. For
        // k = 1 it ends in #item-22, although that entry links to news/hours.html.
        QCOMPARE(entry.value("id").toString(), page + QStringLiteral("#item-%1").arg(21 + k));
        QCOMPARE(entry.value("title").toString(), QString::fromUtf8(expected[k].title));
        QCOMPARE(entry.value("link").toString(), expected[k].link);
        QCOMPARE(entry.value("date").toString(), QString::fromLatin1(expected[k].date));
        QCOMPARE(entry.value("html").toString(), QString::fromUtf8(expected[k].html));
    }
}

void TestSiteFeeds::unchangedSiteKeepsItsBytes() {
    const SiteBuild first = build(FirstBuild);
    // Nine days on with an untouched table. The bytes can only match if dates come from what the
    // first build remembered and not from the new moment.
    const SiteBuild later = build(FirstBuild.addDays(9));
    for (const QString& name : first.producedFiles) {
        QCOMPARE(bytesOf(later, name), bytesOf(first, name));
        // Without this, a file missing from both builds would pass as unchanged, since bytesOf()
        // gives the same placeholder twice.
        QVERIFY(!bytesOf(first, name).startsWith("<not built>"));
    }
}

void TestSiteFeeds::editedItemKeepsItsIdAndOnlyItsPageChanges() {
    const SiteBuild first = build(FirstBuild);
    const QJsonObject before = ReadFeed(saved(first, "news/atom.xml"));
    // In a news item Values[0] is the title and Values[2] the text. The text changes in item 23,
    // the one without a usable date, and the title in item 21.
    table_.findForEdit(FeedSite::FirstNewsId + 2)->Values[2] = QStringLiteral("<p>Now booked.</p>");
    table_.findForEdit(FeedSite::FirstNewsId)->Values[0] = QStringLiteral("Tarts are back");
    const SiteBuild edited = build(FirstBuild.addDays(5));
    for (const char* file : {"news/atom.xml", "news/feed.xml"}) {
        // The old entries are read before the new file is saved, because both copies go to the
        // same path below "out/".
        const QJsonArray was = ReadFeed(saved(first, file)).value("entries").toArray();
        const QJsonArray is = ReadFeed(saved(edited, file)).value("entries").toArray();
        QCOMPARE(is.size(), was.size());
        for (int k = 0; k < is.size(); ++k) {
            QCOMPARE(is.at(k).toObject().value("id"), was.at(k).toObject().value("id"));
            // The undated entry keeps the moment it first appeared.
            QCOMPARE(is.at(k).toObject().value("date"), was.at(k).toObject().value("date"));
        }
        QCOMPARE(is.at(0).toObject().value("title").toString(), QStringLiteral("Tarts are back"));
        QCOMPARE(is.at(2).toObject().value("html").toString(),
                 QStringLiteral("<p>Now booked.</p>"));
    }
    QVERIFY(!before.isEmpty());
    // The edits touch items of the news page only, so just that page moves on to 15 May, five days
    // after the first build.
    const QString sitemap = QString::fromUtf8(bytesOf(edited, "sitemap.xml"));
    QVERIFY2(sitemap.contains("<loc>https://bakery.example/news/index.html</loc>\n  "
                              "<lastmod>2026-05-15</lastmod>"),
             qPrintable(sitemap));
    // The home page came out the same and keeps 10 May, although it was built again.
    QVERIFY2(sitemap.contains("<loc>https://bakery.example/index.html</loc>\n  "
                              "<lastmod>2026-05-10</lastmod>"),
             qPrintable(sitemap));
}

void TestSiteFeeds::leftOutPageIsNotInTheSitemap() {
    SetSetting(*table_.findForEdit(FeedSite::AboutId), SettingLeaveOutOfSitemap,
               QStringLiteral("1"));
    const SiteBuild site = build(FirstBuild);
    const QString path = saved(site, "sitemap.xml");
    QCOMPARE(SitemapProblems(path), QString());
    const QByteArray xml = FileBytes(path);
    QVERIFY(!xml.contains("about.html"));
    QVERIFY(xml.contains("https://bakery.example/index.html"));
    // The page itself is still built and published.
    QVERIFY(bytesOf(site, "about.html").startsWith("<html>"));
}

void TestSiteFeeds::mostEntries() {
    FeedSettings feed = FeedSettingsOf(*table_.find(FeedSite::NewsId));
    // The stored settings are read, one field is changed and the whole is stored again, so the
    // rest of the fixture's feed settings stays as it was.
    feed.maxEntries = 2;
    StoreFeedSettings(*table_.findForEdit(FeedSite::NewsId), feed);
    const SiteBuild site = build(FirstBuild);
    const QJsonArray entries = ReadFeed(saved(site, "news/feed.xml")).value("entries").toArray();
    QCOMPARE(entries.size(), 2);
    // The limit keeps entries from the top of the page's order: with 2 of 3, the last one left is
    // "New hours" and "Baking class" drops out.
    QCOMPARE(entries.at(1).toObject().value("title").toString(), QStringLiteral("New hours"));
}

void TestSiteFeeds::noAddressNoFiles() {
    SetSetting(*table_.findForEdit(FeedSite::SiteId), SettingSiteAddress, QString());
    const SiteBuild site = build(FirstBuild);
    QVERIFY(site.producedFiles.isEmpty());
    // The three pages are still built; only the files that need a full address are missing.
    QCOMPARE(site.files.size(), 3);
}

void TestSiteFeeds::baseUrlTakesThePlaceOfTheAddress() {
    // This address has a folder and a closing slash. The folder must show up in every address, and
    // the slash must not be doubled.
    const SiteBuild site = build(FirstBuild, true, QStringLiteral("https://staging.example/b/"));
    const QByteArray sitemap = bytesOf(site, "sitemap.xml");
    QVERIFY(sitemap.contains("<loc>https://staging.example/b/news/index.html</loc>"));
    // No trace of the stored address may remain, or the sitemap would name pages on two hosts.
    QVERIFY(!sitemap.contains("bakery.example"));
    QVERIFY(bytesOf(site, "news/atom.xml")
                .contains("https://staging.example/b/news/index.html#item-21"));
}

void TestSiteFeeds::staticRobotsIsTheUsersOwn() {
    QDir(work_->path()).mkpath(QStringLiteral("static"));
    WriteFixture(work_->filePath(QStringLiteral("static/robots.txt")), "User-agent: *\n");
    // The Template of the site's own item names the folder of static files.
    table_.findForEdit(FeedSite::SiteId)->Template = QStringLiteral("static");
    const SiteBuild site = build(FirstBuild);
    // producedFiles lists only what the build generates. The user's robots.txt is uploaded too,
    // but as a static file, so it is found through site.files alone.
    QVERIFY(!site.producedFiles.contains(QStringLiteral("robots.txt")));
    QCOMPARE(bytesOf(site, "robots.txt"), QByteArray("User-agent: *\n"));
    QVERIFY(site.producedFiles.contains(QStringLiteral("sitemap.xml")));
}

void TestSiteFeeds::feedNameTakenByAPageFails() {
    FeedSettings feed = FeedSettingsOf(*table_.find(FeedSite::NewsId));
    // The feed lies beside its page, so this name makes both want news/index.html.
    feed.rssFile = QStringLiteral("index.html");
    StoreFeedSettings(*table_.findForEdit(FeedSite::NewsId), feed);
    const SiteBuild site = build(FirstBuild);
    QString failure;
    // The page and the refused feed are two entries with one remote path; only the one with a
    // failure is wanted here, which is the one bytesOf() passes over.
    for (const PublishFile& file : site.files)
        if (file.remotePath == QLatin1String("news/index.html") && !file.failure.isEmpty())
            failure = file.failure;
    QCOMPARE(failure, QStringLiteral("Another file of the site is uploaded as 'news/index.html'."));
    // The page itself is not replaced.
    QVERIFY(bytesOf(site, "news/index.html").startsWith("<html>"));
}

void TestSiteFeeds::feedLinksArePercentEncoded_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("href");
    QTest::newRow("hash") << "x#y.xml"
                          << "x%23y.xml";
    // The percent sign itself has to be encoded. Left alone, "%41" would be decoded to "A" and the
    // link would ask for another file.
    QTest::newRow("percent and question mark") << "p%41?.xml"
                                               << "p%2541%3F.xml";
    QTest::newRow("space and ampersand") << "a b&c.xml"
                                         << "a%20b%26c.xml";
    // Unencoded, "rss:1.xml" would be read as an address with the scheme "rss" and not as a file
    // beside the page.
    QTest::newRow("colon, not a scheme") << "rss:1.xml"
                                         << "rss%3A1.xml";
    // The slash between folder and file stays as it is, while the space and the hash in the file
    // name are encoded.
    QTest::newRow("in a folder") << "feeds/new #1.xml"
                                 << "feeds/new%20%231.xml";
}

// The link in the page leads to the feed's own file, whatever its name holds, as the address
// the feed gives for itself does.
void TestSiteFeeds::feedLinksArePercentEncoded() {
    QFETCH(QString, name);
    QFETCH(QString, href);
    FeedSettings feed = FeedSettingsOf(*table_.find(FeedSite::NewsId));
    // With Atom off, the RSS link is the only feed link in the page.
    feed.atom = false;
    feed.rssFile = name;
    StoreFeedSettings(*table_.findForEdit(FeedSite::NewsId), feed);
    const SiteBuild site = build(FirstBuild);
    const QByteArray page = bytesOf(site, "news/index.html");
    const QByteArray link =
        "type=\"application/rss+xml\" title=\"News\" href=\"" + href.toUtf8() + "\">";
    QVERIFY2(page.contains(link), page.constData());
    const QString file = QStringLiteral("/news/") + name;
    const QUrl pageUrl(QStringLiteral("https://bakery.example/news/index.html"));
    // Resolves the link against the page as a browser does and decodes the path: p%2541%3F.xml
    // must come back as /news/p%41?.xml. Strict mode rejects an href that is not properly encoded.
    QCOMPARE(pageUrl.resolved(QUrl(href, QUrl::StrictMode)).path(QUrl::FullyDecoded), file);

    const QByteArray rss = bytesOf(site, "news/" + name);
    const QByteArray self = "<atom:link href=\"";
    // When the text is missing, indexOf() gives -1 and from becomes 16, one less than the 17
    // characters searched for. The next line tells the two cases apart by that.
    const qsizetype from = rss.indexOf(self) + self.size();
    QVERIFY2(from >= self.size(), rss.constData());
    // Takes everything up to the closing quote and undoes the XML escape of the ampersand, which
    // belongs to the file and not to the address.
    const QString address =
        QString::fromUtf8(rss.mid(from, rss.indexOf('"', from) - from)).replace("&amp;", "&");
    QCOMPARE(QUrl(address, QUrl::StrictMode).path(QUrl::FullyDecoded), file);
}

void TestSiteFeeds::feedNeverTakesAGeneratedName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ownRobots");
    QTest::newRow("robots.txt") << "robots.txt" << false;
    QTest::newRow("sitemap.xml") << "sitemap.xml" << false;
    // Here the static file already takes the place of the generated robots.txt, and the feed must
    // be refused all the same.
    QTest::newRow("robots.txt, the static folder has one") << "robots.txt" << true;
}

// The site's robots.txt and sitemap keep their names: a feed named so is refused, and says so.
void TestSiteFeeds::feedNeverTakesAGeneratedName() {
    QFETCH(QString, name);
    QFETCH(bool, ownRobots);
    if (ownRobots) {
        QDir(work_->path()).mkpath(QStringLiteral("static"));
        WriteFixture(work_->filePath(QStringLiteral("static/robots.txt")), "User-agent: *\n");
        table_.findForEdit(FeedSite::SiteId)->Template = QStringLiteral("static");
    }
    // The news page's feeds lie beside it, so the home page's go to the top.
    FeedSettings feed;
    feed.rss = true;
    feed.rssFile = name;
    StoreFeedSettings(*table_.findForEdit(FeedSite::HomeId), feed);
    const SiteBuild site = build(FirstBuild);
    QStringList failures;
    // All failures under the name are collected, so that a second, unexpected one would show in
    // the comparison.
    for (const PublishFile& file : site.files)
        if (file.remotePath == name && !file.failure.isEmpty())
            failures << file.failure;
    QCOMPARE(failures, QStringList{QStringLiteral("The feed of the page 'Home' cannot be published "
                                                  "as '%1': the site makes its own %1 under that "
                                                  "name.")
                                       .arg(name)});
    // The refused feed must not have displaced the rightful file: the sitemap, the user's own
    // robots.txt, or the generated one with its "Allow: /" line.
    if (name == QLatin1String("sitemap.xml"))
        QVERIFY(bytesOf(site, "sitemap.xml").contains("<urlset"));
    else if (ownRobots)
        QCOMPARE(bytesOf(site, "robots.txt"), QByteArray("User-agent: *\n"));
    else
        QVERIFY(bytesOf(site, "robots.txt").startsWith("User-agent: *\nAllow: /"));
}

// The page links to its feed, so the feed is published under its name and the static file of
// that name is left out, with the reason; no build has it the other way round.
void TestSiteFeeds::feedTakesTheNameOfAStaticFile() {
    // The path below the static folder is the path on the site, so this file would be uploaded as
    // news/feed.xml, just like the feed.
    QDir(work_->path()).mkpath(QStringLiteral("static/news"));
    WriteFixture(work_->filePath(QStringLiteral("static/news/feed.xml")), "old feed");
    table_.findForEdit(FeedSite::SiteId)->Template = QStringLiteral("static");
    const SiteBuild site = build(FirstBuild);
    QStringList entries;
    // Turns each entry under the name into one text: the reason for skipping if there is one, else
    // the failure, else "sent".
    for (const PublishFile& file : site.files)
        if (file.remotePath == QLatin1String("news/feed.xml"))
            entries << (file.skipped.isEmpty()
                            ? file.failure.isEmpty() ? QStringLiteral("sent") : file.failure
                            : file.skipped);
    // Exactly two entries, the static file's first, so the user is told about the file that stays
    // behind.
    QCOMPARE(entries, (QStringList{QStringLiteral("The feed of the page 'News' is published as "
                                                  "'news/feed.xml' instead of this static file."),
                                   QStringLiteral("sent")}));
    QVERIFY(bytesOf(site, "news/feed.xml").startsWith("<?xml"));
    QVERIFY(site.producedFiles.contains(QStringLiteral("news/feed.xml")));
    QVERIFY(bytesOf(site, "news/index.html").contains("href=\"feed.xml\""));
}

void TestSiteFeeds::dryRunRemembersNothing() {
    // The same settings as any other build but with remember off, so it must leave no dates for
    // the next one.
    build(FirstBuild, false);
    // Nothing was remembered, so a later build dates the pages by its own day.
    const SiteBuild later = build(FirstBuild.addDays(3));
    // Three days after 10 May. Had the dry run stored its dates, the unchanged pages would still
    // carry 2026-05-10.
    QVERIFY(bytesOf(later, "sitemap.xml").contains("<lastmod>2026-05-13</lastmod>"));
    QVERIFY(!bytesOf(later, "sitemap.xml").contains("<lastmod>2026-05-10</lastmod>"));
}

void TestSiteFeeds::feedLinksComeOnlyFromTheTemplate() {
    // A value that holds the marker reaches the page as it is, as values with markers do.
    table_.findForEdit(FeedSite::IntroItemId)->Values[0] = QStringLiteral("<!--VLRO:FEEDLINKS-->");
    const PageText page = BuildPageText(table_, FeedSite::NewsId);
    QVERIFY(page.found);
    // Two links, RSS and Atom, from the marker in the template. If the marker in the item's value
    // were replaced as well, there would be four.
    QCOMPARE(page.text.count(QStringLiteral("<link rel=\"alternate\"")), 2);
    QVERIFY(page.text.contains(QStringLiteral("<p><!--VLRO:FEEDLINKS--></p>")));
}

void TestSiteFeeds::everyPageLeftOutMakesNoSitemap() {
    // An empty sitemap would not validate, and robots would be sent to nothing.
    for (const qint32 page : {FeedSite::HomeId, FeedSite::AboutId, FeedSite::NewsId})
        SetSetting(*table_.findForEdit(page), SettingLeaveOutOfSitemap, QStringLiteral("1"));
    const SiteBuild site = build(FirstBuild);
    // robots.txt goes together with the sitemap, while the feeds stay: leaving a page out of the
    // sitemap does not switch off its feeds.
    QCOMPARE(site.producedFiles, QStringList({"news/feed.xml", "news/atom.xml"}));
}

void TestSiteFeeds::linkThatLeadsNowhereGivesWayToThePage() {
    // Values[3] is the item's link. A script address is not used, and the entry falls back to the
    // item's place on the news page.
    table_.findForEdit(FeedSite::FirstNewsId + 1)->Values[3] =
        QStringLiteral("javascript:alert(1)");
    // Here the value is a whole anchor element. The address is taken from its href, and the space
    // in it is encoded as %20.
    table_.findForEdit(FeedSite::FirstNewsId + 2)->Values[3] =
        QStringLiteral("<a href=\"https://elsewhere.example/a b\">there</a>");
    const SiteBuild site = build(FirstBuild);
    const QJsonArray entries = ReadFeed(saved(site, "news/feed.xml")).value("entries").toArray();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(1).toObject().value("link").toString(),
             QStringLiteral("https://bakery.example/news/index.html#item-22"));
    QCOMPARE(entries.at(2).toObject().value("link").toString(),
             QStringLiteral("https://elsewhere.example/a%20b"));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSiteFeeds)
#include "tst_site_feeds.moc"
