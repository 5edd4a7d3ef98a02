// One compilation file, one window writing it: a file another running Vellaro has open is opened
// read-only after a question, Save refuses to write over it and offers another name, a lock left
// by an ended run is taken over; and the file dialogs start in the compilation's folder.
#include "compilation_file.h"
#include "compilation_file_lock.h"
#include "document_lock.h"
#include "file_bytes.h"
#include "main_window_fixture.h"
#include "table_builder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

using Kind = ScriptedPrompts::Kind;

// The tests compare this text whole, so it must match the window's wording exactly; %1 takes the
// path with native separators.
const QString OpenElsewhere =
    QStringLiteral("%1 is open in another Vellaro window. Changes saved there and here would "
                   "overwrite each other.\n\nDo you want to open it read-only?");
const QString SaveElsewhere =
    QStringLiteral("%1 is open in another Vellaro window, so it cannot be saved over here.\n\n"
                   "Do you want to save the compilation under another name?");

// Writes the smallest compilation these tests need, one compilation record and one site, straight
// to disk without a window. The site name is what later tells which file a window has loaded. The
// error text is dropped, so a caller learns only that saving failed.
bool writeCompilation(const QString& path, const QString& siteName) {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "Bakery");
    addWithId(table, 2, StructKind::Site, 1, siteName);
    table.counters.Sites = 3;
    QString error;
    return SaveCompilation(table, path, nullptr, &error);
}

// Returns the name of the first site record, or a null string if there is none, which is how the
// tests recognise a window with nothing loaded. Record positions run from 1 up to and including
// StructureCount().
QString siteName(const StructureTable& table) {
    for (int p = 1; p <= table.StructureCount(); ++p)
        if (table.record(p).Kind == StructKind::Site)
            return table.record(p).Name;
    return QString();
}

// The folder expected when no file has been used yet. The fallback to the home folder keeps the
// expectation valid on machines whose documents folder does not exist.
QString defaultFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase() once, init() before each test and each
// data row, and a _data() slot to supply the rows of the test it is named after. No row sees files
// left by the one before.
class TestFileLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { IsolateSettings(); }
    void init();

    void secondWindowAsksBeforeOpening_data();
    void secondWindowAsksBeforeOpening();
    void readOnlySaveOffersAnotherName_data();
    void readOnlySaveOffersAnotherName();
    void declinedReadOnlySaysTheFileWasNotOpened();
    void lockOfAnEndedRunIsTakenOver();
    void closedWindowLetsTheFileGo();
    void dialogsStartInTheCompilationFolder();

private:
    // Valid only once init() has created the folder, since dir_ is null before that.
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Replaced by every init(), which deletes the previous folder along with any files and locks
    // left in it.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestFileLock::init() {
    // Remembered folders would otherwise carry over from one test to the next and change where the
    // dialogs start.
    ClearSettings();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(writeCompilation(path("shop.vl"), "Shop"));
}

// The answer travels as an int, which QFETCH handles without registering the enum, and is cast
// back in the test.
void TestFileLock::secondWindowAsksBeforeOpening_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("read-only") << int(Prompts::Answer::Yes) << true;
    QTest::newRow("not at all") << int(Prompts::Answer::No) << false;
}

// Both windows live in this one process, so the lock has to tell windows apart and not just
// processes.
void TestFileLock::secondWindowAsksBeforeOpening() {
    QFETCH(int, answer);
    QFETCH(bool, opened);
    MainWindowFixture first;
    first.show(path("shop.vl"));
    QVERIFY(first.prompts.asked.isEmpty());
    QVERIFY(!first.window->ReadOnly);
    QVERIFY(QFile::exists(DocumentLockPath(path("shop.vl"))));

    MainWindowFixture second;
    frmMain& window = second.show();
    // The answer must be queued before the call, because the question is asked while
    // OpenCompilationFile() is running.
    second.prompts.queueMessage(Prompts::Answer(answer));
    QCOMPARE(window.OpenCompilationFile(path("shop.vl")), opened);
    const auto asked = second.prompts.askedOfKind(Kind::Message);
    // A failed QCOMPARE leaves the test, so first() below is never reached with an empty list.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, OpenElsewhere.arg(QDir::toNativeSeparators(path("shop.vl"))));
    QCOMPARE(asked.first().buttons, Prompts::Buttons::YesNo);
    // After No nothing is loaded, so the window is not read-only either: both values are false.
    QCOMPARE(window.ReadOnly, opened);
    QCOMPARE(siteName(second.table), opened ? QStringLiteral("Shop") : QString());
    QCOMPARE(window.windowHandle()->title().endsWith(QStringLiteral(" (read-only)")), opened);
    // The first window keeps the file.
    QVERIFY(first.window->fileLock().heldByAnother(path("shop.vl")) == false);
    // Holds in both rows: neither opening read-only nor declining takes the lock from the first
    // window.
    QVERIFY(window.fileLock().heldByAnother(path("shop.vl")));
}

