// The window's writers against failing writes: Save and the value preview tell the user which
// file and why, keep the previous file and the unsaved mark, leave no temporary file, and work
// again once the fault is gone. The failures come from the fault shim linked into this test.
#include "compilation_file.h"
#include "document_lock.h"
#include "fault_injection.h"
#include "file_bytes.h"
#include "main_window_fixture.h"
#include "program_temp_folder.h"
#include "tab_strip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

using namespace vellaro;
using namespace vellaro::test;

namespace {

const QByteArray PreviousBytes = QByteArray("the compilation saved before\r\n").repeated(50);

struct Fault {
    VellaroFaultOp op = VELLARO_FAULT_WRITE;
    qint64 nth = 0;
    int error = 0;
};

QByteArray checksum(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestWindowWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { IsolateSettings(); }
    void init();
    void cleanup();

    void failedSaveIsToldAndLosesNothing_data();
    void failedSaveIsToldAndLosesNothing();
    void failedPreviewFileIsToldAndLaterWorks();

private:
    QString prefix() const { return QFileInfo(work_->path()).canonicalFilePath() + u'/'; }
    std::unique_ptr<QTemporaryDir> work_;
};

void TestWindowWriteFaults::init() {
    ClearSettings();
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
}

void TestWindowWriteFaults::cleanup() {
    vellaro_fault_disarm();
    qunsetenv("TMPDIR");
    work_.reset();
}

void TestWindowWriteFaults::failedSaveIsToldAndLosesNothing_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("room"); // bytes that still fit; -1: no full disk
    QTest::addColumn<QString>("reason");
    const QString full = qt_error_string(ENOSPC);
    QTest::addRow("disk full at the first byte") << Fault{} << 0 << full;
    QTest::addRow("disk full after one record") << Fault{} << 222 << full;
    QTest::addRow("write fails") << Fault{VELLARO_FAULT_WRITE, 1, EIO} << -1
                                 << qt_error_string(EIO);
    QTest::addRow("sync fails") << Fault{VELLARO_FAULT_FSYNC, 1, ENOSPC} << -1 << full;
    QTest::addRow("close fails") << Fault{VELLARO_FAULT_CLOSE, 1, EIO} << -1
                                 << qt_error_string(EIO);
    QTest::addRow("rename fails") << Fault{VELLARO_FAULT_RENAME, 1, EIO} << -1
                                  << qt_error_string(EIO);
    QTest::addRow("read-only folder")
        << Fault{VELLARO_FAULT_OPEN, 1, EACCES} << -1 << qt_error_string(EACCES);
}

void TestWindowWriteFaults::failedSaveIsToldAndLosesNothing() {
    QFETCH(Fault, fault);
    QFETCH(int, room);
    QFETCH(QString, reason);
    const QString path = work_->filePath(QStringLiteral("book.vl"));
    WriteFixture(path, PreviousBytes);
    const QStringList before = entriesOf(work_->path());

    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    const qint32 site = window.table().AddRecord(window.RootId);
    window.table().findForEdit(site)->Kind = StructKind::Site;
    window.table().findForEdit(site)->Name = QStringLiteral("Kept site");
    window.CompilationPath = path;
    window.Modified = true;
    window.UpdateCaption();

    if (room >= 0)
        vellaro_fault_room(room, qPrintable(prefix()));
    else
        vellaro_fault_arm(fault.op, fault.nth, fault.error, qPrintable(prefix()));
    QTest::keyClick(&window, Qt::Key_F2);
    vellaro_fault_disarm();

    const QList<ScriptedPrompts::Asked> messages =
        fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text,
             QStringLiteral("Cannot save compilation file %1! Error:%2").arg(path, reason));
    QCOMPARE(messages.first().icon, Prompts::Icon::Exclamation);
    // The changes are still unsaved, and the window says so.
    QVERIFY(window.Modified);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Modified"));
    QCOMPARE(window.statusPanelText(2), QString());
    QCOMPARE(checksum(FileBytes(path)), checksum(PreviousBytes));
    QCOMPARE(entriesOf(work_->path()), before);

    // Once the fault is gone the same Save writes the compilation.
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message).size(), 1);
    QVERIFY(!window.Modified);
    // Nothing but the lock that marks the file as open in this window.
    QStringList withLock = before;
    withLock << QFileInfo(DocumentLockPath(path)).fileName();
    withLock.sort();
    QCOMPARE(entriesOf(work_->path()), withLock);
    StructureTable saved;
    QString message;
    QVERIFY2(LoadCompilation(saved, path, FormatV12, nullptr, &message), qPrintable(message));
    QVERIFY(saved.find(site));
    QCOMPARE(saved.find(site)->Name, QStringLiteral("Kept site"));
}

// The preview file is a new temporary file: a failure leaves only the empty file that reserved
// its name, the view shows an empty page and the status bar names the file and the reason.
void TestWindowWriteFaults::failedPreviewFileIsToldAndLaterWorks() {
    qputenv("TMPDIR", work_->path().toLocal8Bit());
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.tb->setPlainText(QStringLiteral("<p>a value</p>"));

    vellaro_fault_room(3, qPrintable(prefix()));
    window.TabBlock[1]->selectTab(2);
    window.TabBlock_Click(1);
    vellaro_fault_disarm();
    const QString status = window.statusPanelText(2);
    QVERIFY2(status.startsWith(QStringLiteral("Cannot write ")), qPrintable(status));
    QVERIFY2(status.contains(qt_error_string(ENOSPC)), qPrintable(status));
    const QString folder = ProgramTempFolderIn(work_->path());
    const QStringList left = entriesOf(folder);
    QCOMPARE(left.size(), 1);
    QVERIFY2(status.contains(QDir(folder).filePath(left.first())), qPrintable(status));
    QVERIFY(left.first().endsWith(QStringLiteral(".tmp")));
    QVERIFY(window.PreviewFile.isEmpty());

    window.TabBlock[1]->selectTab(1);
    window.TabBlock_Click(1);
    window.TabBlock[1]->selectTab(2);
    window.TabBlock_Click(1);
    QCOMPARE(window.statusPanelText(2), QString());
    QVERIFY(!window.PreviewFile.isEmpty());
    QCOMPARE(FileBytes(window.PreviewFile), QByteArray("<p>a value</p>\r\n"));
}

QTEST_MAIN(TestWindowWriteFaults)
#include "tst_window_write_faults.moc"
