// Publish site (Ctrl+F12) from the window: the publish window with its files, outcomes,
// progress, summary, Cancel and "Publish all", against real servers on 127.0.0.1.
#include "file_bytes.h"
#include "local_servers.h"
#include "main_window_fixture.h"
#include "publish_controller.h"
#include "publish_fixture.h"
#include "publish_window.h"
#include "upload_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Upper limit in milliseconds for one publish. The waits poll and return as soon as the publish
// has ended, so the full minute passes only in a failing test.
constexpr int WaitMs = 60000;
const QString User = QStringLiteral("vellaro");
const QString Password = QStringLiteral("Pw-window-1");

// Reads column 1 of each row from top to bottom, so a test can compare the whole list in the
// window's own row order. Column 0 holds the file's name. publish must not be null.
QStringList outcomes(PublishWindow* publish) {
    QStringList texts;
    auto* files = publish->findChild<QTreeWidget*>(QStringLiteral("files"));
    for (int row = 0; row < files->topLevelItemCount(); ++row)
        texts << files->topLevelItem(row)->text(1);
    return texts;
}

// Counts regular files at any depth. A root that does not exist gives 0, which is what the tests
// expect when nothing was sent. Hidden files are not counted, since the filter lacks QDir::Hidden,
// so a test about a dot file has to look for it by name.
int filesBelow(const QString& root) {
    int count = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

// Every test function gets a fresh pair of folders from init(): work_ holds the site and its
// sources, served_ is where the server writes. Server and window fixture are locals of the test
// function, so they are gone before cleanup() runs. QtTest runs the slots in the order of their
// declaration.
class TestPublishSite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { IsolateSettings(); }
    void init();
    void cleanup();
    void publishesChangedFilesThenAll();
    void unknownHostKeyIsAskedOnce();
    void cancelStopsTheTransfers();
    void missingPasswordIsAskedOnceForTheRun();
    void locationThatCannotBeUsedIsTold();
    void f12ToAUrlLocationUploadsThePageItself();
    void publishDoesNotWaitOnAFifo();
    void progressNeverClaimsAFileBeforeTheServer();
    void barShowsOnlyWhatArrived_data();
    void barShowsOnlyWhatArrived();
    void summaryWaitsForTheAnswerAboutTheServer();
    void filesAfterAStopSayNotSentOnce();
    void skippedEntriesAreListed();
    void oldFilesAreListedAndRemovedWhenTicked();
    void oldFileChangedOnTheServerIsKept();
    void connectionsAreAProgramSetting();
    // Last: it ends the application's event loop.
    void closingDuringAPublishStopsItAndEndsTheProgram();

private:
    // Opens the fixture's compilation for a location, the site selected.
    frmMain& openSite(MainWindowFixture& fixture, const QString& location, const QString& user);
    // Gives null when no new publish window appeared or when the publish did not end within
    // WaitMs, so callers check the pointer before they use it.
    PublishWindow* publishAndWait(frmMain& window);

    // Held by pointer so that init() can replace them: assigning a new folder deletes the previous
    // one with all it contains.
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<QTemporaryDir> served_;
    // The working folder from before openSite() moved into work_. cleanup() goes back to it, so
    // that the process does not stay in a folder the next init() deletes.
    QString previousDir_;
};

// Runs before every test function and before every data row, so settings, site and server folder
// start empty each time. Both choices kept in the settings, the number of connections and the
// removal of old files, would otherwise carry over into the next test.
void TestPublishSite::init() {
    ClearSettings();
    work_ = std::make_unique<QTemporaryDir>();
    served_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid() && served_->isValid());
    previousDir_ = QDir::currentPath();
    QFile::remove(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
}

void TestPublishSite::cleanup() {
    QDir::setCurrent(previousDir_);
}

