// The check of the server before a publish sends unchanged files again or removes old ones.
#include "server_check.h"

#include <QtTest>

using namespace vellaro;

using Listed = QHash<QString, ListedFile>;
// Lets a Listed travel through a QVariant, which addColumn and QFETCH need. The alias matters
// here: the macro takes one argument, and the comma in QHash<QString, ListedFile> would split it
// in two.
Q_DECLARE_METATYPE(Listed)

namespace {

// The time remembered for the files and, in the rows that stand for an untouched file, also the
// time the server lists.
const QString SentTime = QStringLiteral("20260101120000");

// Derives the digest from the path, so "a/page.html" gets "d-a/page.html". A remembered entry must
// carry exactly that string for the file to count as unchanged.
PublishFile siteFile(const QString& path) {
    PublishFile file;
    file.remotePath = path;
    file.digest = QStringLiteral("d-") + path;
    return file;
}

// One unchanged page and one old file in the folder "a", remembered as sent with 10 bytes.
struct Fixture {
    PublishRequest request;
    PublishMemory::State state;
    PublishPlan plan;

    // The request covers the whole site but does not name a/old.html, so the plan takes that file
    // as a removal. The page keeps index 0. The plan is worked out last because it depends on both
    // the request and the state.
    Fixture() {
        request.wholeSite = true;
        request.files = {siteFile(QStringLiteral("a/page.html"))};
        state.files.insert(QStringLiteral("a/page.html"),
                           {QStringLiteral("d-a/page.html"), 10, SentTime, {}});
        state.files.insert(QStringLiteral("a/old.html"), {QStringLiteral("x"), 10, SentTime, {}});
        plan = PlanPublish(request, state);
    }
};

// A server whose folder "a" lists these files.
ListFolder listing(const Listed& files, TransferResult::Status status = TransferResult::Ok) {
    // Captures copies, since the returned function is called after the arguments of listing() may
    // be gone.
    return [files, status](const QString& folder, FolderListing& listed) {
        TransferResult result;
        result.status = status;
        result.message = QStringLiteral("the reason");
        // The files are filled in even when the status is a failure. A check that looked at them
        // without reading the status first would take the file for confirmed, and the "folder not
        // listed" row would fail.
        if (folder == QLatin1String("a"))
            listed.files = files;
        else
            listed.missing = true;
        return result;
    };
}

} // namespace

class TestServerCheck : public QObject {
    Q_OBJECT

private slots:
    void oldFileIsRemovedOnlyAsItWasSent_data();
    void oldFileIsRemovedOnlyAsItWasSent();
    void oldFileOfUnknownSizeIsKept();
    void verifySendsAgainWhatIsNotAsSent_data();
    void verifySendsAgainWhatIsNotAsSent();
    void nothingToCheckListsNothing();
    void serverThatCannotBeUsedStopsTheCheck();
};

// Each row lists folder "a" and names the one verdict expected for a/old.html. The keys are names
// within the folder, so "old.html" and not "a/old.html".
void TestServerCheck::oldFileIsRemovedOnlyAsItWasSent_data() {
    QTest::addColumn<Listed>("files");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("verdict");
    const ListedFile asSent{10, SentTime};
    QTest::newRow("as sent") << Listed{{"old.html", asSent}} << int(TransferResult::Ok)
                             << "confirmed";
    QTest::newRow("other size") << Listed{{"old.html", {11, SentTime}}} << int(TransferResult::Ok)
                                << "not ours";
    // The size is still 10 here, so only the time tells that the file was replaced. Size alone
    // must not be enough to confirm a removal.
    QTest::newRow("other time") << Listed{{"old.html", {10, QStringLiteral("20260302080000")}}}
                                << int(TransferResult::Ok) << "not ours";
    QTest::newRow("gone") << Listed{} << int(TransferResult::Ok) << "gone";
    QTest::newRow("folder not listed")
        << Listed{{"old.html", asSent}} << int(TransferResult::Failed) << "kept";
}

// The verdict decides which of the result's containers must hold the old file and, just as much,
// which must not.
void TestServerCheck::oldFileIsRemovedOnlyAsItWasSent() {
    QFETCH(Listed, files);
    QFETCH(int, status);
    QFETCH(QString, verdict);
    const Fixture f;
    // The results are keyed by the index of a file in the plan; the old file's index is that of
    // the first removal.
    const int old = f.plan.firstRemoval;
    const ServerCheck check =
        CheckServer(f.plan, f.state, false, true, listing(files, TransferResult::Status(status)));
    QVERIFY(!check.stopped());
    QCOMPARE(check.confirmedRemovals.contains(old), verdict == QLatin1String("confirmed"));
    QCOMPARE(check.gone.contains(old), verdict == QLatin1String("gone"));
    QCOMPARE(check.notOurs.contains(old), verdict == QLatin1String("not ours"));
    // A file that is not ours appears in two places: in notOurs, and in kept together with the
    // reason. A file whose folder could not be listed is in kept alone, its reason ending with the
    // server's message.
    QCOMPARE(check.kept.contains(old),
             verdict == QLatin1String("not ours") || verdict == QLatin1String("kept"));
    if (verdict == QLatin1String("not ours"))
        QCOMPARE(check.kept.value(old), ChangedOnServerText());
    if (verdict == QLatin1String("kept"))
        QVERIFY(check.kept.value(old).endsWith(QStringLiteral(": the reason")));
    // Without verify, the site's unchanged page is not checked.
    QVERIFY(check.resend.isEmpty());
}