void TestFileLock::declinedReadOnlySaysTheFileWasNotOpened() {
    QVERIFY(writeCompilation(path("other.vl"), "Other"));
    MainWindowFixture first;
    first.show(path("shop.vl"));
    const QString shop = QDir::toNativeSeparators(path("shop.vl"));

    // From File > Open: the compilation open before stays, and the status bar tells why the
    // file asked for is not shown.
    MainWindowFixture second;
    frmMain& window = second.show(path("other.vl"));
    second.prompts.queueMessage(Prompts::Answer::No);
    QVERIFY(!window.OpenCompilationFile(path("shop.vl")));
    QCOMPARE(siteName(second.table), QStringLiteral("Other"));
    QCOMPARE(window.CompilationPath, path("other.vl"));
    QVERIFY2(window.statusPanelText(2).contains(shop) &&
                 window.statusPanelText(2).contains(QStringLiteral("not opened")),
             qPrintable(window.statusPanelText(2)));

    // At start, with the file named on the command line: an empty window that says so.
    MainWindowFixture third;
    // Queued before show(), since here the file is opened, and the question asked, during show()
    // itself.
    third.prompts.queueMessage(Prompts::Answer::No);
    frmMain& started = third.show(path("shop.vl"));
    QCOMPARE(third.prompts.askedOfKind(Kind::Message).size(), 1);
    QVERIFY(started.CompilationPath.isEmpty());
    QVERIFY2(started.statusPanelText(2).contains(shop) &&
                 started.statusPanelText(2).contains(QStringLiteral("not opened")),
             qPrintable(started.statusPanelText(2)));
}

void TestFileLock::readOnlySaveOffersAnotherName_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("savedElsewhere");
    QTest::newRow("another name") << int(Prompts::Answer::Yes) << true;
    QTest::newRow("declined") << int(Prompts::Answer::No) << false;
}

void TestFileLock::readOnlySaveOffersAnotherName() {
    QFETCH(int, answer);
    QFETCH(bool, savedElsewhere);
    MainWindowFixture first;
    first.create(path("shop.vl"));
    // Taken before the second window does anything, so that any later write to the file shows up
    // as a difference.
    const QByteArray original = FileBytes(path("shop.vl"));

    MainWindowFixture second;
    frmMain& window = second.create();
    // This Yes accepts opening read-only; the row's own answer is queued later, for the question
    // Save asks.
    second.prompts.queueMessage(Prompts::Answer::Yes);
    QVERIFY(window.OpenCompilationFile(path("shop.vl")));
    QVERIFY(window.ReadOnly);
    // A read-only window can still be edited; the restriction takes effect at Save.
    window.mnuSiteAdd->trigger();
    QVERIFY(window.Modified);
    // Drops the question asked on opening, so that the count below covers Save alone.
    second.prompts.asked.clear();
    second.prompts.queueMessage(Prompts::Answer(answer));
    // Queued in the declined row too, where it must stay unused: the check below expects no save
    // dialog there.
    second.prompts.queueSave(path("copy.vl"));
    window.mnuFileSave->trigger();

    const auto asked = second.prompts.askedOfKind(Kind::Message);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, SaveElsewhere.arg(QDir::toNativeSeparators(path("shop.vl"))));
    // The file the other window has open is never written here.
    QCOMPARE(FileBytes(path("shop.vl")), original);
    QCOMPARE(second.prompts.askedOfKind(Kind::Save).size(), savedElsewhere ? 1 : 0);
    QCOMPARE(QFile::exists(path("copy.vl")), savedElsewhere);
    // Saved under another name, the window edits that file, which it now holds.
    QCOMPARE(window.ReadOnly, !savedElsewhere);
    // Declining must not lose the edit: the window stays read-only and still reports unsaved
    // changes.
    QCOMPARE(window.HasUnsavedChanges(), !savedElsewhere);
    if (savedElsewhere)
        QVERIFY(first.window->fileLock().heldByAnother(path("copy.vl")));
}