// The order matters: the site is written first, then the working folder changes, and only then is
// the compilation opened. The window belongs to the fixture, so the caller keeps the fixture for
// as long as it uses the reference.
frmMain& TestPublishSite::openSite(MainWindowFixture& fixture, const QString& location,
                                   const QString& user) {
    if (!PublishFixture::write(work_->path(), location, user))
        qFatal("cannot write the publish fixture");
    // Templates and the static folder are named relative to the working folder.
    QDir::setCurrent(work_->path());
    frmMain& window = fixture.show(work_->filePath(QStringLiteral("site.vl")));
    // The record of what was uploaded lives inside work_. It lasts from one publish to the next
    // within a test, which is what makes "unchanged" possible, and disappears with the folder
    // afterwards.
    window.publishing().memoryFolder = work_->filePath(QStringLiteral("memory"));
    window.publishing().timeouts = {20000, 20};
    // Set on the loaded record, not in the written file. With an empty password the publish asks
    // for one, as missingPasswordIsAskedOnceForTheRun shows.
    window.table().findForEdit(PublishFixture::SiteId)->FtpPassword = Password;
    window.SelectListEntry(window.cb, 0);
    return window;
}

// Starts a publish from the menu and runs the event loop until it has ended.
PublishWindow* TestPublishSite::publishAndWait(frmMain& window) {
    // Earlier publish windows remain children of the main window, so the new one is found as the
    // one missing from this list. A plain findChild could return an old window whose run ended
    // long ago.
    const QList<PublishWindow*> before = window.findChildren<PublishWindow*>();
    // The previous publish window may hold the focus; the menu entry works whatever has it.
    window.mnuSitePublish->trigger();
    PublishWindow* publish = nullptr;
    for (PublishWindow* w : window.findChildren<PublishWindow*>())
        if (!before.contains(w))
            publish = w;
    if (!publish)
        return nullptr;
    // qWaitFor keeps processing events, which the window needs to show its progress and to finish.
    if (!QTest::qWaitFor([publish] { return !publish->isRunning(); }, WaitMs))
        return nullptr;
    return publish;
}

// Three runs against one server: everything is new, then one value has changed, then everything is
// forced. The site yields five files, and news/latest.html is row 1 of the list.
void TestPublishSite::publishesChangedFilesThenAll() {
    PyFtpdServer server;
    // The server starts before the site is opened, because the location contains the port, which
    // is known only then.
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);

    PublishWindow* first = publishAndWait(window);
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // Not modal, so the main window can still be used while files are going up.
    QVERIFY(!first->isModal());
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));
    auto* progress = first->findChild<QProgressBar*>(QStringLiteral("progress"));
    QCOMPARE(progress->value(), progress->maximum());
    QCOMPARE(first->summaryText(), QStringLiteral("5 uploaded, 0 unchanged, 0 failed."));
    // Counted in the server's folder and not read from the window. Exactly five also means that no
    // temporary upload file was left beside the real ones.
    QCOMPARE(filesBelow(served_->filePath(QStringLiteral("www"))), 5);
    QCOMPARE(FileBytes(served_->filePath(QStringLiteral("www/robots.txt"))),
             PublishFixture::staticFiles().at(2).second);

    // A changed value reaches only its page.
    window.table().findForEdit(PublishFixture::NewsItemId)->Values = {QStringLiteral("Edited")};
    PublishWindow* second = publishAndWait(window);
    QVERIFY(second);
    QCOMPARE(outcomes(second),
             QStringList({"unchanged", "uploaded", "unchanged", "unchanged", "unchanged"}));
    QVERIFY(FileBytes(served_->filePath(QStringLiteral("www/news/latest.html")))
                .contains("<p>Edited</p>"));

    // "Publish all" sends every file again.
    second->findChild<QPushButton*>(QStringLiteral("publishAll"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!second->isRunning(), WaitMs);
    QCOMPARE(outcomes(second), QStringList(5, QStringLiteral("uploaded")));
    // With the password in the site, none of the three runs had a reason to ask anything.
    QVERIFY(fixture.prompts.asked.isEmpty());
}

