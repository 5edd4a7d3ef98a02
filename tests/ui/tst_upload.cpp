// Publishing a page with the console FTP client (F12), against a real FTP server on 127.0.0.1
// and against a stand-in client that shows its script.
#include "fake_ftp_client.h"
#include "file_bytes.h"
#include "main_window_fixture.h"
#include "publish_controller.h"
#include "upload_window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// An upper limit, not a fixed delay: the waits return as soon as their condition holds, so only a
// failing test takes the full 20 seconds.
constexpr int WaitMs = 20000;
const QString ServerUser = QStringLiteral("vellaro");
// Unusual enough that finding it in a window's text or in a file means it was put there, which is
// what the searches for it rely on.
const QString ServerPassword = QStringLiteral("Secr3t-pw");

// Replaces what the file held and returns true only if all bytes were taken. With empty bytes,
// write() returns 0, which equals the size 0, so an empty file is created and counts as success;
// the release file is made that way.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// pyftpdlib on 127.0.0.1 at a free port, serving one folder with write access.
class FtpServer {
public:
    // A failed check returns from a test at once; the destructor still ends the server then.
    ~FtpServer() { stop(); }

    // Picks a free port, starts Python on it and returns true only once a connection is accepted,
    // so a client started afterwards finds the server listening. An empty password chooses the
    // second way of starting it.
    bool start(const QString& root, const QString& user = ServerUser,
               const QString& password = ServerPassword) {
        QTcpServer probe;
        // Port 0 lets the system choose a free port. The probe has to be closed before Python can
        // listen on that number.
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port_ = probe.serverPort();
        probe.close();
        // The python3 first on PATH may lack pyftpdlib; the system's has it.
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        // In the script, sys.argv[0] is "-c", so the port, the user and the folder arrive as
        // arguments 1, 2 and 3, in the order they are appended.
        if (password.isEmpty()) {
            // The command line of pyftpdlib insists on a password; its library does not.
            process_.setArguments(
                {"-c",
                 "import sys\n"
                 "from pyftpdlib.authorizers import DummyAuthorizer\n"
                 "from pyftpdlib.handlers import FTPHandler\n"
                 "from pyftpdlib.servers import FTPServer\n"
                 "a = DummyAuthorizer()\n"
                 "a.add_user(sys.argv[2], '', sys.argv[3], perm='elradfmwMT')\n"
                 "FTPHandler.authorizer = a\n"
                 "FTPServer(('127.0.0.1', int(sys.argv[1])), FTPHandler).serve_forever()\n",
                 QString::number(port_), user, root});
        } else {
            process_.setArguments({"-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                                   QString::number(port_), "-u", user, "-P", password, "-d", root,
                                   "-w"});
        }
        // Puts error output into the same stream, so that the warning below also shows Python's
        // own messages, such as a missing module.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        if (!process_.waitForStarted(WaitMs))
            return false;
        QDeadlineTimer deadline(WaitMs);
        // Stops early when the process has died, instead of trying a dead port until the deadline.
        // The connection that succeeds is a mere trial and is dropped with its socket.
        while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port_);
            if (socket.waitForConnected(500))
                return true;
            QTest::qWait(100);
        }
        qWarning("FTP server did not start: %s", process_.readAll().constData());
        return false;
    }

    void stop() {
        // Makes a second call harmless, as when a test calls stop() and the destructor calls it
        // again.
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        // Asks politely first and kills only after 5 seconds, then waits again so that the process
        // is gone on return.
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // 0 until start() has chosen a port, so tests read it only after start() has succeeded.
    quint16 port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};

// The defaults match those of FtpServer::start(), except for the port: tests with a real server
// must fill in server.port(). The others may leave it at 0, and the script then names no port.
struct SiteAccess {
    QString host = QStringLiteral("127.0.0.1");
    qint32 port = 0;
    QString user = ServerUser;
    QString password = ServerPassword;
    QString remoteName = QStringLiteral("index.htm");
};

// Finds the upload windows as children of the main window. A closed one stays in the list until
// the event loop has run its deletion, so tests wait after a close before they count.
QList<UploadWindow*> uploadWindows(const frmMain& window) {
    return window.findChildren<UploadWindow*>();
}

} // namespace

