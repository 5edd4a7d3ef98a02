// What a publish remembers about its location, and when it writes it down.
#include "memory_location.h"
#include "publish_ledger.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// One key serves these tests; each works in a temporary folder of its own, so their records do not
// meet.
const QString Key = QStringLiteral("site#location");

} // namespace

// Follows the record of a publish from the memory into a PublishLedger and back. The ledger takes
// up the saved state when it is built, collects what happens during the run and writes it down
// through save(), except for planned uploads, which go to disk at once. Most checks read the
// memory again, because that is what the next publish will find.
class TestPublishLedger : public QObject {
    Q_OBJECT

private slots:
    void plannedUploadsAreWrittenDownBeforeAnyGoesUp();
    void savedStateHoldsWhatWentUpAndWhatWasLeft();
    void dryRunOrNoKeyWritesNothing_data();
    void dryRunOrNoKeyWritesNothing();
    void serverTimesAreLearntOnlyForTheFileSent();
    void folderWithAFileOfOursIsNotEmptied();
};

void TestPublishLedger::plannedUploadsAreWrittenDownBeforeAnyGoesUp() {
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    PublishMemory::State before;
    before.partFiles = {QStringLiteral("left.html")};
    QVERIFY(memory.setState(Key, before, nullptr));

    PublishLedger ledger(memory, Key, true);
    // The names join those already recorded. "left.html" is in both lists and must appear once:
    // [left.html] plus [a.html, left.html] gives [left.html, a.html].
    ledger.notePlanned({QStringLiteral("a.html"), QStringLiteral("left.html")});
    // On disk at once: a publish killed now leaves the names for the next one.
    QCOMPARE(memory.state(Key).partFiles, (QStringList{"left.html", "a.html"}));
    // The leftovers to remove are those of the earlier publish.
    QCOMPARE(ledger.leftovers(), QStringList{"left.html"});
}

void TestPublishLedger::savedStateHoldsWhatWentUpAndWhatWasLeft() {
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    PublishMemory::State before;
    // Each of the three old entries leaves the record by another way: old.html is removed from the
    // server, lost.html is forgotten, and the part file stale.html goes with the leftovers.
    before.files.insert(QStringLiteral("old.html"), {QStringLiteral("d0"), 5, QString(), {}});
    before.files.insert(QStringLiteral("lost.html"), {QStringLiteral("d9"), 5, QString(), {}});
    before.partFiles = {QStringLiteral("stale.html")};
    QVERIFY(memory.setState(Key, before, nullptr));

    PublishLedger ledger(memory, Key, true);
    // Clears the earlier publish's part files from the record. The big.bin noted further down
    // belongs to this run and has to stay.
    ledger.leftoversRemoved();
    ledger.foldersMade({QStringLiteral("img")});
    ledger.uploaded(QStringLiteral("img/new.png"), QStringLiteral("d1"), 42);
    ledger.removed(QStringLiteral("old.html"));
    ledger.forget(QStringLiteral("lost.html"));
    ledger.temporaryLeft(QStringLiteral("big.bin"));
    // Answers from the state the ledger started with, so neither the removal of old.html nor the
    // upload of new.png in this run changes it.
    QVERIFY(ledger.uploadedBefore(QStringLiteral("old.html")));
    QVERIFY(!ledger.uploadedBefore(QStringLiteral("img/new.png")));
    // The result is the reason of a failure; empty means there is nothing to report.
    QCOMPARE(ledger.save(), QString());

    // Read back through the memory, so that the checks below see what was saved and not what the
    // ledger holds.
    const PublishMemory::State after = memory.state(Key);
    QCOMPARE(after.files.keys(), QStringList{"img/new.png"});
    QCOMPARE(after.files.value(QStringLiteral("img/new.png")).digest, QStringLiteral("d1"));
    QCOMPARE(after.files.value(QStringLiteral("img/new.png")).size, 42);
    QCOMPARE(after.folders, QStringList{"img"});
    QCOMPARE(after.partFiles, QStringList{"big.bin"});
}

