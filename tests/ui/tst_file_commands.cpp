// The File menu of the main window: open, save, save as and new, the start-up open, and the
// sites' passwords on their way to the secret store.
#include "compilation_file.h"
#include "frmProperties.h"
#include "frmmain.h"
#include "main_window_fixture.h"
#include "modal_dialog_driver.h"
#include "scripted_prompts.h"
#include "secret_store.h"
#include "structure_table.h"
#include "vl_file_bytes.h"
#include "widget_prompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace vellaro;
using namespace vellaro::test;

using Answer = Prompts::Answer;
using Kind = ScriptedPrompts::Kind;

namespace {

// The trailing blank is part of the caption: with a file open the tests expect NewCaption + path,
// and with none open the bare text, blank included. A change of the version shown in the window
// has to be made here too.
const QString NewCaption = QStringLiteral("Vellaro v1.2.0 ");
const QString Title = QStringLiteral("Vellaro");
// Shared by the file builders, site(), addValueItem() and the checks that look up a password by
// PasswordKey, so the site in a built file must keep this Id for them to find it.
constexpr qint32 SiteId = 2;

// A v1.2 file with a compilation record and one site (Id 2) without a password.
QByteArray v12File(qint32 rootId = 1, const QByteArray& siteName = "Alpha") {
    // rootId is the Id of the compilation record and also the parent of the site's records.
    // v12File(7) gives root 7 with site 2 under it, which lets a test tell a root read from the
    // file from the root 1 of a new compilation.
    QByteArray bytes = v12Header("VLRO,1,0,0,0,0");
    bytes += v12Record(0, rootId, 0, 0, "Demo", 0, 0);
    bytes += v12Record(1, SiteId, rootId, 0, siteName, 0, 1);
    bytes += v12Record(9, SiteId, rootId, 0, "ftp.example.org", 0, 1);
    // This is the site's password record. passwordInTheFileStaysWithoutStore() looks for exactly
    // these bytes and swaps them for a record with a password, so a change of the arguments here
    // must be made there as well.
    bytes += v12Record(11, SiteId, rootId, 0, "", 0, 1);
    bytes += v12Record(12, SiteId, rootId, 21, "", 0, 1);
    bytes += v12Record(10, SiteId, rootId, 0, "editor", 0, 1);
    return bytes;
}

// The same compilation in the older layout.
QByteArray v11File() {
    // The header in this layout is itself a V11Record, told by the magic word in its Name. Root 1
    // and site "Alpha" match the defaults of v12File(), so one set of expectations serves both
    // formats.
    V11Record header;
    header.Name = "VLRO";
    header.AttributeIds[1] = 1;
    V11Record root;
    root.Id = 1;
    root.Name = "Demo";
    root.Kind = StructKind::Compilation;
    V11Record site;
    site.Id = SiteId;
    site.ParentId = 1;
    site.Name = "Alpha";
    site.Kind = StructKind::Site;
    site.Order = 1;
    return header.bytes() + root.bytes() + site.bytes();
}

// A v1.2 file longer than one v1.1 record, so that the v1.1 reader finds a complete record
// holding the magic word.
QByteArray longV12File() {
    // The site is called "Other" so that any part of this file reaching the table of a window with
    // another compilation shows up in siteNames().
    QByteArray bytes = v12File(1, "Other");
    bytes += v12Record(3, 3, SiteId, 0, "Item", 0, 1);
    // Forty values of 200 bytes carry 8000 bytes of text between them, which gives the file its
    // length.
    for (int k = 0; k < 40; ++k)
        bytes += v12Record(7, 3, SiteId, 0, QByteArray(200, 'v'), k == 0 ? 0 : -1, 1);
    return bytes;
}

// A header with no records behind it, given 3 as its second argument where v12File() leaves the
// default. Opening it must end in the unsupported message.
QByteArray newerVersionFile() {
    return v12Header("VLRO,0,0,0,0,0", 3);
}

// Compared in full, unlike the cannot-open message. The same text is expected for an empty file
// and for a file opened under the entry of the other format, not just for a newer version.
QString unsupportedMessage(const QString& path) {
    return QStringLiteral("Unsupported file ") + path +
           QStringLiteral(" version! Version is newer than the application supports.");
}

// What follows "Error:" is the reason for the failure, whose wording the tests do not fix. They
// compare up to here, and the start-up test also checks that something follows.
QString cannotOpenPrefix(const QString& path) {
    return QStringLiteral("Cannot open compilation file ") + path +
           QStringLiteral("! Check if file has allow format. Error:");
}

// Records are numbered from 1 to StructureCount() inclusive. Names come in table order, and a
// table holding just the compilation record gives an empty list, which is how a new compilation is
// recognised after a save.
QStringList siteNames(const StructureTable& table) {
    QStringList names;
    for (int p = 1; p <= table.StructureCount(); ++p)
        if (table.record(p).Kind == StructKind::Site)
            names << table.record(p).Name;
    return names;
}

// The table must already hold site 2, because the result of the lookup is dereferenced unchecked;
// after New there is no such site. An edit made through this reference does not set the window's
// Modified mark, so tests that need the mark set it themselves.
StructRecord& site(StructureTable& table) {
    return *table.findForEdit(SiteId);
}

// What the file at path holds, read by the program's reader.
// Item 50 of the site, with one value.
void addValueItem(StructureTable& table, const QString& value) {
    // The fixed Id 50 lets tests fetch the item again with find(50), both from the window's table
    // and from a file read back. It must differ from the root and site Ids in use, and a table
    // should get it once.
    StructRecord item;
    item.Id = 50;
    item.Kind = StructKind::Item;
    item.ParentId = SiteId;
    item.Values = {value};
    table.AppendRecord(std::move(item));
}

// No secret store is passed, so a password found in the result can only have come from the file
// itself. A failed read gives a warning and returns the table anyway, leaving it to the caller's
// comparison to fail.
StructureTable readBack(const QString& path) {
    StructureTable table;
    QString error;
    if (!LoadCompilation(table, path, FormatV12, nullptr, &error))
        qWarning("%s", qPrintable(error));
    return table;
}

// A store that stays persistent, as a working secret service does.
class PersistentStore : public MemorySecretStore {
public:
    // Secrets still live in memory; only this answer differs from the base class. That is enough
    // for the window to treat passwords as kept, so it gives no notice and takes an old password
    // out of the file.
    bool isPersistent() const override { return true; }
};

// Persistent until the first write, as the keychain store is when the service fails at once.
class FallingBackStore : public MemorySecretStore {
public:
    // The write itself is passed on to the memory store, so its result does not reveal the change.
    // Code that asks isPersistent() before writing gets true and after writing gets false, so a
    // save has to ask again afterwards to know that the password will not last.
    bool write(const QString& key, const QString& secret) override {
        fallenBack_ = true;
        return MemorySecretStore::write(key, secret);
    }
    bool isPersistent() const override { return !fallenBack_; }

private:
    bool fallenBack_ = false;
};

// Notes the window's progress text whenever the reader or writer uses the store.
class ProgressRecordingStore : public MemorySecretStore {
public:
    // Must be set before the store is first read or written, since calling an empty std::function
    // throws. The test using it creates the window without a file, sets this, and only then opens
    // one.
    std::function<QString()> progress;
    QStringList seenOnRead;
    QStringList seenOnWrite;

