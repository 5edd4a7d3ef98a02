/*
 * Checks that passwords end up in the desktop's secret service instead of in compilation files.
 * Started normally, main() looks for the needed tools and starts the same executable again inside
 * a private session; the copy finds SessionVariable set and runs the tests there. The tests go
 * from single entries in the store, through saving and loading a table, to the command line
 * program converting files. Stores with the same service name share their entries, so each test
 * uses keys of its own.
 */
#include "compilation_file.h"
#include "keychain_secret_store.h"
#include "private_dbus_session.h"
#include "table_builder.h"
#include "vl_file_bytes.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

// These tests need a secret service. They never use the user's own: the executable runs
// itself again under a private D-Bus session with GNOME Keyring and a temporary HOME.

namespace {
// Set only for the inner run. It stops main() from starting yet another session, and
// initTestCase() skips everything when it is absent.
const char* SessionVariable = "VELLARO_KEYCHAIN_SESSION";
// A service name of the tests' own, so that nothing could meet the program's entries.
const QString TestService = QStringLiteral("Vellaro-test");

bool sessionToolsPresent() {
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
}

// Runs this test executable again inside a private session; returns its exit status.
int runUnderPrivateSession(const QStringList& arguments) {
    // Removed when this function returns, so it has to stay a local here, outliving the call that
    // runs the session.
    QTemporaryDir home;
    // The runtime directory must belong to its user alone, with mode 0700, as the XDG base
    // directory rules demand.
    if (!home.isValid() || !QDir(home.path()).mkdir(QStringLiteral("run")) ||
        !QFile::setPermissions(home.filePath(QStringLiteral("run")),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qCritical("cannot make a temporary home for the keyring");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SessionVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    // Without the XDG variables, data, configuration and cache fall back to places below the new
    // HOME. Without the display and bus addresses, nothing inside can reach the user's desktop or
    // session bus.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "DISPLAY",
                             "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));

    // The keyring is unlocked with a password on its standard input; the tests then run
    // inside the same session.
    const QString script = QStringLiteral(
        "printf %s vellaro-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null "
        "&& exec \"$@\"");
    // The second "sh" becomes $0 of the script, so "$@" is exactly the arguments: the program's
    // path and its options. As exec replaces the shell, the exit status is that of the tests; if
    // the daemon fails to unlock, && keeps them from running.
    return vellaro::test::RunInPrivateDbusSession(
        environment,
        QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh")} +
            arguments);
}

struct CliRun {
    // Stays -1 when the program did not start, ran out of time or crashed, so a comparison with 0
    // fails in those cases too.
    int exitCode = -1;
    QString err;
};

// Waits up to 60 seconds. The child inherits this process's environment, and so talks to the same
// private secret service as the stores created in the tests.
CliRun runCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli"), arguments);
    CliRun run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
        run.err = QString::fromUtf8(process.readAllStandardError());
    }
    return run;
}
} // namespace

class TestKeychainStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void storesReadsAndRemoves_data();
    void storesReadsAndRemoves();
    void compilationPasswordsLiveInTheKeychain();
    void convertMovesPasswordsToTheNewFile();

private:
    // Shared by the tests, which therefore use different file names in it.
    QTemporaryDir dir_;
};

void TestKeychainStore::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // A skip in initTestCase() skips every test function of the class. This is reached when main()
    // found a tool missing and went on without a session.
    if (!qEnvironmentVariableIsSet(SessionVariable))
        QSKIP("dbus-run-session or gnome-keyring-daemon is missing");
}

// The rows hold what is easily lost on the way: blanks at both ends, characters special to a
// shell, and a character that takes two UTF-16 units.
void TestKeychainStore::storesReadsAndRemoves_data() {
    QTest::addColumn<QString>("secret");
    QTest::newRow("plain") << QStringLiteral("s3cret");
    QTest::newRow("spaces and symbols") << QStringLiteral(" a b;'\"$(x)` \\ ");
    QTest::newRow("beyond Windows-1252") << QStringLiteral("\u4e2d\u6587 \U0001F511");
}