class TestUpload : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    void init();
    void cleanup();

    void uploadArrivesByteIdentical();
    void wrongPasswordIsToldAsFailure();
    void blanksAndQuotesReachTheServerWhole();
    void emptyPasswordLogsInWithoutAsking();
    void missingPasswordIsAskedForThisRun();
    void cancelledPasswordUploadsNothing();
    void uploadWindowOpensOnTheScreen();
    void passwordLookingLikeAReply_data();
    void passwordLookingLikeAReply();
    void emptyUserNameIsToldAndStartsNoClient();
    void scriptCarriesTheSiteAndPage_data();
    void scriptCarriesTheSiteAndPage();
    void lineBreakStartsNoClient_data();
    void lineBreakStartsNoClient();
    void lineBreakOrNulInTheLoginIsTold_data();
    void lineBreakOrNulInTheLoginIsTold();
    void missingClientIsToldAndLeavesNoScript();
    void twoUploadsRunIndependently();
    void closingTheWindowsStopsTheClients();
    void noPageSelectedDoesNothing();
    void unwrittenPageStartsNoClient();
    void unreadableTemplateLeavesTheServerFileAlone_data();
    void unreadableTemplateLeavesTheServerFileAlone();

private:
    // A site and a page with a small template, the page selected in lb(2).
    qint32 selectPage(frmMain& window, const SiteAccess& access);

    // Holds everything a test writes: templates, the server's folder, scripts and built pages. A
    // search below it therefore covers all the places where a password could have been left.
    std::unique_ptr<QTemporaryDir> temp_;
    QString fakeClient_;
    QString release_;
    // Null if TMPDIR was not set at all, which cleanup() tells apart from a variable set to an
    // empty value.
    QByteArray savedTmpDir_;
};

// Runs before each row. The folders and environment variables must be ready before a test creates
// its window, as the upload and the client it starts use them.
void TestUpload::init() {
    ClearSettings();
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    QVERIFY(QDir(temp_->path()).mkpath(QStringLiteral("tmp")));
    QVERIFY(QDir(temp_->path()).mkpath(QStringLiteral("server")));
    // Scripts and built pages go to a folder of this test, where leftovers can be seen.
    savedTmpDir_ = qgetenv("TMPDIR");
    // On Unix, Qt takes its folder for temporary files from TMPDIR.
    qputenv("TMPDIR", temp_->filePath(QStringLiteral("tmp")).toLocal8Bit());
    fakeClient_ = WriteFakeFtpClient(temp_->path());
    QVERIFY(!fakeClient_.isEmpty());
    release_ = temp_->filePath(QStringLiteral("release"));
    qputenv("VELLARO_FAKE_FTP_RELEASE", release_.toLocal8Bit());
}

// Called after each row, also a failed one, so a changed environment cannot leak into the next.
void TestUpload::cleanup() {
    qunsetenv("VELLARO_FAKE_FTP_RELEASE");
    if (savedTmpDir_.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmpDir_);
    // Comes last, after TMPDIR has been put back, so that the variable does not name a folder
    // already removed.
    temp_.reset();
}

// Puts the records straight into the table instead of going through the menus, then fills the
// lists and selects. Returns the Id of the page; the site is its parent.
qint32 TestUpload::selectPage(frmMain& window, const SiteAccess& access) {
    const QString pageTemplate = temp_->filePath(QStringLiteral("page.htm"));
    // The template has CR LF line ends and UTF-8 letters beyond ASCII, which a transfer in text
    // mode or a conversion would change. The literal is split before "e" because the compiler
    // would otherwise read that letter as a further digit of the hex escape.
    writeFile(pageTemplate, "<!DOCTYPE html>\r\n<html><body>\r\n<!--VLRO:BODY-->\r\n"
                            "<p>Gr\xc3\xbc\xc3\x9f"
                            "e</p>\r\n</body></html>\r\n");
    StructureTable& table = window.table();
    const qint32 site = table.AddRecord(window.RootId);
    StructRecord* siteRecord = table.findForEdit(site);
    siteRecord->Kind = StructKind::Site;
    siteRecord->Name = QStringLiteral("Local");
    // FtpTarget has two meanings: on a site it is the host, on a page the file name on the server.
    siteRecord->FtpTarget = access.host;
    siteRecord->FtpPort = access.port;
    siteRecord->FtpUser = access.user;
    siteRecord->FtpPassword = access.password;
    const qint32 page = table.AddRecord(site);
    StructRecord* pageRecord = table.findForEdit(page);
    pageRecord->Kind = StructKind::Page;
    pageRecord->Name = QStringLiteral("Home");
    pageRecord->Template = pageTemplate;
    pageRecord->FtpTarget = access.remoteName;
    // The window does not know of the new records until its lists are filled. The site is then
    // chosen before the page, because the pages offered depend on it.
    window.FillSiteList();
    window.SelectListEntry(window.cb, 0);
    window.SelectListEntry(window.lb[2], 0);
    return page;
}