// The first connection to a server with an unknown key must show its fingerprint and wait for a
// yes.
void TestPublishSite::unknownHostKeyIsAskedOnce() {
    if (!SshdServer::available())
        QSKIP("sshd and root are needed for the SFTP server");
    SshdServer server;
    QVERIFY(server.start());
    MainWindowFixture fixture;
    // For SFTP the location carries the full path on this machine. served_->path() begins with a
    // slash, so no separator stands between port and path. The FTP locations are relative to the
    // server's root instead.
    frmMain& window = openSite(
        fixture,
        QStringLiteral("sftp://127.0.0.1:%1%2/site").arg(server.port()).arg(served_->path()),
        QStringLiteral("root"));

    // Queued before the publish starts, since the question comes up while publishAndWait() is
    // still waiting.
    fixture.prompts.queueMessage(Prompts::Answer::Yes);
    PublishWindow* first = publishAndWait(window);
    QVERIFY(first);
    const auto asked = fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(asked.size(), 1);
    // The fingerprint is taken from the server itself, so a question that showed some other key
    // would fail here.
    QVERIFY2(asked[0].text.contains(server.hostKeyFingerprint()), qPrintable(asked[0].text));
    QCOMPARE(asked[0].buttons, Prompts::Buttons::YesNo);
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));
    QCOMPARE(filesBelow(served_->filePath(QStringLiteral("site"))), 5);

    // Remembered for the location: the next publish asks nothing.
    window.table().findForEdit(PublishFixture::NewsItemId)->Values = {QStringLiteral("Again")};
    PublishWindow* second = publishAndWait(window);
    QVERIFY(second);
    // The fixture counts questions over its whole life: still 1 means that the second publish
    // added none.
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message).size(), 1);
    QCOMPARE(outcomes(second).count(QStringLiteral("uploaded")), 1);
}

// After a restart without a desktop keyring no password is stored: asked, the answer serves
// every publish of this run (also "Publish all"), and is neither stored nor kept in the site.
void TestPublishSite::missingPasswordIsAskedOnceForTheRun() {
    // The expected number of password questions is 1 after the cancelled attempt and 2 after the
    // answered one, and it stays 2 through "Publish all" and a further publish.
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    window.table().findForEdit(PublishFixture::SiteId)->FtpPassword.clear();

    // Cancelled, nothing is built or sent.
    window.mnuSitePublish->trigger();
    // No answer was queued, so the question counts as cancelled. It is asked within trigger()
    // itself, which is why the count can be checked without waiting.
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Secret).size(), 1);
    QVERIFY(window.findChildren<PublishWindow*>().isEmpty());
    QCOMPARE(filesBelow(served_->path()), 0);

    fixture.prompts.queueSecret(Password);
    PublishWindow* first = publishAndWait(window);
    QVERIFY(first);
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Secret).size(), 2);
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));

    first->findChild<QPushButton*>(QStringLiteral("publishAll"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!first->isRunning(), WaitMs);
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));
    // A new window, not the one that asked: the answer has to be kept beyond the window in which
    // it was first needed.
    PublishWindow* second = publishAndWait(window);
    QVERIFY(second);
    QCOMPARE(outcomes(second), QStringList(5, QStringLiteral("unchanged")));
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Secret).size(), 2);
    // The record must still be empty, or saving the compilation later would write the typed
    // password with it.
    QVERIFY(window.table().find(PublishFixture::SiteId)->FtpPassword.isEmpty());
}

// With the server frozen no file can finish, so the publish can end early only through Cancel.
void TestPublishSite::cancelStopsTheTransfers() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    // Raised above openSite()'s values before the publish starts, so that Cancel and not a timeout
    // ends the hanging transfer.
    window.publishing().timeouts = {60000, 60};
    server.freeze();
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
    // Looked up directly after the key press: the window is created while the key is handled, and
    // it is the only publish window of this test.
    auto* publish = window.findChild<PublishWindow*>();
    QVERIFY(publish);
    QVERIFY(publish->isRunning());
    // The window answers while the transfer hangs.
    QTest::qWait(300);
    auto* cancel = publish->findChild<QPushButton*>(QStringLiteral("cancel"));
    QVERIFY(cancel->isEnabled());
    QElapsedTimer clock;
    clock.start();
    cancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!publish->isRunning(), 10000);
    // Thawed only once the publish has ended, so no late reply from the server can have helped it
    // to end.
    server.thaw();
    QVERIFY(clock.elapsed() < 10000);
    // The ending tells a cancelled run from one that failed or timed out, which would also have
    // stopped running.
    QCOMPARE(publish->lastSummary().ending, PublishSummary::Cancelled);
    QVERIFY2(publish->summaryText().startsWith(QLatin1String("Cancelled: 0 uploaded")),
             qPrintable(publish->summaryText()));
    // All five files carry the reason, including those whose transfer had not begun.
    QCOMPARE(outcomes(publish).count(QStringLiteral("not sent: Cancelled.")), 5);
    QCOMPARE(filesBelow(served_->path()), 0);
}

