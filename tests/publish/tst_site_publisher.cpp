// The publisher's phases together, over a location kept in memory.
#include "memory_location.h"
#include "site_publisher.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Publishes under the same key share what is remembered; with another key the second publish of a
// test would not find the files of the first.
const QString Key = QStringLiteral("site#memory");

} // namespace

class TestSitePublisher : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so no test starts with files or a publish
    // memory left by another.
    void init();
    void secondPublishSendsOnlyWhatChanged();
    void deleteRemovesOnlyOldFilesAsSentAndOnlyAfterTheUploads();
    void dryRunConnectsNowhere();
    void unknownServerIsSentNothing();

private:
    // The files of a site with these names and bytes, written below the temporary folder.
    QList<PublishFile> site(const QMap<QString, QByteArray>& files);
    // Runs a publish; the outcome of each remote path.
    QMap<QString, FileOutcome> publish(PublishRequest request, MemoryServer& server,
                                       PublishSummary* summary = nullptr);

    // Held by pointer so that init() can replace it; the folder of the previous test is deleted
    // with its old object.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSitePublisher::init() {
    dir_ = std::make_unique<QTemporaryDir>();
}

// The digest is the content itself in hex, "home" giving "686f6d65", so equal bytes always give
// equal digests and changed bytes different ones. The map hands out its entries sorted by path, so
// css/site.css comes before index.html whatever order the test wrote them in.
QList<PublishFile> TestSitePublisher::site(const QMap<QString, QByteArray>& files) {
    QList<PublishFile> list;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        PublishFile file;
        file.remotePath = it.key();
        file.localPath = dir_->filePath(QStringLiteral("local/") + it.key());
        // Opening a file does not create its folders, and names such as "old/a.html" need one.
        QDir().mkpath(QFileInfo(file.localPath).absolutePath());
        QFile out(file.localPath);
        // QVERIFY returns without a value and cannot be used in a function that returns a list, so
        // a failed write ends the program instead.
        if (!out.open(QIODevice::WriteOnly) || out.write(it.value()) != it.value().size())
            qFatal("cannot write %s", qPrintable(file.localPath));
        file.digest = QString::fromLatin1(it.value().toHex());
        list << file;
    }
    return list;
}

// Builds a new publisher and a new PublishMemory for each call, over the same folder. Two calls in
// one test thus act like two runs of the program: the second knows of the first only through that
// folder and the server. The request is taken by value, so a test can change its own copy and
// publish again.
QMap<QString, FileOutcome> TestSitePublisher::publish(PublishRequest request, MemoryServer& server,
                                                      PublishSummary* summary) {
    SitePublisher publisher(std::move(request), PublishMemory(dir_->filePath("memory")),
                            std::make_unique<MemoryLocation>(server));
    QMap<QString, FileOutcome> outcomes;
    // The index is looked up in the publisher's own request, because the argument has been moved
    // from. The tests also read outcomes of old files by path, so that list must cover removals as
    // well as the files handed in.
    connect(&publisher, &SitePublisher::fileFinished, this,
            [&](int index, FileOutcome outcome, const QString&) {
                outcomes.insert(publisher.request().files.at(index).remotePath, outcome);
            });
    // No event loop runs here, so the outcomes and the summary are complete only because run()
    // returns after the publish has ended.
    publisher.run();
    if (summary)
        *summary = publisher.summary();
    return outcomes;
}

void TestSitePublisher::secondPublishSendsOnlyWhatChanged() {
    MemoryServer server;
    PublishRequest request;
    request.stateKey = Key;
    request.wholeSite = true;
    request.files = site({{"index.html", "home"}, {"css/site.css", "body{}"}});
    publish(request, server);
    QCOMPARE(server.files.keys(), (QStringList{"css/site.css", "index.html"}));

    // The stylesheet is written again with the same bytes. Its digest stays the same, and that,
    // not the time of the local file, must make it count as unchanged.
    request.files = site({{"index.html", "home, changed"}, {"css/site.css", "body{}"}});
    // Cleared so that the uploads of the first publish are not counted among those of the second.
    server.log.clear();
    PublishSummary summary;
    const QMap<QString, FileOutcome> outcomes = publish(request, server, &summary);
    QCOMPARE(outcomes.value(QStringLiteral("index.html")), FileOutcome::Uploaded);
    QCOMPARE(outcomes.value(QStringLiteral("css/site.css")), FileOutcome::Unchanged);
    QCOMPARE(server.files.value(QStringLiteral("index.html")).bytes, QByteArray("home, changed"));
    QVERIFY(summary.everyFileArrived());
    QCOMPARE(server.logged().filter(QStringLiteral("put ")), QStringList{"put index.html"});
}

