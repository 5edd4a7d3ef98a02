// Publish site against real servers on 127.0.0.1: pyftpdlib (FTP), vsftpd (FTPS) and sshd
// (SFTP), through the command-line companion and through the publisher itself.
#include "cli_run.h"
#include "compilation_file.h"
#include "file_bytes.h"
#include "local_servers.h"
#include "publish_fixture.h"
#include "site_build.h"
#include "site_publisher.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <thread>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// The user of the Python FTP servers. The vsftpd and sshd servers have users of their own, which
// startServer returns.
const QString FtpUser = QStringLiteral("vellaro");
const QString Password = QStringLiteral("Pw-for-tests-1");

// Every file below root, relative path -> bytes.
QMap<QString, QByteArray> filesBelow(const QString& root) {
    QMap<QString, QByteArray> files;
    // Hidden files are included, so an unexpected dot file on the server shows up as well. A root
    // that does not exist gives an empty map, which the tests use to say that nothing was sent.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), FileBytes(path));
    }
    // The map is ordered by path, so two folders can be compared whatever order the file system
    // lists them in.
    return files;
}

// Plain FTP is not skipped here. The caller has to call QSKIP itself, because that macro leaves
// just the function it stands in.
bool skipsTransport(const QString& transport) {
    return (transport == QLatin1String("ftps") && !VsftpdServer::available()) ||
           (transport == QLatin1String("sftp") && !SshdServer::available());
}

// Gives the news page another upload name in the saved compilation.
bool renameNewsPage(const QString& folder, const QString& uploadName) {
    const QString path = QDir(folder).filePath(QStringLiteral("site.vl"));
    StructureTable table;
    QString message;
    // A failed load ends here, before the save, so that an empty table cannot overwrite the
    // compilation.
    if (!LoadCompilation(table, path, FormatV12, nullptr, &message))
        return false;
    // The page keeps its number and content. Under the new name it is a new file for the server,
    // and the old name becomes one the site no longer has.
    table.findForEdit(PublishFixture::NewsPageId)->FtpTarget = uploadName;
    return SaveCompilation(table, path, nullptr, &message);
}

// Adds count static files of different sizes in folders of ten below static/many.
QMap<QString, QByteArray> addManyStaticFiles(const QString& folder, int count, int size) {
    QMap<QString, QByteArray> added;
    for (int i = 0; i < count; ++i) {
        // The name is relative to "static", as the file is named on the server: number 37 becomes
        // "many/d3/f037.bin".
        const QString name =
            QStringLiteral("many/d%1/f%2.bin").arg(i / 10).arg(i, 3, 10, QLatin1Char('0'));
        // Each file is one byte longer than the one before, so files that got mixed up already
        // differ in size. The bytes are filled in just below.
        QByteArray bytes(size + i, Qt::Uninitialized);
        // The pattern repeats after 251 bytes and starts 7 further on for each file. A block put
        // in the wrong place shows: 4096 bytes on, the pattern has moved by 4096 - 16 * 251 = 80
        // steps.
        for (qsizetype b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<char>((b * 31 + i * 7) % 251);
        // The folder has to exist before the file is written; mkpath also succeeds when an earlier
        // file already made it.
        QDir().mkpath(QFileInfo(QDir(folder).filePath("static/" + name)).absolutePath());
        WriteFixture(QDir(folder).filePath("static/" + name), bytes);
        added.insert(name, bytes);
    }
    return added;
}

} // namespace

// Publishes a small site to real servers and compares the files on their disk with what a build
// makes. Most tests run the companion as a process and read its exit code and sorted output; those
// that need a hook between two steps, or a cancel, drive SitePublisher themselves. init() gives
// each row a fresh work folder and server folder, startServer() fills in location, user and
// fingerprint, and cli() keeps the program's memory inside the work folder, so successive runs in
// one test build on each other.
class TestPublishServers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void publishesOnlyWhatChanged_data();
    void publishesOnlyWhatChanged();
    void wrongPasswordFailsClearly_data();
    void wrongPasswordFailsClearly();
    void changedHostKeyIsRefused_data();
    void changedHostKeyIsRefused();
    void silentServerFailsWithinTimeouts_data();
    void silentServerFailsWithinTimeouts();
    void cancelStopsAtOnce();
    void passwordFileMustBeOwnerOnly();
    void lineBreakInUserOrPasswordIsRefused_data();
    void lineBreakInUserOrPasswordIsRefused();
    void anotherUserIsNotToldUnchanged();
    void fileChangedBeforeItWentUpIsKnownByWhatWasSent();
    void damagedTrustListFailsClosed();
    void temporaryUploadOfADroppedConnectionIsRemovedNextTime();
    void droppedConnectionIsNotBlamedOnAHarmlessReply();
    void removesOnlyWhatTheSiteNoLongerHas_data();
    void removesOnlyWhatTheSiteNoLongerHas();
    void nothingIsRemovedWhenTheSiteIsIncomplete();
    void deleteKeepsWhatIsNoLongerAsItWasSent_data();
    void deleteKeepsWhatIsNoLongerAsItWasSent();
    void deleteKeepsFilesOfUnknownSize();
    void fileAlreadyOnTheServerIsReplaced_data();
    void fileAlreadyOnTheServerIsReplaced();
    void parallelTransfersDeliverEveryFile_data();
    void parallelTransfersDeliverEveryFile();
    void verifySendsAgainWhatTheServerLost_data();
    void verifySendsAgainWhatTheServerLost();
    void cancelDuringAParallelPublishLeavesNoPartFile();
    void connectionsOutOfRangeAreRefused_data();
    void connectionsOutOfRangeAreRefused();

private:
    // Starts the server of a transport serving root; the site's location goes to location.
    bool startServer(const QString& transport, const QString& root, QString& location,
                     QString& user);
    // Starts the server and writes the fixture's site for it; the command that publishes it,
    // trusting the server, goes to publish.
    bool startSite(const QString& transport, QString& location, QString& user,
                   QStringList& publish);
    // folder: where the compilation and its templates lie; the test's folder when empty.
    CliRun cli(const QStringList& arguments, const QByteArray& epoch = "1700000000",
               const QString& password = Password, const QString& folder = QString());
    // Makes a request with one file for the tests that drive the publisher directly. The first
    // limit is in milliseconds, the second in seconds.
    PublishRequest request(const QString& location, const QString& user, int connectMs,
                           int stallSeconds);

    QString cliPath_;
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<QTemporaryDir> server_;
    // Declared after server_, so it is destroyed first: the server stops before the folder it
    // serves is deleted.
    std::unique_ptr<LocalServer> running_;
    // Stays empty for plain FTP, which shows no identity; the tests take that as the sign to leave
    // out --trust.
    QString fingerprint_; // what the server shows, for --trust
};

// Run once before the tests. A companion that was not built is reported here by name, not as a row
// of failing publishes.
void TestPublishServers::initTestCase() {
    cliPath_ = QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli");
    QVERIFY2(QFileInfo(cliPath_).isExecutable(), "build the vellaro-cli target first");
}

void TestPublishServers::init() {
    // Stops the server of the previous row before its folder is replaced below.
    running_.reset();
    work_ = std::make_unique<QTemporaryDir>();
    server_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid() && server_->isValid());
    // The FTPS test user must reach its home inside the folder.
    QFile::setPermissions(server_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther |
                                               QFile::ReadGroup | QFile::ExeGroup);
    // This is the file of the account that runs the tests, not one in the work folder. A key that
    // changedHostKeyIsRefused put there would otherwise still be known in later rows.
    QFile::remove(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
    fingerprint_.clear();
}