    // One entry is added per call, so comparing the whole list checks the number of accesses as
    // well as the text: a file with one site must give exactly one entry.
    std::optional<QString> read(const QString& key) override {
        seenOnRead << progress();
        return MemorySecretStore::read(key);
    }
    bool write(const QString& key, const QString& secret) override {
        seenOnWrite << progress();
        return MemorySecretStore::write(key, secret);
    }
};

// With None the window is handed a null store pointer, the case in which it has to manage without
// a store from outside.
enum class StoreKind { RunOnly, Persistent, FallingBack, None };

// A main window over its own table, scripted prompts and a secret store of the chosen kind.
struct FileWindow {
    // The constructor prepares the store but no window, so that a test can queue answers or put
    // another store in place before calling create().
    explicit FileWindow(StoreKind kind = StoreKind::RunOnly) {
        switch (kind) {
        case StoreKind::RunOnly:
            owned = std::make_unique<MemorySecretStore>();
            break;
        case StoreKind::Persistent:
            owned = std::make_unique<PersistentStore>();
            break;
        case StoreKind::FallingBack:
            owned = std::make_unique<FallingBackStore>();
            break;
        case StoreKind::None:
            break;
        }
        // Kept apart from owned so that a test can point it at a store of its own, as
        // progressTextsOnlyDuringReadAndWrite() does. It stays null for StoreKind::None, and tests
        // check it before reading from the store.
        store = owned.get();
    }

    // A non-empty argument is opened while the window is being constructed, so any message about
    // it is already in prompts.asked when this returns. An empty argument starts a new
    // compilation, which counts as modified from the beginning.
    frmMain& create(const QString& argument = QString()) {
        window = std::make_unique<frmMain>(MainServices{table, prompts, store}, argument);
        return *window;
    }

    // Covers plain notices, Yes/No questions and questions with named choices alike, and it
    // accumulates over the life of the fixture. A second check in the same test therefore expects
    // the running total, not the messages since the last check.
    QList<ScriptedPrompts::Asked> messages() const { return prompts.askedOfKind(Kind::Message); }

    StructureTable table;
    ScriptedPrompts prompts;
    std::unique_ptr<SecretStore> owned;
    SecretStore* store = nullptr;
    // Declared last so that it is destroyed first: the window is given the table, the prompts and
    // the store above, and they must outlive it.
    std::unique_ptr<frmMain> window;
};

// Enters the password through the real properties dialog rather than writing it to the record, so
// the path from the field to FtpPassword is tested too. The table must hold site 2.
void typeSitePassword(frmMain& window, StructureTable& table, Prompts& prompts,
                      const QString& password) {
    frmProperties dialog(table, prompts, &window);
    // Set up before OpenSite(), which runs the dialog modally: the lambda can act only while that
    // call is waiting. The flag it returns is checked at the end, so a dialog that never appeared
    // fails the test instead of passing unnoticed.
    const auto ran = OnNextModal<frmProperties>(&window, [&](frmProperties* shown) {
        auto* field = shown->findChild<QLineEdit*>(QStringLiteral("tb_3"));
        QVERIFY(field);
        field->clear();
        // Key events go through the field as a user's typing does, including the signals that
        // setText() would not send.
        QTest::keyClicks(field, password);
        shown->findChild<QPushButton*>(QStringLiteral("com_0"))->click();
    });
    QVERIFY(dialog.OpenSite(SiteId));
    QVERIFY(*ran);
}

} // namespace

// Needed for QTest::addColumn and QFETCH with these types. The macro has to stand at global scope,
// which is why it comes after the unnamed namespace is closed and names Answer by its full path.
// QList<Answer> is then usable as a column type as well.
Q_DECLARE_METATYPE(vellaro::Prompts::Answer)
Q_DECLARE_METATYPE(StoreKind)

class TestFileCommands : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, while init() runs again before each test and each data row. Qt
    // Test treats neither as a test, and it calls a slot ending in _data to fill the rows for the
    // slot of the same name.
    void initTestCase() { IsolateSettings(); }
    void init();

    void startWithArgumentOpensWithoutDialog();
    void startWithBadArgumentShowsMessageThenNewCompilation_data();
    void startWithBadArgumentShowsMessageThenNewCompilation();
    void openDialogEntryPicksFormat_data();
    void openDialogEntryPicksFormat();
    void failedOpenKeepsPreviousCompilation_data();
    void failedOpenKeepsPreviousCompilation();
    void saveWithChangesWritesOpenFileWithoutDialog_data();
    void saveWithChangesWritesOpenFileWithoutDialog();
    void saveWithoutChangesAsksProposingName();
    void saveAsThenChangeThenSaveAsksAgain();
    void cancelledSaveDialogKeepsModified_data();
    void cancelledSaveDialogKeepsModified();
    void saveDialogGuardsOtherFiles_data();
    void saveDialogGuardsOtherFiles();
    void realSaveDialogAsksOnceAboutTheNameWithExtension();
    void newCompilationCommand_data();
    void newCompilationCommand();
    void failedSaveTellsAndKeepsOpenFile();
    void unencodableTextAsksBeforeWriting_data();
    void unencodableTextAsksBeforeWriting();
    void openedReferencesAreCharactersAndSaveAsksNothing();
    void passwordGoesToStoreNotFile_data();
    void passwordGoesToStoreNotFile();
    void passwordsNotKeptToldOnce_data();
    void passwordsNotKeptToldOnce();
    void passwordInTheFileStaysWithoutStore_data();
    void passwordInTheFileStaysWithoutStore();
    void progressTextsOnlyDuringReadAndWrite();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    std::unique_ptr<QTemporaryDir> dir_;
};

