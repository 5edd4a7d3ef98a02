/*
 * Checks, on a real directory, how temporary file names are reserved and how leftovers are
 * cleared. init() points TMPDIR at a fresh directory before each test, so that the tested
 * functions work in the folder whose path programFolder() computes, and cleanup() unsets the
 * variable afterwards. The tests reserve names with MakeTempFileName(), put files, links or lock
 * files beside them, and then look at the disk and at the count RemoveOldTempFiles() returns. What
 * may be cleared depends on two things the tests set up: the files' modification times and whether
 * a run-*.lock file is held.
 */
#include "program_temp_folder.h"
#include "temp_files.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellaro;
using vellaro::test::ProgramTempFolderIn;

class TestTempFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reservesAUniqueEmptyFile_data();
    void reservesAUniqueEmptyFile();
    void noDirectoryGivesEmptyText_data();
    void noDirectoryGivesEmptyText();
    void folderIsTheUsersAlone();
    void folderOfAnotherKindIsNotUsed_data();
    void folderOfAnotherKindIsNotUsed();
    void startEmptiesTheFolderOfEndedRuns();
    void filesOfARunningInstanceStayUntilOld();

private:
    // The program's folder inside the test's temporary directory.
    QString programFolder() const { return ProgramTempFolderIn(dir_->path()); }
    // Creates the file, or empties an existing one, and sets its age while it is still open, as
    // setFileTime() needs an open file. A failing QVERIFY leaves this helper only; the calling
    // test is marked as failed but goes on.
    static void makeFile(const QString& path, const QDateTime& modified) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // Replaced by init() for every test, which deletes the directory of the test before with all
    // its contents.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestTempFiles::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // On Unix QDir::tempPath() reads TMPDIR at each call, so setting it here is enough to move the
    // program's folder.
    qputenv("TMPDIR", dir_->path().toLocal8Bit());
}

void TestTempFiles::cleanup() {
    // Runs after a failed test too, so a TMPDIR that a test changed itself does not reach the next
    // one.
    qunsetenv("TMPDIR");
}

void TestTempFiles::reservesAUniqueEmptyFile_data() {
    QTest::addColumn<QString>("extension");
    QTest::newRow("page") << QStringLiteral(".htm");
    QTest::newRow("none") << QString();
}

void TestTempFiles::reservesAUniqueEmptyFile() {
    QFETCH(QString, extension);

    QString tempDir;
    const QString first = MakeTempFileName(tempDir, extension);
    // A folder of the program's own inside the temporary directory, so that what is left
    // behind can be found and removed again.
    QCOMPARE(tempDir, programFolder());
    QCOMPARE(QDir(tempDir).canonicalPath(), QDir(programFolder()).canonicalPath());
    const QString second = MakeTempFileName(tempDir, extension);
    // Neither reserved name has been used or given back yet, so a repeat here would let two
    // callers write the same file.
    QVERIFY(first != second);

    // With ".htm" this accepts a name such as IMGab12cd.tmp.htm. The escaping keeps the point of
    // the extension from matching just any character.
    const QRegularExpression name(QStringLiteral("^IMG[^/]+\\.tmp") +
                                  QRegularExpression::escape(extension) + u'$');
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(path));
        QCOMPARE(info.absolutePath(), tempDir);
        // IMGab12cd.tmp.htm becomes IMGab12cd.tmp, the empty file that holds the name. Without an
        // extension nothing is cut off: the path is the reservation itself, which is why it exists
        // in that row.
        const QString reserved = path.chopped(extension.size());
        QVERIFY(QFileInfo(reserved).isFile());
        QCOMPARE(QFileInfo(reserved).size(), 0);
        // Only the reservation exists; the caller writes the file with the extension.
        QCOMPARE(QFileInfo::exists(path), extension.isEmpty());
    }
}

void TestTempFiles::noDirectoryGivesEmptyText_data() {
    QTest::addColumn<QString>("tmpdir");
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("a file") << QStringLiteral("file");
}

void TestTempFiles::noDirectoryGivesEmptyText() {
    QFETCH(QString, tmpdir);
    QFile file(dir_->filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Replaces the value from init(). In one row the path does not exist, in the other it is a
    // regular file, which cannot hold a folder.
    qputenv("TMPDIR", dir_->filePath(tmpdir).toLocal8Bit());

    QString tempDir;
    QVERIFY(MakeTempFileName(tempDir, QStringLiteral(".htm")).isEmpty());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("file")});
    // Nothing is made where the temporary directory should have been.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestTempFiles::folderIsTheUsersAlone() {
    // Made by someone with a looser mask, or by an older run: tightened before use.
    QVERIFY(QDir().mkdir(programFolder()));
    // The mode given to chmod() does not pass through the umask, so the folder starts as 0755
    // whatever mask the test runs under.
    QVERIFY(::chmod(QFile::encodeName(programFolder()).constData(), 0755) == 0);
    QString tempDir;
    QVERIFY(!MakeTempFileName(tempDir, QStringLiteral(".htm")).isEmpty());
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(programFolder()).constData(), &info) == 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
}

