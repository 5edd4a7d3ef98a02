// The recovery file: written while there are unsaved changes (never holding a password),
// removed by a save and by a normal exit, and offered at the next start after a run that did
// not end normally. A crashed run is a real one: the test starts itself again as a child that
// makes changes, waits for the autosave and ends without cleaning up.
#include "compilation_file.h"
#include "crash_recovery.h"
#include "main_window_fixture.h"
#include "vl_file_bytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellaro;
using namespace vellaro::test;
using namespace std::chrono_literals;

using Answer = Prompts::Answer;
using Kind = ScriptedPrompts::Kind;

namespace {

// crashAChild passes its arguments to the child process through these three variables, and main
// reads them back. The first one also selects the role: a process that finds it set runs as the
// crashing child, one that doesn't runs the tests.
const char* CrashFolderVariable = "VELLARO_CRASH_RECOVERY_FOLDER";
const char* CrashFileVariable = "VELLARO_CRASH_FILE";
const char* CrashCurrentFolderVariable = "VELLARO_CRASH_CURRENT_FOLDER";
// Every Window autosaves at this pace. It is short so that the waits can be: ten intervals are 300
// ms, which is how long a test watches to show that nothing gets written.
constexpr auto Interval = 30ms;
// The id of the site record in fileWithSite, by which the tests find the site in a loaded table.
constexpr qint32 SiteId = 2;
// changeSite puts this into the site each time, so that finding its bytes in the recovery folder
// would prove that a password was written.
const QString Password = QStringLiteral("hunter2-secret");

// The same site name gives the same bytes, so a test can show that a file was left alone by
// comparing it with a fresh call.
QByteArray fileWithSite(const QByteArray& siteName) {
    QByteArray bytes = v12Header("VLRO,1,0,0,0,0");
    bytes += v12Record(0, 1, 0, 0, "Book", 0, 0);
    bytes += v12Record(1, SiteId, 1, 0, siteName, 0, 1);
    return bytes;
}

// One run of the program with its own table and scripted answers. The window works on both, so it
// is declared last: members are destroyed in reverse order, and the window goes while the other
// two still exist.
struct Window {
    StructureTable table;
    ScriptedPrompts prompts;
    std::unique_ptr<frmMain> window;

    Window(const QString& folder, const QString& path = {}, QList<Answer> answers = {}) {
        // The answers have to be queued before the window is made, because the offer to restore is
        // already asked while frmMain is being constructed.
        for (const Answer answer : answers)
            prompts.queueMessage(answer);
        window = std::make_unique<frmMain>(MainServices{table, prompts, nullptr, Interval, folder},
                                           path);
    }
    // As the site's properties dialog changes it: one recorded step.
    void changeSite(const QString& name) {
        // Going through record makes the change one undoable step, so two calls need two undos.
        // The site must already be in the table, from an opened file or from restored work, since
        // the record found is used without a check.
        window->document().record([&] {
            StructRecord* site = table.findForEdit(SiteId);
            site->Name = name;
            site->FtpPassword = Password;
            return QStringLiteral("Site properties");
        });
    }
    QList<ScriptedPrompts::Asked> messages() const { return prompts.askedOfKind(Kind::Message); }
};

// Reads the file into a table of its own, so the result is what is on disk and not what a window
// holds. A failure comes back as a text that no test expects, so that a comparison shows it.
QString siteNameIn(const QString& path) {
    StructureTable saved;
    if (!LoadCompilation(saved, path, FormatV12, nullptr, nullptr) || !saved.find(SiteId))
        return QStringLiteral("(unreadable)");
    return saved.find(SiteId)->Name;
}

// Lists names without their folder, in name order. A folder that does not exist gives an empty
// list.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The child: opens the file, changes it, waits for the autosave, and ends as a crash would,
// without destructors, exit handlers or leak checks.
int crashingChild(const QString& folder, const QString& path) {
    // The window is a local object, but _exit ends the process without unwinding, so its
    // destructor does not run and the recovery file stays behind. Exit code 0 means that the file
    // was there, 2 that 20 seconds passed without it.
    Window w(folder, path);
    w.changeSite(QStringLiteral("Unsaved work"));
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running, which the autosave needs in order to happen; a plain
    // sleep would hold it up. The limit of 20 seconds is well under the 60 that crashAChild waits,
    // so a child without an autosave can report that itself.
    while (!QFileInfo::exists(w.window->recovery().path()) && clock.elapsed() < 20000)
        QTest::qWait(10);
    ::_exit(QFileInfo::exists(w.window->recovery().path()) ? 0 : 2);
}

} // namespace

class TestCrashRecovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void untouchedCompilationIsNotAutosaved();
    void autosavesWhileUnsavedWithoutPasswords();
    void saveAndExitRemoveTheFile_data();
    void saveAndExitRemoveTheFile();
    void runningInstanceIsNotOffered();
    void afterCrashNextStartOffers_data();
    void afterCrashNextStartOffers();
    void restoredWorkAsksBeforeWritingOverChangedFile();
    void restoredWorkAsksBeforeReplacingTheOriginal();
    void damagedRecoveryIsOnlyOfferedForDeletion_data();
    void damagedRecoveryIsOnlyOfferedForDeletion();
    void recoveryFilesAreOwnerOnly();
    void relativePathIsKeptAbsolute();
    void nameWithoutFolderIsRestoredAsNew();

private:
    // Starts a child that crashes after its autosave, with path as typed in currentFolder;
    // returns whether it got that far.
    bool crashAChild(const QString& path = {}, const QString& currentFolder = {});

    // Replaced by init before each test and each data row, which deletes the previous directory
    // with all that is in it. The two paths below lie inside it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
    QString path_;
};

void TestCrashRecovery::initTestCase() {
    IsolateSettings();
}

void TestCrashRecovery::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The path is only named here, not created. recoveryFilesAreOwnerOnly relies on this, as it
    // checks the mode the folder gets when the program makes it.
    folder_ = dir_->filePath(QStringLiteral("settings"));
    path_ = dir_->filePath(QStringLiteral("book.vl"));
    QVERIFY(writeBytes(path_, fileWithSite("Opened")));
}

bool TestCrashRecovery::crashAChild(const QString& path, const QString& currentFolder) {
    // The variables go into a copy of the environment that is given to the child alone. Setting
    // them in this process would hand them on to later children too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CrashFolderVariable), folder_);
    // An empty path stands for path_. A relative one is passed on as it is, and takes its meaning
    // from the folder the child changes to.
    environment.insert(QString::fromLatin1(CrashFileVariable), path.isEmpty() ? path_ : path);
    if (!currentFolder.isEmpty())
        environment.insert(QString::fromLatin1(CrashCurrentFolderVariable), currentFolder);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child is this same executable. It needs no arguments, as the environment already tells
    // main what to do.
    child.start(QCoreApplication::applicationFilePath(), {});
    // Ending through _exit counts as a normal exit for QProcess, so a child killed by a real fault
    // is told apart from the staged crash and makes the test fail.
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}

void TestCrashRecovery::untouchedCompilationIsNotAutosaved() {
    // Covers both ways to a compilation without changes: one opened from a file through the open
    // prompt, and one that is new. Both windows share the recovery folder.
    Window opened(folder_);
    opened.prompts.queueOpen(path_);
    QVERIFY(opened.window->OpenCompilationFile(QString()));
    Window fresh(folder_);
    // A new compilation counts as modified, and opening keeps the mark; neither has changes.
    QVERIFY(opened.window->Modified && fresh.window->Modified);
    // Waits 300 ms, long enough for several autosaves at an interval of 30 ms, before the absence
    // of a file is taken as proof.
    QTest::qWait(10 * Interval.count());
    QVERIFY(!QFileInfo::exists(opened.window->recovery().path()));
    QVERIFY(!QFileInfo::exists(fresh.window->recovery().path()));
}

void TestCrashRecovery::autosavesWhileUnsavedWithoutPasswords() {
    Window w(folder_, path_);
    w.changeSite(QStringLiteral("Unsaved work"));
    const QString recovery = w.window->recovery().path();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recovery), 5000);
    QCOMPARE(QFileInfo(recovery).absolutePath(), QFileInfo(folder_).absoluteFilePath());

    StructureTable saved;
    QString message;
    QVERIFY2(LoadCompilation(saved, recovery, FormatV12, nullptr, &message), qPrintable(message));
    QCOMPARE(saved.find(SiteId)->Name, QStringLiteral("Unsaved work"));
    QVERIFY(saved.find(SiteId)->FtpPassword.isEmpty());
    // The loaded field being empty says nothing about other places, so the raw bytes of each file
    // in the folder are searched, the .ini description beside the recovery file included.
    for (const QString& name : filesIn(folder_))
        QVERIFY2(!readBytes(QDir(folder_).filePath(name)).contains(Password.toLatin1()),
                 qPrintable(name));
    // The user's own file is never the autosave's target.
    QCOMPARE(readBytes(path_), fileWithSite("Opened"));

    // A later change reaches the file too.
    w.changeSite(QStringLiteral("More work"));
    // The file exists from the first autosave, so its existence no longer shows anything. It is
    // loaded again and again until the second name turns up.
    QTRY_VERIFY_WITH_TIMEOUT(LoadCompilation(saved, recovery, FormatV12, nullptr, &message) &&
                                 saved.find(SiteId)->Name == QStringLiteral("More work"),
                             5000);

    // Both changes undone, back to what was opened: nothing is left to recover.
    w.window->mnuEditUndo->trigger();
    // changeSite ran twice and recorded two steps, so a second undo is needed to get from "Unsaved
    // work" back to "Opened".
    w.window->mnuEditUndo->trigger();
    QCOMPARE(w.table.find(SiteId)->Name, QStringLiteral("Opened"));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(recovery), 5000);
}

