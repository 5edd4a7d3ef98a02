// Jobs carried over several connections at once, and a server that allows fewer.
#include "memory_location.h"
#include "parallel_transfers.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Puts job i as "d/f<i>" with the bytes of source.
ParallelTransfers::Work putting(const QString& source) {
    // The path is captured by value, so the returned work does not depend on the caller's string.
    return [source](RemoteConnection& connection, int job) {
        return connection.put(source, QStringLiteral("d/f%1").arg(job), {}, false);
    };
}

// Puts as above; every job after the first then waits until `together` connections are open,
// so that the jobs cannot all be done by whichever connection starts first. The deadline only
// keeps a broken run from hanging.
ParallelTransfers::Work puttingTogether(const QString& source, MemoryServer& server, int together) {
    // The server is captured by reference and must outlive the run that uses this work.
    return [source, &server, together](RemoteConnection& connection, int job) {
        TransferResult result = putting(source)(connection, job);
        QDeadlineTimer deadline(10000);
        // Job 0 returns at once: stoppingLeavesTheRestInTheQueue expects a single connection until
        // the first job is reported, so waiting here for a second one would just run into the
        // deadline. A failed put does not wait either. When the deadline passes, the result is
        // still Ok and the shortfall shows in mostOpen.
        while (job > 0 && result.status == TransferResult::Ok && !deadline.hasExpired()) {
            {
                // The lock ends with this block, before the sleep, so other threads can take the
                // mutex in between.
                const std::lock_guard lock(server.mutex);
                if (server.open >= together)
                    break;
            }
            QThread::msleep(1);
        }
        return result;
    };
}

// Numbers the jobs from 0 in order; run takes them from the front, so job 0 is the first to go.
std::deque<int> jobs(int count) {
    std::deque<int> queue;
    for (int i = 0; i < count; ++i)
        queue.push_back(i);
    return queue;
}

} // namespace

// Drives ParallelTransfers with a queue of job numbers, a work function that carries one job over
// a connection, and a report that says whether to go on. The server in memory counts its
// connections, which lets the tests check how many were opened as well as what arrived.
class TestParallelTransfers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void everyJobArrivesOverTheConnectionsAllowed_data();
    void everyJobArrivesOverTheConnectionsAllowed();
    void stoppingLeavesTheRestInTheQueue();
    void cancelledRunTakesNoJob();

private:
    // Declared before memory_, which works in this folder, so that the folder is destroyed after
    // it.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<PublishMemory> memory_;
    QString source_;
};

// Qt Test calls this before each test function and each data row, so no row sees the memory of
// another.
void TestParallelTransfers::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    memory_ = std::make_unique<PublishMemory>(dir_->path());
    source_ = dir_->filePath(QStringLiteral("source.bin"));
    QFile file(source_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed, and its bytes flushed, when it goes out of scope at the end of init.
    file.write("twelve bytes");
}

void TestParallelTransfers::everyJobArrivesOverTheConnectionsAllowed_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("allowed");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("mostOpen");
    QTest::newRow("one") << 1 << 64 << 20 << 1;
    QTest::newRow("four") << 4 << 64 << 20 << 4;
    // Four are asked for and two allowed: the refused connections must neither fail a job nor lose
    // one.
    QTest::newRow("server allows two") << 4 << 2 << 20 << 2;
    QTest::newRow("server allows one") << 8 << 1 << 20 << 1;
    // Once job 0 is done two jobs are left, so two connections are enough although eight were
    // asked for.
    QTest::newRow("fewer jobs than connections") << 8 << 64 << 3 << 2;
}

void TestParallelTransfers::everyJobArrivesOverTheConnectionsAllowed() {
    QFETCH(int, asked);
    QFETCH(int, allowed);
    QFETCH(int, jobs);
    QFETCH(int, mostOpen);
    MemoryServer server;
    server.maxConnections = allowed;
    MemoryLocation location(server);
    PublishConnections connections(location, *memory_, QString(), QString(), {},
                                   [] { return false; });
    ParallelTransfers transfers(connections, [] { return false; });
    // The leading colons reach the helper function, which the fetched number of the same name
    // hides here.
    std::deque<int> queue = ::jobs(jobs);
    QList<int> reported;
    const bool done = transfers.run(queue, asked, puttingTogether(source_, server, mostOpen),
                                    [&](int job, const TransferResult& result) {
                                        // Refusals for too many connections never reach here.
                                        reported << job;
                                        // Returning false would stop the run. The report adds to
                                        // the list without a lock, so it relies on run calling one
                                        // report at a time.
                                        return result.status == TransferResult::Ok;
                                    });
    QVERIFY(done);
    QVERIFY(queue.empty());
    // The order in which jobs finish depends on the threads; sorted, the list shows a job lost or
    // reported twice.
    std::sort(reported.begin(), reported.end());
    QList<int> expected;
    for (int i = 0; i < jobs; ++i)
        expected << i;
    QCOMPARE(reported, expected);
    QCOMPARE(server.files.size(), jobs);
    // Equality checks both sides: no more connections than allowed, and no fewer than could be
    // used.
    QCOMPARE(server.mostOpen, mostOpen);
}

void TestParallelTransfers::stoppingLeavesTheRestInTheQueue() {
    MemoryServer server;
    server.failingPaths.insert(QStringLiteral("d/f0"));
    MemoryLocation location(server);
    PublishConnections connections(location, *memory_, QString(), QString(), {},
                                   [] { return false; });
    ParallelTransfers transfers(connections, [] { return false; });
    std::deque<int> queue = jobs(10);
    int reports = 0;
    // The first job fails and the report stops the run there.
    QVERIFY(!transfers.run(queue, 4, putting(source_), [&](int, const TransferResult&) {
        ++reports;
        return false;
    }));
    QCOMPARE(reports, 1);
    // Job 0 was taken and is not put back after failing, so 9 of the 10 are left and the next is
    // 1.
    QCOMPARE(queue.size(), std::size_t(9));
    QCOMPARE(queue.front(), 1);
    // Four connections were asked for, yet the others were not opened before the first job was
    // reported.
    QCOMPARE(server.opened, 1);
}

void TestParallelTransfers::cancelledRunTakesNoJob() {
    MemoryServer server;
    MemoryLocation location(server);
    PublishConnections connections(location, *memory_, QString(), QString(), {},
                                   [] { return true; });
    ParallelTransfers transfers(connections, [] { return true; });
    std::deque<int> queue = jobs(3);
    // The run returns true because no report stopped it. A caller has to look at the queue to
    // learn that jobs are left.
    QVERIFY(
        transfers.run(queue, 4, putting(source_), [](int, const TransferResult&) { return true; }));
    QCOMPARE(queue.size(), std::size_t(3));
    QCOMPARE(server.opened, 0);
}

QTEST_GUILESS_MAIN(TestParallelTransfers)
#include "tst_parallel_transfers.moc"