void TestTempFiles::folderOfAnotherKindIsNotUsed_data() {
    QTest::addColumn<bool>("link");
    QTest::newRow("a link to another folder") << true;
    QTest::newRow("a file") << false;
}

void TestTempFiles::folderOfAnotherKindIsNotUsed() {
    QFETCH(bool, link);
    // Someone sharing the temporary directory put something under the program's name.
    const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    if (link) {
        // The link leads to a real, writable folder, so a check that follows links would accept
        // it. The folder has to stay empty.
        QVERIFY(QFile::link(elsewhere, programFolder()));
    } else {
        QFile file(programFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString tempDir;
    QVERIFY(MakeTempFileName(tempDir, QStringLiteral(".htm")).isEmpty());
    QVERIFY(QDir(elsewhere).isEmpty());
    // With a cutoff of now, age would spare nothing, yet both rows expect a count of 0.
    QCOMPARE(RemoveOldTempFiles(QDateTime::currentDateTime()), 0);
}

void TestTempFiles::startEmptiesTheFolderOfEndedRuns() {
    QString tempDir;
    const QString page = MakeTempFileName(tempDir, QStringLiteral(".htm"));
    QVERIFY(!page.isEmpty());
    // Dated now, a day newer than the cutoff below: if the page goes, it is because no other run
    // holds a claim, not because of its age.
    makeFile(page, QDateTime::currentDateTime());
    // A run that ended left its claim behind (a crash): it keeps nothing.
    QProcess shell;
    // The shell prints its own process id and ends, and waitForFinished() sees it end, which gives
    // an id that was real but no longer runs.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    QVERIFY(shell.waitForFinished(10000));
    const QByteArray endedPid = shell.readAllStandardOutput().trimmed();
    const QString ended =
        QDir(tempDir).filePath(QStringLiteral("run-%1.lock").arg(QString::fromLatin1(endedPid)));
    {
        QFile claim(ended);
        QVERIFY(claim.open(QIODevice::WriteOnly));
        // The layout of a QLockFile: process id, program name, host name, one per line. The host
        // must be this computer's, since a process id says nothing about a process elsewhere.
        claim.write(endedPid + "\nvellaro\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    const std::unique_ptr<QLockFile> own = ClaimTempFolder();
    QVERIFY(own);

    // Two files count: the page and its reservation. The ended run's claim is gone afterwards as
    // well but does not add to the number.
    QCOMPARE(RemoveOldTempFiles(QDateTime::currentDateTime().addDays(-1)), 2);
    QVERIFY(!QFile::exists(page));
    QVERIFY(!QFile::exists(page.chopped(4)));
    QVERIFY(!QFile::exists(ended));
    // The claim of the run that does the clearing must survive it, or other runs would take this
    // one for ended.
    QVERIFY(QFile::exists(own->fileName()));
}

void TestTempFiles::filesOfARunningInstanceStayUntilOld() {
    QString tempDir;
    const QString recent = MakeTempFileName(tempDir, QStringLiteral(".htm"));
    makeFile(recent, QDateTime::currentDateTime());
    // Written by hand under a name of the usual form and without a reservation beside it, so it
    // adds just one to the count below.
    const QString old = QDir(tempDir).filePath(QStringLiteral("IMG0old.tmp.htm"));
    makeFile(old, QDateTime::currentDateTime().addDays(-3));
    // Another Vellaro still runs: its claim is held.
    QLockFile running(QDir(tempDir).filePath(QStringLiteral("run-1.lock")));
    // Taking the lock writes the id of this test process, which is alive, into the file; the 1 in
    // the name is not that id. A wait of 0 makes a lock that cannot be had fail at once.
    QVERIFY(running.tryLock(0));

    // While another claim is held, age decides: three days is past the cutoff of one day, while
    // the fresh page and its reservation stay.
    QCOMPARE(RemoveOldTempFiles(QDateTime::currentDateTime().addDays(-1)), 1);
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(recent));
    QVERIFY(QFile::exists(recent.chopped(4)));
    QVERIFY(QFile::exists(running.fileName()));
}

QTEST_GUILESS_MAIN(TestTempFiles)
#include "tst_temp_files.moc"