void TestCrashRecovery::saveAndExitRemoveTheFile_data() {
    QTest::addColumn<bool>("bySave");
    QTest::newRow("save") << true;
    QTest::newRow("exit") << false;
}

void TestCrashRecovery::saveAndExitRemoveTheFile() {
    QFETCH(bool, bySave);
    auto w = std::make_unique<Window>(folder_, path_);
    w->changeSite(QStringLiteral("Unsaved work"));
    const QString recovery = w->window->recovery().path();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recovery), 5000);
    if (bySave) {
        w->window->SaveCompilationFile();
        QVERIFY(!w->window->Modified);
        QVERIFY(!QFileInfo::exists(recovery));
        // Waits another 150 ms, so that an autosave still due after the save would have time to
        // bring the file back.
        QTest::qWait(5 * Interval.count());
        QVERIFY(!QFileInfo::exists(recovery));
    } else {
        w->window->close();
        // Checked before the reset below, so it is closing the window that has to remove the file,
        // and not its destructor.
        QVERIFY(!QFileInfo::exists(recovery));
        w.reset();
    }
    // The prefix covers the recovery file as well as its .ini description, so neither may be left
    // over.
    QVERIFY2(filesIn(folder_).filter(QStringLiteral("recovery-")).isEmpty(),
             qPrintable(filesIn(folder_).join(u' ')));
    // Nothing is offered at the next start.
    Window next(folder_);
    QVERIFY(next.messages().isEmpty());
}

void TestCrashRecovery::runningInstanceIsNotOffered() {
    Window running(folder_, path_);
    running.changeSite(QStringLiteral("Unsaved work"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(running.window->recovery().path()), 5000);
    // Uses the same folder while the first window is still open. The recovery file found there
    // belongs to a run that goes on, so it must neither be offered nor removed.
    Window second(folder_);
    QVERIFY(second.messages().isEmpty());
    QVERIFY(QFileInfo::exists(running.window->recovery().path()));
}

void TestCrashRecovery::afterCrashNextStartOffers_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("offeredAgain");
    QTest::newRow("restore") << Answer::Yes << true << false;
    QTest::newRow("discard") << Answer::No << false << false;
    // Cancel stands for a question closed without a choice. Nothing is restored, but the file has
    // to survive, which is the one case where a further start asks again.
    QTest::newRow("no answer keeps it for later") << Answer::Cancel << false << true;
}