// The whole way with the real client: build the page, run the upload, compare the server's file
// with the built one. It also checks that the password shows up neither in the window nor in any
// file.
void TestUpload::uploadArrivesByteIdentical() {
    const QString served = temp_->filePath(QStringLiteral("server"));
    FtpServer server;
    QVERIFY(server.start(served));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    SiteAccess access;
    access.port = server.port();
    const qint32 page = selectPage(window, access);

    QTest::keyClick(&window, Qt::Key_F12);
    // This panel carries complaints about a page that could not be written, so empty means that it
    // was built.
    QCOMPARE(window.statusPanelText(2), QString());
    const QList<UploadWindow*> uploads = uploadWindows(window);
    QCOMPARE(uploads.size(), 1);
    UploadWindow* upload = uploads.first();
    QVERIFY(upload->isVisible());
    QVERIFY(!upload->isModal());
    QVERIFY(upload->testAttribute(Qt::WA_DeleteOnClose));

    // The macro keeps the event loop running while it waits; without that the window would not
    // hear from the client process.
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
    QCOMPARE(upload->outcomeText(), QStringLiteral("Upload finished"));
    QVERIFY(upload->succeeded());
    // 226 is the FTP reply for a completed transfer, so success is confirmed by the server's own
    // words too.
    QVERIFY(upload->outputText().contains(QStringLiteral("226 ")));
    QVERIFY(!upload->outputText().contains(ServerPassword));
    const QString built = window.table().find(page)->OutputFile;
    const QByteArray expected = FileBytes(built);
    // Guards the comparison that follows: two empty results would be equal as well.
    QVERIFY(expected.contains("Gr\xc3\xbc\xc3\x9f"
                              "e"));
    QCOMPARE(FileBytes(QDir(served).filePath(access.remoteName)), expected);
    // Covers the tmp folder, where scripts go, so the script must not leave a readable password on
    // disk.
    QCOMPARE(FilesHolding(temp_->path(), ServerPassword.toUtf8()), QStringList());
}

// 530 is the FTP reply for a refused login. The outcome must pass it on, and the server's folder
// must stay without the page.
void TestUpload::wrongPasswordIsToldAsFailure() {
    const QString served = temp_->filePath(QStringLiteral("server"));
    FtpServer server;
    QVERIFY(server.start(served));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    SiteAccess access;
    access.port = server.port();
    access.password = QStringLiteral("not-the-password");
    selectPage(window, access);

    window.mnupPageUploadFTP->trigger();
    QCOMPARE(uploadWindows(window).size(), 1);
    UploadWindow* upload = uploadWindows(window).first();
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
    QVERIFY(!upload->succeeded());
    QVERIFY2(upload->outcomeText().startsWith(QStringLiteral("Upload failed: 530")),
             qPrintable(upload->outcomeText()));
    QVERIFY(!QFileInfo::exists(QDir(served).filePath(access.remoteName)));
}

// The client's parser splits at blanks and takes quote characters and backslashes as its own;
// the values are escaped so that each reaches the server whole.
void TestUpload::blanksAndQuotesReachTheServerWhole() {
    const QString served = temp_->filePath(QStringLiteral("server"));
    const QString user = QStringLiteral("an na");
    // Holds a blank, a double quote, an apostrophe and a backslash. The two backslashes in the
    // source are one in the value, followed by the letter r; it is no carriage return.
    const QString password = QStringLiteral("pa ss\"w'o\\rd");
    FtpServer server;
    QVERIFY(server.start(served, user, password));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    SiteAccess access;
    access.port = server.port();
    access.user = user;
    access.password = password;
    // Quotes and blanks in the remote name as well, so that the put line is tested and not just
    // the login.
    access.remoteName = QStringLiteral("my \"new\" page.htm");
    const qint32 page = selectPage(window, access);

    window.mnupPageUploadFTP->trigger();
    // value(0) gives a null pointer for an empty list, so a missing window fails the next check
    // instead of crashing the test.
    UploadWindow* upload = uploadWindows(window).value(0);
    QVERIFY(upload);
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
    QVERIFY2(upload->succeeded(), qPrintable(upload->outputText() + upload->outcomeText()));
    QCOMPARE(FileBytes(QDir(served).filePath(access.remoteName)),
             FileBytes(window.table().find(page)->OutputFile));
    QVERIFY(!upload->outputText().contains(password));
}

