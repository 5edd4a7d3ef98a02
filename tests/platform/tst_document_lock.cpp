// The lock beside a compilation file: one that a live program holds is respected; one that nobody
// holds any more (its process ended, it came from another computer, its contents are empty or
// unreadable) is taken over. And a command's guarded write that finds the file changed since it
// began writes nothing.
#include "compilation_write_guard.h"
#include "document_lock.h"
#include "file_bytes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

enum class LockKind {
    HeldHere,       // a live lock of this very process
    DeadProcess,    // written by a process of this computer that has ended
    OtherComputer,  // written on another computer, held by nobody here
    Garbage,        // unreadable contents
    EmptyLeftOver,  // empty, left by a program that crashed while making it
    EmptyBeingMade, // empty and just made: its maker may be about to fill it
};

qint64 endedProcessId() {
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

void writeLockFile(const QString& path, const QByteArray& bytes, int ageSeconds) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    if (ageSeconds > 0)
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
    file.close();
}

} // namespace

Q_DECLARE_METATYPE(LockKind)

class TestDocumentLock : public QObject {
    Q_OBJECT

private slots:
    void lockStates_data();
    void lockStates();
    void guardedWriteRefusesAChangedFile();
    void guardedWriteRefusesAHeldFile();
};

void TestDocumentLock::lockStates_data() {
    QTest::addColumn<LockKind>("kind");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("held by a live program") << LockKind::HeldHere << false;
    QTest::newRow("its process has ended") << LockKind::DeadProcess << true;
    QTest::newRow("from another computer, held by nobody") << LockKind::OtherComputer << true;
    QTest::newRow("unreadable contents") << LockKind::Garbage << true;
    QTest::newRow("empty, left over") << LockKind::EmptyLeftOver << true;
    QTest::newRow("empty, being made") << LockKind::EmptyBeingMade << false;
}

void TestDocumentLock::lockStates() {
    QFETCH(LockKind, kind);
    QFETCH(bool, takenOver);
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("site.vl"));
    const QString lockPath = DocumentLockPath(document);
    QCOMPARE(lockPath, dir.filePath(QStringLiteral(".site.vl.lock")));

    QLockFile holder(lockPath);
    switch (kind) {
    case LockKind::HeldHere:
        QVERIFY(holder.tryLock(0));
        break;
    case LockKind::DeadProcess: {
        const qint64 pid = endedProcessId();
        QVERIFY(pid > 0);
        writeLockFile(lockPath,
                      QByteArray::number(pid) + "\nvellaro\n" +
                          QSysInfo::machineHostName().toUtf8() + "\n",
                      0);
        break;
    }
    case LockKind::OtherComputer:
        writeLockFile(lockPath, "4242\nvellaro\nsomewhere-else.example\n", 0);
        break;
    case LockKind::Garbage:
        writeLockFile(lockPath, QByteArray("\x01\x02 not a lock \xff", 16), 0);
        break;
    case LockKind::EmptyLeftOver:
        writeLockFile(lockPath, QByteArray(), 60);
        break;
    case LockKind::EmptyBeingMade:
        writeLockFile(lockPath, QByteArray(), 0);
        break;
    }

    {
        DocumentLock lock = LockDocument(document);
        QCOMPARE(lock.state,
                 takenOver ? DocumentLock::State::Held : DocumentLock::State::HeldElsewhere);
        if (kind == LockKind::HeldHere)
            QCOMPARE(lock.holderPid, QCoreApplication::applicationPid());
        if (takenOver) {
            // Now it is ours: another attempt meets a live lock.
            QCOMPARE(LockDocument(document).state, DocumentLock::State::HeldElsewhere);
        }
    }
    // Let go, a lock taken over leaves nothing behind; one that was not taken stays as it was.
    QCOMPARE(QFile::exists(lockPath), !takenOver);
}

void TestDocumentLock::guardedWriteRefusesAChangedFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.vl"));
    writeLockFile(path, "as read", 0);
    CompilationWriteGuard guard(path);
    QString message;
    QVERIFY2(guard.begin(&message), qPrintable(message));
    // While the command runs, the file is locked for other Vellaro programs.
    QCOMPARE(LockDocument(path).state, DocumentLock::State::HeldElsewhere);

    // Another program that ignores the lock writes the file meanwhile.
    writeLockFile(path, "written by another", 0);
    bool ran = false;
    QVERIFY(!guard.write([&] { return ran = true; }, &message));
    QVERIFY(!ran);
    QVERIFY2(message.contains(QStringLiteral("was changed by another program")),
             qPrintable(message));
    QCOMPARE(FileBytes(path), QByteArray("written by another"));
}

void TestDocumentLock::guardedWriteRefusesAHeldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.vl"));
    writeLockFile(path, "as read", 0);
    QLockFile window(DocumentLockPath(path));
    QVERIFY(window.tryLock(0));
    CompilationWriteGuard guard(path);
    QString message;
    QVERIFY(!guard.begin(&message));
    QVERIFY2(message.contains(QStringLiteral("is open in another Vellaro window")),
             qPrintable(message));
    QVERIFY(message.contains(QString::number(QCoreApplication::applicationPid())));

    // Once the window lets go, the command may write; unchanged, the file is written.
    window.unlock();
    QVERIFY2(guard.begin(&message), qPrintable(message));
    bool ran = false;
    QVERIFY(guard.write([&] { return ran = true; }, &message));
    QVERIFY(ran);
}

QTEST_GUILESS_MAIN(TestDocumentLock)
#include "tst_document_lock.moc"