// An http location can be opened but not published to. The user gets one message, and no publish
// window is left behind with nothing to do.
void TestPublishSite::locationThatCannotBeUsedIsTold() {
    MainWindowFixture fixture;
    frmMain& window = openSite(fixture, QStringLiteral("http://example.org/"), User);
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
    QVERIFY(window.findChildren<PublishWindow*>().isEmpty());
    const auto asked = fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains(QLatin1String("cannot be published")),
             qPrintable(asked[0].text));
}

// Plain F12 sends the selected page alone, Ctrl+F12 the whole site. Both share one record of what
// is on the server.
void TestPublishSite::f12ToAUrlLocationUploadsThePageItself() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    // Entry 1 of this list is the page whose file is news/latest.html, as the check on the
    // server's folder confirms.
    window.SelectListEntry(window.lb[2], 1);
    QTest::keyClick(&window, Qt::Key_F12);
    // A location given as a URL is served by the publish window, so the upload window must not
    // appear.
    QVERIFY(window.findChildren<UploadWindow*>().isEmpty());
    auto* upload = window.findChild<PublishWindow*>();
    QVERIFY(upload);
    QTRY_VERIFY_WITH_TIMEOUT(!upload->isRunning(), WaitMs);
    QCOMPARE(outcomes(upload), QStringList{"uploaded"});
    QCOMPARE(filesBelow(served_->path()), 1);
    QVERIFY(QFile::exists(served_->filePath(QStringLiteral("www/news/latest.html"))));

    // Publish site then knows that page is on the server.
    PublishWindow* site = publishAndWait(window);
    QVERIFY(site);
    // Row 1 is the page F12 has just sent, hence "unchanged". The other four have never been
    // uploaded.
    QCOMPARE(outcomes(site),
             QStringList({"uploaded", "unchanged", "uploaded", "uploaded", "uploaded"}));
}

