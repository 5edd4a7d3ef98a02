// Publish site (Ctrl+F12) from the window: the publish window with its files, outcomes,
// progress, summary, Cancel and "Publish all", against real servers on 127.0.0.1.
#include "file_bytes.h"
#include "local_servers.h"
#include "main_window_fixture.h"
#include "publish_fixture.h"
#include "publish_window.h"
#include "upload_window.h"

#include <QComboBox>
#include <QDirIterator>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr int WaitMs = 60000;
const QString User = QStringLiteral("vellaro");
const QString Password = QStringLiteral("Pw-window-1");

QStringList outcomes(PublishWindow* publish) {
    QStringList texts;
    auto* files = publish->findChild<QTreeWidget*>(QStringLiteral("files"));
    for (int row = 0; row < files->topLevelItemCount(); ++row)
        texts << files->topLevelItem(row)->text(1);
    return texts;
}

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

class TestPublishSite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { IsolateSettings(); }
    void init();
    void cleanup();
    void publishesChangedFilesThenAll();
    void unknownHostKeyIsAskedOnce();
    void cancelStopsTheTransfers();
    void locationThatCannotBeUsedIsTold();
    void f12ToAUrlLocationUploadsThePageItself();

private:
    // Opens the fixture's compilation for a location, the site selected.
    frmMain& openSite(MainWindowFixture& fixture, const QString& location, const QString& user);
    PublishWindow* publishAndWait(frmMain& window);

    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<QTemporaryDir> served_;
    QString previousDir_;
};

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

frmMain& TestPublishSite::openSite(MainWindowFixture& fixture, const QString& location,
                                   const QString& user) {
    if (!PublishFixture::write(work_->path(), location, user))
        qFatal("cannot write the publish fixture");
    // Templates and the static folder are named relative to the working folder.
    QDir::setCurrent(work_->path());
    frmMain& window = fixture.show(work_->filePath(QStringLiteral("site.vl")));
    window.PublishMemoryFolder = work_->filePath(QStringLiteral("memory"));
    window.PublishTimeouts = {20000, 20};
    window.table().findForEdit(PublishFixture::SiteId)->FtpPassword = Password;
    window.SelectListEntry(window.cb, 0);
    return window;
}

PublishWindow* TestPublishSite::publishAndWait(frmMain& window) {
    const QList<PublishWindow*> before = window.findChildren<PublishWindow*>();
    // The previous publish window may hold the focus; the menu entry works whatever has it.
    window.mnuSitePublish->trigger();
    PublishWindow* publish = nullptr;
    for (PublishWindow* w : window.findChildren<PublishWindow*>())
        if (!before.contains(w))
            publish = w;
    if (!publish)
        return nullptr;
    if (!QTest::qWaitFor([publish] { return !publish->isRunning(); }, WaitMs))
        return nullptr;
    return publish;
}

void TestPublishSite::publishesChangedFilesThenAll() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);

    PublishWindow* first = publishAndWait(window);
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QVERIFY(!first->isModal());
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));
    auto* progress = first->findChild<QProgressBar*>(QStringLiteral("progress"));
    QCOMPARE(progress->value(), progress->maximum());
    QCOMPARE(first->summaryText(), QStringLiteral("5 uploaded, 0 unchanged, 0 failed."));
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
    QVERIFY(fixture.prompts.asked.isEmpty());
}

void TestPublishSite::unknownHostKeyIsAskedOnce() {
    if (!SshdServer::available())
        QSKIP("sshd and root are needed for the SFTP server");
    SshdServer server;
    QVERIFY(server.start());
    MainWindowFixture fixture;
    frmMain& window = openSite(
        fixture,
        QStringLiteral("sftp://127.0.0.1:%1%2/site").arg(server.port()).arg(served_->path()),
        QStringLiteral("root"));

    fixture.prompts.queueMessage(Prompts::Answer::Yes);
    PublishWindow* first = publishAndWait(window);
    QVERIFY(first);
    const auto asked = fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains(server.hostKeyFingerprint()), qPrintable(asked[0].text));
    QCOMPARE(asked[0].buttons, Prompts::Buttons::YesNo);
    QCOMPARE(outcomes(first), QStringList(5, QStringLiteral("uploaded")));
    QCOMPARE(filesBelow(served_->filePath(QStringLiteral("site"))), 5);

    // Remembered for the location: the next publish asks nothing.
    window.table().findForEdit(PublishFixture::NewsItemId)->Values = {QStringLiteral("Again")};
    PublishWindow* second = publishAndWait(window);
    QVERIFY(second);
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message).size(), 1);
    QCOMPARE(outcomes(second).count(QStringLiteral("uploaded")), 1);
}

void TestPublishSite::cancelStopsTheTransfers() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    window.PublishTimeouts = {60000, 60};
    server.freeze();
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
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
    server.thaw();
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(publish->lastSummary().ending, PublishSummary::Cancelled);
    QVERIFY2(publish->summaryText().startsWith(QLatin1String("Cancelled: 0 uploaded")),
             qPrintable(publish->summaryText()));
    QCOMPARE(outcomes(publish).count(QStringLiteral("not sent: Cancelled.")), 5);
    QCOMPARE(filesBelow(served_->path()), 0);
}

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

void TestPublishSite::f12ToAUrlLocationUploadsThePageItself() {
    PyFtpdServer server;
    QVERIFY(server.start(served_->path(), User, Password));
    MainWindowFixture fixture;
    frmMain& window =
        openSite(fixture, QStringLiteral("ftp://127.0.0.1:%1/www").arg(server.port()), User);
    window.SelectListEntry(window.lb[2], 1);
    QTest::keyClick(&window, Qt::Key_F12);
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
    QCOMPARE(outcomes(site),
             QStringList({"uploaded", "unchanged", "uploaded", "uploaded", "uploaded"}));
}

QTEST_MAIN(TestPublishSite)
#include "tst_publish_site.moc"
