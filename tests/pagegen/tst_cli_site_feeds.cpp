// The companion's build --site writes the sitemap, robots.txt and feeds beside the pages, and
// rewrites them only when they changed; --base-url gives them another address.
#include "cli_run.h"
#include "feed_site_fixture.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

class TestCliSiteFeeds : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so none of them sees output
    // that another has written.
    void init();
    void buildWritesWhatChanged();
    void baseUrl();
    void badBaseUrlIsAUsageError_data();
    void badBaseUrlIsAUsageError();
    void dumpShowsSettings();

private:
    // Runs the program inside the test's folder with the given epoch, in seconds since 1970, as
    // its date.
    CliRun cli(const QStringList& arguments, const QByteArray& epoch);
    // A pointer, because init() needs a new folder each time; replacing the old object also
    // deletes its folder.
    std::unique_ptr<QTemporaryDir> work_;
};

void TestCliSiteFeeds::init() {
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
    StructureTable table;
    // The fixture gets both the folder and the table, and the table is saved afterwards as the
    // site.vl that the commands below open.
    FeedSite::write(work_->path(), table);
    QString message;
    QVERIFY2(SaveCompilation(table, work_->filePath("site.vl"), nullptr, &message),
             qPrintable(message));
}

CliRun TestCliSiteFeeds::cli(const QStringList& arguments, const QByteArray& epoch) {
    CliSetting setting;
    // SOURCE_DATE_EPOCH is the usual way to give a build a fixed date. It keeps the expected dates
    // independent of the day the test runs and lets a test pretend that time has passed.
    setting.environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(epoch));
    // What the companion remembers stays in this test's folder.
    setting.environment.insert(QStringLiteral("XDG_DATA_HOME"),
                               work_->filePath(QStringLiteral("data")));
    // Lets the arguments use plain relative names such as site.vl and out.
    setting.workingDirectory = work_->path();
    return RunCli(arguments, setting);
}

// Builds the same site twice into the same folder with different dates. The first run must write
// everything; the second shows which files are left alone when their content has not changed.
void TestCliSiteFeeds::buildWritesWhatChanged() {
    const QStringList build{"build", "site.vl", "--site", "Bakery", "--output-dir", "out"};
    // 2026-05-10 12:00 UTC.
    const CliRun first = cli(build, "1778414400");
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    const QStringList produced{"news/atom.xml", "news/feed.xml", "robots.txt", "sitemap.xml"};
    // The first run reports seven files as built, three pages and four produced files. The list is
    // sorted because the helper returns its lines sorted.
    QStringList built = QStringList({"index.html", "about.html", "news/index.html"}) + produced;
    built.sort();
    QCOMPARE(SortedLinesStartingWith(first.out, "built"), built);
    const QString out = work_->filePath(QStringLiteral("out/"));
    QCOMPARE(SitemapProblems(out + "sitemap.xml"), QString());
    QVERIFY(FileBytes(out + "sitemap.xml").contains("<lastmod>2026-05-10</lastmod>"));
    const QJsonObject rss = ReadFeed(out + "news/feed.xml");
    QCOMPARE(rss.value("version").toString(), QStringLiteral("rss20"));
    QCOMPARE(rss.value("entries").toArray().size(), 3);
    // Kept for the comparison at the end: a feed rewritten with the later date would differ in its
    // bytes.
    const QByteArray atom = FileBytes(out + "news/atom.xml");

    // Days later, nothing changed: the pages are written again, the rest is left alone.
    const CliRun second = cli(build, "1779278400");
    // The second epoch is 864000 seconds after the first, exactly ten days, so a date taken from
    // the clock would show.
    QVERIFY2(second.exitCode == 0, qPrintable(second.out + second.err));
    QCOMPARE(SortedLinesStartingWith(second.out, "unchanged"), produced);
    QCOMPARE(SortedLinesStartingWith(second.out, "built"),
             QStringList({"about.html", "index.html", "news/index.html"}));
    // The totals match the two lists above: three pages written and four produced files unchanged.
    QVERIFY(second.out.contains("3 written, 4 unchanged, 0 failed."));
    QCOMPARE(FileBytes(out + "news/atom.xml"), atom);
}