void TestKeychainStore::storesReadsAndRemoves() {
    QFETCH(QString, secret);
    KeychainSecretStore store(TestService);
    // The row's name is part of the key, as in "/some/file.vl#plain", so the first read finds
    // nothing whatever earlier rows wrote.
    const QString key = QStringLiteral("/some/file.vl#%1").arg(QTest::currentDataTag());
    QVERIFY(!store.read(key));
    QVERIFY(store.write(key, secret));
    QCOMPARE(store.read(key), secret);

    // Another store sees it: it lives in the service, not in this object.
    KeychainSecretStore other(TestService);
    QCOMPARE(other.read(key), secret);
    // The same key under another service name is a different entry.
    QVERIFY(!KeychainSecretStore(QStringLiteral("Vellaro-other")).read(key));
    // Writing to an existing key replaces its value, and the first store must see the change made
    // through the second.
    QVERIFY(other.write(key, QStringLiteral("changed")));
    QCOMPARE(store.read(key), QStringLiteral("changed"));

    QVERIFY(store.remove(key));
    QVERIFY(!other.read(key));
    QVERIFY(store.remove(key)); // removing nothing is fine
    QVERIFY(store.isPersistent());
    QVERIFY(!store.takeUnavailableNotice());
    QVERIFY(store.fallbackReason().isEmpty());
}

void TestKeychainStore::compilationPasswordsLiveInTheKeychain() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Book"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Site"));
    table.findForEdit(2)->FtpPassword = QStringLiteral("hunter2");
    const QString path = dir_.filePath(QStringLiteral("book.vl"));
    QString message;
    {
        // This store is gone before the next one is made, so the password read later cannot come
        // from its memory.
        KeychainSecretStore store(TestService);
        QVERIFY2(SaveCompilation(table, path, &store, &message), qPrintable(message));
        QVERIFY(store.isPersistent());
    }
    QVERIFY(!readBytes(path).contains("hunter2"));

    KeychainSecretStore fresh(TestService);
    // The key is the file's canonical path, "#" and the structure's id, here 2 for the site.
    // canonicalFilePath() is empty for a file that does not exist, so the key can be built only
    // after saving.
    QCOMPARE(fresh.read(QFileInfo(path).canonicalFilePath() + QStringLiteral("#2")),
             QStringLiteral("hunter2"));
    StructureTable loaded;
    QVERIFY2(LoadCompilation(loaded, path, FormatV12, &fresh, &message), qPrintable(message));
    QCOMPARE(loaded.find(2)->FtpPassword, QStringLiteral("hunter2"));
}

void TestKeychainStore::convertMovesPasswordsToTheNewFile() {
    if (!QFileInfo(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli")).isExecutable())
        QFAIL("build the vellaro-cli target first");
    // A site with its password in plain text in the file, as older files hold it.
    const QString in = dir_.filePath(QStringLiteral("plain.vl"));
    // The last record carries the password for id 7, the site in the record before it; hence the
    // keys below end in "#7".
    QVERIFY(writeBytes(in, v12Header("VLRO,1,0,0,0,0") + v12Record(0, 1, 0, 0, "Book", 0, 0) +
                               v12Record(1, 7, 1, 0, "Site", 0, 0) +
                               v12Record(11, 7, 1, 0, "plain pw", 0, 0)));
    const QString out = dir_.filePath(QStringLiteral("converted.vl"));
    const QString again = dir_.filePath(QStringLiteral("again.vl"));

    CliRun run = runCli({QStringLiteral("convert"), in, out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY(!readBytes(out).contains("plain pw"));
    // The program's own service holds it under the new file's key.
    KeychainSecretStore program;
    const QString outKey = QFileInfo(out).canonicalFilePath() + QStringLiteral("#7");
    QCOMPARE(program.read(outKey), QStringLiteral("plain pw"));

    // From the store of one file to the store of the next.
    run = runCli({QStringLiteral("convert"), out, again});
    QCOMPARE(run.exitCode, 0);
    const QString againKey = QFileInfo(again).canonicalFilePath() + QStringLiteral("#7");
    // The input of this second run no longer holds the password, so it can only have come from the
    // entry under outKey.
    QCOMPARE(program.read(againKey), QStringLiteral("plain pw"));
    QVERIFY(!readBytes(again).contains("plain pw"));
    // These entries are under the default service name, not TestService, so they are removed one
    // by one.
    program.remove(outKey);
    program.remove(againKey);
}

// QTEST_MAIN would start the tests at once; here the choice of session comes first. The
// application object must exist before arguments() is asked for.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet(SessionVariable) && sessionToolsPresent())
        return runUnderPrivateSession(QCoreApplication::arguments());
    TestKeychainStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain_store.moc"