// Opening a FIFO for reading blocks until a writer opens it. A publish that opened every entry of
// the static folder without looking at its type first would hang on this one.
void TestPublishSite::publishDoesNotWaitOnAFifo() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    const QByteArray fifo = QFile::encodeName(work_->filePath(QStringLiteral("static/pipe")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // Should anything open the FIFO to read it, a writer comes after four seconds and goes, so
    // that the test ends instead of waiting for ever.
    std::atomic_bool done = false;
    // The thread uses done by reference, so it has to be joined before this function returns. It
    // tries for about five seconds after its first four: 500 rounds of 10 ms.
    std::thread writer([&done, fifo] {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        for (int i = 0; i < 500 && !done; ++i) {
            // With O_NONBLOCK the open fails while nobody reads the FIFO, so the writer itself
            // cannot hang. When it succeeds, a reader was waiting, and closing at once gives that
            // reader end of file.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
    // Measures only the handling of the key press. Had the interface thread opened the FIFO, it
    // would have been held until the writer came after about four seconds, well over the limit of
    // 2000 ms.
    const qint64 blocked = clock.elapsed();
    auto* publish = window.findChild<PublishWindow*>();
    // Kept in a variable instead of being checked here. A failing QVERIFY returns from the
    // function, and destroying a thread that was not joined terminates the program.
    const bool ended =
        publish && QTest::qWaitFor([publish] { return !publish->isRunning(); }, WaitMs);
    done = true;
    writer.join();
    // The interface thread never waited on the folder's files.
    QVERIFY2(blocked < 2000, qPrintable(QString::number(blocked)));
    QVERIFY(ended);
    // The FIFO is row 4, between the other static files and robots.txt. It fails alone, and
    // robots.txt after it is still uploaded.
    QCOMPARE(outcomes(publish), QStringList({"uploaded", "uploaded", "uploaded", "uploaded",
                                             "failed: Not a regular file.", "uploaded"}));
    QCOMPARE(filesBelow(served_->filePath(QStringLiteral("www"))), 5);
}

// Samples the text of one slow upload while it runs. Handing over the last byte is not the end:
// the file counts as complete only when the server has confirmed it.
void TestPublishSite::progressNeverClaimsAFileBeforeTheServer() {
    PyFtpdUsersServer server;
    // The second argument slows the uploads down. The large file is four times that value, so it
    // stays on its way long enough to be seen.
    QVERIFY(server.start({{User, Password, served_->path()}}, 256 * 1024));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    // The name sorts behind the other static files, which makes it the last row, number 5 of 6.
    WriteFixture(work_->filePath(QStringLiteral("static/zz-large.bin")), QByteArray(1 << 20, 'z'));
    window.mnuSitePublish->trigger();
    auto* publish = window.findChild<PublishWindow*>();
    QVERIFY(publish);
    auto* files = publish->findChild<QTreeWidget*>(QStringLiteral("files"));
    // A set, because the same text is read many times at one sample every 10 ms.
    QSet<QString> shown;
    QElapsedTimer clock;
    clock.start();
    while (publish->isRunning() && clock.elapsed() < WaitMs) {
        // The rows appear only once the files are known. Until all six are there, row 5 does not
        // exist and must not be read.
        if (files->topLevelItemCount() == 6)
            shown.insert(files->topLevelItem(5)->text(1));
        QTest::qWait(10);
    }
    // The loop also ends when the time is up. This check separates that case from a finished
    // publish.
    QVERIFY(!publish->isRunning());
    QCOMPARE(outcomes(publish).last(), QStringLiteral("uploaded"));
    QCOMPARE(FileBytes(served_->filePath(QStringLiteral("www/zz-large.bin"))).size(), 1 << 20);
    // It was seen on its way, and never as complete before the server confirmed it.
    const QStringList texts = shown.values();
    QVERIFY2(texts.filter(QRegularExpression(QStringLiteral("^(sending|waiting)"))).size() > 0,
             qPrintable(texts.join(u'|')));
    // A file whose bytes are all sent but not yet confirmed must show another text than "sending
    // 100%".
    QVERIFY2(!shown.contains(QStringLiteral("sending 100%")), qPrintable(texts.join(u'|')));
}

// The bar counts files that are on the server and not files that have been dealt with: 4 of 5 when
// one page fails, 0 of 5 when all are cancelled.
void TestPublishSite::barShowsOnlyWhatArrived_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("arrived");
    QTest::newRow("a page fails") << "failure" << 4;
    QTest::newRow("cancelled") << "cancel" << 0;
}

void TestPublishSite::barShowsOnlyWhatArrived() {
    QFETCH(QString, ending);
    QFETCH(int, arrived);
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    PublishWindow* publish = nullptr;
    if (ending == QLatin1String("failure")) {
        // The template does not exist, so this one page cannot be built while the other four files
        // go up as usual.
        window.table().findForEdit(PublishFixture::NewsPageId)->Template =
            QStringLiteral("tpl/missing.htm");
        publish = publishAndWait(window);
        QVERIFY(publish);
    } else {
        window.publishing().timeouts = {60000, 60};
        server.freeze();
        window.mnuSitePublish->trigger();
        publish = window.findChild<PublishWindow*>();
        QVERIFY(publish);
        QTest::qWait(300);
        publish->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!publish->isRunning(), 10000);
        server.thaw();
    }
    auto* progress = publish->findChild<QProgressBar*>(QStringLiteral("progress"));
    // The maximum stays at 5 in both cases. A failed or cancelled file keeps its place in the
    // total, so the bar stops short of full.
    QCOMPARE(progress->maximum(), 5);
    QCOMPARE(progress->value(), arrived);
}

// Reads the summary at two moments: while the host key question is open, and after it was answered
// with no.
void TestPublishSite::summaryWaitsForTheAnswerAboutTheServer() {
    if (!SshdServer::available())
        QSKIP("sshd and root are needed for the SFTP server");
    SshdServer server;
    QVERIFY(server.start());
    MainWindowFixture fixture;
    frmMain& window = openSite(
        fixture,
        QStringLiteral("sftp://127.0.0.1:%1%2/site").arg(server.port()).arg(served_->path()),
        QStringLiteral("root"));
    QString summaryWhileAsked;
    // Called while the question is open, the only moment at which the undecided summary can be
    // read. It stores the text for the checks below, since publishAndWait() returns only after the
    // run has ended.
    fixture.prompts.whileAsking = [&](const ScriptedPrompts::Asked&) {
        if (auto* publish = window.findChild<PublishWindow*>())
            summaryWhileAsked = publish->summaryText();
    };
    fixture.prompts.queueMessage(Prompts::Answer::No);
    PublishWindow* publish = publishAndWait(window);
    QVERIFY(publish);
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message).size(), 1);
    // While the question is open, nothing has been decided.
    QVERIFY(!summaryWhileAsked.isEmpty());
    QVERIFY2(!summaryWhileAsked.contains(QLatin1String("failed")) &&
                 !summaryWhileAsked.contains(QLatin1String("not sent")),
             qPrintable(summaryWhileAsked));
    // Declined: nothing was sent, and nothing failed.
    QVERIFY2(publish->summaryText().startsWith(
                 QLatin1String("Stopped: 0 uploaded, 0 unchanged, 0 failed, 5 not sent.")),
             qPrintable(publish->summaryText()));
    QCOMPARE(filesBelow(served_->path()), 0);
}