// Asked for a password, the client reads the answer from its script, never from a terminal.
void TestUpload::emptyPasswordLogsInWithoutAsking() {
    const QString served = temp_->filePath(QStringLiteral("server"));
    FtpServer server;
    // The empty password makes start() use the library instead of the command line, and gives the
    // server a user who logs in without one.
    QVERIFY(server.start(served, ServerUser, QString()));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    SiteAccess access;
    access.port = server.port();
    access.password.clear();
    selectPage(window, access);

    // None is stored, so the user is asked; an empty answer goes on without one.
    fixture.prompts.queueSecret(QString());
    window.mnupPageUploadFTP->trigger();
    // The question comes before the upload window, and once only.
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Secret).size(), 1);
    UploadWindow* upload = uploadWindows(window).value(0);
    QVERIFY(upload);
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
    QVERIFY2(upload->succeeded(), qPrintable(upload->outputText() + upload->outcomeText()));
    // 230 is the FTP reply for a completed login.
    QVERIFY(upload->outputText().contains(QStringLiteral("230 ")));
    QVERIFY(QFileInfo::exists(QDir(served).filePath(access.remoteName)));
}

// Without a desktop keyring a restarted program has no password: it asks, uses the answer for
// this run, and keeps it nowhere else.
void TestUpload::missingPasswordIsAskedForThisRun() {
    const QString served = temp_->filePath(QStringLiteral("server"));
    FtpServer server;
    QVERIFY(server.start(served));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    SiteAccess access;
    access.port = server.port();
    access.password.clear();
    const qint32 page = selectPage(window, access);
    const qint32 site = window.table().find(page)->ParentId;

    // Only one answer is queued for two uploads, so the second has to use the one remembered from
    // the first.
    fixture.prompts.queueSecret(ServerPassword);
    window.mnupPageUploadFTP->trigger();
    const auto asked = fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Secret);
    QCOMPARE(asked.size(), 1);
    // With several sites the user has to know which login is meant, so the question must name both
    // the user and the host.
    QVERIFY2(asked.first().text.contains(ServerUser) && asked.first().text.contains("127.0.0.1"),
             qPrintable(asked.first().text));
    UploadWindow* upload = uploadWindows(window).value(0);
    QVERIFY(upload);
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
    QVERIFY2(upload->succeeded(), qPrintable(upload->outputText() + upload->outcomeText()));
    upload->close();

    // The second upload of the run takes the same answer without asking.
    QTRY_COMPARE(uploadWindows(window).size(), 0);
    // The count of questions stays at 1 although this is the second upload.
    window.mnupPageUploadFTP->trigger();
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Secret).size(), 1);
    upload = uploadWindows(window).value(0);
    QVERIFY(upload);
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
    QVERIFY(upload->succeeded());
    // Not in the compilation (nor saved with it), not on disk.
    QVERIFY(window.table().find(site)->FtpPassword.isEmpty());
    QVERIFY(!window.HasUnsavedChanges());
    QCOMPARE(FilesHolding(temp_->path(), ServerPassword.toUtf8()), QStringList());
}

// No answer is queued, which stands for cancelling the question. That differs from
// queueSecret(QString()), an empty answer with which the upload goes on.
void TestUpload::cancelledPasswordUploadsNothing() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    SiteAccess access;
    access.password.clear();
    selectPage(window, access);

    window.mnupPageUploadFTP->trigger();
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Secret).size(), 1);
    QVERIFY(uploadWindows(window).isEmpty());
    // Gives a client started against expectation time to record its run; checked at once, the list
    // might be empty merely because it was early.
    QTest::qWait(200);
    QVERIFY(FakeFtpRuns(temp_->path()).isEmpty());
    QCOMPARE(window.statusPanelText(2), QString());
    // Neither a script nor a built page may stay behind after a cancelled upload.
    QVERIFY(QDir(temp_->filePath(QStringLiteral("tmp"))).isEmpty());
}