void TestCrashRecovery::afterCrashNextStartOffers() {
    QFETCH(Answer, answer);
    QFETCH(bool, restored);
    QFETCH(bool, offeredAgain);
    QVERIFY(crashAChild());

    // Started without a path, so a site in the table can only have come from the recovery file.
    Window next(folder_, QString(), {answer});
    const auto messages = next.messages();
    QCOMPARE(messages.size(), 1);
    // Start and end are compared separately, because the text after "from " differs from run to
    // run.
    QVERIFY2(messages.first().text.startsWith(
                 QStringLiteral("Vellaro did not end normally. Unsaved changes to ") + path_ +
                 QStringLiteral(" from ")),
             qPrintable(messages.first().text));
    QVERIFY(messages.first().text.endsWith(QStringLiteral("Do you want to restore them?")));
    QCOMPARE(messages.first().buttons, Prompts::Buttons::YesNo);

    frmMain& window = *next.window;
    if (restored) {
        QCOMPARE(next.table.find(SiteId)->Name, QStringLiteral("Unsaved work"));
        QCOMPARE(window.CompilationPath, path_);
        // Nothing was changed in this window, yet the restored work must count as unsaved: the
        // original file does not hold it.
        QVERIFY(window.Modified && window.HasUnsavedChanges());
        QVERIFY(window.caption().endsWith(path_));
        // Saved, the work reaches the original file, whose state the crashed run knew, once
        // the user agreed to replace it.
        next.prompts.queueMessage(Answer::Yes);
        window.SaveCompilationFile();
        // The first message is the offer at the start, the second the question about replacing the
        // original.
        QCOMPARE(next.messages().size(), 2);
        QVERIFY2(next.messages().last().text.contains(QStringLiteral("Do you want to replace it")),
                 qPrintable(next.messages().last().text));
        StructureTable saved;
        QString message;
        QVERIFY2(LoadCompilation(saved, path_, FormatV12, nullptr, &message), qPrintable(message));
        QCOMPARE(saved.find(SiteId)->Name, QStringLiteral("Unsaved work"));
    } else {
        QVERIFY(!next.table.find(SiteId));
        QVERIFY(window.CompilationPath.isEmpty());
    }
    // This run has to end before the next one starts. While its window lived, a recovery file of
    // its own would belong to a running instance and would not be offered, whatever the answer had
    // been.
    next.window.reset();

    Window after(folder_);
    QCOMPARE(after.messages().size(), offeredAgain ? 1 : 0);
    if (!offeredAgain)
        QVERIFY2(filesIn(folder_).filter(QStringLiteral("recovery-")).isEmpty(),
                 qPrintable(filesIn(folder_).join(u' ')));
}

void TestCrashRecovery::restoredWorkAsksBeforeWritingOverChangedFile() {
    QVERIFY(crashAChild());
    // Another program writes the file after the crash.
    QVERIFY(writeBytes(path_, fileWithSite("Changed meanwhile")));
    // Yes accepts the offer during construction. No is left in the queue for the question that the
    // save below asks.
    Window next(folder_, QString(), {Answer::Yes, Answer::No});
    QCOMPARE(next.table.find(SiteId)->Name, QStringLiteral("Unsaved work"));
    next.window->SaveCompilationFile();
    const auto messages = next.messages();
    // Two messages in all, so a changed file brings one question at the save: the one about the
    // other program, in place of the one about replacing the original.
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages.last().text.contains(QStringLiteral("was changed by another program")),
             qPrintable(messages.last().text));
    QCOMPARE(readBytes(path_), fileWithSite("Changed meanwhile"));
    // The work is still safe: the window keeps it, and so does this run's recovery file.
    QVERIFY(next.window->Modified && next.window->HasUnsavedChanges());
    // This is a new file of the current run. It has to appear although nothing was edited after
    // the restore.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(next.window->recovery().path()), 5000);
}

void TestCrashRecovery::restoredWorkAsksBeforeReplacingTheOriginal() {
    QVERIFY(crashAChild());
    const QByteArray original = readBytes(path_);
    Window next(folder_, QString(), {Answer::Yes, Answer::No});
    QCOMPARE(next.table.find(SiteId)->Name, QStringLiteral("Unsaved work"));
    next.window->SaveCompilationFile();
    QCOMPARE(next.messages().size(), 2);
    QCOMPARE(next.messages().last().text,
             QStringLiteral("%1 already exists. Do you want to replace it with the restored work?")
                 .arg(QDir::toNativeSeparators(path_)));
    QCOMPARE(next.messages().last().buttons, Prompts::Buttons::YesNo);
    QCOMPARE(readBytes(path_), original);
    QVERIFY(next.window->HasUnsavedChanges());

    // Asked again at the next save; once agreed, later saves write without asking.
    next.prompts.queueMessage(Answer::Yes);
    // The refusal before must not be remembered as an answer, so this save brings the third
    // message.
    next.window->SaveCompilationFile();
    QCOMPARE(next.messages().size(), 3);
    StructureTable saved;
    QString message;
    QVERIFY2(LoadCompilation(saved, path_, FormatV12, nullptr, &message), qPrintable(message));
    QCOMPARE(saved.find(SiteId)->Name, QStringLiteral("Unsaved work"));
    next.changeSite(QStringLiteral("Later"));
    next.window->SaveCompilationFile();
    // Skips the offer, the refused question and the accepted one. What is asked after them may be
    // anything but the question about replacing the file.
    for (const auto& asked : next.messages().mid(3))
        QVERIFY2(!asked.text.contains(QStringLiteral("replace")), qPrintable(asked.text));
    QCOMPARE(siteNameIn(path_), QStringLiteral("Later"));
}