void TestPublishLedger::dryRunOrNoKeyWritesNothing_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("remember");
    // A key but no wish to remember: the old state is read and nothing is written.
    QTest::newRow("dry run") << Key << false;
    // The wish to remember but no key: there is no record to read from or write to.
    QTest::newRow("no key") << QString() << true;
}

void TestPublishLedger::dryRunOrNoKeyWritesNothing() {
    QFETCH(QString, key);
    QFETCH(bool, remember);
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    PublishMemory::State before;
    before.files.insert(QStringLiteral("a.html"), {QStringLiteral("d0"), 5, QString(), {}});
    QVERIFY(memory.setState(Key, before, nullptr));

    PublishLedger ledger(memory, key, remember);
    QVERIFY(!ledger.remembers());
    // A dry run still knows what was uploaded, to tell what is unchanged.
    QCOMPARE(ledger.state().files.size(), key.isEmpty() ? 0 : 1);
    // A publish makes these calls whether or not it remembers, so they have to work and leave the
    // disk alone.
    ledger.notePlanned({QStringLiteral("b.html")});
    ledger.uploaded(QStringLiteral("b.html"), QStringLiteral("d1"), 3);
    // Having nothing to write is no failure.
    QCOMPARE(ledger.save(), QString());
    // Looks under the real key in both rows, so a ledger without a key is also seen not to touch
    // another record.
    QCOMPARE(memory.state(Key).files.keys(), QStringList{"a.html"});
    QVERIFY(memory.state(Key).partFiles.isEmpty());
}

void TestPublishLedger::serverTimesAreLearntOnlyForTheFileSent() {
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    MemoryServer server;
    server.place(QStringLiteral("a/same.html"), "12345", QStringLiteral("20260505050505"));
    // Another file of another size took the name since: its time says nothing of ours.
    server.place(QStringLiteral("a/other.html"), "123", QStringLiteral("20260606060606"));
    MemoryConnection connection(server, {});

    PublishLedger ledger(memory, Key, true);
    // The size given here is compared with the listing: 5 matches the bytes "12345", so the time
    // is taken over; 9 does not match the 3 bytes of other.html.
    ledger.uploaded(QStringLiteral("a/same.html"), QStringLiteral("d1"), 5);
    ledger.uploaded(QStringLiteral("a/other.html"), QStringLiteral("d2"), 9);
    // Takes a function that lists one folder and one that tells whether to stop. Both uploads lie
    // in "a", so a single call of the first serves them.
    ledger.learnServerTimes(
        [&](const QString& folder, FolderListing& listing) {
            return connection.list(folder, listing);
        },
        [] { return false; });
    QCOMPARE(ledger.state().files.value(QStringLiteral("a/same.html")).serverTime,
             QStringLiteral("20260505050505"));
    // An empty time means it is not known, which is better than keeping the time of someone else's
    // file.
    QVERIFY(ledger.state().files.value(QStringLiteral("a/other.html")).serverTime.isEmpty());
    // One listing per folder.
    QCOMPARE(server.logged(), QStringList{"list a"});
}

void TestPublishLedger::folderWithAFileOfOursIsNotEmptied() {
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    PublishMemory::State before;
    before.files.insert(QStringLiteral("a/kept.html"), {QStringLiteral("d0"), 5, QString(), {}});
    QVERIFY(memory.setState(Key, before, nullptr));
    PublishLedger ledger(memory, Key, true);
    // The folder is held by a file from the memory alone; the list of current paths is empty.
    QVERIFY(!ledger.folderHoldsNothingOfOurs(QStringLiteral("a"), {}));
    // Here the path given with the call holds the folder, and from two levels down: "b/c/x.html"
    // lies below "b" as well.
    QVERIFY(!ledger.folderHoldsNothingOfOurs(QStringLiteral("b"), {QStringLiteral("b/c/x.html")}));
    // "ab" is not below "a".
    QVERIFY(ledger.folderHoldsNothingOfOurs(QStringLiteral("ab"), {QStringLiteral("abc.html")}));
}

QTEST_GUILESS_MAIN(TestPublishLedger)
#include "tst_publish_ledger.moc"