// The address given has a path and no slash at its end. The program must keep "preview" and put
// one slash between it and the file's name, in the sitemap and in robots.txt alike.
void TestCliSiteFeeds::baseUrl() {
    const CliRun staging = cli({"build", "site.vl", "--site", "2", "--output-dir", "stage",
                                "--base-url", "http://127.0.0.1:8000/preview"},
                               "1778414400");
    QVERIFY2(staging.exitCode == 0, qPrintable(staging.out + staging.err));
    const QByteArray sitemap = FileBytes(work_->filePath("stage/sitemap.xml"));
    QVERIFY2(sitemap.contains("<loc>http://127.0.0.1:8000/preview/news/index.html</loc>"),
             sitemap.constData());
    // The address must stand on the last line, with its line end, and nothing may follow it.
    QVERIFY(FileBytes(work_->filePath("stage/robots.txt"))
                .endsWith("Sitemap: http://127.0.0.1:8000/preview/sitemap.xml\n"));
}

// The first three rows hold an address that is refused for its form. The last has a well-formed
// one, so that the refusal can come only from the missing --site and --output-dir.
void TestCliSiteFeeds::badBaseUrlIsAUsageError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("not http") << QStringList{"build",      "site.vl",           "--site",
                                             "2",          "--output-dir",      "x",
                                             "--base-url", "ftp://example.org/"}
                              << "--base-url: The site address must start with http:// or "
                                 "https:// (for example https://bakery.example/).";
    // Only the start of the message is given, as the test looks for the text anywhere in the error
    // output.
    QTest::newRow("relative") << QStringList{"build",        "site.vl", "--site",     "2",
                                             "--output-dir", "x",       "--base-url", "www/"}
                              << "--base-url: The site address must start with http:// or "
                                 "https://";
    QTest::newRow("with a query")
        << QStringList{"build",        "site.vl", "--site",     "2",
                       "--output-dir", "x",       "--base-url", "https://a.example/?q=1"}
        << "--base-url: The site address must not hold a query (?) or an anchor (#).";
    QTest::newRow("without --site")
        << QStringList{"build",    "site.vl", "--page",     "3",
                       "--output", "p.html",  "--base-url", "https://a.example/"}
        << "--base-url goes with --site and --output-dir";
}

void TestCliSiteFeeds::badBaseUrlIsAUsageError() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun run = cli(arguments, "1778414400");
    // Exit code 2 is what the program returns for wrong usage.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The error must come before anything is written. "x" and "p.html" are the targets that the
    // rows name; both are checked for each row, which does no harm where a row uses just one.
    QVERIFY(!QFileInfo::exists(work_->filePath("x")));
    QVERIFY(!QFileInfo::exists(work_->filePath("p.html")));
}

void TestCliSiteFeeds::dumpShowsSettings() {
    const CliRun dump = cli({"dump", "site.vl"}, "1778414400");
    QCOMPARE(dump.exitCode, 0);
    // The closing braces are part of the text, so the settings must be the last member of the
    // record.
    QVERIFY2(dump.out.contains("\"order\": 0, \"hasPassword\": false, \"settings\": {\"1\": "
                               "\"https://bakery.example/\"}}"),
             qPrintable(dump.out));
    // Both feed formats are kept in one setting, separated by a blank.
    QVERIFY(dump.out.contains("\"settings\": {\"3\": \"rss atom\"}}"));
    // Records without settings keep their form.
    QVERIFY(dump.out.contains("\"name\": \"Home\"") &&
            !dump.out.section("\"name\": \"Home\"", 1).section(u'\n', 0, 0).contains("settings"));
}

QTEST_GUILESS_MAIN(TestCliSiteFeeds)
#include "tst_cli_site_feeds.moc"
