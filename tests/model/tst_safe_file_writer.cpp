/*
 * Checks how WriteFileSafely() and SafeFileWriter treat the hidden temporaries beside a target
 * file while replacing it. A leftover temporary of the same target is removed by the next write,
 * unless a lock shows that a writer still holds it. The tests cover the name pattern, a lock held
 * in this process, a lock lost when another process is killed, and two writers at once. Each
 * starts in a fresh directory made by init(), and hiddenFiles() shows what remains there.
 */
#include "safe_file_writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vellaro;

namespace {

// A short write counts as failure, and the QFile is closed on return, so the bytes are in place
// for the code under test.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fallback text differs from all contents the tests expect, so an unreadable file cannot pass
// for an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

class TestSafeFileWriter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void staleTemporariesOfTheTargetAreRemoved_data();
    void staleTemporariesOfTheTargetAreRemoved();
    void temporaryOfAKilledWriterIsRemoved();
    void ownTemporaryIsLockedWhileWriting();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Hidden files must be asked for explicitly, since the temporaries begin with a dot and a
    // plain listing would leave them out.
    QStringList hiddenFiles() const {
        return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test runs this before each test function and each data row. Replacing the pointer deletes the
// previous QTemporaryDir and its files, so no leftovers reach the next row.
void TestSafeFileWriter::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// A name matches only as a dot, the target's name, six characters and .tmp. Five characters,
// seven, capitals, a missing dot or another extension keep the file, as it may belong to something
// else.
void TestSafeFileWriter::staleTemporariesOfTheTargetAreRemoved_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("removed");
    QTest::newRow("stale, of the target") << ".site.vl.a1b2c3.tmp" << false << true;
    // The same name as in the row above; only the lock makes the difference between keeping and
    // removing.
    QTest::newRow("held by a writer") << ".site.vl.a1b2c3.tmp" << true << false;
    QTest::newRow("of another target") << ".other.vl.a1b2c3.tmp" << false << false;
    QTest::newRow("suffix too short") << ".site.vl.a1b2c.tmp" << false << false;
    QTest::newRow("suffix too long") << ".site.vl.a1b2c3d.tmp" << false << false;
    QTest::newRow("capital letters") << ".site.vl.A1B2C3.tmp" << false << false;
    QTest::newRow("not hidden") << "site.vl.a1b2c3.tmp" << false << false;
    QTest::newRow("other extension") << ".site.vl.a1b2c3.bak" << false << false;
}

void TestSafeFileWriter::staleTemporariesOfTheTargetAreRemoved() {
    QFETCH(QString, name);
    QFETCH(bool, held);
    QFETCH(bool, removed);
    QVERIFY(writeFile(path(QStringLiteral("site.vl")), "old"));
    QVERIFY(writeFile(path(name), QByteArray(4096, 'x')));
    int holder = -1;
    if (held) {
        // flock() locks belong to the open file, not the process, so this separate descriptor
        // conflicts with the writer's attempt even within one program. Read access is enough for
        // the lock.
        holder = ::open(QFile::encodeName(path(name)).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QVERIFY(::flock(holder, LOCK_EX | LOCK_NB) == 0);
    }
    QString reason;
    const bool written = WriteFileSafely(path(QStringLiteral("site.vl")), "new", &reason);
    // Closing releases the lock, so it must come after the write. It comes before the checks
    // because a failing QVERIFY2 returns from the function at once.
    if (holder >= 0)
        ::close(holder);
    QVERIFY2(written, qPrintable(reason));
    QCOMPARE(readFile(path(QStringLiteral("site.vl"))), QByteArray("new"));
    QCOMPARE(QFile::exists(path(name)), !removed);
    QStringList expected{QStringLiteral("site.vl")};
    if (!removed)
        expected.append(name);
    // Brings the names into the order in which hiddenFiles() lists them; ".site.vl.a1b2c3.tmp"
    // comes before "site.vl".
    expected.sort();
    QCOMPARE(hiddenFiles(), expected);
}

// A process that holds the lock as a writer does, killed with SIGKILL as a save can be.
void TestSafeFileWriter::temporaryOfAKilledWriterIsRemoved() {
    const QString stale = path(QStringLiteral(".site.vl.zz9zz9.tmp"));
    QVERIFY(writeFile(stale, QByteArray(1 << 20, 'x')));
    // The holder locks the file as a writer does and then waits; killed, it leaves the file.
    QProcess writer;
    // A separate process is needed so that it can be killed while holding the lock. It prints
    // "locked" only after flock() succeeds, and flushes because output to a pipe is otherwise
    // buffered.
    writer.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl, sys, time\n"
                                 "f = open(sys.argv[1], 'rb')\n"
                                 "fcntl.flock(f, fcntl.LOCK_EX)\n"
                                 "print('locked', flush=True)\n"
                                 "time.sleep(60)\n"),
                  stale});
    QVERIFY(writer.waitForStarted());
    QByteArray said;
    // Waits until the lock is known to be held; ten seconds without output end the loop and the
    // check below then fails with the script's error text.
    while (!said.contains("locked") && writer.waitForReadyRead(10000))
        said += writer.readAllStandardOutput();
    QVERIFY2(said.contains("locked"), writer.readAllStandardError().constData());

    QString reason;
    QVERIFY2(WriteFileSafely(path(QStringLiteral("site.vl")), "first", &reason),
             qPrintable(reason));
    // The name fits the target, but the lock is still held, so the first write has to leave the
    // file alone.
    QVERIFY(QFile::exists(stale));

    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    // The kernel drops the lock when the killed process ends, so the second write must wait for
    // that before it can find the file unlocked.
    QVERIFY(writer.waitForFinished(10000));
    QVERIFY2(WriteFileSafely(path(QStringLiteral("site.vl")), "second", &reason),
             qPrintable(reason));
    QVERIFY(!QFile::exists(stale));
    QCOMPARE(hiddenFiles(), QStringList{QStringLiteral("site.vl")});
    QCOMPARE(readFile(path(QStringLiteral("site.vl"))), QByteArray("second"));
}

// A second writer of the same target, started while the first still writes, leaves the first
// one's temporary alone; both commit.
void TestSafeFileWriter::ownTemporaryIsLockedWhileWriting() {
    SafeFileWriter first(path(QStringLiteral("site.vl")));
    QVERIFY(first.open());
    QCOMPARE(first.write("one"), qint64(3));
    // The target does not exist yet, so the single file listed is the first writer's temporary.
    const QStringList whileWriting = hiddenFiles();
    QCOMPARE(whileWriting.size(), 1);

    SafeFileWriter second(path(QStringLiteral("site.vl")));
    QVERIFY(second.open());
    QCOMPARE(second.write("two"), qint64(3));
    QVERIFY(hiddenFiles().contains(whileWriting.at(0)));
    // Each commit replaces the target as a whole, so the later one wins: "one" first, then "two".
    // The first commit must not disturb the second writer's temporary, or the second could not
    // finish.
    QVERIFY2(first.commit(), qPrintable(first.errorString()));
    QCOMPARE(readFile(path(QStringLiteral("site.vl"))), QByteArray("one"));
    QVERIFY2(second.commit(), qPrintable(second.errorString()));
    QCOMPARE(readFile(path(QStringLiteral("site.vl"))), QByteArray("two"));
    QCOMPARE(hiddenFiles(), QStringList{QStringLiteral("site.vl")});
}

QTEST_GUILESS_MAIN(TestSafeFileWriter)
#include "tst_safe_file_writer.moc"