// Each row starts with cleared settings and an empty folder. The settings matter to
// openDialogEntryPicksFormat(), which expects the documents folder on the ground that no other
// folder was used before. Assigning the new QTemporaryDir destroys the previous one, which removes
// its files.
void TestFileCommands::init() {
    ClearSettings();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Returns the path even when writing fails, after a warning in the log; the test then fails at its
// own checks on the file.
QString TestFileCommands::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir_->filePath(name);
    if (!writeBytes(path, bytes))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

void TestFileCommands::startWithArgumentOpensWithoutDialog() {
    // The whole argument is the path, blanks included; the root need not have Id 1.
    const QString path = writeFile("my site.vl", v12File(7));
    FileWindow f;
    frmMain& window = f.create(path);
    QVERIFY(f.prompts.asked.isEmpty());
    QCOMPARE(window.caption(), NewCaption + path);
    // Panel 1 carries the Modified mark and panel 2 the progress text. A finished open must leave
    // both empty, and a file opened at the start is not modified.
    QCOMPARE(window.statusPanelText(1), QString());
    QCOMPARE(window.statusPanelText(2), QString());
    QVERIFY(!window.Modified);
    QCOMPARE(window.CompilationPath, path);
    QCOMPARE(window.RootId, 7);
    QCOMPARE(siteNames(f.table), QStringList{"Alpha"});
}

void TestFileCommands::startWithBadArgumentShowsMessageThenNewCompilation_data() {
    // Qt Test calls this before init() has made the folder for a row, so the rows hold bare file
    // names and the test turns them into paths.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: no file
    QTest::addColumn<bool>("unsupported"); // else the cannot-open message
    QTest::newRow("missing file") << "absent.vl" << QByteArray() << false;
    QTest::newRow("newer version") << "newer.vl" << newerVersionFile() << true;
    // QByteArray("") is empty but not null, so an empty file is really written. With QByteArray()
    // this row would turn into a second missing file, because the test decides by isNull().
    QTest::newRow("empty file") << "empty.vl" << QByteArray("") << true;
}

void TestFileCommands::startWithBadArgumentShowsMessageThenNewCompilation() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, unsupported);
    const QString path = bytes.isNull() ? dir_->filePath(name) : writeFile(name, bytes);

    FileWindow f;
    frmMain& window = f.create(path);
    // Checks the prompts of all kinds, not just messages(), so a file dialog shown at start-up
    // would fail here as well.
    QCOMPARE(f.prompts.asked.size(), 1);
    const ScriptedPrompts::Asked message = f.prompts.asked.first();
    QCOMPARE(message.kind, Kind::Message);
    QCOMPARE(message.title, Title);
    QCOMPARE(message.icon, Prompts::Icon::Exclamation);
    QCOMPARE(message.buttons, Prompts::Buttons::Ok);
    if (unsupported) {
        QCOMPARE(message.text, unsupportedMessage(path));
    } else {
        QVERIFY2(message.text.startsWith(cannotOpenPrefix(path)), qPrintable(message.text));
        QVERIFY2(message.text.size() > cannotOpenPrefix(path).size(), "the reason is missing");
    }

    // The failed path must leave no trace: the window is in the same state as one started without
    // an argument, with root 1 as the sole record and the mark set.
    QCOMPARE(window.caption(), NewCaption);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    QCOMPARE(window.statusPanelText(2), QString());
    QCOMPARE(f.table.StructureCount(), 1);
    QCOMPARE(f.table.record(1).Name, QStringLiteral("New Compilation"));
    QCOMPARE(window.RootId, 1);
}

void TestFileCommands::openDialogEntryPicksFormat_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("read");
    // Both formats are crossed with both dialog entries. The entry counts from 1 in the order of
    // the filter text, so 1 is v.1.2 and 2 is v.1.1. Both entries show *.vl, so the format follows
    // from the entry chosen and not from the file name.
    QTest::newRow("v1.2 file, v1.2 entry") << v12File() << 1 << true;
    QTest::newRow("v1.1 file, v1.1 entry") << v11File() << 2 << true;
    QTest::newRow("v1.1 file, v1.2 entry") << v11File() << 1 << false;
    QTest::newRow("v1.2 file, v1.1 entry") << v12File() << 2 << false;
}

void TestFileCommands::openDialogEntryPicksFormat() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, entry);
    QFETCH(bool, read);
    const QString path = writeFile("site.vl", bytes);
    FileWindow f;
    frmMain& window = f.create();
    // Scripted answers have to be queued before the action is triggered, because the prompts are
    // answered while trigger() is running.
    f.prompts.queueOpen(path, entry);
    window.mnuFileOpen->trigger();

    const auto opens = f.prompts.askedOfKind(Kind::Open);
    QCOMPARE(opens.size(), 1);
    QCOMPARE(opens.first().title, QStringLiteral("Open Compilation File"));
    QCOMPARE(opens.first().filter,
             QStringLiteral("Vellaro File v.1.2 (*.vl)|*.vl|Vellaro File v.1.1 (*.vl)|*.vl"));
    // No file open and none used before: the user's documents folder, never the working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(opens.first().initialFolder, QDir(documents).exists() ? documents : QDir::homePath());

    if (read) {
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(siteNames(f.table), QStringList{"Alpha"});
        QCOMPARE(window.caption(), NewCaption + path);
        QCOMPARE(window.RootId, 1);
    } else {
        // A file of the other format gets the message that speaks of a newer version, whichever
        // way round the mismatch is. The new compilation from the start stays in the table.
        QCOMPARE(f.messages().size(), 1);
        QCOMPARE(f.messages().first().text, unsupportedMessage(path));
        QCOMPARE(f.table.StructureCount(), 1);
        QCOMPARE(window.caption(), NewCaption);
    }
    // Opening leaves the mark as it was: a new compilation counts as modified.
    QVERIFY(window.Modified);
}

void TestFileCommands::failedOpenKeepsPreviousCompilation_data() {
    QTest::addColumn<QString>("chosen"); // empty: the dialog is cancelled
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("expectedMessage"); // empty: none; ending in ':' is a prefix
    QTest::newRow("dialog cancelled") << QString() << QByteArray() << 1 << QString();
    // The last column holds a short word instead of the message, since the full text contains a
    // path that exists only once init() has made the folder. The test builds the message from the
    // word and the path.
    QTest::newRow("newer version") << "newer.vl" << newerVersionFile() << 1 << "unsupported";
    QTest::newRow("wrong entry") << "other.vl" << v12File(1, "Other") << 2 << "unsupported";
    QTest::newRow("long v1.2 file, v1.1 entry")
        << "other.vl" << longV12File() << 2 << "unsupported";
    QTest::newRow("v1.1 file, v1.2 entry") << "other.vl" << v11File() << 1 << "unsupported";
    QTest::newRow("missing file") << "absent.vl" << QByteArray() << 1 << "cannot open";
}