void TestCrashRecovery::damagedRecoveryIsOnlyOfferedForDeletion_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<Answer>("answer");
    // Pairs each of the four kinds of damage with both answers, which gives eight rows. Yes
    // deletes the file, No keeps it.
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        const char* what = answer == Answer::Yes ? "delete" : "keep";
        QTest::addRow("cut short, %s", what) << "cut" << answer;
        QTest::addRow("header unreadable, %s", what) << "header" << answer;
        QTest::addRow("a byte changed, %s", what) << "byte" << answer;
        QTest::addRow("description gone, %s", what) << "description" << answer;
    }
}

void TestCrashRecovery::damagedRecoveryIsOnlyOfferedForDeletion() {
    QFETCH(QString, damage);
    QFETCH(Answer, answer);
    QVERIFY(crashAChild());
    // The pattern takes the .vl file alone, since its .ini description starts with the same
    // prefix.
    const QStringList recoveries =
        filesIn(folder_).filter(QRegularExpression("^recovery-.*\\.vl$"));
    QCOMPARE(recoveries.size(), 1);
    const QString recovery = QDir(folder_).filePath(recoveries.first());
    QByteArray bytes = readBytes(recovery);
    // Each branch damages the file in its own way. "cut" takes 322 bytes off the end, "header"
    // overwrites the first 222 and keeps the length, and "byte" flips one bit in the 30th byte
    // from the end, so that byte differs whatever it held. The last branch leaves the bytes as
    // they are and removes the description, whose name is the recovery file's with .ini for .vl.
    if (damage == QLatin1String("cut"))
        bytes.truncate(bytes.size() - 222 - 100);
    else if (damage == QLatin1String("header"))
        bytes.replace(0, 222, QByteArray(222, 'x'));
    else if (damage == QLatin1String("byte"))
        bytes[bytes.size() - 30] = bytes.at(bytes.size() - 30) ^ 0x20;
    else
        QVERIFY(QFile::remove(recovery.chopped(3) + QStringLiteral(".ini")));
    QVERIFY(writeBytes(recovery, bytes));
    const QByteArray original = readBytes(path_);

    Window next(folder_, QString(), {answer});
    const auto messages = next.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().text.contains(QStringLiteral("is damaged")),
             qPrintable(messages.first().text));
    QVERIFY2(messages.first().text.contains(recovery), qPrintable(messages.first().text));
    QVERIFY2(messages.first().text.endsWith(QStringLiteral("not offered again.")),
             qPrintable(messages.first().text));
    QCOMPARE(messages.first().buttons, Prompts::Buttons::YesNo);
    // Nothing was restored; the original is as it was.
    QVERIFY(!next.table.find(SiteId));
    QVERIFY(next.window->CompilationPath.isEmpty());
    QCOMPARE(readBytes(path_), original);
    // A file that is kept is renamed with this prefix and no longer matches "recovery-", so later
    // starts pass it by. Its bytes must stay exactly as they were found, damage included.
    const QString aside = QDir(folder_).filePath(QStringLiteral("damaged-") + recoveries.first());
    QCOMPARE(QFileInfo::exists(aside), answer == Answer::No);
    if (answer == Answer::No)
        QCOMPARE(readBytes(aside), bytes);
    next.window.reset();

    // Never offered again, whatever the answer was.
    Window after(folder_);
    QCOMPARE(after.messages().size(), 0);
    QVERIFY(!QFileInfo::exists(recovery));
}

void TestCrashRecovery::recoveryFilesAreOwnerOnly() {
    // Gives the permission bits, or -1 when the path cannot be read, so that a missing file fails
    // the comparison.
    const auto mode = [](const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0
                   ? int(status.st_mode & 0777)
                   : -1;
    };
    ::umask(022);
    Window w(folder_, path_);
    w.changeSite(QStringLiteral("Unsaved work"));
    const QString recovery = w.window->recovery().path();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recovery), 5000);
    // With the umask set to 022 above, a file created in the plain way would get 0644 and a folder
    // 0755. The stricter modes therefore have to come from the program and not from the
    // environment.
    QCOMPARE(mode(recovery), 0600);
    QCOMPARE(mode(recovery.chopped(3) + QStringLiteral(".ini")), 0600);
    // The folder did not exist, so it was made for the user alone.
    QCOMPARE(mode(folder_), 0700);

    // A later autosave keeps it so.
    w.changeSite(QStringLiteral("More work"));
    // The lambda is called on the spot and runs again at each try, with a new table every time.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            StructureTable saved;
            return LoadCompilation(saved, recovery, FormatV12, nullptr, nullptr) &&
                   saved.find(SiteId)->Name == QStringLiteral("More work");
        }(),
        5000);
    QCOMPARE(mode(recovery), 0600);
}