// However large the window asks to be, it opens over the main window and wholly on the screen.
void TestUpload::uploadWindowOpensOnTheScreen() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    // The main window partly off the screen's edge, as a user may have left it.
    const QRect available = window.screen()->availableGeometry();
    // Leaves just a corner in view. With an available area 1920 wide from 0, right() is 1919 and
    // the window's left edge goes to 1819.
    window.move(available.right() - 100, available.bottom() - 100);
    selectPage(window, SiteAccess());

    window.mnupPageUploadFTP->trigger();
    UploadWindow* upload = uploadWindows(window).value(0);
    QVERIFY(upload);
    QVERIFY(upload->isVisible());
    // frameGeometry() includes the title bar and borders, so those have to fit on the screen too.
    QVERIFY2(available.contains(upload->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(upload->frameGeometry().x())
                            .arg(upload->frameGeometry().y())
                            .arg(upload->frameGeometry().width())
                            .arg(upload->frameGeometry().height())));
    writeFile(release_, "");
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
}

// "226" is also the reply for a finished transfer, so a refused login that merely repeats the
// password could pass for success. "2" occurs in many reply codes: masking it wherever it stands
// would turn "230" into "********30".
void TestUpload::passwordLookingLikeAReply_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("serverTakesIt");
    QTest::newRow("226, refused") << "226" << false;
    QTest::newRow("226, taken") << "226" << true;
    QTest::newRow("2, taken") << "2" << true;
}

// The outcome is read from what the client really said; only the window's text is masked, and
// the server's reply codes stay readable there.
void TestUpload::passwordLookingLikeAReply() {
    QFETCH(QString, password);
    QFETCH(bool, serverTakesIt);
    const QString served = temp_->filePath(QStringLiteral("server"));
    FtpServer server;
    // In the refused row the server expects another password than the one the site sends.
    QVERIFY(server.start(served, ServerUser, serverTakesIt ? password : ServerPassword));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    SiteAccess access;
    access.port = server.port();
    access.password = password;
    selectPage(window, access);

    window.mnupPageUploadFTP->trigger();
    UploadWindow* upload = uploadWindows(window).value(0);
    QVERIFY(upload);
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
    QCOMPARE(upload->succeeded(), serverTakesIt);
    QCOMPARE(QFileInfo::exists(QDir(served).filePath(access.remoteName)), serverTakesIt);
    if (serverTakesIt) {
        QCOMPARE(upload->outcomeText(), QStringLiteral("Upload finished"));
        // The replies are checked as whole phrases, which would be broken if the mask had replaced
        // a digit in them.
        QVERIFY2(upload->outputText().contains(QStringLiteral("230 Login successful.")),
                 qPrintable(upload->outputText()));
        QVERIFY2(upload->outputText().contains(QStringLiteral("226 Transfer complete.")),
                 qPrintable(upload->outputText()));
    } else {
        QCOMPARE(upload->outcomeText(),
                 QStringLiteral("Upload failed: 530 Authentication failed."));
    }
}

// Found before a client is needed: the window opens already ended, so hasEnded() is checked
// without waiting, and it tells the user where to enter the name.
void TestUpload::emptyUserNameIsToldAndStartsNoClient() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    SiteAccess access;
    access.user.clear();
    selectPage(window, access);

    QTest::keyClick(&window, Qt::Key_F12);
    UploadWindow* upload = uploadWindows(window).value(0);
    QVERIFY(upload);
    QVERIFY(upload->hasEnded());
    QCOMPARE(upload->outcomeText(),
             QStringLiteral("Upload failed: The site has no FTP user name. Enter one in the "
                            "site's properties."));
    QVERIFY(FakeFtpRuns(temp_->path()).isEmpty());
}

void TestUpload::scriptCarriesTheSiteAndPage_data() {
    QTest::addColumn<qint32>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("openLine");
    QTest::addColumn<QString>("userLine");
    QTest::newRow("port 0") << 0 << "alice"
                            << "pw-1"
                            << "open 127.0.0.1 "
                            << "user alice ********";
    QTest::newRow("port 21") << 21 << "alice"
                             << "pw-1"
                             << "open 127.0.0.1 21"
                             << "user alice ********";
    // With no password the user line ends in a blank and nothing is masked.
    QTest::newRow("empty password") << 2121 << "alice"
                                    << ""
                                    << "open 127.0.0.1 2121"
                                    << "user alice ";
    QTest::newRow("blanks and quotes") << 21 << "an na"
                                       << "p\"w 1"
                                       << "open 127.0.0.1 21"
                                       << "user an\\ na ********";
}