// A refused login concerns the whole run. The first file carries the server's reason, and the
// other four say only that the publish stopped, without repeating it.
void TestPublishSite::filesAfterAStopSayNotSentOnce() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    // Replaces the password set by openSite(), while the server still expects Password.
    window.table().findForEdit(PublishFixture::SiteId)->FtpPassword = QStringLiteral("wrong");
    PublishWindow* publish = publishAndWait(window);
    QVERIFY(publish);
    const QStringList texts = outcomes(publish);
    QVERIFY2(texts.at(0).startsWith(QLatin1String("failed: The server refused")),
             qPrintable(texts.at(0)));
    QCOMPARE(texts.mid(1),
             QStringList(4, QStringLiteral("not sent: The publish stopped before this file.")));
}

// Entries left out on purpose get a row with the reason, but count neither as uploaded nor as
// failed.
void TestPublishSite::skippedEntriesAreListed() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    WriteFixture(work_->filePath(QStringLiteral("static/.env")), "PASSWORD=x");
    // The link's target is relative to the folder that holds the link, so static/styles leads to
    // static/css.
    QVERIFY(QFile::link(QStringLiteral("css"), work_->filePath(QStringLiteral("static/styles"))));
    PublishWindow* publish = publishAndWait(window);
    QVERIFY(publish);
    // Static entries are listed by name: .env comes first among them, directly after rows 0 and 1,
    // and styles comes last.
    QCOMPARE(outcomes(publish),
             QStringList({"uploaded", "uploaded",
                          "skipped: Hidden; list it in .vellaro-include to "
                          "publish it.",
                          "uploaded", "uploaded", "uploaded",
                          "skipped: A link to a folder; links to folders are not followed."}));
    QCOMPARE(publish->summaryText(),
             QStringLiteral("5 uploaded, 0 unchanged, 0 failed, 2 skipped."));
    // Looked for by name because filesBelow() passes over hidden files. The count below then shows
    // that the stylesheet did not arrive a second time through the link.
    QVERIFY(!QFile::exists(served_->filePath(QStringLiteral("www/.env"))));
    QCOMPARE(filesBelow(served_->filePath(QStringLiteral("www"))), 5);
}