void TestFileCommands::failedOpenKeepsPreviousCompilation() {
    QFETCH(QString, chosen);
    QFETCH(QByteArray, bytes);
    QFETCH(int, entry);
    QFETCH(QString, expectedMessage);
    // Root 5 differs from root 1 in the files tried next and in a new compilation, so the later
    // check of RootId shows that neither took over.
    const QString open = writeFile("open.vl", v12File(5));
    QString path;
    if (!chosen.isEmpty())
        path = bytes.isNull() ? dir_->filePath(chosen) : writeFile(chosen, bytes);

    FileWindow f;
    frmMain& window = f.create(open);
    // The edit exists in memory alone. If a failed open cleared the table early and then reread
    // the old file, the site would come back as "Alpha" and the check for "Edited" would catch it.
    site(f.table).Name = "Edited";
    window.Modified = true;
    window.UpdateCaption();
    const QString caption = window.caption();
    const int records = f.table.StructureCount();

    if (!path.isEmpty())
        f.prompts.queueOpen(path, entry);
    // An empty path makes the window ask through the open dialog. In the cancelled row nothing was
    // queued, which the scripted prompts treat as a cancelled dialog.
    QVERIFY(!window.OpenCompilationFile(QString()));

    const auto messages = f.messages();
    if (expectedMessage.isEmpty()) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().title, Title);
        QCOMPARE(messages.first().icon, Prompts::Icon::Exclamation);
        QCOMPARE(messages.first().buttons, Prompts::Buttons::Ok);
        if (expectedMessage == "unsupported")
            QCOMPARE(messages.first().text, unsupportedMessage(path));
        else
            QVERIFY2(messages.first().text.startsWith(cannotOpenPrefix(path)),
                     qPrintable(messages.first().text));
    }
    QCOMPARE(f.table.StructureCount(), records);
    QCOMPARE(siteNames(f.table), QStringList{"Edited"});
    QCOMPARE(window.CompilationPath, open);
    QCOMPARE(window.RootId, 5);
    QCOMPARE(window.caption(), caption);
    QCOMPARE(window.statusPanelText(2), QString());
    QVERIFY(window.Modified);

    // What stayed in memory is what a later Save writes over the open file; the file that
    // could not be read is left as it was.
    window.mnuFileSave->trigger();
    QVERIFY(f.prompts.askedOfKind(Kind::Save).isEmpty());
    QCOMPARE(siteNames(readBack(open)), QStringList{"Edited"});
    // The rows with null bytes have no second file to compare: one cancels the dialog and the
    // other names a file that does not exist.
    if (!bytes.isNull())
        QCOMPARE(readBytes(path), bytes);
}

void TestFileCommands::saveWithChangesWritesOpenFileWithoutDialog_data() {
    QTest::addColumn<bool>("openedAtStart");
    QTest::newRow("opened at start, then changed") << true;
    // A new compilation counts as modified, and opening keeps the mark.
    QTest::newRow("opened after start, unchanged") << false;
}

void TestFileCommands::saveWithChangesWritesOpenFileWithoutDialog() {
    QFETCH(bool, openedAtStart);
    const QString path = writeFile("site.vl", v12File());
    FileWindow f;
    frmMain& window = openedAtStart ? f.create(path) : f.create();
    if (openedAtStart) {
        site(f.table).Name = "Edited";
        window.Modified = true;
        window.UpdateCaption();
    } else {
        f.prompts.queueOpen(path);
        QVERIFY(window.OpenCompilationFile(QString()));
        // The mark is not set by hand here. It is still on from the new compilation the window
        // started with, and that alone makes Save write without asking.
        site(f.table).Name = "Edited";
    }
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));

    window.mnuFileSave->trigger();
    QVERIFY(f.prompts.askedOfKind(Kind::Save).isEmpty());
    QVERIFY(f.messages().isEmpty());
    QCOMPARE(siteNames(readBack(path)), QStringList{"Edited"});
    QVERIFY(!window.Modified);
    QCOMPARE(window.statusPanelText(1), QString());
    QCOMPARE(window.caption(), NewCaption + path);
}

void TestFileCommands::saveWithoutChangesAsksProposingName() {
    const QString path = writeFile("site.vl", v12File());
    const QByteArray original = readBytes(path);
    const QString copy = dir_->filePath("copy.vl");
    FileWindow f;
    frmMain& window = f.create(path);
    // Modified stays false, so Save goes through the dialog although a file is open. The table is
    // written as it stands, so the change still has to reach the copy.
    site(f.table).Name = "Unmarked change";
    f.prompts.queueSave(copy);
    window.mnuFileSave->trigger();

    const auto saves = f.prompts.askedOfKind(Kind::Save);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().title, QStringLiteral("Save Compilation File"));
    QCOMPARE(saves.first().filter, QStringLiteral("Vellaro File (*.vl)|*.vl"));
    // The folder of the open compilation.
    QCOMPARE(QDir(saves.first().initialFolder), QDir(dir_->path()));
    // The proposal is the name of the compilation record, not the name of the open file, and it
    // comes without an extension.
    QCOMPARE(saves.first().proposedName, QStringLiteral("Demo"));
    QCOMPARE(siteNames(readBack(copy)), QStringList{"Unmarked change"});
    QCOMPARE(readBytes(path), original);
    // The chosen path is not kept.
    QCOMPARE(window.CompilationPath, path);
    QCOMPARE(window.caption(), NewCaption + path);
    QVERIFY(!window.Modified);
}

void TestFileCommands::saveAsThenChangeThenSaveAsksAgain() {
    const QString path = writeFile("site.vl", v12File());
    const QByteArray original = readBytes(path);
    const QString first = dir_->filePath("first.vl");
    const QString second = dir_->filePath("second.vl");
    FileWindow f;
    frmMain& window = f.create(path);
    // Set so that the check after the save shows the mark being cleared; straight after opening it
    // would be false anyway.
    window.Modified = true;
    f.prompts.queueSave(first);
    window.mnuFileSaveAs->trigger();
    QCOMPARE(f.prompts.askedOfKind(Kind::Save).size(), 1);
    // Save as leaves the window without a path, unlike a plain Save through the dialog, which
    // keeps the old one. That is why the Save further down has to ask again even though there are
    // marked changes.
    QCOMPARE(window.CompilationPath, QString());
    QCOMPARE(window.caption(), NewCaption);
    QVERIFY(!window.Modified);
    QCOMPARE(siteNames(readBack(first)), QStringList{"Alpha"});

    site(f.table).Name = "Changed";
    window.Modified = true;
    f.prompts.queueSave(second);
    window.mnuFileSave->trigger();
    QCOMPARE(f.prompts.askedOfKind(Kind::Save).size(), 2);
    QCOMPARE(siteNames(readBack(second)), QStringList{"Changed"});
    QCOMPARE(siteNames(readBack(first)), QStringList{"Alpha"});
    QCOMPARE(readBytes(path), original);
    QVERIFY(!window.Modified);
}