// Started with "book.vl" in one folder, the crashed run's work belongs to that folder's file:
// a later run started in another folder, beside another book.vl, names the first one and
// restores and saves to it, never over the other.
void TestCrashRecovery::relativePathIsKeptAbsolute() {
    const QString otherFolder = dir_->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(otherFolder));
    const QString other = otherFolder + QStringLiteral("/book.vl");
    QVERIFY(writeBytes(other, fileWithSite("Another book")));
    // The child changes to the directory that holds path_ and opens "book.vl" there, so the
    // relative name means path_ for it.
    QVERIFY(crashAChild(QStringLiteral("book.vl"), dir_->path()));

    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is set just around the step under
    // test. During the start, a relative name resolved here would lead to the other book.vl.
    QDir::setCurrent(otherFolder);
    Window next(folder_, QString(), {Answer::Yes, Answer::Yes});
    QDir::setCurrent(previous);
    // The child built its path from its current folder, which the system reports with symbolic
    // links resolved. The temporary path may contain such links, so it is resolved too before
    // comparing.
    const QString original = QFileInfo(path_).canonicalFilePath();
    QCOMPARE(next.messages().size(), 1);
    QVERIFY2(next.messages().first().text.startsWith(
                 QStringLiteral("Vellaro did not end normally. Unsaved changes to ") +
                 QDir::toNativeSeparators(original) + QStringLiteral(" from ")),
             qPrintable(next.messages().first().text));
    QCOMPARE(next.window->CompilationPath, original);
    // Saves from the other folder as well, so a path that had stayed relative would write to the
    // wrong book.vl. The second queued Yes answers the question about replacing the original.
    QDir::setCurrent(otherFolder);
    next.window->SaveCompilationFile();
    QDir::setCurrent(previous);
    QCOMPARE(siteNameIn(path_), QStringLiteral("Unsaved work"));
    QCOMPARE(siteNameIn(other), QStringLiteral("Another book"));
}

// A recovery file of an older version may name its original without a folder: the work is
// offered, said so, and restored as a new compilation, which asks for a name when saved.
void TestCrashRecovery::nameWithoutFolderIsRestoredAsNew() {
    QVERIFY(crashAChild());
    const QStringList descriptions = QDir(folder_).entryList({QStringLiteral("recovery-*.ini")});
    QCOMPARE(descriptions.size(), 1);
    {
        // The block ends the life of the settings object, whose destructor writes the changed
        // value to disk. The window below has to read it from there.
        QSettings description(QDir(folder_).filePath(descriptions.first()), QSettings::IniFormat);
        description.setValue(QStringLiteral("OriginalPath"), QStringLiteral("book.vl"));
    }
    const QString previous = QDir::currentPath();
    // A book.vl does exist in this folder, so a name resolved against the current folder would
    // find it. The empty CompilationPath below shows that the program makes no such guess.
    QDir::setCurrent(dir_->path());
    Window next(folder_, QString(), {Answer::Yes});
    QDir::setCurrent(previous);
    QCOMPARE(next.messages().size(), 1);
    QVERIFY2(next.messages().first().text.contains(
                 QStringLiteral("Unsaved changes to book.vl (its folder is not known, so it is "
                                "restored as a new compilation) from ")),
             qPrintable(next.messages().first().text));
    QCOMPARE(next.table.find(SiteId)->Name, QStringLiteral("Unsaved work"));
    QVERIFY(next.window->CompilationPath.isEmpty());
    QCOMPARE(siteNameIn(path_), QStringLiteral("Opened"));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Decided after QApplication exists, because the child opens a real window too.
    if (qEnvironmentVariableIsSet(CrashFolderVariable)) {
        // The child does not go through initTestCase, so it has to isolate its settings itself.
        IsolateSettings();
        // Has to come before crashingChild, which opens the file by a name that may be relative to
        // this folder.
        if (qEnvironmentVariableIsSet(CrashCurrentFolderVariable))
            QDir::setCurrent(qEnvironmentVariable(CrashCurrentFolderVariable));
        return crashingChild(qEnvironmentVariable(CrashFolderVariable),
                             qEnvironmentVariable(CrashFileVariable));
    }
    TestCrashRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_recovery.moc"