void TestUpload::scriptCarriesTheSiteAndPage() {
    QFETCH(qint32, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, openLine);
    QFETCH(QString, userLine);
    QVERIFY(writeFile(release_, ""));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    SiteAccess access;
    access.port = port;
    access.user = user;
    access.password = password;
    const qint32 page = selectPage(window, access);
    // With none stored the user is asked; an empty answer goes on without one.
    if (password.isEmpty())
        fixture.prompts.queueSecret(QString());

    QTest::keyClick(&window, Qt::Key_F12);
    QCOMPARE(uploadWindows(window).size(), 1);
    UploadWindow* upload = uploadWindows(window).first();
    QTRY_VERIFY_WITH_TIMEOUT(upload->hasEnded(), WaitMs);
    // The stand-in shows its script; the password is masked on the way to the window.
    const QString built = window.table().find(page)->OutputFile;
    // The empty last entry gives the joined text its final line break, after "close".
    QStringList lines = {openLine, userLine, "put " + built + " index.htm", "close", ""};
    // An empty password is the answer to the client's question, on a line of its own.
    if (password.isEmpty())
        lines.insert(2, QString());
    QCOMPARE(upload->outputText(), lines.join(QLatin1Char('\n')));
    QVERIFY(upload->outcomeText().startsWith(QStringLiteral("Upload failed")));
}

// The script has one command per line, so a line break in a value would start another command: the
// first row would add a put line of its own. The rows cover LF, CR and both together, in each of
// the four values.
void TestUpload::lineBreakStartsNoClient_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("LF in the user name") << "user"
                                         << "bob\nput /etc/passwd x";
    QTest::newRow("CR in the password") << "password"
                                        << "pw\rquit";
    // A break at the very end counts too, though no text follows it.
    QTest::newRow("LF in the location") << "host"
                                        << "127.0.0.1\n";
    QTest::newRow("CR LF in the upload name") << "remote"
                                              << "index.htm\r\ndelete x";
}

// Any field name other than the three tested for goes to the remote name. The refusal comes before
// an upload window exists, which the empty list shows.
void TestUpload::lineBreakStartsNoClient() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    SiteAccess access;
    if (field == QLatin1String("user"))
        access.user = value;
    else if (field == QLatin1String("password"))
        access.password = value;
    else if (field == QLatin1String("host"))
        access.host = value;
    else
        access.remoteName = value;
    selectPage(window, access);

    QTest::keyClick(&window, Qt::Key_F12);
    QVERIFY(uploadWindows(window).isEmpty());
    QCOMPARE(window.statusPanelText(2), QString());
    QVERIFY(QDir(temp_->path()).entryList({QStringLiteral("fake-ftp.*.args")}).isEmpty());
}

void TestUpload::lineBreakOrNulInTheLoginIsTold_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("LF in the user name") << "user"
                                         << "bob\nMKD x";
    QTest::newRow("CR in the password") << "password"
                                        << "pw\rquit";
    // The length 4 is needed: without it the conversion would stop at the NUL and give plain "pw".
    QTest::newRow("NUL in the password") << "password" << QString::fromUtf8("pw\0x", 4);
}

// While the test before this one checks that nothing starts, this one checks that the user is told
// why, in a single message.
void TestUpload::lineBreakOrNulInTheLoginIsTold() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    SiteAccess access;
    (field == QLatin1String("user") ? access.user : access.password) = value;
    selectPage(window, access);

    QTest::keyClick(&window, Qt::Key_F12);
    const auto asked = fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains(QLatin1String("line break or a NUL character")),
             qPrintable(asked[0].text));
    QVERIFY(uploadWindows(window).isEmpty());
    QVERIFY(FakeFtpRuns(temp_->path()).isEmpty());
}

// The page is built, so the status panel stays empty; the trouble appears in the upload window,
// which names the program that was tried.
void TestUpload::missingClientIsToldAndLeavesNoScript() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const QString missing = temp_->filePath(QStringLiteral("no-such-ftp"));
    window.publishing().ftpClientProgram = missing;
    selectPage(window, SiteAccess());

    QTest::keyClick(&window, Qt::Key_F12);
    QCOMPARE(window.statusPanelText(2), QString());
    QCOMPARE(uploadWindows(window).size(), 1);
    UploadWindow* upload = uploadWindows(window).first();
    // Checked without waiting: when the trigger returns, the failed start must already be known.
    QVERIFY(upload->hasEnded());
    QVERIFY(!upload->succeeded());
    QVERIFY2(upload->outcomeText().contains(QStringLiteral("could not be started")),
             qPrintable(upload->outcomeText()));
    QVERIFY(upload->outcomeText().contains(missing));
}