void TestFileCommands::cancelledSaveDialogKeepsModified_data() {
    QTest::addColumn<bool>("withOpenFile");
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("Save of a new compilation") << false << false;
    QTest::newRow("Save as of an open file") << true << true;
}

void TestFileCommands::cancelledSaveDialogKeepsModified() {
    QFETCH(bool, withOpenFile);
    QFETCH(bool, saveAs);
    const QString path = withOpenFile ? writeFile("site.vl", v12File()) : QString();
    const QByteArray original = withOpenFile ? readBytes(path) : QByteArray();
    FileWindow f;
    frmMain& window = f.create(path);
    window.Modified = true;
    (saveAs ? window.mnuFileSaveAs : window.mnuFileSave)->trigger();

    QCOMPARE(f.prompts.askedOfKind(Kind::Save).size(), 1);
    // Nothing was written, so the changes are still unsaved and the mark says so.
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    // The caption is bare in both rows: Save as has already let go of the open file's path by the
    // time its dialog is cancelled.
    QCOMPARE(window.caption(), NewCaption);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files),
             withOpenFile ? QStringList{"site.vl"} : QStringList{});
    if (withOpenFile)
        QCOMPARE(readBytes(path), original);
}

void TestFileCommands::saveDialogGuardsOtherFiles_data() {
    QTest::addColumn<bool>("newFirst");     // New compilation before Save as
    QTest::addColumn<QStringList>("typed"); // one name per dialog shown; empty: cancelled
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QString>("written"); // empty: nothing written
    QTest::addColumn<int>("questions");
    const QList<Answer> none;
    // ".vl" is added when the name has no extension, and a final dot is completed rather than
    // doubled: "book" and "book." both end as "book.vl", while "book.txt" is left alone.
    QTest::newRow("no extension") << false << QStringList{"book"} << none << "book.vl" << 0;
    QTest::newRow("ending in a dot") << false << QStringList{"book."} << none << "book.vl" << 0;
    QTest::newRow("other extension kept")
        << false << QStringList{"book.txt"} << none << "book.txt" << 0;
    QTest::newRow("other file, Yes")
        << false << QStringList{"other.vl"} << QList<Answer>{Answer::Yes} << "other.vl" << 1;
    // The question is about the name with the extension added, and comes once.
    QTest::newRow("other file reached by the extension, Yes")
        << false << QStringList{"other"} << QList<Answer>{Answer::Yes} << "other.vl" << 1;
    // Traced: "other" becomes "other.vl", which exists, so the question comes and is answered No.
    // The dialog then opens a second time and the empty name cancels it. That makes two dialogs,
    // one question and no file written.
    QTest::newRow("other file, No, then cancelled")
        << false << QStringList{"other", ""} << QList<Answer>{Answer::No} << "" << 1;
    QTest::newRow("other file, No, then a new name")
        << false << QStringList{"other.vl", "fresh"} << QList<Answer>{Answer::No} << "fresh.vl"
        << 1;
    QTest::newRow("the compilation's own file")
        << false << QStringList{"site.vl"} << none << "site.vl" << 0;
    // The link leads to site.vl, so it has to be recognised as the compilation's own file although
    // the names differ. Comparing the path texts would bring up a question here.
    QTest::newRow("its own file by a link")
        << false << QStringList{"link.vl"} << none << "link.vl" << 0;
    // After New the compilation has no file of its own, so site.vl counts as another file and is
    // asked about, where the earlier row with the same file is not.
    QTest::newRow("the file open before New")
        << true << QStringList{"site"} << QList<Answer>{Answer::Yes} << "site.vl" << 1;
}

void TestFileCommands::saveDialogGuardsOtherFiles() {
    QFETCH(bool, newFirst);
    QFETCH(QStringList, typed);
    QFETCH(QList<Answer>, answers);
    QFETCH(QString, written);
    QFETCH(int, questions);
    const QString open = writeFile("site.vl", v12File());
    const QByteArray other = v12File(1, "Other");
    const QString otherPath = writeFile("other.vl", other);
    QVERIFY(QFile::link(open, dir_->filePath("link.vl")));
    FileWindow f;
    frmMain& window = f.create(open);
    if (newFirst)
        window.mnuFileNew->trigger();
    f.prompts.asked.clear();
    // An empty name is queued as a null path, which stands for a cancelled dialog.
    for (const QString& name : typed)
        f.prompts.queueSave(name.isEmpty() ? QString() : dir_->filePath(name));
    for (const Answer answer : answers)
        f.prompts.queueMessage(answer);
    window.mnuFileSaveAs->trigger();

    const auto saves = f.prompts.askedOfKind(Kind::Save);
    // One dialog per queued name: fewer would mean that a refusal ended the command, more that the
    // dialog came back without cause.
    QCOMPARE(saves.size(), typed.size());
    // The one existing file that a row's question can be about: site.vl after New, other.vl
    // otherwise.
    const QString replaced = dir_->filePath(newFirst ? "site.vl" : "other.vl");
    const auto asked = f.messages();
    QCOMPARE(asked.size(), questions);
    for (const auto& question : asked) {
        QCOMPARE(question.title, QStringLiteral("Save Compilation File"));
        QCOMPARE(question.text, QDir::toNativeSeparators(replaced) +
                                    QStringLiteral(" already exists. Do you want to replace it?"));
        QCOMPARE(question.buttons, Prompts::Buttons::YesNo);
    }
    // After No the dialog comes again with the refused name.
    if (saves.size() > 1) {
        // The refused name comes back with its extension added: "other" was typed, and "other.vl"
        // is proposed.
        QCOMPARE(saves.at(1).proposedName, QStringLiteral("other.vl"));
        QCOMPARE(QDir(saves.at(1).initialFolder), QDir(dir_->path()));
    }
    if (!written.isEmpty())
        QCOMPARE(siteNames(readBack(dir_->filePath(written))),
                 newFirst ? QStringList{} : QStringList{"Alpha"});
    if (written != QLatin1String("other.vl"))
        QCOMPARE(readBytes(otherPath), other);
    // The whole folder is compared, so a stray file such as "book" beside "book.vl" fails the
    // test. entryList() returns names in order, hence the sort after a new name is appended.
    QStringList files{"link.vl", "other.vl", "site.vl"};
    if (!written.isEmpty() && !files.contains(written))
        files << written;
    files.sort();
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::System), files);
}

