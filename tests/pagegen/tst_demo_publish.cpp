// The demo compilation published to a local FTP server (pyftpdlib on 127.0.0.1): its pages, its
// sitemap, robots.txt and the news feeds go up; a second publish with nothing changed sends
// nothing.
#include "cli_run.h"
#include "compilation_file.h"
#include "feed_site_fixture.h"
#include "local_servers.h"
#include "record_settings.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {
const QString User = QStringLiteral("demo");
const QString Password = QStringLiteral("Pw-for-tests-1");

} // namespace

class TestDemoPublish : public QObject {
    Q_OBJECT
private slots:
    void publishesSitemapAndFeedsOnlyWhenChanged();

private:
    CliRun publish(const QString& compilation, const QByteArray& epoch);
    std::unique_ptr<QTemporaryDir> work_;
};

CliRun TestDemoPublish::publish(const QString& compilation, const QByteArray& epoch) {
    CliSetting setting;
    setting.environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(epoch));
    setting.environment.insert(QStringLiteral("XDG_DATA_HOME"),
                               work_->filePath(QStringLiteral("data")));
    setting.environment.insert(QStringLiteral("VELLARO_FTP_PASSWORD"), Password);
    // The demo names its templates relative to its own folder; this copy of it lies elsewhere.
    setting.workingDirectory = QStringLiteral(VELLARO_SOURCE_DIR "/examples/demo");
    setting.timeoutMs = 120000;
    return RunCli({"publish", compilation, "--site", "Harbour Lane Bakery"}, setting);
}

void TestDemoPublish::publishesSitemapAndFeedsOnlyWhenChanged() {
    work_ = std::make_unique<QTemporaryDir>();
    QTemporaryDir root;
    QVERIFY(work_->isValid() && root.isValid());
    PyFtpdServer server;
    QVERIFY(server.start(root.path(), User, Password));

    // The demo as shipped, with its site pointed at the local server.
    StructureTable table;
    QString message;
    QVERIFY2(LoadCompilation(table, QStringLiteral(VELLARO_SOURCE_DIR "/examples/demo/demo.vl"),
                             FormatV12, nullptr, &message),
             qPrintable(message));
    StructRecord* site = nullptr;
    for (int p = 1; p <= table.StructureCount(); ++p)
        if (table.record(p).Kind == StructKind::Site)
            site = &table.edit(p);
    QVERIFY(site);
    QCOMPARE(SiteAddress(*site), QStringLiteral("https://harbourlane.example/"));
    site->FtpTarget = QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port());
    site->FtpPort = 0;
    const QString compilation = work_->filePath(QStringLiteral("demo.vl"));
    QVERIFY2(SaveCompilation(table, compilation, nullptr, &message), qPrintable(message));

    const CliRun first = publish(compilation, "1778414400");
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    const QStringList uploaded = SortedLinesStartingWith(first.out, "uploaded");
    // Three list pages of the home page, the news items' own pages and the files of the site.
    QCOMPARE(uploaded.size(), 20);
    for (const char* path : {"about.htm", "atom.xml", "feed.xml", "index.htm", "index-2.htm",
                             "index-3.htm", "robots.txt", "sitemap.xml",
                             "news/creme-brulee-tarts-are-back.htm", "news/new-opening-hours.htm"})
        QVERIFY2(uploaded.contains(QString::fromLatin1(path)), path);
    const QString www = root.filePath(QStringLiteral("www/"));
    QCOMPARE(SitemapProblems(www + "sitemap.xml"), QString());
    QVERIFY(FileBytes(www + "robots.txt")
                .endsWith("Sitemap: https://harbourlane.example/sitemap.xml\n"));
    for (const char* feedFile : {"feed.xml", "atom.xml"}) {
        const QJsonObject feed = ReadFeed(www + QLatin1String(feedFile));
        QVERIFY2(feed.value("wellFormed").toBool(), qPrintable(QJsonDocument(feed).toJson()));
        const QJsonArray entries = feed.value("entries").toArray();
        // The twelve news items; the introduction is of another type.
        QCOMPARE(entries.size(), 12);
        // Each links to its own page.
        QCOMPARE(
            entries.at(0).toObject().value("link").toString(),
            QStringLiteral("https://harbourlane.example/news/creme-brulee-tarts-are-back.htm"));
        QCOMPARE(entries.at(0).toObject().value("title").toString(),
                 QStringLiteral("Cr\u00e8me brul\u00e9e tarts are back"));
        // "3 May" without a year, read on 10 May 2026.
        QCOMPARE(entries.at(0).toObject().value("date").toString(),
                 QStringLiteral("2026-05-03T00:00:00Z"));
    }
    QVERIFY(FileBytes(www + "index.htm")
                .contains("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Home\" "
                          "href=\"feed.xml\">"));

    // Ten days later, nothing changed: nothing goes up.
    const CliRun second = publish(compilation, "1779278400");
    QVERIFY2(second.exitCode == 0, qPrintable(second.out + second.err));
    QVERIFY2(SortedLinesStartingWith(second.out, "uploaded").isEmpty(), qPrintable(second.out));
    QCOMPARE(SortedLinesStartingWith(second.out, "unchanged").size(), 20);
}

QTEST_GUILESS_MAIN(TestDemoPublish)
#include "tst_demo_publish.moc"