// Starts two uploads of the same page while neither client may end, then releases both and checks
// that each window shows its own script.
void TestUpload::twoUploadsRunIndependently() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    const qint32 page = selectPage(window, SiteAccess());

    QTest::keyClick(&window, Qt::Key_F12);
    // Has to be read between the two key presses, because the second build puts its own path into
    // the same field.
    const QString firstPage = window.table().find(page)->OutputFile;
    QTest::keyClick(&window, Qt::Key_F12);
    const QString secondPage = window.table().find(page)->OutputFile;
    QVERIFY(firstPage != secondPage);
    const QList<UploadWindow*> uploads = uploadWindows(window);
    QCOMPARE(uploads.size(), 2);
    // Both clients run at the same time, each with its own script and built page.
    QTRY_COMPARE_WITH_TIMEOUT(FakeFtpRuns(temp_->path()).size(), 2, WaitMs);
    // The release file is not there yet, so both clients must still be waiting. An upload that had
    // stopped the other would show here.
    QVERIFY(!uploads.at(0)->hasEnded());
    QVERIFY(!uploads.at(1)->hasEnded());

    QVERIFY(writeFile(release_, ""));
    QTRY_VERIFY_WITH_TIMEOUT(uploads.at(0)->hasEnded() && uploads.at(1)->hasEnded(), WaitMs);
    // The blank after the host belongs to port 0, the default of SiteAccess. Each window must name
    // the page built for it.
    QVERIFY(uploads.at(0)->outputText().startsWith(
        QStringLiteral("open 127.0.0.1 \nuser vellaro ********\nput %1 index.htm\nclose\n")
            .arg(firstPage)));
    // The blank after %1 ends the path, so a longer path that merely begins the same does not
    // match.
    QVERIFY(uploads.at(1)->outputText().contains(QStringLiteral("put %1 ").arg(secondPage)));
}

// Runs two clients, closes the first window, then destroys the main window, checking by process
// number which clients are left each time.
void TestUpload::closingTheWindowsStopsTheClients() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    selectPage(window, SiteAccess());
    window.mnupPageUploadFTP->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(FakeFtpRuns(temp_->path()).size(), 1, WaitMs);
    // Read while there is just one run, which ties this process to the first window. With two
    // runs, the order of the list would have to be trusted.
    const qint64 closedClient = FakeFtpRuns(temp_->path()).first().pid;
    window.mnupPageUploadFTP->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(FakeFtpRuns(temp_->path()).size(), 2, WaitMs);
    qint64 keptClient = 0;
    for (const FakeFtpRun& run : FakeFtpRuns(temp_->path()))
        if (run.pid != closedClient)
            keptClient = run.pid;
    const QList<UploadWindow*> uploads = uploadWindows(window);
    QCOMPARE(uploads.size(), 2);
    // Turns null when the window object is deleted, which makes the deletion visible without
    // touching a dangling pointer.
    QPointer<UploadWindow> closed = uploads.at(0);

    // Closing one upload window ends its client only.
    QVERIFY(closed->close());
    QTRY_VERIFY_WITH_TIMEOUT(closed.isNull(), WaitMs);
    // Not waited for: once the window is gone, its client must be gone too.
    QVERIFY(!ProcessIsRunning(closedClient));
    QVERIFY(ProcessIsRunning(keptClient));

    // Ending the program ends the rest.
    fixture.window.reset();
    // Again without waiting, so destroying the main window must not return before the client has
    // ended. The reference "window" is invalid from here on.
    QVERIFY(!ProcessIsRunning(keptClient));
}

// With no page selected, F12 must have no effect at all: no window, no message, no file in the tmp
// folder.
void TestUpload::noPageSelectedDoesNothing() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    QTest::keyClick(&window, Qt::Key_F12);
    QVERIFY(uploadWindows(window).isEmpty());
    QCOMPARE(window.statusPanelText(2), QString());
    QVERIFY(QDir(temp_->filePath(QStringLiteral("tmp"))).isEmpty());
}

