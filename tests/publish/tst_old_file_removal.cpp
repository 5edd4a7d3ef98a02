// Removing what a publish put on the server and the site no longer has.
#include "memory_location.h"
#include "old_file_removal.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

// Runs the removal step against a server held in memory: single files through RemoveOldFile, then
// the folders they leave through RemoveEmptiedFolders, with the ledger saying which folders the
// program made.
class TestOldFileRemoval : public QObject {
    Q_OBJECT

private slots:
    void unconfirmedFileIsNeverRemoved();
    void emptiedFoldersGoDeepestFirst();
};

void TestOldFileRemoval::unconfirmedFileIsNeverRemoved() {
    MemoryServer server;
    server.place(QStringLiteral("old.html"), "x");
    MemoryConnection connection(server, {});
    // The last argument tells whether the file was checked on the server. With false the call
    // fails with a reason and the file stays; the same call with true removes it.
    const TransferResult refused = RemoveOldFile(connection, QStringLiteral("old.html"), false);
    QCOMPARE(refused.status, TransferResult::Failed);
    QCOMPARE(refused.message, QStringLiteral("Not removed: not checked on the server."));
    QVERIFY(server.files.contains(QStringLiteral("old.html")));
    QCOMPARE(RemoveOldFile(connection, QStringLiteral("old.html"), true).status,
             TransferResult::Ok);
    QVERIFY(!server.files.contains(QStringLiteral("old.html")));
}

void TestOldFileRemoval::emptiedFoldersGoDeepestFirst() {
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    PublishMemory::State before;
    // Made by the program: a, a/b, keep, other; "theirs" was there already.
    before.folders = {QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("keep"),
                      QStringLiteral("other")};
    for (const QString& path : {QStringLiteral("a/b/old.html"), QStringLiteral("keep/old.html"),
                                QStringLiteral("theirs/old.html")})
        before.files.insert(path, {QStringLiteral("d"), 1, QString(), {}});
    before.files.insert(QStringLiteral("keep/stays.html"), {QStringLiteral("d"), 1, QString(), {}});
    // Saved before the ledger is built, since the ledger starts from what the memory holds under
    // its key.
    QVERIFY(memory.setState(QStringLiteral("k"), before, nullptr));
    MemoryServer server;
    server.place(QStringLiteral("keep/stays.html"), "x");
    server.place(QStringLiteral("theirs/own.html"), "x");
    server.folders.insert(QStringLiteral("a"));
    server.folders.insert(QStringLiteral("a/b"));
    server.folders.insert(QStringLiteral("other"));
    MemoryConnection connection(server, {});

    PublishLedger ledger(memory, QStringLiteral("k"), true);
    // Tells the ledger what went in this run. Nothing below "other" is named, so that folder stays
    // although it is empty and ours.
    for (const QString& path : {QStringLiteral("a/b/old.html"), QStringLiteral("keep/old.html"),
                                QStringLiteral("theirs/old.html")})
        ledger.removed(path);
    // A folder can go once it is empty, so "a/b" has to be removed before "a". The path given
    // here, index.html, lies in no folder and holds none of them back.
    RemoveEmptiedFolders(connection, ledger, {QStringLiteral("index.html")});

    // "keep" still holds a file of the site; "other" lost nothing now; "theirs" is not ours.
    QCOMPARE(server.logged(), (QStringList{"rmdir a/b", "rmdir a"}));
    // Folders taken off the server leave the record too; the two that stay are still known as made
    // by the program.
    QCOMPARE(ledger.state().folders, (QStringList{"keep", "other"}));
}

QTEST_GUILESS_MAIN(TestOldFileRemoval)
#include "tst_old_file_removal.moc"
