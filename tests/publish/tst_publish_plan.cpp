// What a publish decides before it connects anywhere: changed files and old ones.
#include "publish_plan.h"

#include <QtTest>

using namespace vellaro;

namespace {

// The local path leads nowhere on purpose: the plan has to be made from paths and digests, without
// opening a file.
PublishFile siteFile(const QString& path, const QString& digest) {
    PublishFile file;
    file.remotePath = path;
    file.localPath = QStringLiteral("/nowhere/") + path;
    file.digest = digest;
    return file;
}

// Turns path and digest pairs into the state of an earlier publish. The size 10 and the empty
// server time are mere filling, since these tests compare digests.
PublishMemory::State remembered(const QMap<QString, QString>& digests) {
    PublishMemory::State state;
    for (auto it = digests.cbegin(); it != digests.cend(); ++it)
        state.files.insert(it.key(), {it.value(), 10, QString(), {}});
    return state;
}

} // namespace

// Feeds PlanPublish a request, which is the site as it is now, and a remembered state, which is
// what was uploaded before, and checks the difference. No server and no file is involved. The
// resulting list holds the files of the site first and the files to remove after them, from
// firstRemoval on.
class TestPublishPlan : public QObject {
    Q_OBJECT

private slots:
    void unchangedIsTheSameDigest_data();
    void unchangedIsTheSameDigest();
    void oldFilesAreOnlyWhatWasUploadedHere_data();
    void oldFilesAreOnlyWhatWasUploadedHere();
    void incompleteSiteRefusesRemovals();
    void changedPathsLeaveOutWhatCannotGoUp();
};

void TestPublishPlan::unchangedIsTheSameDigest_data() {
    QTest::addColumn<QString>("digest");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("same digest") << "d1" << false << true;
    QTest::newRow("other digest") << "d2" << false << false;
    // Without a digest nothing is known of the content, so the file cannot pass for unchanged.
    QTest::newRow("no digest") << "" << false << false;
    // Asking for everything overrides an equal digest.
    QTest::newRow("same digest, all") << "d1" << true << false;
}

void TestPublishPlan::unchangedIsTheSameDigest() {
    QFETCH(QString, digest);
    QFETCH(bool, all);
    QFETCH(bool, unchanged);
    PublishRequest request;
    request.all = all;
    // The second file has the digest remembered for index.html. It must still count as changed,
    // because digests are compared path by path.
    request.files = {siteFile(QStringLiteral("index.html"), digest),
                     siteFile(QStringLiteral("new.html"), QStringLiteral("d1"))};
    const PublishPlan plan = PlanPublish(request, remembered({{"index.html", "d1"}}));
    QCOMPARE(plan.isUnchanged(0), unchanged);
    // A path never uploaded here is never unchanged, whatever its digest.
    QVERIFY(!plan.isUnchanged(1));
}

void TestPublishPlan::oldFilesAreOnlyWhatWasUploadedHere_data() {
    QTest::addColumn<bool>("wholeSite");
    QTest::addColumn<QStringList>("old");
    // Of the four remembered paths index.html is still in the site and "../outside.html" is left
    // out, so two remain, in path order.
    QTest::newRow("whole site") << true << QStringList{"gone.html", "img/old.png"};
    // A request for one page says nothing about the rest of the site, so a path it lacks is not
    // old.
    QTest::newRow("one page") << false << QStringList{};
}

void TestPublishPlan::oldFilesAreOnlyWhatWasUploadedHere() {
    QFETCH(bool, wholeSite);
    QFETCH(QStringList, old);
    PublishRequest request;
    request.wholeSite = wholeSite;
    request.files = {siteFile(QStringLiteral("index.html"), QStringLiteral("d1"))};
    // A damaged memory's path that leads out of the location's folder is never touched.
    const PublishPlan plan = PlanPublish(request, remembered({{"index.html", "d1"},
                                                              {"gone.html", "d2"},
                                                              {"img/old.png", "d3"},
                                                              {"../outside.html", "d4"}}));
    QCOMPARE(plan.oldPaths, old);
    // index.html takes place 0, so removals start at 1. For one page there are none and
    // firstRemoval equals the number of files: the list ends where they would begin.
    QCOMPARE(plan.firstRemoval, 1);
    QCOMPARE(plan.files.size(), 1 + old.size());
    for (int i = 0; i < old.size(); ++i) {
        const PublishFile& file = plan.files.at(plan.firstRemoval + i);
        QCOMPARE(file.remotePath, old.at(i));
        QVERIFY(file.removal);
        // Removals share the list with the uploads, so whoever sends files has to be told to pass
        // them over.
        QVERIFY(!plan.isToSend(plan.firstRemoval + i));
    }
    // An empty text means removals may go ahead; otherwise it holds the reason why not.
    QVERIFY(plan.removalsRefused.isEmpty());
}

void TestPublishPlan::incompleteSiteRefusesRemovals() {
    PublishRequest request;
    request.wholeSite = true;
    PublishFile broken = siteFile(QStringLiteral("news.html"), QString());
    // One failed page is enough: what the site lacks may be missing because of the failure, not
    // because the user dropped it.
    broken.failure = QStringLiteral("The template cannot be read.");
    request.files = {siteFile(QStringLiteral("index.html"), QStringLiteral("d1")), broken};
    const PublishPlan plan = PlanPublish(request, remembered({{"old.html", "d2"}}));
    // Still listed, so the user sees them, but none is to be removed.
    QCOMPARE(plan.oldPaths, QStringList{"old.html"});
    QCOMPARE(plan.removalsRefused,
             QStringLiteral("Not removed: the site could not be built completely."));
}

void TestPublishPlan::changedPathsLeaveOutWhatCannotGoUp() {
    PublishRequest request;
    request.wholeSite = true;
    PublishFile skipped = siteFile(QStringLiteral(".hidden"), QStringLiteral("d9"));
    skipped.skipped = QStringLiteral("A hidden file.");
    PublishFile failed = siteFile(QStringLiteral("broken.html"), QStringLiteral("d8"));
    failed.failure = QStringLiteral("No upload name.");
    request.files = {siteFile(QStringLiteral("same.html"), QStringLiteral("d1")),
                     siteFile(QStringLiteral("changed.html"), QStringLiteral("new")), skipped,
                     failed};
    const PublishPlan plan = PlanPublish(
        request, remembered({{"same.html", "d1"}, {"changed.html", "old"}, {"old.html", "d3"}}));
    // Of the five paths one remains: same.html has the remembered digest, .hidden is skipped,
    // broken.html failed and old.html is a removal.
    QCOMPARE(plan.changedPaths(), QStringList{"changed.html"});
}

QTEST_GUILESS_MAIN(TestPublishPlan)
#include "tst_publish_plan.moc"