void TestUpload::unwrittenPageStartsNoClient() {
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.publishing().ftpClientProgram = fakeClient_;
    selectPage(window, SiteAccess());
    // Changed only after selectPage(), and to a folder that does not exist, so that building the
    // page fails. cleanup() puts the variable back.
    qputenv("TMPDIR", temp_->filePath(QStringLiteral("missing")).toLocal8Bit());
    QTest::keyClick(&window, Qt::Key_F12);
    // There is no file to send: no client, and the status bar says why.
    QVERIFY(uploadWindows(window).isEmpty());
    QVERIFY2(window.statusPanelText(2).contains(QStringLiteral("not written")),
             qPrintable(window.statusPanelText(2)));
    QVERIFY(QDir(temp_->path()).entryList({QStringLiteral("fake-ftp.*.args")}).isEmpty());
}

void TestUpload::unreadableTemplateLeavesTheServerFileAlone_data() {
    QTest::addColumn<bool>("pageMissing");
    QTest::addColumn<bool>("itemMissing");
    QTest::newRow("page template") << true << false;
    QTest::newRow("item template") << false << true;
    QTest::newRow("both") << true << true;
}

// The server already holds a page. If a template cannot be read, the upload must stop before the
// client starts, so that a page built with gaps does not replace the good one.
void TestUpload::unreadableTemplateLeavesTheServerFileAlone() {
    QFETCH(bool, pageMissing);
    QFETCH(bool, itemMissing);
    const QString served = temp_->filePath(QStringLiteral("server"));
    const QByteArray live = "<html>the live page</html>\r\n";
    // Put there directly rather than by an upload, with content that no build from these templates
    // would give.
    QVERIFY(writeFile(QDir(served).filePath(QStringLiteral("index.htm")), live));
    FtpServer server;
    QVERIFY(server.start(served));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    SiteAccess access;
    access.port = server.port();
    const qint32 page = selectPage(window, access);
    StructureTable& table = window.table();
    const QString itemTemplate = temp_->filePath(QStringLiteral("item.htm"));
    QVERIFY(writeFile(itemTemplate, "<p><!--VLRO:t--></p>"));
    const qint32 type = table.AddRecord(page);
    table.findForEdit(type)->Kind = StructKind::ItemType;
    table.findForEdit(type)->Name = QStringLiteral("Entry");
    table.findForEdit(type)->Template = itemTemplate;
    const qint32 item = table.AddRecord(page);
    table.findForEdit(item)->Kind = StructKind::Item;
    table.findForEdit(item)->TypeId = type;
    // Read from the record so that the message below can be compared with the very path the page
    // refers to.
    const QString pageTemplate = table.find(page)->Template;
    if (pageMissing)
        QVERIFY(QFile::remove(pageTemplate));
    if (itemMissing)
        QVERIFY(QFile::remove(itemTemplate));

    QTest::keyClick(&window, Qt::Key_F12);

    // The upload window says why, and no client was started.
    QCOMPARE(uploadWindows(window).size(), 1);
    UploadWindow* upload = uploadWindows(window).first();
    QVERIFY(upload->isVisible());
    QVERIFY(upload->hasEnded());
    QVERIFY(!upload->succeeded());
    // "Upload not started" differs from the "Upload failed" used once a client was tried, and
    // tells the user that the server was not touched.
    QVERIFY2(upload->outcomeText().startsWith(QStringLiteral("Upload not started")),
             qPrintable(upload->outcomeText()));
    const QString told = upload->outputText();
    // Compares both ways: the message must be there exactly if this template is missing. The
    // "both" row thus demands the two messages together, and the other rows that the readable
    // template is not blamed.
    QCOMPARE(told.contains(QStringLiteral("Page \"Home\": cannot read the template ") +
                           pageTemplate + QStringLiteral(": No such file")),
             pageMissing);
    QCOMPARE(told.contains(QStringLiteral("Item type \"Entry\": cannot read the template ") +
                           itemTemplate + QStringLiteral(": No such file")),
             itemMissing);
    QCOMPARE(window.statusPanelText(2), QString());
    // The live page stays as it was, also a while later.
    QTest::qWait(300);
    QCOMPARE(FileBytes(QDir(served).filePath(QStringLiteral("index.htm"))), live);
    // No second file may have appeared either, such as a partial upload under another name.
    QCOMPARE(QDir(served).entryList(QDir::Files), QStringList{QStringLiteral("index.htm")});
}

QTEST_MAIN(TestUpload)
#include "tst_upload.moc"