void TestSitePublisher::deleteRemovesOnlyOldFilesAsSentAndOnlyAfterTheUploads() {
    MemoryServer server;
    PublishRequest request;
    request.stateKey = Key;
    request.wholeSite = true;
    // With several connections at work, an upload on one could still be running when another
    // starts to remove. The order checked at the end has to hold across all of them.
    request.connections = 3;
    request.files = site(
        {{"index.html", "home"}, {"old/a.html", "a"}, {"old/b.html", "b"}, {"theirs.html", "t"}});
    publish(request, server);
    // Someone changed b.html on the server since.
    server.place(QStringLiteral("old/b.html"), "someone else's");

    request.removeOld = true;
    // Three remembered files are absent from this request and become candidates for removal, while
    // index.html has new content and new.html is new, which makes two uploads.
    request.files = site({{"index.html", "home 2"}, {"new.html", "n"}});
    server.log.clear();
    PublishSummary summary;
    const QMap<QString, FileOutcome> outcomes = publish(request, server, &summary);
    QCOMPARE(outcomes.value(QStringLiteral("old/a.html")), FileOutcome::Removed);
    // Whatever its name suggests, this file was sent by the first publish and not touched since,
    // so it goes.
    QCOMPARE(outcomes.value(QStringLiteral("theirs.html")), FileOutcome::Removed);
    QCOMPARE(outcomes.value(QStringLiteral("old/b.html")), FileOutcome::Kept);
    QVERIFY(server.files.contains(QStringLiteral("old/b.html")));
    QVERIFY(!server.files.contains(QStringLiteral("old/a.html")));
    // The folder the program made still holds the kept file.
    QVERIFY(server.folders.contains(QStringLiteral("old")));
    QCOMPARE(summary.removed, 2);
    QCOMPARE(summary.kept, 1);

    const QStringList log = server.logged();
    // The start values lie outside the log, so the first match replaces them. For put, put,
    // remove, remove the loop ends with lastPut 1 and firstRemove 2.
    qsizetype lastPut = -1;
    qsizetype firstRemove = log.size();
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log.at(i).startsWith(QLatin1String("put ")))
            lastPut = i;
        if (log.at(i).startsWith(QLatin1String("remove ")))
            firstRemove = std::min(firstRemove, i);
    }
    QVERIFY2(lastPut < firstRemove, qPrintable(log.join(u',')));
}

void TestSitePublisher::dryRunConnectsNowhere() {
    MemoryServer server;
    // Had the publish connected, this fingerprint would have ended it with NeedsTrust instead of
    // Completed.
    server.fingerprint = QStringLiteral("SHA256:unknown");
    PublishRequest request;
    request.stateKey = Key;
    request.dryRun = true;
    // Removing and verifying both need listings from the server in a real publish; a dry run must
    // do without them even when they are asked for.
    request.removeOld = true;
    request.verify = true;
    request.files = site({{"index.html", "home"}});
    PublishSummary summary;
    const QMap<QString, FileOutcome> outcomes = publish(request, server, &summary);
    QCOMPARE(outcomes.value(QStringLiteral("index.html")), FileOutcome::WouldUpload);
    QCOMPARE(server.opened, 0);
    QCOMPARE(summary.ending, PublishSummary::Completed);
    // An empty folder is accepted, a remembered file is not: a dry run that recorded index.html as
    // sent would make the next real publish skip it.
    QVERIFY(!QFileInfo::exists(dir_->filePath("memory")) ||
            QDir(dir_->filePath("memory")).isEmpty());
}

void TestSitePublisher::unknownServerIsSentNothing() {
    MemoryServer server;
    server.fingerprint = QStringLiteral("SHA256:unknown");
    PublishRequest request;
    request.stateKey = Key;
    request.files = site({{"index.html", "home"}, {"about.html", "about"}});
    PublishSummary summary;
    const QMap<QString, FileOutcome> outcomes = publish(request, server, &summary);
    // The publish ends with what the server presented, so that the caller can show the fingerprint
    // and ask. The files still get an outcome of their own.
    QCOMPARE(summary.ending, PublishSummary::NeedsTrust);
    QCOMPARE(summary.presented.fingerprint, server.fingerprint);
    QCOMPARE(outcomes.value(QStringLiteral("index.html")), FileOutcome::NotSent);
    QCOMPARE(outcomes.value(QStringLiteral("about.html")), FileOutcome::NotSent);
    QVERIFY(server.files.isEmpty());
    // One connection is enough to see the fingerprint; the second file must not lead to another
    // attempt.
    QCOMPARE(server.opened, 1);
}

QTEST_GUILESS_MAIN(TestSitePublisher)
#include "tst_site_publisher.moc"