// Hands the server to running_ once it is up. When a step fails, the server just made is destroyed
// with its local pointer and running_ stays empty, so a caller must stop at false.
bool TestPublishServers::startServer(const QString& transport, const QString& root,
                                     QString& location, QString& user) {
    if (transport == QLatin1String("ftp")) {
        auto server = std::make_unique<PyFtpdServer>();
        if (!server->start(root, FtpUser, Password))
            return false;
        // An FTP path counts from the folder served to the user, so "/site" is the folder "site"
        // below root.
        location = QStringLiteral("ftp://127.0.0.1:%1/site").arg(server->port());
        user = FtpUser;
        running_ = std::move(server);
        return true;
    }
    if (transport == QLatin1String("ftps")) {
        auto server = std::make_unique<VsftpdServer>();
        if (!server->start(root, Password))
            return false;
        location = QStringLiteral("ftps://127.0.0.1:%1/site").arg(server->port());
        user = VsftpdServer::userName();
        QByteArray output;
        if (!RunTool(
                QStringLiteral("openssl"),
                {"x509", "-noout", "-fingerprint", "-sha256", "-in", server->certificatePath()}, {},
                &output))
            return false;
        // The tool prints a line such as "sha256 Fingerprint=AB:CD". What follows the first equals
        // sign is kept, and the line end is trimmed: "AB:CD".
        fingerprint_ = QString::fromLatin1(output).section(u'=', 1).trimmed();
        running_ = std::move(server);
        return true;
    }
    // Reached for any name other than the two above, so a misspelt transport in a data row would
    // run as SFTP.
    auto server = std::make_unique<SshdServer>();
    if (!server->start())
        return false;
    location = QStringLiteral("sftp://127.0.0.1:%1%2/site").arg(server->port()).arg(root);
    user = QStringLiteral("root");
    fingerprint_ = server->hostKeyFingerprint();
    running_ = std::move(server);
    return true;
}

bool TestPublishServers::startSite(const QString& transport, QString& location, QString& user,
                                   QStringList& publish) {
    // The order matters: the server picks its port when it starts, and the fixture writes the
    // resulting location into the compilation.
    if (!startServer(transport, server_->path(), location, user) ||
        !PublishFixture::write(work_->path(), location, user))
        return false;
    // The identity is accepted on the command line from the first run on, so a test that starts
    // here does not deal with the refusal of an unknown server.
    publish = QStringList{"publish", "site.vl", "--site", "Demo site"};
    if (!fingerprint_.isEmpty())
        publish << "--trust" << fingerprint_;
    return true;
}

CliRun TestPublishServers::cli(const QStringList& arguments, const QByteArray& epoch,
                               const QString& password, const QString& folder) {
    CliSetting setting;
    // Fixes the moment of the build, so two runs with the same value can be compared byte for
    // byte. A test passes another value to act as a later build.
    setting.environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(epoch));
    // What the companion remembers stays in this test's folder.
    setting.environment.insert(QStringLiteral("XDG_DATA_HOME"),
                               work_->filePath(QStringLiteral("data")));
    // The usual way for the password to reach the companion. Tests of wrong or malformed passwords
    // replace it through the parameter.
    setting.environment.insert(QStringLiteral("VELLARO_FTP_PASSWORD"), password);
    setting.workingDirectory = folder.isEmpty() ? work_->path() : folder;
    // Two minutes are far more than a run needs; the limit ends one that hangs.
    setting.timeoutMs = 120000;
    return RunCli(arguments, setting);
}

PublishRequest TestPublishServers::request(const QString& location, const QString& user,
                                           int connectMs, int stallSeconds) {
    PublishRequest r;
    QString reason;
    // The result is taken without a check, so the location has to be one that can be parsed; the
    // callers pass what startServer made or the same form.
    r.location = *ParsePublishLocation(location, 0, &reason);
    r.user = user;
    r.password = Password;
    r.timeouts = {connectMs, stallSeconds};
    PublishFile file;
    file.remotePath = QStringLiteral("big.bin");
    file.localPath = work_->filePath(QStringLiteral("big.bin"));
    // Not the digest of the bytes below. The request names no state key, so there is no earlier
    // record that this digest could match.
    file.digest = QStringLiteral("d");
    WriteFixture(file.localPath, QByteArray(200000, 'x'));
    r.files = {file};
    return r;
}

void TestPublishServers::publishesOnlyWhatChanged_data() {
    QTest::addColumn<QString>("transport");
    QTest::newRow("ftp") << "ftp";
    QTest::newRow("ftps") << "ftps";
    QTest::newRow("sftp") << "sftp";
}