void TestFileLock::lockOfAnEndedRunIsTakenOver() {
    // A lock as a run that has ended leaves it: its process is gone.
    QProcess ended;
    // The command exits at once, leaving a process id that was real but no longer belongs to a
    // running process.
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    // Read before waitForFinished(), because QProcess reports 0 once the process has ended.
    const qint64 deadPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    const QString lockPath = DocumentLockPath(path("shop.vl"));
    QByteArray contents;
    {
        // Let QLockFile write a genuine lock and copy it while it is held, since unlock() removes
        // the file.
        QLockFile own(lockPath);
        QVERIFY(own.tryLock(0));
        contents = FileBytes(lockPath);
        own.unlock();
    }
    // Only the first line, the process id, is replaced; the newline and all after it stay. With a
    // dead id of 4321, "900\napp\nhost" becomes "4321\napp\nhost". The host name has to stay, as
    // QLockFile checks whether a process is alive only for locks made on the same machine.
    contents = QByteArray::number(deadPid) + contents.mid(contents.indexOf('\n'));
    WriteFixture(lockPath, contents);

    MainWindowFixture fixture;
    frmMain& window = fixture.create(path("shop.vl"));
    QVERIFY(fixture.prompts.asked.isEmpty());
    QVERIFY(!window.ReadOnly);
    QCOMPARE(siteName(fixture.table), QStringLiteral("Shop"));
    // The lock file now begins with this process's id, which shows that the stale lock was
    // replaced and not merely ignored.
    QVERIFY(FileBytes(lockPath).startsWith(QByteArray::number(QCoreApplication::applicationPid())));
}

void TestFileLock::closedWindowLetsTheFileGo() {
    // Held by pointer so that the window can be destroyed in the middle of the test.
    auto first = std::make_unique<MainWindowFixture>();
    first->create(path("shop.vl"));
    QVERIFY(QFile::exists(DocumentLockPath(path("shop.vl"))));
    // A new compilation lets the file go as well.
    first->window->mnuFileNew->trigger();
    QVERIFY(!QFile::exists(DocumentLockPath(path("shop.vl"))));
    // Takes the lock again, so that the next check tests destroying the window and not the earlier
    // New.
    QVERIFY(first->window->OpenCompilationFile(path("shop.vl")));
    first.reset();
    QVERIFY(!QFile::exists(DocumentLockPath(path("shop.vl"))));

    MainWindowFixture second;
    frmMain& window = second.create(path("shop.vl"));
    QVERIFY(second.prompts.asked.isEmpty());
    QVERIFY(!window.ReadOnly);
}

void TestFileLock::dialogsStartInTheCompilationFolder() {
    QDir(dir_->path()).mkdir("sub");
    QVERIFY(writeCompilation(path("sub/market.vl"), "Market"));
    MainWindowFixture fixture;
    frmMain& window = fixture.create();
    // Nothing open and nothing used before: the documents folder.
    window.mnuFileOpen->trigger();
    // No file was queued for this dialog, so nothing opens, but the request and its starting
    // folder are still recorded.
    QCOMPARE(fixture.prompts.askedOfKind(Kind::Open).last().initialFolder, defaultFolder());

    fixture.prompts.queueOpen(path("sub/market.vl"));
    window.mnuFileOpen->trigger();
    QCOMPARE(window.CompilationPath, path("sub/market.vl"));
    window.mnuFileSaveAs->trigger();
    // Compared as QDir, so that two spellings of the same folder, such as one with a trailing
    // slash, count as equal.
    QCOMPARE(QDir(fixture.prompts.askedOfKind(Kind::Save).last().initialFolder), QDir(path("sub")));
    window.mnuFileOpen->trigger();
    QCOMPARE(QDir(fixture.prompts.askedOfKind(Kind::Open).last().initialFolder), QDir(path("sub")));

    // A new compilation: the folder used last.
    window.mnuFileNew->trigger();
    // The new compilation has no path yet, so Save has to ask for a name, which brings up the
    // dialog checked here.
    window.mnuFileSave->trigger();
    QCOMPARE(QDir(fixture.prompts.askedOfKind(Kind::Save).last().initialFolder), QDir(path("sub")));
}

// Supplies main() with the application object the windows need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFileLock)
#include "tst_file_lock.moc"