void TestFileCommands::realSaveDialogAsksOnceAboutTheNameWithExtension() {
    // The real dialog could confirm on its own, before ".vl" is added; only ours may ask.
    const QString open = writeFile("site.vl", v12File());
    const QString otherPath = writeFile("other.vl", v12File(1, "Other"));
    StructureTable table;
    WidgetPrompts prompts;
    MemorySecretStore store;
    frmMain window(MainServices{table, prompts, &store}, open);

    int dialogs = 0;
    QStringList boxes;
    QTimer driver;
    driver.setInterval(10);
    // trigger() does not return until the dialogs are closed, so a timer looks every 10 ms for the
    // modal widget on top and answers it. It handles the file dialog and any message box, in
    // whatever order they appear.
    connect(&driver, &QTimer::timeout, &driver, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // A second dialog is cancelled so that the command can end. The count of 2 then fails
            // the test, where accepting again could go on without end.
            if (++dialogs > 1) {
                dialog->reject();
                return;
            }
            // Typed as a user types it, so that the dialog would apply its own suffix rules.
            dialog->setDirectory(dir_->path());
            // This object name belongs to Qt's own widget dialog; a native platform dialog has no
            // such child, and the test would stop here.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // The accept() call that follows goes through QDialog because QFileDialog declares its
            // override protected. The function is virtual, so the file dialog's own version still
            // runs.
            name->setText(QStringLiteral("other"));
            // Queued, so that a box the dialog itself might show is driven as well.
            QMetaObject::invokeMethod(
                dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); },
                Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Every box is noted, whoever shows it. A confirmation by the dialog itself would
            // therefore appear as an extra entry, and the comparison with a single text would
            // fail.
            boxes << box->text();
            box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->reject();
        }
    });
    driver.start();
    window.mnuFileSaveAs->trigger();
    driver.stop();

    QCOMPARE(dialogs, 1);
    QCOMPARE(boxes, QStringList{QDir::toNativeSeparators(otherPath) +
                                QStringLiteral(" already exists. Do you want to replace it?")});
    QCOMPARE(siteNames(readBack(otherPath)), QStringList{"Alpha"});
    // The name as typed, without its extension, must not have been written.
    QVERIFY(!QFileInfo::exists(dir_->filePath("other")));
}

void TestFileCommands::newCompilationCommand_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("changes, answered No") << true << Answer::No << false;
    QTest::newRow("changes, answered Yes") << true << Answer::Yes << true;
    // No is queued although no question should come. If the window asked all the same, the answer
    // would keep the old compilation and the row would fail.
    QTest::newRow("no changes") << false << Answer::No << true;
}

void TestFileCommands::newCompilationCommand() {
    QFETCH(bool, changed);
    QFETCH(Answer, answer);
    QFETCH(bool, replaced);
    const QString path = writeFile("site.vl", v12File(4));
    const QByteArray original = readBytes(path);
    FileWindow f;
    frmMain& window = f.create(path);
    if (changed) {
        window.document().record([&] {
            site(f.table).Name = "Edited";
            return QStringLiteral("Rename site");
        });
        window.Modified = true;
        window.UpdateCaption();
    }
    const QString caption = window.caption();
    f.prompts.queueMessage(answer);
    window.mnuFileNew->trigger();

    const auto messages = f.messages();
    if (changed) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().title, QStringLiteral("Changes confirmation"));
        QCOMPARE(messages.first().text,
                 QStringLiteral("You changes will be lost! Do you really want to do it?"));
        QCOMPARE(messages.first().icon, Prompts::Icon::Question);
        QCOMPARE(messages.first().buttons, Prompts::Buttons::YesNo);
    } else {
        QVERIFY(messages.isEmpty());
    }

    // After No, the edit, the root, the path, the caption and the mark must be as they were; a
    // part of the reset done before the question would show here.
    if (!replaced) {
        QCOMPARE(siteNames(f.table), QStringList{"Edited"});
        QCOMPARE(window.RootId, 4);
        QCOMPARE(window.CompilationPath, path);
        QCOMPARE(window.caption(), caption);
        QVERIFY(window.Modified);
        return;
    }
    QCOMPARE(f.table.StructureCount(), 1);
    QCOMPARE(f.table.record(1).Name, QStringLiteral("New Compilation"));
    QCOMPARE(window.RootId, 1);
    QCOMPARE(window.CompilationPath, QString());
    QCOMPARE(window.caption(), NewCaption);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    // The new compilation is not written over the file that was open without a name asked.
    window.mnuFileSave->trigger();
    QCOMPARE(f.prompts.askedOfKind(Kind::Save).size(), 1);
    QCOMPARE(f.prompts.askedOfKind(Kind::Save).first().proposedName,
             QStringLiteral("New Compilation"));
    QCOMPARE(readBytes(path), original);
}

void TestFileCommands::failedSaveTellsAndKeepsOpenFile() {
    const QString path = writeFile("site.vl", v12File());
    const QByteArray original = readBytes(path);
    // The chosen file's folder is a plain file.
    const QString blocker = writeFile("blocker", "not a folder");
    // A path below a plain file cannot be created whatever rights the user running the tests has,
    // which makes the failure more dependable than a write-protected folder.
    const QString target = blocker + QStringLiteral("/out.vl");
    FileWindow f;
    frmMain& window = f.create(path);
    site(f.table).Name = "Edited";
    window.Modified = true;
    f.prompts.queueSave(target);
    window.mnuFileSaveAs->trigger();

    const auto messages = f.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, Title);
    QCOMPARE(messages.first().icon, Prompts::Icon::Exclamation);
    QCOMPARE(messages.first().buttons, Prompts::Buttons::Ok);
    const QString prefix =
        QStringLiteral("Cannot save compilation file ") + target + QStringLiteral("! Error:");
    QVERIFY2(messages.first().text.startsWith(prefix), qPrintable(messages.first().text));
    QVERIFY2(messages.first().text.size() > prefix.size(), "the reason is missing");
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(readBytes(path), original);
    QCOMPARE(readBytes(blocker), QByteArray("not a folder"));
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    // The progress text has to be taken away on the failing path as well, not just after a
    // successful write.
    QCOMPARE(window.statusPanelText(2), QString());

    // The compilation is still there to be saved elsewhere.
    const QString good = dir_->filePath("good.vl");
    f.prompts.queueSave(good);
    window.mnuFileSaveAs->trigger();
    // Still the one message from the failed attempt, since the list accumulates; the second save
    // added none.
    QCOMPARE(f.messages().size(), 1);
    QCOMPARE(siteNames(readBack(good)), QStringList{"Edited"});
    QVERIFY(!window.Modified);
}