void TestPublishServers::publishesOnlyWhatChanged() {
    QFETCH(QString, transport);
    if (transport == QLatin1String("ftps") && !VsftpdServer::available())
        QSKIP("vsftpd and root are needed for the FTPS server");
    if (transport == QLatin1String("sftp") && !SshdServer::available())
        QSKIP("sshd and root are needed for the SFTP server");
    QString location, user;
    QVERIFY(startServer(transport, server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    const QString remote = server_->filePath(QStringLiteral("site"));
    const QStringList publish{"publish", "site.vl", "--site", "Demo site"};

    // Holds for FTPS and SFTP; plain FTP has no identity to refuse.
    if (!fingerprint_.isEmpty()) {
        // An identity nobody vouched for: refused, its fingerprint shown, nothing sent.
        const CliRun refused = cli(publish);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(fingerprint_), qPrintable(refused.err));
        QVERIFY(filesBelow(remote).isEmpty());
    }

    // First publish: every page and static file, byte for byte as a build makes them.
    QStringList first = publish;
    if (!fingerprint_.isEmpty())
        first << "--trust" << fingerprint_;
    const CliRun initial = cli(first);
    QVERIFY2(initial.exitCode == 0, qPrintable(initial.out + initial.err));
    // Built with the same default moment as the publish before it, so the pages can be expected to
    // match byte for byte.
    const CliRun built = cli({"build", "site.vl", "--site", "2", "--output-dir", "expected"});
    QCOMPARE(built.exitCode, 0);
    const QMap<QString, QByteArray> expected = filesBelow(work_->filePath("expected"));
    // Two pages and three static files. The fixed number keeps the comparison below from passing
    // on two empty folders.
    QCOMPARE(expected.size(), 5);
    QCOMPARE(filesBelow(remote), expected);
    // The output has to tell the same as the disk: one line for each file sent.
    QCOMPARE(SortedLinesStartingWith(initial.out, "uploaded").size(), 5);

    // Second publish, built at another moment and trusting from memory: nothing goes up.
    const CliRun second = cli(publish, "1800000000");
    QVERIFY2(second.exitCode == 0, qPrintable(second.out + second.err));
    QVERIFY2(SortedLinesStartingWith(second.out, "uploaded").isEmpty(), qPrintable(second.out));
    // All five are compared as equal although the build moment moved on, so a later moment alone
    // does not send a page again.
    QCOMPARE(SortedLinesStartingWith(second.out, "unchanged").size(), 5);
    QCOMPARE(filesBelow(remote), expected);

    // A changed item: only its page goes up.
    QVERIFY(PublishFixture::changeNews(work_->path(), QStringLiteral("Fresh news")));
    // Built with the earlier moment again. The one difference that counts is the changed item, and
    // it touches a single page.
    const CliRun third = cli(publish);
    QCOMPARE(third.exitCode, 0);
    QCOMPARE(SortedLinesStartingWith(third.out, "uploaded"), QStringList{"news/latest.html"});
    QVERIFY(FileBytes(remote + QStringLiteral("/news/latest.html")).contains("Fresh news"));

    // A dry run tells, and changes nothing on the server or in memory.
    QVERIFY(PublishFixture::changeNews(work_->path(), QStringLiteral("Later news")));
    // Taken after the local change and before the dry run, so any write by the dry run would show
    // as a difference.
    const QMap<QString, QByteArray> before = filesBelow(remote);
    const CliRun dry = cli(publish + QStringList{"--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    // The lines start with "to upload", not "uploaded", so a script reading the output can tell a
    // plan from a deed.
    QCOMPARE(SortedLinesStartingWith(dry.out, "to upload"), QStringList{"news/latest.html"});
    QCOMPARE(filesBelow(remote), before);
    // With --all the memory is not asked: five files go up although four of them are the same as
    // before.
    const CliRun afterDry = cli(publish + QStringList{"--all"});
    QCOMPARE(afterDry.exitCode, 0);
    QCOMPARE(SortedLinesStartingWith(afterDry.out, "uploaded").size(), 5);
    QVERIFY(FileBytes(remote + QStringLiteral("/news/latest.html")).contains("Later news"));
    // No temporary upload names are left behind.
    for (const QString& name : filesBelow(remote).keys())
        QVERIFY2(!name.contains(QLatin1String(".vellaro-part")), qPrintable(name));
}

// There is no SFTP row, because startServer gives that server no password it could compare with.
void TestPublishServers::wrongPasswordFailsClearly_data() {
    QTest::addColumn<QString>("transport");
    QTest::newRow("ftp") << "ftp";
    QTest::newRow("ftps") << "ftps";
}

void TestPublishServers::wrongPasswordFailsClearly() {
    QFETCH(QString, transport);
    if (transport == QLatin1String("ftps") && !VsftpdServer::available())
        QSKIP("vsftpd and root are needed for the FTPS server");
    QString location, user;
    QVERIFY(startServer(transport, server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    // A file that was there before. Finding it alone and untouched at the end also proves that the
    // check looks into the right folder.
    WriteFixture(server_->filePath(QStringLiteral("keep.txt")), "as it was");
    QStringList arguments{"publish", "site.vl", "--site", "Demo site"};
    if (!fingerprint_.isEmpty())
        arguments << "--trust" << fingerprint_;
    // The server's identity is accepted in the arguments, so what fails here can be the login and
    // not the question of trust.
    const CliRun run = cli(arguments, "1700000000", QStringLiteral("wrong"));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("refused the user name or password")),
             qPrintable(run.err));
    // Looks at the whole served folder and not just at "site", so a file written beside it would
    // be noticed too.
    QCOMPARE(filesBelow(server_->path()).keys(), QStringList{"keep.txt"});
}

// Trust can come from two places, the program's own list and the known_hosts file of OpenSSH. A
// key that contradicts either has to stop the publish.
void TestPublishServers::changedHostKeyIsRefused_data() {
    QTest::addColumn<bool>("inKnownHosts");
    QTest::newRow("trusted earlier") << false;
    QTest::newRow("in known_hosts") << true;
}

void TestPublishServers::changedHostKeyIsRefused() {
    QFETCH(bool, inKnownHosts);
    if (!SshdServer::available())
        QSKIP("sshd and root are needed for the SFTP server");
    QString location, user;
    QVERIFY(startServer(QStringLiteral("sftp"), server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    // Another server's key, as a server that was replaced would show.
    const QString otherKey = work_->filePath(QStringLiteral("other_key"));
    QVERIFY(
        RunTool(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", otherKey}));
    // A public key file holds type, key and a comment, separated by spaces. The first two fields
    // are what a known_hosts line needs.
    const QString other = QString::fromLatin1(FileBytes(otherKey + ".pub")).section(u' ', 0, 1);
    const QString port = location.section(u':', 2).section(u'/', 0, 0);
    if (inKnownHosts) {
        // For a port other than 22 OpenSSH writes the host in brackets followed by the port.
        // Without that form the entry would not be found for this server.
        WriteFixture(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"),
                     QStringLiteral("[127.0.0.1]:%1 %2\n").arg(port, other).toUtf8());
    } else {
        // The same folder the companion uses, since cli() points XDG_DATA_HOME at "data". The
        // entry has to be there before the companion starts.
        PublishMemory memory(work_->filePath(QStringLiteral("data/Vellaro")));
        QVERIFY(memory.trustServer(
            QStringLiteral("sftp://127.0.0.1:%1").arg(port),
            {QStringLiteral("SHA256:c3RhbGUga2V5IG9mIGFub3RoZXIgc2VydmVy"), QString()}, nullptr));
    }
    // Run without --trust, so the answer rests on what was remembered or is in known_hosts.
    const CliRun run = cli({"publish", "site.vl", "--site", "Demo site"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("publishing was refused")), qPrintable(run.err));
    // The message has to show the identity the server presents now, so that the user can compare
    // it with what the server's owner says.
    QVERIFY2(run.err.contains(fingerprint_), qPrintable(run.err));
    QVERIFY(filesBelow(server_->filePath(QStringLiteral("site"))).isEmpty());
}

void TestPublishServers::silentServerFailsWithinTimeouts_data() {
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("freezeBeforeConnect");
    QTest::newRow("ftp, silent from the start") << "ftp" << true;
    QTest::newRow("sftp, silent from the start") << "sftp" << true;
}

void TestPublishServers::silentServerFailsWithinTimeouts() {
    QFETCH(QString, transport);
    QFETCH(bool, freezeBeforeConnect);
    if (transport == QLatin1String("sftp") && !SshdServer::available())
        QSKIP("sshd and root are needed for the SFTP server");
    QString location, user;
    QVERIFY(startServer(transport, server_->path(), location, user));
    // Short limits of 1.5 and 2 seconds. The 15 seconds allowed below leave room for a slow
    // machine and still catch a publish that waits without end.
    PublishRequest r = request(location, user, 1500, 2);
    // Accepted beforehand, so that silence is the one thing left that can stop the publish.
    r.acceptFingerprint = fingerprint_;
    if (freezeBeforeConnect)
        running_->freeze();
    SitePublisher publisher(r, PublishMemory(work_->filePath(QStringLiteral("memory"))));
    QElapsedTimer clock;
    clock.start();
    publisher.run();
    // Woken before the checks: a failing check leaves the function at once, and the server would
    // then still be frozen when it has to be stopped.
    running_->thaw();
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    // A timeout ends the publish as Stopped; Cancelled is kept for the user's own wish, as the
    // next test shows.
    QCOMPARE(publisher.summary().ending, PublishSummary::Stopped);
    QVERIFY2(publisher.summary().message.contains(QLatin1String("did not answer in time")),
             qPrintable(publisher.summary().message));
    QVERIFY(!publisher.summary().everyFileArrived());
    QVERIFY(filesBelow(server_->filePath(QStringLiteral("site"))).isEmpty());
}

void TestPublishServers::cancelStopsAtOnce() {
    QString location, user;
    QVERIFY(startServer(QStringLiteral("ftp"), server_->path(), location, user));
    // Both limits are a minute, so an end within the 10 seconds allowed below can come from the
    // cancel and not from a timeout.
    PublishRequest r = request(location, user, 60000, 60);
    running_->freeze();
    SitePublisher publisher(r, PublishMemory(work_->filePath(QStringLiteral("memory"))));
    QElapsedTimer clock;
    clock.start();
    // Cancels from a second thread, because run() keeps this one busy. The half second gives run()
    // time to get to waiting for the frozen server.
    std::thread canceller([&publisher] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        publisher.cancel();
    });
    publisher.run();
    // Joined before the first check. A failing check returns, and destroying a thread that is
    // still joinable would end the whole program.
    canceller.join();
    running_->thaw();
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(publisher.summary().ending, PublishSummary::Cancelled);
    // The single file of the request counts as not sent; a cancelled publish has to account for
    // its files.
    QCOMPARE(publisher.summary().notSent, 1);
    QVERIFY(filesBelow(server_->filePath(QStringLiteral("site"))).isEmpty());
}

void TestPublishServers::passwordFileMustBeOwnerOnly() {
    QString location, user;
    QVERIFY(startServer(QStringLiteral("ftp"), server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    const QString passwordFile = work_->filePath(QStringLiteral("password"));
    // Ends with a line break, as an editor leaves it. The login further down succeeds, so that
    // last break is not taken as part of the password.
    WriteFixture(passwordFile, Password.toUtf8() + "\n");
    const QStringList arguments{"publish", "site.vl",         "--site",
                                "2",       "--password-file", passwordFile};

    // The right to read for others is enough to have the file refused; the group has no rights
    // here.
    QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // The environment holds a wrong password, so the outcome cannot come from there. The companion
    // stops at the file's permissions and names them as the reason.
    const CliRun shared = cli(arguments, "1700000000", QStringLiteral("wrong"));
    QCOMPARE(shared.exitCode, 1);
    QVERIFY2(shared.err.contains(QLatin1String("readable by you alone")), qPrintable(shared.err));
    QVERIFY(filesBelow(server_->path()).isEmpty());

    // Owner-only: used, and it wins over the environment's wrong password.
    QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner);
    const CliRun owned = cli(arguments, "1700000000", QStringLiteral("wrong"));
    QVERIFY2(owned.exitCode == 0, qPrintable(owned.out + owned.err));
    // The site has five files. They arrived, so the password came from the file.
    QCOMPARE(filesBelow(server_->filePath(QStringLiteral("site"))).size(), 5);
}

void TestPublishServers::lineBreakInUserOrPasswordIsRefused_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("value");
    // FTP commands are lines of text. Sent as it stands, this password would end its own line
    // after "demo", and "MKD x" would follow as a command of its own.
    QTest::newRow("CR LF in VELLARO_FTP_PASSWORD") << "environment" << QByteArray("demo\r\nMKD x");
    QTest::newRow("LF in VELLARO_FTP_PASSWORD") << "environment" << QByteArray("demo\nMKD x");
    // The line break at the end is one a password file may have; the carriage return in the middle
    // is what has to be refused.
    QTest::newRow("CR in the password file") << "password file" << QByteArray("demo\rMKD x\n");
    // The length is given because a byte array made from the literal alone would end at the first
    // NUL, and the test would then try the harmless "demo".
    QTest::newRow("NUL in the password file") << "password file" << QByteArray("demo\0MKD x\n", 12);
    QTest::newRow("CR LF in the user name") << "user" << QByteArray("vellaro\r\nMKD x");
    QTest::newRow("NUL in the user name") << "user" << QByteArray("vellaro\0x", 9);
}

void TestPublishServers::lineBreakInUserOrPasswordIsRefused() {
    QFETCH(QString, source);
    QFETCH(QByteArray, value);
    QString location, user;
    QVERIFY(startServer(QStringLiteral("ftp"), server_->path(), location, user));
    // Replaced before the fixture is written, because the user name reaches the companion through
    // the compilation and not through an argument.
    if (source == QLatin1String("user"))
        user = QString::fromUtf8(value);
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    QStringList arguments{"publish", "site.vl", "--site", "Demo site"};
    QString password = Password;
    if (source == QLatin1String("environment"))
        password = QString::fromUtf8(value);
    if (source == QLatin1String("password file")) {
        const QString passwordFile = work_->filePath(QStringLiteral("password"));
        WriteFixture(passwordFile, value);
        // The permissions are right, so the file passes that check and is refused for its content.
        QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner);
        arguments << "--password-file" << passwordFile;
    }
    const CliRun run = cli(arguments, "1700000000", password);
    // The exit code alone would not do, since a wrong password ends with 1 as well. The text
    // checked next tells the two apart.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("line break or a NUL character")), qPrintable(run.err));
    // Nothing reached the server: no folder made by a smuggled command, no file.
    QCOMPARE(QDir(server_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

// With FTP the folder behind a location can depend on who logs in. Were the memory kept by
// location alone, the second publish would call five files unchanged that bob's folder has never
// held.
void TestPublishServers::anotherUserIsNotToldUnchanged() {
    const QString alice = server_->filePath(QStringLiteral("alice"));
    const QString bob = server_->filePath(QStringLiteral("bob"));
    QVERIFY(QDir().mkpath(alice) && QDir().mkpath(bob));
    PyFtpdUsersServer server;
    // Each user gets a home of their own, so the same address leads alice to "alice/site" and bob
    // to "bob/site".
    QVERIFY(server.start({{"alice", Password, alice}, {"bob", Password, bob}}));
    const QString location = QStringLiteral("ftp://127.0.0.1:%1/site").arg(server.port());
    QVERIFY(PublishFixture::write(work_->path(), location, QStringLiteral("alice")));
    const QStringList publish{"publish", "site.vl", "--site", "Demo site"};
    const CliRun first = cli(publish);
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    QCOMPARE(filesBelow(alice + QStringLiteral("/site")).size(), 5);

    // The same site published as another user reaches another folder: everything goes up.
    QVERIFY(PublishFixture::write(work_->path(), location, QStringLiteral("bob")));
    const CliRun second = cli(publish);
    QVERIFY2(second.exitCode == 0, qPrintable(second.out + second.err));
    QCOMPARE(SortedLinesStartingWith(second.out, "uploaded").size(), 5);
    QVERIFY2(SortedLinesStartingWith(second.out, "unchanged").isEmpty(), qPrintable(second.out));
    QCOMPARE(filesBelow(bob + QStringLiteral("/site")),
             filesBelow(alice + QStringLiteral("/site")));
}

void TestPublishServers::fileChangedBeforeItWentUpIsKnownByWhatWasSent() {
    QString location, user;
    QVERIFY(startServer(QStringLiteral("ftp"), server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    // The current folder belongs to the whole process. It is set because the compilation names its
    // templates by relative paths such as "tpl/gone.htm", and it is put back further down for the
    // tests that follow.
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(work_->path());
    const QString robots = work_->filePath(QStringLiteral("static/robots.txt"));
    const QByteArray original = FileBytes(robots);
    // One memory for both publishes. With the same state key the second one starts from what the
    // first wrote down.
    const PublishMemory memory(work_->filePath(QStringLiteral("memory")));
    // Loads, builds and sends in one go, with a hook between the build, which reads the files for
    // their digests, and the sending. The companion as a process would give no place to step in
    // there.
    auto publish = [&](const std::function<void()>& beforeSending) {
        StructureTable table;
        QString message;
        // QVERIFY cannot be used in a function that returns a value. An empty list stands for
        // failure, and the caller's check for five outcomes then fails.
        if (!LoadCompilation(table, work_->filePath(QStringLiteral("site.vl")), FormatV12, nullptr,
                             &message))
            return QList<FileOutcome>();
        const SiteBuild build = BuildSite(table, PublishFixture::SiteId);
        PublishRequest request;
        request.location = *ParsePublishLocation(location, 0, &message);
        request.user = user;
        request.password = Password;
        request.files = build.files;
        request.stateKey = QStringLiteral("site");
        // The second call passes no function, and calling an empty std::function would throw.
        if (beforeSending)
            beforeSending();
        SitePublisher publisher(request, memory);
        QList<FileOutcome> outcomes;
        // Connected without a receiver, so the function is called directly during run(), which
        // works on this same thread. The outcomes are kept in the order in which files finish.
        QObject::connect(&publisher, &SitePublisher::fileFinished,
                         [&](int, FileOutcome outcome, const QString&) { outcomes << outcome; });
        publisher.run();
        // Called after run() has ended, because the built files are read while they are sent.
        RemoveSiteBuild(build);
        return outcomes;
    };
    // Read for its digest, then changed before it went up: the server holds the changed bytes.
    const QByteArray changed = QByteArray(original).replace('*', '!');
    // Makes sure that the text has a star to replace. Otherwise both versions would be equal and
    // the test would prove nothing.
    QVERIFY(changed != original);
    // The digest from the build belongs to the original, the bytes that go up to the changed file.
    const QList<FileOutcome> first = publish([&] { WriteFixture(robots, changed); });
    QCOMPARE(first.size(), 5);
    const QString served = server_->filePath(QStringLiteral("site/robots.txt"));
    QCOMPARE(FileBytes(served), changed);

    // Put back as it was read: it differs from what the server holds, so it goes up.
    WriteFixture(robots, original);
    // Were the digest of the build remembered, it would match the restored file, and the server
    // would keep the changed bytes for good. What was really sent has to be remembered.
    const QList<FileOutcome> second = publish(nullptr);
    QDir::setCurrent(previousDir);
    QCOMPARE(second.size(), 5);
    QCOMPARE(second.at(4), FileOutcome::Uploaded); // robots.txt, last by path
    // The other four were sent as they were read, so their digests still match.
    QCOMPARE(second.count(FileOutcome::Unchanged), 4);
    QCOMPARE(FileBytes(served), original);
}

void TestPublishServers::damagedTrustListFailsClosed() {
    if (!SshdServer::available())
        QSKIP("sshd and root are needed for the SFTP server");
    QString location, user;
    QVERIFY(startServer(QStringLiteral("sftp"), server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    // The list the companion keeps, cut short as a full disk or a crash leaves it.
    const QString list = work_->filePath(QStringLiteral("data/Vellaro/trusted-servers.json"));
    QVERIFY(QDir().mkpath(QFileInfo(list).absolutePath()));
    // JSON that breaks off inside a string. The entry names port 1, so it is not about the server
    // under test; that the list cannot be read is reason enough to refuse.
    const QByteArray damaged = "{\"sftp://127.0.0.1:1\": {\"fingerprint\": \"SHA256:abc";
    WriteFixture(list, damaged);
    // Even the identity the user would accept is not taken while the list cannot be read.
    const CliRun run = cli({"publish", "site.vl", "--site", "Demo site", "--trust", fingerprint_});
    QCOMPARE(run.exitCode, 1);
    // The message has to name the list and its file, so that the user knows what to repair.
    QVERIFY2(run.err.contains(QLatin1String("list of trusted servers")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QFileInfo(list).fileName()), qPrintable(run.err));
    QVERIFY(filesBelow(server_->filePath(QStringLiteral("site"))).isEmpty());
    // The damaged file stays byte for byte. Writing a new list over it would lose the other
    // servers the user has trusted.
    QCOMPARE(FileBytes(list), damaged);
}

void TestPublishServers::temporaryUploadOfADroppedConnectionIsRemovedNextTime() {
    const QString home = server_->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/site")));
    // A part file that is not ours stays whatever happens.
    WriteFixture(home + QStringLiteral("/site/other.txt.vellaro-part"), "someone else's");
    // Held by a pointer so that the test can end the server in the middle of a transfer.
    auto slow = std::make_unique<PyFtpdUsersServer>();
    QVERIFY(slow->start({{FtpUser, Password, home}}, 64 * 1024));
    const quint16 port = slow->port();
    const QString location = QStringLiteral("ftp://127.0.0.1:%1/site").arg(port);
    QVERIFY(PublishFixture::write(work_->path(), location, FtpUser));
    // At 4 MiB the file is large enough for a held-back server to be still receiving it when the
    // test steps in.
    WriteFixture(work_->filePath(QStringLiteral("static/zz-large.bin")), QByteArray(4 << 20, 'z'));

    // The connection drops (the server goes) while the large file is going up.
    QProcess publish;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), work_->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("VELLARO_FTP_PASSWORD"), Password);
    publish.setProcessEnvironment(environment);
    publish.setWorkingDirectory(work_->path());
    publish.start(cliPath_, {"publish", "site.vl", "--site", "Demo site"});
    const QString part = home + QStringLiteral("/site/zz-large.bin.vellaro-part");
    // Waits until the temporary file holds bytes: the upload is then under way, and its name must
    // already be in the memory.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(part).size() > 0; }, 60000));
    // Destroying the server object takes the connection away from the running publish.
    slow.reset();
    QVERIFY(publish.waitForFinished(60000));
    QCOMPARE(publish.exitCode(), 1);
    // The leftover has to be there, or the second half of the test would have nothing to remove.
    QVERIFY(QFile::exists(part));

    // The next publish to the same place removes what the dropped one left, and only that.
    PyFtpdUsersServer again;
    // The same port as before, because the port is part of the location in the compilation and
    // another location would have another record.
    QVERIFY(again.start({{FtpUser, Password, home}}, 0, port));
    // Gone from the site meanwhile, so no new upload takes the temporary name over.
    QVERIFY(QFile::remove(work_->filePath(QStringLiteral("static/zz-large.bin"))));
    const CliRun next = cli({"publish", "site.vl", "--site", "Demo site"});
    // The site is whole again without the large file, so the publish succeeds, leftover or not.
    QVERIFY2(next.exitCode == 0, qPrintable(next.out + next.err));
    QVERIFY(!QFile::exists(part));
    QCOMPARE(FileBytes(home + QStringLiteral("/site/other.txt.vellaro-part")),
             QByteArray("someone else's"));
    // Goes through the rest of the folder as well: the foreign part file is the one temporary name
    // allowed to remain.
    for (const QString& name : filesBelow(home).keys())
        QVERIFY2(name == QLatin1String("site/other.txt.vellaro-part") ||
                     !name.contains(QLatin1String(".vellaro-part")),
                 qPrintable(name));
}

// A server that goes away during a transfer has just said "125 Data connection already open":
// that reply is no reason, the lost connection is.
void TestPublishServers::droppedConnectionIsNotBlamedOnAHarmlessReply() {
    const QString home = server_->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    auto slow = std::make_unique<PyFtpdUsersServer>();
    QVERIFY(slow->start({{FtpUser, Password, home}}, 64 * 1024));
    PublishRequest r =
        request(QStringLiteral("ftp://127.0.0.1:%1/site").arg(slow->port()), FtpUser, 20000, 20);
    // Replaces the 200000 bytes that request() wrote with 4 MiB, so the transfer lasts long enough
    // to be interrupted.
    WriteFixture(r.files.first().localPath, QByteArray(4 << 20, 'z'));
    SitePublisher publisher(r, PublishMemory(work_->filePath(QStringLiteral("memory"))));
    QStringList reasons;
    // The direct connection calls the function on the worker thread, without waiting for an event
    // loop here. The list is read after the worker has ended, so it needs no lock.
    connect(
        &publisher, &SitePublisher::fileFinished, this,
        [&reasons](int, FileOutcome, const QString& reason) { reasons << reason; },
        Qt::DirectConnection);
    // The publish runs on another thread, because this one has to watch the part file and take the
    // server away.
    QThread* worker = QThread::create([&publisher] { publisher.run(); });
    worker->start();
    const QString part = home + QStringLiteral("/site/big.bin.vellaro-part");
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(part).size() > 0; }, 60000));
    slow.reset();
    QVERIFY(worker->wait(60000));
    delete worker;

    QVERIFY(!publisher.summary().everyFileArrived());
    const QString told = (reasons + QStringList{publisher.summary().message}).join(u'|');
    // The code with the space after it is how the reply begins, so a number 125 followed by
    // something else does not trip the check.
    QVERIFY2(!told.contains(QLatin1String("125 ")), qPrintable(told));
    // Nothing reported and an empty message give an empty text, one empty reason and an empty
    // message give "|". Both would leave the user without a reason, so both are turned down.
    QVERIFY2(!told.trimmed().isEmpty() && told != QLatin1String("|"), qPrintable(told));
}

void TestPublishServers::removesOnlyWhatTheSiteNoLongerHas_data() {
    QTest::addColumn<QString>("transport");
    QTest::newRow("ftp") << "ftp";
    QTest::newRow("ftps") << "ftps";
    QTest::newRow("sftp") << "sftp";
}

void TestPublishServers::removesOnlyWhatTheSiteNoLongerHas() {
    QFETCH(QString, transport);
    if (skipsTransport(transport))
        QSKIP("root and the server are needed for this transport");
    QString location, user;
    QStringList publish;
    QVERIFY(startSite(transport, location, user, publish));
    const CliRun first = cli(publish);
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    const QString remote = server_->filePath(QStringLiteral("site"));

    // Someone else's files: one beside the news page, one named as the news page is.
    WriteFixture(remote + QStringLiteral("/news/keep.html"), "not ours");
    // The same name as the old news page, in another folder. A removal that compared file names
    // without their folders would take it.
    WriteFixture(remote + QStringLiteral("/latest.html"), "someone's");
    // The news page gets another upload name; a static file and its folder go.
    QVERIFY(renameNewsPage(work_->path(), QStringLiteral("latest.html.new")));
    // The picture is the one file of its folder, so its removal also decides whether the emptied
    // folder goes.
    QVERIFY(QFile::remove(work_->filePath(QStringLiteral("static/img/logo.bin"))));
    QVERIFY(QDir(work_->filePath(QStringLiteral("static/img"))).removeRecursively());
    // In alphabetical order, since SortedLinesStartingWith sorts what it finds.
    const QStringList old{"img/logo.bin", "news/latest.html"};

    // Listed, and left, by a dry run and by a publish without --delete.
    const QMap<QString, QByteArray> before = filesBelow(remote);
    // With both options the dry run wins: the list is printed and nothing is removed.
    const CliRun dry = cli(publish + QStringList{"--dry-run", "--delete"});
    QVERIFY2(dry.exitCode == 0, qPrintable(dry.out + dry.err));
    QCOMPARE(SortedLinesStartingWith(dry.out, "to remove"), old);
    QCOMPARE(filesBelow(remote), before);
    // Sends the news page under its new name, and the two old files stay in the memory as still to
    // be removed.
    const CliRun kept = cli(publish);
    QVERIFY2(kept.exitCode == 0, qPrintable(kept.out + kept.err));
    QCOMPARE(SortedLinesStartingWith(kept.out, "to remove"), old);
    QVERIFY2(kept.out.contains(QLatin1String("2 to remove")), qPrintable(kept.out));
    QVERIFY(QFile::exists(remote + QStringLiteral("/img/logo.bin")));
    QVERIFY(QFile::exists(remote + QStringLiteral("/news/latest.html")));

    // --delete removes exactly those, and the folder made for them that is now empty.
    const CliRun removed = cli(publish + QStringList{"--delete"});
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.out + removed.err));
    QCOMPARE(SortedLinesStartingWith(removed.out, "removed"), old);
    QVERIFY(!QFile::exists(remote + QStringLiteral("/img/logo.bin")));
    // The folder "img" was made by the program and has become empty. "news" stays, because the
    // foreign keep.html still lies in it.
    QVERIFY(!QFileInfo::exists(remote + QStringLiteral("/img")));
    QVERIFY(!QFile::exists(remote + QStringLiteral("/news/latest.html")));
    QCOMPARE(FileBytes(remote + QStringLiteral("/news/keep.html")), QByteArray("not ours"));
    QCOMPARE(FileBytes(remote + QStringLiteral("/latest.html")), QByteArray("someone's"));
    // The page under its new name must not go along with the old one.
    QVERIFY(QFile::exists(remote + QStringLiteral("/latest.html.new")));

    // Forgotten once removed: nothing more to remove.
    const CliRun after = cli(publish + QStringList{"--delete"});
    QVERIFY2(after.exitCode == 0, qPrintable(after.out + after.err));
    QVERIFY2(SortedLinesStartingWith(after.out, "removed").isEmpty(), qPrintable(after.out));
    QVERIFY2(SortedLinesStartingWith(after.out, "to remove").isEmpty(), qPrintable(after.out));
    // Five files at first, less the picture: home page, news page, style sheet and robots.txt. The
    // news page counts once, under its new name.
    QCOMPARE(SortedLinesStartingWith(after.out, "unchanged").size(), 4);
}

void TestPublishServers::nothingIsRemovedWhenTheSiteIsIncomplete() {
    QString location, user;
    QVERIFY(startServer(QStringLiteral("ftp"), server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    const QStringList publish{"publish", "site.vl", "--site", "Demo site", "--delete"};
    // This first publish puts the whole site up and into the memory; without it there would be
    // nothing to remove later.
    QCOMPARE(cli(publish).exitCode, 0);
    const QString remote = server_->filePath(QStringLiteral("site"));

    // The news page's template went missing: its page fails, so the site as built may lack
    // what it still has, and the static file removed meanwhile stays on the server too.
    QVERIFY(QFile::remove(work_->filePath(QStringLiteral("static/robots.txt"))));
    StructureTable table;
    QString message;
    QVERIFY(LoadCompilation(table, work_->filePath(QStringLiteral("site.vl")), FormatV12, nullptr,
                            &message));
    // The page stays in the site but cannot be built any more. The rest of the build goes on
    // without it.
    table.findForEdit(PublishFixture::NewsPageId)->Template = QStringLiteral("tpl/gone.htm");
    QVERIFY(SaveCompilation(table, work_->filePath(QStringLiteral("site.vl")), nullptr, &message));
    const CliRun run = cli(publish);
    // The run ends with 1 because of the failed page, although the other files are dealt with.
    QCOMPARE(run.exitCode, 1);
    // Just robots.txt is listed. The news page failed but still belongs to the site, so its path
    // on the server does not count as old.
    QCOMPARE(SortedLinesStartingWith(run.out, "to remove"),
             QStringList{"robots.txt: Not removed: the site could not be built completely."});
    QVERIFY(SortedLinesStartingWith(run.out, "removed").isEmpty());
    QVERIFY(QFile::exists(remote + QStringLiteral("/robots.txt")));
    // Visitors keep the last good version of the page that cannot be built.
    QVERIFY(QFile::exists(remote + QStringLiteral("/news/latest.html")));
}

// The transports list a folder in different ways, and the listing is what tells whether a file is
// still as it was sent. So each kind has a row.
void TestPublishServers::deleteKeepsWhatIsNoLongerAsItWasSent_data() {
    QTest::addColumn<QString>("transport");
    QTest::newRow("ftp (MLSD)") << "ftp";
    QTest::newRow("ftps (LIST)") << "ftps";
    QTest::newRow("sftp") << "sftp";
}

void TestPublishServers::deleteKeepsWhatIsNoLongerAsItWasSent() {
    QFETCH(QString, transport);
    if (skipsTransport(transport))
        QSKIP("root and the server are needed for this transport");
    QString location, user;
    QStringList publish;
    QVERIFY(startSite(transport, location, user, publish));
    const CliRun first = cli(publish);
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    const QString remote = server_->filePath(QStringLiteral("site"));

    // A second compilation publishes into the same folder: its own home page and a news page
    // under the same name as the first one's, with other text.
    const QString second = work_->filePath(QStringLiteral("second"));
    // Written into a folder of its own but with the same location, so both compilations lead to
    // one folder on the server.
    QVERIFY(PublishFixture::write(second, location, user));
    QVERIFY(PublishFixture::changeNews(second, QStringLiteral("The second compilation's news")));
    {
        StructureTable table;
        QString message;
        const QString path = QDir(second).filePath(QStringLiteral("site.vl"));
        QVERIFY(LoadCompilation(table, path, FormatV12, nullptr, &message));
        table.findForEdit(PublishFixture::SiteId)->Template.clear();
        // Moves the home page out of the first one's way; the news page keeps the name they share.
        table.findForEdit(PublishFixture::HomePageId)->FtpTarget = QStringLiteral("second.html");
        QVERIFY(SaveCompilation(table, path, nullptr, &message));
    }
    // Run from the second folder but with the same data folder, so one memory holds the records of
    // both compilations and has to keep them apart.
    const CliRun other = cli(publish, "1700000000", Password, second);
    QVERIFY2(other.exitCode == 0, qPrintable(other.out + other.err));
    const QByteArray secondNews = FileBytes(remote + QStringLiteral("/news/latest.html"));
    // The file on the server now belongs to the second compilation, while the first one still
    // remembers having sent that path.
    QVERIFY(secondNews.contains("The second compilation's news"));

    // Someone replaces two of the first site's files: one by a file of another size, one by a
    // file of the same size from some hours before.
    const QByteArray css = "body { color: red; margin: 1em }\n";
    WriteFixture(remote + QStringLiteral("/css/site.css"), css);
    // As long as the robots.txt that was sent, so the size cannot give the change away and the
    // time has to.
    const QByteArray robots(PublishFixture::staticFiles().at(2).second.size(), 'z');
    WriteFixture(remote + QStringLiteral("/robots.txt"), robots);
    {
        QFile file(remote + QStringLiteral("/robots.txt"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The time is set three hours back. A file written just now could carry the same time as
        // the upload, given how coarsely some listings tell it.
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3 * 3600),
                                 QFileDevice::FileModificationTime));
    }

    // The first site drops all of these and its picture, which nobody touched.
    QVERIFY(renameNewsPage(work_->path(), QStringLiteral("news/renamed.html")));
    // Taking the files out of the local site makes their paths on the server old ones, which
    // --delete then looks at.
    QVERIFY(QFile::remove(work_->filePath(QStringLiteral("static/robots.txt"))));
    QVERIFY(QDir(work_->filePath(QStringLiteral("static/css"))).removeRecursively());
    QVERIFY(QDir(work_->filePath(QStringLiteral("static/img"))).removeRecursively());
    const CliRun removed = cli(publish + QStringList{"--delete"});
    // Keeping a file that someone changed is no failure, so the exit code is 0.
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.out + removed.err));
    // The picture still has the size and the time it had after the upload, so it is the one file
    // that may go.
    QCOMPARE(SortedLinesStartingWith(removed.out, "removed"), QStringList{"img/logo.bin"});
    // The text is taken from the publisher itself, so the test follows when the wording changes.
    const QString changed = QStringLiteral(": ") + SitePublisher::ChangedOnServerText();
    // One line for each way a file can stop being ours: another size, another publisher's upload,
    // and the same size with another time.
    QCOMPARE(SortedLinesStartingWith(removed.out, "kept"),
             QStringList(
                 {"css/site.css" + changed, "news/latest.html" + changed, "robots.txt" + changed}));
    QVERIFY2(removed.out.contains(QLatin1String("3 kept")), qPrintable(removed.out));
    // The picture's folder became empty and goes. The folders of the kept files have to stay.
    QVERIFY(!QFileInfo::exists(remote + QStringLiteral("/img")));
    QCOMPARE(FileBytes(remote + QStringLiteral("/css/site.css")), css);
    QCOMPARE(FileBytes(remote + QStringLiteral("/robots.txt")), robots);
    QCOMPARE(FileBytes(remote + QStringLiteral("/news/latest.html")), secondNews);
    QVERIFY(QFile::exists(remote + QStringLiteral("/second.html")));
    QVERIFY(QFile::exists(remote + QStringLiteral("/news/renamed.html")));

    // They are no longer the first site's: never listed again.
    const CliRun again = cli(publish + QStringList{"--delete"});
    QVERIFY2(again.exitCode == 0, qPrintable(again.out + again.err));
    // Once kept, the files are out of the first site's record. Otherwise each later publish would
    // list them again.
    QVERIFY2(SortedLinesStartingWith(again.out, "kept").isEmpty(), qPrintable(again.out));
    QVERIFY2(SortedLinesStartingWith(again.out, "removed").isEmpty(), qPrintable(again.out));

    // The second compilation's page is still its own, untouched since it sent it: removed.
    QVERIFY(renameNewsPage(second, QStringLiteral("news/moved.html")));
    const CliRun otherRemoves =
        cli(publish + QStringList{"--delete"}, "1700000000", Password, second);
    QVERIFY2(otherRemoves.exitCode == 0, qPrintable(otherRemoves.out + otherRemoves.err));
    // The first site's run left the second one's record alone: its news page still matches what it
    // sent and can be removed.
    QCOMPARE(SortedLinesStartingWith(otherRemoves.out, "removed"), QStringList{"news/latest.html"});
    QVERIFY(!QFile::exists(remote + QStringLiteral("/news/latest.html")));
    QVERIFY(QFile::exists(remote + QStringLiteral("/news/renamed.html")));
}

void TestPublishServers::deleteKeepsFilesOfUnknownSize() {
    QString location, user;
    QVERIFY(startServer(QStringLiteral("ftp"), server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    const QStringList publish{"publish", "site.vl", "--site", "Demo site", "--delete"};
    QCOMPARE(cli(publish).exitCode, 0);
    // What an older version remembered: the digest alone.
    int rewritten = 0;
    // The state file's name is not known here, so the whole data folder is searched for it.
    QDirIterator memory(work_->filePath(QStringLiteral("data")), {"*.json"}, QDir::Files,
                        QDirIterator::Subdirectories);
    while (memory.hasNext()) {
        const QString path = memory.next();
        // The data folder can hold other JSON files as well; those under "publish-state" are the
        // ones to turn into the older form.
        if (!path.contains(QLatin1String("/publish-state/")))
            continue;
        QJsonObject state = QJsonDocument::fromJson(FileBytes(path)).object();
        QJsonObject files = state.value("files").toObject();
        // Each entry is an object with digest, size and more. It is replaced by the digest text
        // alone, so the size needed for the comparison before a removal is gone.
        for (auto it = files.begin(); it != files.end(); ++it)
            *it = it->toObject().value("digest");
        state.insert("files", files);
        state.insert("version", 1);
        WriteFixture(path, QJsonDocument(state).toJson());
        ++rewritten;
    }
    // Guards the search above: with no file rewritten the memory would be complete, and the test
    // would not try the older form.
    QCOMPARE(rewritten, 1);

    QVERIFY(QFile::remove(work_->filePath(QStringLiteral("static/robots.txt"))));
    const CliRun run = cli(publish);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    const QStringList kept = SortedLinesStartingWith(run.out, "kept");
    // One line for the one file that left the site; the others are not up for removal.
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept.first().startsWith(QLatin1String("robots.txt: It was sent by an older version")),
             qPrintable(kept.first()));
    // Without a remembered size nobody can tell whether the file is still the one sent, so it
    // stays.
    QVERIFY(QFile::exists(server_->filePath(QStringLiteral("site/robots.txt"))));
}

void TestPublishServers::fileAlreadyOnTheServerIsReplaced_data() {
    QTest::addColumn<QString>("transport");
    QTest::newRow("ftp") << "ftp";
    QTest::newRow("sftp") << "sftp";
}

// An upload arrives under a temporary name and then takes its real one. Not every server lets a
// rename land on a name in use, so this is tried over both protocols.
void TestPublishServers::fileAlreadyOnTheServerIsReplaced() {
    QFETCH(QString, transport);
    if (skipsTransport(transport))
        QSKIP("root and the server are needed for this transport");
    // Files under the site's names that no publish of this program put there (its memory
    // lost, or another tool's upload): replaced all the same.
    const QString remote = server_->filePath(QStringLiteral("site"));
    // The folder exists too, so a publish whose memory knows nothing of it must cope with finding
    // it there.
    QVERIFY(QDir().mkpath(remote + QStringLiteral("/css")));
    WriteFixture(remote + QStringLiteral("/robots.txt"), "old robots");
    WriteFixture(remote + QStringLiteral("/css/site.css"), "old css");
    QString location, user;
    QVERIFY(startServer(transport, server_->path(), location, user));
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    QStringList publish{"publish", "site.vl", "--site", "Demo site"};
    if (!fingerprint_.isEmpty())
        publish << "--trust" << fingerprint_;
    const CliRun run = cli(publish);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // The fixture lists its static files in a fixed order: the style sheet is at 0 and robots.txt
    // at 2.
    QCOMPARE(FileBytes(remote + QStringLiteral("/robots.txt")),
             PublishFixture::staticFiles().at(2).second);
    QCOMPARE(FileBytes(remote + QStringLiteral("/css/site.css")),
             PublishFixture::staticFiles().at(0).second);
    for (const QString& name : filesBelow(remote).keys())
        QVERIFY2(!name.contains(QLatin1String(".vellaro-part")), qPrintable(name));
}

// A server limit of 0 stands for the ordinary server of the transport; any other number starts a
// server that turns further connections away.
void TestPublishServers::parallelTransfersDeliverEveryFile_data() {
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("serverLimit");
    QTest::newRow("ftp, 4 connections") << "ftp" << 4 << 0;
    QTest::newRow("ftp, 4 connections, server allows 2") << "ftp" << 4 << 2;
    QTest::newRow("ftp, 1 connection") << "ftp" << 1 << 0;
    QTest::newRow("ftps, 4 connections") << "ftps" << 4 << 0;
    QTest::newRow("sftp, 4 connections") << "sftp" << 4 << 0;
}

void TestPublishServers::parallelTransfersDeliverEveryFile() {
    QFETCH(QString, transport);
    QFETCH(int, connections);
    QFETCH(int, serverLimit);
    if (skipsTransport(transport))
        QSKIP("root and the server are needed for this transport");
    QString location, user;
    QString remote = server_->filePath(QStringLiteral("site"));
    PyFtpdUsersServer limited;
    // The limited server speaks plain FTP, so a row with a limit has to name "ftp". The two zeros
    // in its start stand for no slowing down and no particular port.
    if (serverLimit > 0) {
        QVERIFY(limited.start({{FtpUser, Password, server_->path()}}, 0, 0, serverLimit));
        location = QStringLiteral("ftp://127.0.0.1:%1/site").arg(limited.port());
        user = FtpUser;
    } else {
        QVERIFY(startServer(transport, server_->path(), location, user));
    }
    QVERIFY(PublishFixture::write(work_->path(), location, user));
    // Sixty files of 20000 to 20059 bytes in six folders, enough work for several connections to
    // share.
    addManyStaticFiles(work_->path(), 60, 20000);
    QStringList publish{"publish",   "site.vl",       "--site",
                        "Demo site", "--connections", QString::number(connections)};
    if (!fingerprint_.isEmpty())
        publish << "--trust" << fingerprint_;
    const CliRun run = cli(publish);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // The 60 added files and the 5 of the fixture. A file sent twice or left out changes the
    // number.
    QCOMPARE(SortedLinesStartingWith(run.out, "uploaded").size(), 65);
    // A connection the server turns down must not appear as a failed file; its work goes to the
    // connections that are open.
    QVERIFY2(SortedLinesStartingWith(run.out, "failed").isEmpty(), qPrintable(run.out));

    const CliRun built = cli({"build", "site.vl", "--site", "2", "--output-dir", "expected"});
    QCOMPARE(built.exitCode, 0);
    // The build holds the added files too, so this compares all 65 byte for byte and finds files
    // whose content was mixed up between connections.
    QCOMPARE(filesBelow(remote), filesBelow(work_->filePath("expected")));
}

void TestPublishServers::verifySendsAgainWhatTheServerLost_data() {
    QTest::addColumn<QString>("transport");
    QTest::newRow("ftp (MLSD)") << "ftp";
    QTest::newRow("ftps (LIST)") << "ftps";
    QTest::newRow("sftp") << "sftp";
}

void TestPublishServers::verifySendsAgainWhatTheServerLost() {
    QFETCH(QString, transport);
    if (skipsTransport(transport))
        QSKIP("root and the server are needed for this transport");
    QString location, user;
    QStringList publish;
    QVERIFY(startSite(transport, location, user, publish));
    const CliRun first = cli(publish);
    QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    const QString remote = server_->filePath(QStringLiteral("site"));
    // What the server holds after a good publish is the state that --verify has to bring back.
    const QMap<QString, QByteArray> expected = filesBelow(remote);

    // Changed and deleted on the server behind the program's back.
    QVERIFY(QFile::remove(remote + QStringLiteral("/robots.txt")));
    WriteFixture(remote + QStringLiteral("/css/site.css"), "body { color: red }\r\n/* more */");
    // Without --verify the memory alone decides, so all five count as unchanged, even the one the
    // server no longer has.
    const CliRun trusting = cli(publish);
    QCOMPARE(trusting.exitCode, 0);
    QCOMPARE(SortedLinesStartingWith(trusting.out, "unchanged").size(), 5);

    const CliRun verified = cli(publish + QStringList{"--verify"});
    QVERIFY2(verified.exitCode == 0, qPrintable(verified.out + verified.err));
    // The missing file and the changed one go up again; the three that match their record are left
    // alone.
    QCOMPARE(SortedLinesStartingWith(verified.out, "uploaded"),
             QStringList({"css/site.css", "robots.txt"}));
    QCOMPARE(SortedLinesStartingWith(verified.out, "unchanged").size(), 3);
    QCOMPARE(filesBelow(remote), expected);

    // The server holds what was sent: checking it sends nothing.
    const CliRun again = cli(publish + QStringList{"--verify"});
    QCOMPARE(again.exitCode, 0);
    // The files sent again were recorded with their new state. If not, each check would find a
    // difference and send them once more.
    QCOMPARE(SortedLinesStartingWith(again.out, "unchanged").size(), 5);
}

void TestPublishServers::cancelDuringAParallelPublishLeavesNoPartFile() {
    const QString home = server_->filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    PyFtpdUsersServer slow;
    // The server is held back, so that several large files are still on their way when the test
    // cancels.
    QVERIFY(slow.start({{FtpUser, Password, home}}, 128 * 1024));
    const QString location = QStringLiteral("ftp://127.0.0.1:%1/site").arg(slow.port());
    QVERIFY(PublishFixture::write(work_->path(), location, FtpUser));
    // Twelve files from 300000 to 300011 bytes. The map is kept to compare what has arrived by the
    // end.
    const QMap<QString, QByteArray> many = addManyStaticFiles(work_->path(), 12, 300000);
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(work_->path());
    StructureTable table;
    QString message;
    QVERIFY(LoadCompilation(table, work_->filePath(QStringLiteral("site.vl")), FormatV12, nullptr,
                            &message));
    const SiteBuild build = BuildSite(table, PublishFixture::SiteId);
    // Put back right after the build, before the first check that could leave the function later
    // on.
    QDir::setCurrent(previousDir);
    PublishRequest request;
    request.location = *ParsePublishLocation(location, 0, &message);
    request.user = FtpUser;
    request.password = Password;
    request.files = build.files;
    request.stateKey = QStringLiteral("site");
    // With four connections several part files can lie on the server at once, which the wait below
    // needs.
    request.connections = 4;
    SitePublisher publisher(request, PublishMemory(work_->filePath(QStringLiteral("memory"))));
    // run() blocks until the publish has ended, so it gets a thread of its own while this one
    // counts the part files.
    std::thread runner([&publisher] { publisher.run(); });
    // Cancelled while several files are on their way.
    auto partsOnServer = [&] {
        int parts = 0;
        for (const QString& name : filesBelow(home).keys())
            parts += name.endsWith(QLatin1String(".vellaro-part")) ? 1 : 0;
        return parts;
    };
    // The result is kept and checked after the thread has been joined. A failing check here would
    // return with the thread still running, and its destructor would end the program.
    const bool several = QTest::qWaitFor([&] { return partsOnServer() >= 2; }, 60000);
    publisher.cancel();
    runner.join();
    // The publisher has finished by now, so nobody reads the built files any more.
    RemoveSiteBuild(build);
    QVERIFY(several);
    QCOMPARE(publisher.summary().ending, PublishSummary::Cancelled);
    // Files cut short by the cancel, or not yet begun, have to be counted as not sent.
    QVERIFY(publisher.summary().notSent > 0);
    // Nothing is left under a temporary name, and what lies under a real name is whole.
    QCOMPARE(partsOnServer(), 0);
    for (const auto& [name, bytes] : filesBelow(home + QStringLiteral("/site")).asKeyValueRange()) {
        // Pages and the fixture's own files may have arrived as well; the added files are the ones
        // whose bytes are at hand here.
        if (many.contains(name))
            QCOMPARE(bytes, many.value(name));
    }
}

void TestPublishServers::connectionsOutOfRangeAreRefused_data() {
    QTest::addColumn<QString>("value");
    // 0 and 17 lie just outside the range from 1 to 16, so a limit that is off by one shows.
    QTest::newRow("0") << "0";
    QTest::newRow("17") << "17";
    QTest::newRow("not a number") << "four";
}

void TestPublishServers::connectionsOutOfRangeAreRefused() {
    QFETCH(QString, value);
    QVERIFY(
        PublishFixture::write(work_->path(), QStringLiteral("ftp://127.0.0.1:1/site"), FtpUser));
    // No server runs for this test. The option is turned down while the arguments are read, and
    // --dry-run is there as well.
    const CliRun run =
        cli({"publish", "site.vl", "--site", "Demo site", "--dry-run", "--connections", value});
    // A wrong argument ends with 2, whereas a publish that failed or was refused ends with 1, so a
    // script can tell them apart.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QLatin1String("--connections takes a number from 1 to 16")),
             qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestPublishServers)
#include "tst_publish_servers.moc"
