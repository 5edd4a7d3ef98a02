// Item pages and list pages published to a local FTP server (pyftpdlib on 127.0.0.1): they go up
// with the pages, only when changed; an item whose address changed is removed at its old address
// with --delete, and kept there without it; --dry-run lists them.
#include "cli_run.h"
#include "compilation_file.h"
#include "feed_site_fixture.h"
#include "item_page_settings.h"
#include "local_servers.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {
// Both ends use these values: the server is started with them, the site record carries the user
// name, and the password reaches the program through its environment.
const QString User = QStringLiteral("pages");
const QString Password = QStringLiteral("Pw-for-tests-2");
} // namespace

class TestItemPagesPublish : public QObject {
    Q_OBJECT
private slots:
    void changedAddressIsRemovedWithDelete();

private:
    CliRun publish(const QStringList& options);
    void save(StructureTable& table);
    std::unique_ptr<QTemporaryDir> work_;
};

// Runs the program's publish command in the work folder and waits for its result. The relative
// name "site.vl" resolves there, which is where save() writes it, so a change to the table must be
// saved before the next call can publish it.
CliRun TestItemPagesPublish::publish(const QStringList& options) {
    CliSetting setting;
    // Pages carry their build moment, so a fixed one keeps an untouched page byte for byte the
    // same from run to run; otherwise "unchanged" could not be expected below.
    setting.environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1778414400"));
    // What the program keeps under its data folder stays in the work folder and is shared by the
    // runs of the test.
    setting.environment.insert(QStringLiteral("XDG_DATA_HOME"),
                               work_->filePath(QStringLiteral("data")));
    setting.environment.insert(QStringLiteral("VELLARO_FTP_PASSWORD"), Password);
    setting.workingDirectory = work_->path();
    setting.timeoutMs = 120000;
    return RunCli(QStringList{"publish", "site.vl", "--site", "Bakery"} + options, setting);
}

void TestItemPagesPublish::save(StructureTable& table) {
    QString message;
    QVERIFY2(SaveCompilation(table, work_->filePath("site.vl"), nullptr, &message),
             qPrintable(message));
}

// Four runs against the same server, each building on what the one before left there: a dry run, a
// first upload, a run after a rename, and a run with --delete.
void TestItemPagesPublish::changedAddressIsRemovedWithDelete() {
    work_ = std::make_unique<QTemporaryDir>();
    QTemporaryDir root;
    QVERIFY(work_->isValid() && root.isValid());
    PyFtpdServer server;
    // The server's root is a local folder, so what was uploaded can be checked as plain files.
    QVERIFY(server.start(root.path(), User, Password));

    StructureTable table;
    FeedSite::write(work_->path(), table);
    WriteFixture(work_->filePath(QStringLiteral("tpl/post.htm")),
                 "<html>\r\n<h1><!--VLRO:title--></h1>\r\n</html>\r\n");
    ItemPageSettings settings;
    settings.templatePath = QStringLiteral("tpl/post.htm");
    settings.folder = QStringLiteral("posts");
    StoreItemPageSettings(*table.findForEdit(FeedSite::NewsTypeId), settings);
    // With two items to a list page, the three news items need a second one, news/index-2.html.
    SetItemsPerListPage(*table.findForEdit(FeedSite::NewsId), 2);
    StructRecord* site = table.findForEdit(FeedSite::SiteId);
    site->FtpTarget = QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port());
    site->FtpUser = User;
    save(table);

    const QStringList pages{"news/index-2.html", "news/posts/baking-class.html",
                            "news/posts/new-hours.html", "news/posts/tarts-buns.html"};
    const CliRun dryRun = publish({"--dry-run"});
    QVERIFY2(dryRun.exitCode == 0, qPrintable(dryRun.out + dryRun.err));
    for (const QString& page : pages)
        QVERIFY2(SortedLinesStartingWith(dryRun.out, "to upload").contains(page),
                 qPrintable(page + u'\n' + dryRun.out));
    // The dry run names the page but must leave nothing on the server.
    QVERIFY(!QFile::exists(root.filePath("www/news/index-2.html")));

    const CliRun first = publish({});
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    const QString www = root.filePath(QStringLiteral("www/"));
    for (const QString& page : pages) {
        QVERIFY2(SortedLinesStartingWith(first.out, "uploaded").contains(page), qPrintable(page));
        QVERIFY(QFile::exists(www + page));
    }
    QVERIFY(FileBytes(www + "news/posts/new-hours.html").contains("<h1>New hours</h1>"));

    // Renamed: the item's address changes, and the list page that links to it.
    table.findForEdit(FeedSite::FirstNewsId + 1)->Values[0] = QStringLiteral("Summer hours");
    save(table);
    const CliRun kept = publish({});
    QVERIFY2(kept.exitCode == 0, qPrintable(kept.out + kept.err));
    // The whole list is compared, so a page uploaded without need fails the test too. The helper
    // sorts, so the order here is alphabetical and says nothing about the order of upload.
    QCOMPARE(SortedLinesStartingWith(kept.out, "uploaded"),
             QStringList({"news/atom.xml", "news/feed.xml", "news/index-2.html",
                          "news/posts/summer-hours.html", "sitemap.xml"}));
    QVERIFY(SortedLinesStartingWith(kept.out, "unchanged").contains("news/posts/tarts-buns.html"));
    // Without --delete the old page stays, and the run says so.
    QVERIFY(QFile::exists(www + "news/posts/new-hours.html"));
    QVERIFY2(kept.out.contains(QStringLiteral("news/posts/new-hours.html")), qPrintable(kept.out));

    // The table was not changed or saved since the last run, so the option alone makes the
    // difference: one page removed, none uploaded.
    const CliRun removed = publish({"--delete"});
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.out + removed.err));
    QCOMPARE(SortedLinesStartingWith(removed.out, "removed"),
             QStringList{"news/posts/new-hours.html"});
    QVERIFY(!QFile::exists(www + "news/posts/new-hours.html"));
    QVERIFY(QFile::exists(www + "news/posts/summer-hours.html"));
    QVERIFY(SortedLinesStartingWith(removed.out, "uploaded").isEmpty());
}

QTEST_GUILESS_MAIN(TestItemPagesPublish)
#include "tst_item_pages_publish.moc"