void TestFileCommands::unencodableTextAsksBeforeWriting_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("valueInFile");
    const QString greek = QStringLiteral("\u03B1 caf\u00e9 \U0001F600");
    // The first choice keeps item values exact in the window and on the built page; names are
    // no HTML.
    QTest::newRow("references") << QStringLiteral("Store as character references") << true << greek
                                << QByteArray("&#x3B1; caf\xe9 &#x1F600;");
    QTest::newRow("question marks") << QStringLiteral("Replace with ?") << true
                                    << QStringLiteral("? caf\u00e9 ?") << QByteArray("? caf\xe9 ?");
    // The value column holds the unchanged text, because after Cancel it is compared with the item
    // in the window and not with the file.
    QTest::newRow("Cancel writes nothing")
        << QStringLiteral("Cancel") << false << greek << QByteArray();
}

void TestFileCommands::unencodableTextAsksBeforeWriting() {
    QFETCH(QString, choice);
    QFETCH(bool, written);
    QFETCH(QString, value);
    QFETCH(QByteArray, valueInFile);
    const QString path = writeFile("site.vl", v12File());
    const QByteArray original = readBytes(path);
    FileWindow f;
    frmMain& window = f.create(path);
    site(f.table).Name = QStringLiteral("\u03A9mega");
    addValueItem(f.table, QStringLiteral("\u03B1 caf\u00e9 \U0001F600"));
    window.Modified = true;
    f.prompts.queueChoice(choice);
    window.mnuFileSave->trigger();

    const auto messages = f.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, Title);
    QCOMPARE(messages.first().icon, Prompts::Icon::Question);
    // The buttons say what they do: no "No" that quietly turns text into "?".
    QCOMPARE(messages.first().choices,
             QStringList({"Store as character references", "Replace with ?", "Cancel"}));
    // The question names the record concerned, so the user can find the text before choosing.
    QVERIFY2(messages.first().text.contains(QStringLiteral("site \"\u03A9mega\"")),
             qPrintable(messages.first().text));
    QVERIFY2(messages.first().text.contains(QStringLiteral("HTML character references")),
             qPrintable(messages.first().text));
    if (!written) {
        QCOMPARE(readBytes(path), original);
        QVERIFY(window.Modified);
        QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
        QCOMPARE(site(f.table).Name, QStringLiteral("\u03A9mega"));
        QCOMPARE(f.table.find(50)->Values, QStringList{value});
        return;
    }
    // Looks at the raw bytes, because reading the file back turns its references into characters
    // again and would hide how they were stored.
    QVERIFY2(readBytes(path).contains(valueInFile), readBytes(path).constData());
    const StructureTable saved = readBack(path);
    // The name turns into "?mega" under both choices: references are used for item values, not for
    // names.
    QCOMPARE(siteNames(saved), QStringList{"?mega"});
    QCOMPARE(saved.find(50)->Values, QStringList{value});
    QVERIFY(!window.Modified);
    // The window shows what was saved, with its characters.
    QCOMPARE(site(f.table).Name, QStringLiteral("?mega"));
    QCOMPARE(f.table.find(50)->Values, QStringList{value});
    // The save itself changed the name in the table. That replacement must not count as a new
    // change, or the window would ask about unsaved work straight after saving.
    QVERIFY(!window.HasUnsavedChanges());

    // The answer holds for the compilation: another save asks nothing.
    f.table.findForEdit(50)->Values = {QStringLiteral("\u03B2")};
    window.Modified = true;
    window.mnuFileSave->trigger();
    // Only the choice of references is remembered. After "Replace with ?" the new character brings
    // the question again, so the total goes from 1 to 2.
    if (choice.startsWith(QStringLiteral("Store"))) {
        QCOMPARE(f.messages().size(), 1);
        QVERIFY(readBytes(path).contains("&#x3B2;"));
    } else {
        QCOMPARE(f.messages().size(), 2);
    }
}

void TestFileCommands::openedReferencesAreCharactersAndSaveAsksNothing() {
    const QString path = writeFile("site.vl", v12File());
    {
        FileWindow f;
        frmMain& window = f.create(path);
        // Mixes raw characters with references typed by the user. The Greek letters become &#x39A;
        // and so on in the file, while &amp; and &#945; are stored as they stand. Reading must
        // then undo the first group and leave the second, although &#945; also denotes a Greek
        // letter.
        addValueItem(f.table, QStringLiteral("\u039A\u03B1\u03BB\u03B7 &amp; &#945;"));
        window.Modified = true;
        f.prompts.queueChoice(QStringLiteral("Store as character references"));
        window.mnuFileSave->trigger();
        QCOMPARE(f.messages().size(), 1);
    }
    // What the user typed as a reference stays one; the characters become references.
    const QByteArray saved = readBytes(path);
    QVERIFY2(saved.contains("&#x39A;&#x3B1;&#x3BB;&#x3B7; &amp; &#945;"), saved.constData());

    // A new window over a new table has no remembered answer. That the save below asks nothing
    // therefore has to follow from the file it opened.
    FileWindow again;
    frmMain& reopened = again.create(path);
    QCOMPARE(again.table.find(50)->Values,
             QStringList{QStringLiteral("\u039A\u03B1\u03BB\u03B7 &amp; &#945;")});
    reopened.Modified = true;
    reopened.mnuFileSave->trigger();
    QCOMPARE(again.messages().size(), 0);
    // Opening and saving again gives the same bytes, so references neither pile up nor change form
    // from one save to the next.
    QCOMPARE(readBytes(path), saved);
}

void TestFileCommands::passwordGoesToStoreNotFile_data() {
    QTest::addColumn<StoreKind>("store");
    QTest::newRow("store given to the window") << StoreKind::RunOnly;
    QTest::newRow("no store given") << StoreKind::None;
}

