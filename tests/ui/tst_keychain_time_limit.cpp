// A secret service that takes every call and never answers stands for a locked keyring whose
// prompt is left open: each job gives up at its time limit, the passwords then live for the run
// only, the user is told once, and the window goes on painting while it waits. The test runs
// itself again under a private D-Bus session, where it owns the secret service's name itself.
#include "compilation_file.h"
#include "keychain_secret_store.h"
#include "main_window_fixture.h"
#include "private_dbus_session.h"
#include "structure_commands.h"
#include "table_builder.h"
#include "vl_file_bytes.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>

using namespace vellaro;
using namespace vellaro::test;
using namespace std::chrono_literals;

namespace {

// Its presence alone tells the child run from the first one: main() starts the private session
// while it is unset, and initTestCase() skips the whole test for the same reason. The value "1" is
// not looked at.
const char* SessionVariable = "VELLARO_SILENT_KEYRING_SESSION";
const QString TestService = QStringLiteral("Vellaro-test");
// Short enough to keep the run quick, yet long enough for the 20 ms ticker below to fire about 15
// times while one job waits.
constexpr auto TimeLimit = 300ms;

class SilentSecretService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells QtDBus that the message is dealt with. With false it would send the
    // caller an error reply at once, and the job would fail early instead of reaching its time
    // limit.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
        ++calls; // taken and never answered
        return true;
    }
    // Atomic, so the count holds whichever thread delivers the call while the test reads it.
    std::atomic<int> calls = 0;
};

// Set by initTestCase() once the bus is ready. When that step skips, the test functions do not
// run, so none of them meets the null.
SilentSecretService* silentService = nullptr;

int runUnderPrivateSession(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SessionVariable), QStringLiteral("1"));
    // The inherited address names the user's own bus; dropping it keeps the child from finding
    // that bus, and a real keyring, through this variable.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return vellaro::test::RunInPrivateDbusSession(environment, arguments);
}

} // namespace

class TestKeychainTimeLimit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void jobGivesUpAtItsTimeLimitOncePerRun();
    void saveKeepsPasswordsForTheRunAndTellsOnce();
};

void TestKeychainTimeLimit::initTestCase() {
    IsolateSettings();
    if (!qEnvironmentVariableIsSet(SessionVariable))
        QSKIP("dbus-run-session is missing");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    // Fails when another process already owns the name, so a real secret service cannot take the
    // calls in place of the silent one.
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
    silentService = new SilentSecretService;
    // SubPath at "/" covers every object path, so the test need not know which objects the client
    // addresses.
    QVERIFY(
        bus.registerVirtualObject(QStringLiteral("/"), silentService, QDBusConnection::SubPath));
}

void TestKeychainTimeLimit::jobGivesUpAtItsTimeLimitOncePerRun() {
    KeychainSecretStore store(TestService, TimeLimit);
    // The event loop goes on while the job waits: the window is painted, timers fire.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // Nothing in this function runs the event loop itself, so a tick can only come from inside the
    // waiting read().
    ticker.start(20);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!store.read(QStringLiteral("/some/file.vl#2")));
    const qint64 waited = clock.elapsed();
    // The lower bound leaves 50 ms for timer inaccuracy and shows that the job did wait. The upper
    // one allows for a slow machine and still lies far below the usual 25 s D-Bus reply timeout.
    QVERIFY2(waited >= 250 && waited < 5000, qPrintable(QString::number(waited)));
    // Without this a store that failed for another reason, before sending a call, could pass for
    // one that timed out.
    QVERIFY2(silentService->calls > 0, "the job never reached the secret service");
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));

    QVERIFY(!store.isPersistent());
    QVERIFY2(store.fallbackReason().contains(QStringLiteral("did not answer")),
             qPrintable(store.fallbackReason()));
    // The notice is handed out once: the first call takes it and the second finds nothing, which
    // is how a caller comes to tell the user a single time.
    QVERIFY(store.takeUnavailableNotice());
    QVERIFY(!store.takeUnavailableNotice());

    // From now on the run's memory answers at once.
    clock.restart();
    QVERIFY(store.write(QStringLiteral("/some/file.vl#2"), QStringLiteral("s3cret")));
    QCOMPARE(store.read(QStringLiteral("/some/file.vl#2")), QStringLiteral("s3cret"));
    QVERIFY(store.remove(QStringLiteral("/some/file.vl#2")));
    QVERIFY(!store.read(QStringLiteral("/some/file.vl#2")));
    // Four calls within 200 ms, less than one 300 ms limit, so not one of them can have waited for
    // the service again.
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
}

void TestKeychainTimeLimit::saveKeepsPasswordsForTheRunAndTellsOnce() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A new store, so the notice taken in the test above is due again here.
    KeychainSecretStore store(TestService, TimeLimit);
    StructureTable table;
    ScriptedPrompts prompts;
    frmMain window(MainServices{table, prompts, &store}, QString());
    const qint32 site =
        window.commands().createRecord(StructKind::Site, window.RootId, QStringLiteral("Site%%"),
                                       table.counters.Sites, QStringLiteral("Site"));
    QVERIFY(site > 0);
    table.findForEdit(site)->FtpPassword = QStringLiteral("hunter2");
    // The password went straight into the record, past the window's commands, so the change is
    // flagged by hand.
    window.Modified = true;

    const QString first = dir.filePath(QStringLiteral("first.vl"));
    const QString second = dir.filePath(QStringLiteral("second.vl"));
    // The answers are used in order: the first save gets first.vl, the second second.vl.
    prompts.queueSave(first);
    prompts.queueSave(second);
    QElapsedTimer clock;
    clock.start();
    window.SaveCompilationFile();
    window.Modified = true;
    window.SaveCompilationFile();
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

    QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
    QVERIFY(!readBytes(first).contains("hunter2"));
    QVERIFY(!readBytes(second).contains("hunter2"));
    // The key joins the canonical path with the record's id. canonicalFilePath() gives an empty
    // string for a file that does not exist, so the check for existence has to come first.
    QCOMPARE(store.read(PasswordKey(QFileInfo(second).canonicalFilePath(), site)),
             QStringLiteral("hunter2"));
    const auto messages = prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    // Two saves, two files, one message.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().text.contains(QStringLiteral("not stored")),
             qPrintable(messages.first().text));
    QCOMPARE(messages.first().icon, Prompts::Icon::Information);
    // The password is kept out of the files only; the open table still has it.
    QCOMPARE(table.find(site)->FtpPassword, QStringLiteral("hunter2"));
}

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet(SessionVariable) &&
        !QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()) {
        // QCoreApplication::arguments() needs an application object. This one lives only in the
        // outer process, which returns before the QApplication below is built, as two may not
        // exist together.
        QCoreApplication probe(argc, argv);
        return runUnderPrivateSession(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    TestKeychainTimeLimit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain_time_limit.moc"