// Follows one file from upload through "to remove" to "removed", and then makes sure that sending
// a single page does not count as having lost the others.
void TestPublishSite::oldFilesAreListedAndRemovedWhenTicked() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    PublishWindow* first = publishAndWait(window);
    QVERIFY(first);
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));
    const QString robots = served_->filePath(QStringLiteral("www/robots.txt"));
    QVERIFY(QFile::exists(robots));

    // Gone from the site: listed, and left on the server until the user says so.
    QVERIFY(QFile::remove(work_->filePath(QStringLiteral("static/robots.txt"))));
    PublishWindow* second = publishAndWait(window);
    QVERIFY(second);
    auto* remove = second->findChild<QCheckBox*>(QStringLiteral("removeOld"));
    QVERIFY(remove);
    QVERIFY(!remove->isChecked());
    QCOMPARE(remove->text(), QStringLiteral("Remove them from the server"));
    auto* files = second->findChild<QTreeWidget*>(QStringLiteral("files"));
    // Four files of the site and, after them, the old one that exists only on the server.
    QCOMPARE(files->topLevelItemCount(), 5);
    QCOMPARE(files->topLevelItem(4)->text(0), QStringLiteral("robots.txt"));
    QCOMPARE(outcomes(second),
             QStringList({"unchanged", "unchanged", "unchanged", "unchanged", "to remove"}));
    QVERIFY2(second->summaryText().contains(QLatin1String("1 to remove")),
             qPrintable(second->summaryText()));
    // The second publish has ended and the file is still there: listing it does not delete it.
    QVERIFY(QFile::exists(robots));

    remove->click();
    // Ticking the box only makes the choice; this second run in the same window carries it out.
    second->findChild<QPushButton*>(QStringLiteral("publish"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!second->isRunning(), WaitMs);
    QCOMPARE(outcomes(second).last(), QStringLiteral("removed"));
    QVERIFY(!QFile::exists(robots));
    QCOMPARE(filesBelow(served_->filePath(QStringLiteral("www"))), 4);

    // The choice is remembered for the site; nothing is left to remove.
    PublishWindow* third = publishAndWait(window);
    QVERIFY(third);
    QVERIFY(third->findChild<QCheckBox*>(QStringLiteral("removeOld"))->isChecked());
    // Four rows instead of five: once removed, robots.txt is no longer remembered and so is not
    // offered again.
    QCOMPARE(outcomes(third), QStringList(4, QStringLiteral("unchanged")));

    // F12 sends one page: the site's other files are not taken for files it lost.
    window.table().findForEdit(PublishFixture::NewsItemId)->Values = {QStringLiteral("One")};
    window.SelectListEntry(window.lb[2], 1);
    const QList<PublishWindow*> before = window.findChildren<PublishWindow*>();
    // The previous publish window may hold the focus; the menu entry works whatever has it.
    window.mnupPageUploadFTP->trigger();
    PublishWindow* single = nullptr;
    for (PublishWindow* w : window.findChildren<PublishWindow*>())
        if (!before.contains(w))
            single = w;
    QVERIFY(single);
    QTRY_VERIFY_WITH_TIMEOUT(!single->isRunning(), WaitMs);
    // The box must be ticked here, or the run would prove nothing: it is with removal switched on
    // that the three files not sent could be mistaken for old ones.
    QVERIFY(single->findChild<QCheckBox*>(QStringLiteral("removeOld"))->isChecked());
    QCOMPARE(outcomes(single), QStringList{"uploaded"});
    QCOMPARE(filesBelow(served_->filePath(QStringLiteral("www"))), 4);
}

// Removal applies only to a file that is still the one published earlier. Two files leave the
// site, and the one replaced on the server has to survive.
void TestPublishSite::oldFileChangedOnTheServerIsKept() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    PublishWindow* first = publishAndWait(window);
    QVERIFY(first);
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));

    // Both go from the site; one of them was replaced on the server meanwhile.
    const QString css = served_->filePath(QStringLiteral("www/css/site.css"));
    const QString robots = served_->filePath(QStringLiteral("www/robots.txt"));
    // Written straight into the server's folder, as another person would change it, so the record
    // of the publish knows nothing about it.
    WriteFixture(css, "someone else's stylesheet");
    QVERIFY(QFile::remove(work_->filePath(QStringLiteral("static/css/site.css"))));
    QVERIFY(QFile::remove(work_->filePath(QStringLiteral("static/robots.txt"))));
    PublishWindow* second = publishAndWait(window);
    QVERIFY(second);
    second->findChild<QCheckBox*>(QStringLiteral("removeOld"))->click();
    second->findChild<QPushButton*>(QStringLiteral("publish"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!second->isRunning(), WaitMs);
    auto* files = second->findChild<QTreeWidget*>(QStringLiteral("files"));
    // Looked up by name, so the test does not depend on the order in which the two old files are
    // listed.
    QMap<QString, QString> byFile;
    for (int row = 0; row < files->topLevelItemCount(); ++row)
        byFile.insert(files->topLevelItem(row)->text(0), files->topLevelItem(row)->text(1));
    QCOMPARE(byFile.value(QStringLiteral("css/site.css")),
             QStringLiteral("kept: ") + SitePublisher::ChangedOnServerText());
    QCOMPARE(byFile.value(QStringLiteral("robots.txt")), QStringLiteral("removed"));
    QVERIFY2(second->summaryText().contains(QLatin1String("1 removed, 1 kept")),
             qPrintable(second->summaryText()));
    QCOMPARE(FileBytes(css), QByteArray("someone else's stylesheet"));
    QVERIFY(!QFile::exists(robots));
}