void TestFileCommands::passwordGoesToStoreNotFile() {
    QFETCH(StoreKind, store);
    const QString path = writeFile("site.vl", v12File());
    FileWindow f(store);
    frmMain& window = f.create(path);
    typeSitePassword(window, f.table, f.prompts, QStringLiteral("s3cret"));
    QCOMPARE(site(f.table).FtpPassword, QStringLiteral("s3cret"));
    window.Modified = true;
    window.mnuFileSave->trigger();

    QVERIFY(!readBytes(path).contains("s3cret"));
    // readBack() passes no store, so the empty password shows what the file alone contains.
    QCOMPARE(readBack(path).find(SiteId)->FtpPassword, QString());
    // Without a given store there is nothing to look into from here, and the reopening below is
    // the whole check: the window must still know the password for the rest of the run. The key is
    // built from the canonical path and the site's Id, so a link to the file leads to the same
    // entry.
    if (f.store)
        QCOMPARE(f.store->read(PasswordKey(QFileInfo(path).canonicalFilePath(), SiteId)),
                 std::optional<QString>(QStringLiteral("s3cret")));

    // Reopened into a fresh table, the password can only have come from the store.
    f.prompts.queueOpen(path);
    QVERIFY(window.OpenCompilationFile(QString()));
    QCOMPARE(site(f.table).FtpPassword, QStringLiteral("s3cret"));
}

void TestFileCommands::passwordsNotKeptToldOnce_data() {
    QTest::addColumn<StoreKind>("store");
    QTest::addColumn<int>("notices");
    QTest::newRow("secret service") << StoreKind::Persistent << 0;
    QTest::newRow("run-only store") << StoreKind::RunOnly << 1;
    // The store still calls itself persistent when the save begins, so the notice depends on
    // asking it again after the write.
    QTest::newRow("service lost on first write") << StoreKind::FallingBack << 1;
    QTest::newRow("no store given") << StoreKind::None << 1;
}

void TestFileCommands::passwordsNotKeptToldOnce() {
    QFETCH(StoreKind, store);
    QFETCH(int, notices);
    const QString path = writeFile("site.vl", v12File());
    FileWindow f(store);
    frmMain& window = f.create(path);

    // No password yet: nothing was lost, nothing to tell.
    window.Modified = true;
    window.mnuFileSave->trigger();
    QVERIFY(f.messages().isEmpty());

    site(f.table).FtpPassword = "s3cret";
    // Three saves and at most one notice: the count at the end is 1 and not 3, because the window
    // remembers that it has told the user.
    for (int save = 0; save < 3; ++save) {
        window.Modified = true;
        window.mnuFileSave->trigger();
        QVERIFY(!window.Modified);
    }
    const auto messages = f.messages();
    QCOMPARE(messages.size(), notices);
    if (notices > 0) {
        QCOMPARE(messages.first().title, Title);
        QCOMPARE(messages.first().icon, Prompts::Icon::Information);
        QCOMPARE(messages.first().buttons, Prompts::Buttons::Ok);
        QVERIFY(messages.first().text.contains(QStringLiteral("passwords were not stored")));
    }
}

void TestFileCommands::passwordInTheFileStaysWithoutStore_data() {
    QTest::addColumn<StoreKind>("store");
    QTest::addColumn<bool>("staysInFile");
    QTest::newRow("secret service: moved there") << StoreKind::Persistent << false;
    QTest::newRow("run-only store") << StoreKind::RunOnly << true;
    QTest::newRow("service lost on first write") << StoreKind::FallingBack << true;
    QTest::newRow("no store given") << StoreKind::None << true;
}

// An older file keeps the password in its site's record. Where no secret service can take it,
// a save keeps it there, and says so once.
void TestFileCommands::passwordInTheFileStaysWithoutStore() {
    QFETCH(StoreKind, store);
    QFETCH(bool, staysInFile);
    QByteArray bytes = v12File();
    const QByteArray emptyPassword = v12Record(11, SiteId, 1, 0, "", 0, 1);
    // replace() does nothing when the bytes are not found, and the test would then run without a
    // password in the file. This check makes a mismatch with v12File() visible.
    QVERIFY(bytes.contains(emptyPassword));
    bytes.replace(emptyPassword, v12Record(11, SiteId, 1, 0, "s3cret", 0, 1));
    const QString path = writeFile("site.vl", bytes);
    FileWindow f(store);
    frmMain& window = f.create(path);
    // The password in the file has to reach the table with each kind of store, including none,
    // before the saves decide where it goes.
    QCOMPARE(site(f.table).FtpPassword, QStringLiteral("s3cret"));

    for (int save = 0; save < 2; ++save) {
        // A new name for each save shows in the notice which save it came from.
        site(f.table).Name = QStringLiteral("Edited %1").arg(save);
        window.Modified = true;
        window.mnuFileSave->trigger();
        QVERIFY(!window.Modified);
        QCOMPARE(readBack(path).find(SiteId)->FtpPassword,
                 staysInFile ? QStringLiteral("s3cret") : QString());
    }
    const auto messages = f.messages();
    QCOMPARE(messages.size(), staysInFile ? 1 : 0);
    if (staysInFile) {
        QCOMPARE(messages.first().icon, Prompts::Icon::Information);
        QVERIFY2(messages.first().text.contains(QStringLiteral("stay in the compilation file")),
                 qPrintable(messages.first().text));
        // The notice gives the site's name and Id, here "Edited 0" and 2. Together with the count
        // of 1 this shows that it came with the first save and that the second, with "Edited 1",
        // was silent.
        QVERIFY(messages.first().text.contains(QStringLiteral("\"Edited 0\" (2)")));
    } else {
        // For the persistent store the password must have arrived there, not merely have left the
        // file, or it would be lost.
        QCOMPARE(f.store->read(PasswordKey(QFileInfo(path).canonicalFilePath(), SiteId)),
                 std::optional<QString>(QStringLiteral("s3cret")));
    }
}

void TestFileCommands::progressTextsOnlyDuringReadAndWrite() {
    const QString path = writeFile("site.vl", v12File());
    FileWindow f(StoreKind::None);
    ProgressRecordingStore store;
    // Has to happen before create(), which hands the pointer to the window.
    f.store = &store;
    frmMain& window = f.create();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Evaluated at the moment the store is used, so the lists show what the panel said in the
    // middle of reading or writing; a look after the call would find it empty again.
    store.progress = [&window] { return window.statusPanelText(2); };

    f.prompts.queueOpen(path);
    QVERIFY(window.OpenCompilationFile(QString()));
    QCOMPARE(store.seenOnRead, QStringList{"Opening..."});
    QCOMPARE(window.statusPanelText(2), QString());

    // Gives the save a password to put in the store, where the panel text is noted. The mark is
    // still set from the new compilation at the start, so Save writes to the open file without a
    // dialog.
    site(f.table).FtpPassword = "s3cret";
    window.mnuFileSave->trigger();
    QCOMPARE(store.seenOnWrite, QStringList{"Saving..."});
    QCOMPARE(window.statusPanelText(2), QString());
}

// Creates the QApplication that the widgets need. The .moc file has to be included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFileCommands)
#include "tst_file_commands.moc"