// With -1 remembered as the size, the listed 10 bytes can be neither matched nor called different,
// though the time agrees. The file is therefore kept, but not reported as changed by someone else.
void TestServerCheck::oldFileOfUnknownSizeIsKept() {
    Fixture f;
    f.state.files[QStringLiteral("a/old.html")].size = -1;
    const ServerCheck check =
        CheckServer(f.plan, f.state, false, true, listing({{"old.html", {10, SentTime}}}));
    QVERIFY(check.kept.contains(f.plan.firstRemoval));
    QVERIFY(!check.confirmedRemovals.contains(f.plan.firstRemoval));
    QVERIFY(!check.notOurs.contains(f.plan.firstRemoval));
}

void TestServerCheck::verifySendsAgainWhatIsNotAsSent_data() {
    QTest::addColumn<Listed>("files");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("resend");
    QTest::newRow("as sent") << Listed{{"page.html", {10, SentTime}}} << int(TransferResult::Ok)
                             << false;
    QTest::newRow("missing") << Listed{} << int(TransferResult::Ok) << true;
    QTest::newRow("other size") << Listed{{"page.html", {3, SentTime}}} << int(TransferResult::Ok)
                                << true;
    // A folder that cannot be listed leads to a new upload here, while the same failure keeps an
    // old file. Both choices avoid losing anything when the state of the server is not known.
    QTest::newRow("not listed") << Listed{{"page.html", {10, SentTime}}}
                                << int(TransferResult::Failed) << true;
}

void TestServerCheck::verifySendsAgainWhatIsNotAsSent() {
    QFETCH(Listed, files);
    QFETCH(int, status);
    QFETCH(bool, resend);
    const Fixture f;
    // The page must count as unchanged before the check; otherwise a resend would say nothing
    // about what verify does.
    QVERIFY(f.plan.isUnchanged(0));
    const ServerCheck check =
        CheckServer(f.plan, f.state, true, false, listing(files, TransferResult::Status(status)));
    QCOMPARE(check.resend.contains(0), resend);
    // Without removals to check, the old file is left to be listed.
    QVERIFY(check.confirmedRemovals.isEmpty() && check.kept.isEmpty() && check.gone.isEmpty());
}

void TestServerCheck::nothingToCheckListsNothing() {
    const Fixture f;
    int listings = 0;
    // With neither verify nor removals asked for, the plan still holds an unchanged page and an
    // old file, yet the function must not be called even once.
    const ServerCheck check =
        CheckServer(f.plan, f.state, false, false, [&](const QString&, FolderListing&) {
            ++listings;
            return TransferResult();
        });
    QCOMPARE(listings, 0);
    QVERIFY(!check.stopped());
}

void TestServerCheck::serverThatCannotBeUsedStopsTheCheck() {
    Fixture f;
    // A second folder, listed after "a" (folders are listed in order).
    f.request.files << siteFile(QStringLiteral("b/page.html"));
    // The digest equals the one siteFile() gives this path, so b/page.html is unchanged too and
    // verify has a reason to list "b".
    f.state.files.insert(QStringLiteral("b/page.html"),
                         {QStringLiteral("d-b/page.html"), 10, SentTime, {}});
    // The plan made by the fixture does not know the second page, so it has to be made again after
    // both the request and the state have changed.
    f.plan = PlanPublish(f.request, f.state);
    QStringList listed;
    const ServerCheck check =
        CheckServer(f.plan, f.state, true, true, [&](const QString& folder, FolderListing&) {
            listed << folder;
            TransferResult result;
            result.status = TransferResult::ConnectionFailed;
            result.message = QStringLiteral("Connection refused.");
            return result;
        });
    // ConnectionFailed ends the whole check, unlike Failed, which concerns one folder. "b" is not
    // tried after "a" has shown that the server cannot be reached.
    QCOMPARE(listed, QStringList{"a"});
    QVERIFY(check.stopped());
    QCOMPARE(check.stoppedAt, 0);
    QCOMPARE(check.stop.message, QStringLiteral("Connection refused."));
}

QTEST_GUILESS_MAIN(TestServerCheck)
#include "tst_server_check.moc"