// init() has cleared the settings, so the first window shows the defaults: 4 connections, within a
// range of 1 to 16.
void TestPublishSite::connectionsAreAProgramSetting() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    PublishWindow* first = publishAndWait(window);
    QVERIFY(first);
    auto* connections = first->findChild<QSpinBox*>(QStringLiteral("connections"));
    QVERIFY(connections);
    QCOMPARE(connections->value(), 4);
    QCOMPARE(connections->minimum(), 1);
    QCOMPARE(connections->maximum(), 16);
    // Changed in the first window and then used for a run. The second window must start with 2,
    // which shows that the value is kept outside the window.
    connections->setValue(2);
    first->findChild<QPushButton*>(QStringLiteral("publishAll"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!first->isRunning(), WaitMs);
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));

    PublishWindow* second = publishAndWait(window);
    QVERIFY(second);
    QCOMPARE(second->findChild<QSpinBox*>(QStringLiteral("connections"))->value(), 2);
}

void TestPublishSite::closingDuringAPublishStopsItAndEndsTheProgram() {
    // A server that takes uploads slowly: the large file is still going up when the window
    // closes.
    PyFtpdUsersServer server;
    QVERIFY(server.start({{User, Password, served_->path()}}, 64 * 1024));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    // 4 MiB, 64 times the value given to the server, so that the upload is far from finished when
    // the window closes.
    WriteFixture(work_->filePath(QStringLiteral("static/zz-large.bin")), QByteArray(4 << 20, 'z'));
    window.mnuSitePublish->trigger();
    // Closing the main window may delete the publish window. QPointer then becomes null, where a
    // plain pointer would dangle in the check after the loop.
    QPointer<PublishWindow> publish = window.findChild<PublishWindow*>();
    QVERIFY(publish);
    // An upload is written under this temporary name first. As long as it grows here, the final
    // name does not exist yet.
    const QString part = served_->filePath(QStringLiteral("www/zz-large.bin.vellaro-part"));
    // Waits until the server has stored some bytes, so that the close really falls into a running
    // transfer. Each poll creates a new QFileInfo and so reads the current size.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(part).size() > 0; }, WaitMs));

    fixture.prompts.queueMessage(Prompts::Answer::Yes);
    // close() asks a question and starts the shutdown, so it has to run inside the event loop. The
    // timer fires as soon as exec() below has started it.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    // Were the program to stay, the loop is ended from here and the test fails.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(42); });
    // Returns 0 when the program ends by itself after the close, and 42 when the timer above had
    // to end it.
    const int exitCode = QApplication::exec();
    QCOMPARE(exitCode, 0);
    const auto asked = fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].buttons, Prompts::Buttons::YesNo);
    QVERIFY2(asked[0].text.contains(QLatin1String("publish")), qPrintable(asked[0].text));
    QVERIFY(!window.isVisible());
    QVERIFY(!publish || !publish->isRunning());
    // The file that was going up is not left on the server under its temporary name.
    QVERIFY(!QFile::exists(part));
    QVERIFY(!QFile::exists(served_->filePath(QStringLiteral("www/zz-large.bin"))));
}

QTEST_MAIN(TestPublishSite)
#include "tst_publish_site.moc"
