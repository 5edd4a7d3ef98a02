// The connections of a publish: the lead learns to trust the identity the user accepted.
#include "memory_location.h"
#include "publish_connections.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Names a server by scheme, host and port, without user or folder; trust is remembered under this
// key.
const QString ServerKey = QStringLiteral("sftp://127.0.0.1:22");
const QString Shown = QStringLiteral("SHA256:abcdefghijklmnop");

// A small operation that needs a working connection. It is handed to trusting() and also called
// directly; the status is what counts, so the listing is dropped.
TransferResult listRoot(RemoteConnection& connection) {
    FolderListing listing;
    return connection.list(QString(), listing);
}

} // namespace

// Runs one listing through PublishConnections::trusting while the server shows a fixed identity,
// and varies what the user accepted and what was trusted before. Each test then asks the memory
// whether that identity was written down.
class TestPublishConnections : public QObject {
    Q_OBJECT

private slots:
    void acceptedIdentityIsRememberedAndTrusted();
    void otherIdentityIsNotTrusted_data();
    void otherIdentityIsNotTrusted();
};

void TestPublishConnections::acceptedIdentityIsRememberedAndTrusted() {
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    MemoryServer server;
    server.fingerprint = Shown;
    MemoryLocation location(server);
    PublishConnections connections(location, memory, ServerKey, Shown, {}, [] { return false; });

    QCOMPARE(connections.trusting(listRoot).status, TransferResult::Ok);
    PublishMemory::TrustedServer trusted;
    // Asks the memory rather than the connections, since the next publish has the memory alone to
    // go by.
    QVERIFY(memory.trustedServer(ServerKey, trusted, nullptr));
    QCOMPARE(trusted.fingerprint, Shown);
    // Connections opened afterwards trust it without asking.
    QCOMPARE(listRoot(*connections.open()).status, TransferResult::Ok);
}

void TestPublishConnections::otherIdentityIsNotTrusted_data() {
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("trustedBefore");
    QTest::addColumn<int>("status");
    QTest::newRow("nothing accepted") << ""
                                      << "" << int(TransferResult::UnknownServer);
    QTest::newRow("another accepted") << "SHA256:zzzzzzzzzzzzzzzz"
                                      << "" << int(TransferResult::UnknownServer);
    // A server that shows another identity than the trusted one is not made trusted by an
    // answer meant for an unknown one.
    QTest::newRow("changed") << Shown << "SHA256:remembered" << int(TransferResult::ChangedServer);
}

void TestPublishConnections::otherIdentityIsNotTrusted() {
    QFETCH(QString, accepted);
    QFETCH(QString, trustedBefore);
    QFETCH(int, status);
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    MemoryServer server;
    server.fingerprint = Shown;
    MemoryLocation location(server);
    // The earlier trust is handed to the connections and not stored in the memory. That is why the
    // memory must still be empty afterwards in the "changed" row as well.
    PublishConnections connections(location, memory, ServerKey, accepted, {trustedBefore, {}},
                                   [] { return false; });

    const TransferResult result = connections.trusting(listRoot);
    QCOMPARE(int(result.status), status);
    // The refusal carries the identity the server showed, so that the user can be asked about it.
    QCOMPARE(result.presented.fingerprint, Shown);
    PublishMemory::TrustedServer trusted;
    QVERIFY(memory.trustedServer(ServerKey, trusted, nullptr));
    QVERIFY(trusted.fingerprint.isEmpty());
    // The identity is settled before the operation starts: the listing never reached the server.
    QCOMPARE(server.logged(), QStringList());
}

QTEST_GUILESS_MAIN(TestPublishConnections)
#include "tst_publish_connections.moc"
