// Every writer against a full disk at any byte, failing writes, syncs, closes and renames, a
// read-only or missing folder, and targets that are no regular file: the previous file stays
// byte for byte, no temporary file is left, the message names the path and the system's reason,
// and the next write succeeds. The failures come from the fault shim (fault_shim.cpp), linked
// into this test and preloaded into the companion.
#include "clselement.h"
#include "compilation_file.h"
#include "fault_injection.h"
#include "file_bytes.h"
#include "page_builder.h"
#include "program_temp_folder.h"
#include "safe_file_writer.h"
#include "table_builder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Runs each writer by name through write(), which either arms the shim in this process or passes
// the same fault to the companion in its environment. initTestCase records what each writer
// produces undisturbed; those bytes give the sizes for placing a full disk and the contents
// expected of later successful writes. init gives every test a fresh folder and points the faults
// at it. The tests compare checksums and folder listings taken before and after a failure, and the
// shim is disarmed before the test touches files itself.
constexpr qint32 PageId = 3;
// A fixed time handed over as SOURCE_DATE_EPOCH, so that pages built at different moments can be
// compared byte for byte.
const QByteArray Epoch = "1700000000";
// These names are also what write() chooses by. A new one needs a branch there; without it the
// outcome stays "not ok" with an empty message.
const QStringList Writers = {QStringLiteral("compilation"), QStringLiteral("helper"),
                             QStringLiteral("convert"), QStringLiteral("build --output")};
const QByteArray PreviousBytes =
    QByteArray("the previous file, which must survive\r\n").repeated(40);

// Where a full disk stops a write, relative to the size of the file being written.
enum class Room { None, FirstByte, SecondByte, Half, LastByte, All };

// A fault is either a limit on room or the nth call of op failing with error. room wins when both
// are set, and the default value means no fault at all.
struct Fault {
    VellaroFaultOp op = VELLARO_FAULT_WRITE;
    qint64 nth = 0; // 0: no fault
    int error = 0;
    Room room = Room::None;
};

// message is the writer's error text, or everything the companion wrote to standard error, which
// is kept on success too.
struct Outcome {
    bool ok = false;
    QString message;
};

// Comparing digests keeps the output of a failed check to two short lines, even for files of
// several megabytes.
QByteArray checksum(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A listening Unix socket at path; closed with the returned descriptor.
int bindSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed whole, so that the name copied in stays terminated: the length check below lets
    // through only names shorter than sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || name.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, name.constData(), name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Hidden entries count, so a temporary file with a leading dot is seen, and System brings in
// sockets, FIFOs and dangling links. Sorting by name lets two listings be compared directly.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The spelling used in the VELLARO_FAULT variable. An error not listed here goes out as EIO, so a
// new one needs its own case.
const char* errorName(int error) {
    switch (error) {
    case ENOSPC:
        return "ENOSPC";
    case EACCES:
        return "EACCES";
    case EROFS:
        return "EROFS";
    default:
        return "EIO";
    }
}

// The companion's counterpart of the enum value that arm() passes directly. An operation without a
// case is sent as "write".
const char* opName(VellaroFaultOp op) {
    switch (op) {
    case VELLARO_FAULT_FSYNC:
        return "fsync";
    case VELLARO_FAULT_CLOSE:
        return "close";
    case VELLARO_FAULT_RENAME:
        return "rename";
    case VELLARO_FAULT_OPEN:
        return "open";
    case VELLARO_FAULT_ROOM:
        return "room";
    default:
        return "write";
    }
}

// The number of bytes that still fit. For the helper's file of 16 * 300 = 4800 bytes, FirstByte
// gives 0, SecondByte 1, Half 2400, LastByte 4799 and All 4800.
qint64 roomFor(Room room, qint64 size) {
    switch (room) {
    case Room::FirstByte:
        return 0;
    case Room::SecondByte:
        return 1;
    case Room::Half:
        return size / 2;
    case Room::LastByte:
        return size - 1;
    default:
        return size;
    }
}

// A compilation of about size bytes: items with long values, so that it spans many records.
StructureTable compilationOf(int items) {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Book"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Site"));
    addWithId(table, PageId, StructKind::Page, 2, QStringLiteral("Page"));
    addItemType(table, 4, PageId, {5, 6}, QStringLiteral("Type"));
    addWithId(table, 5, StructKind::Attribute, PageId, QStringLiteral("a"));
    addWithId(table, 6, StructKind::Attribute, PageId, QStringLiteral("b"));
    for (int k = 0; k < items; ++k)
        addItem(table, 100 + k, PageId, 4,
                {QString(250, QLatin1Char('x')), QStringLiteral("value %1").arg(k)});
    // Items get the Ids from 100 on, so this is the first number behind them: 30 items use 100 to
    // 129 and the counter is 130.
    table.counters.Items = 100 + items;
    return table;
}

} // namespace

// Lets a Fault travel in a test data column. It has to stand outside the unnamed namespace,
// because it specialises a Qt template at global scope.
Q_DECLARE_METATYPE(Fault)

class TestWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyWriterKeepsThePreviousFile_data();
    void everyWriterKeepsThePreviousFile();
    void targetsThatAreNoRegularFileAreRefused_data();
    void targetsThatAreNoRegularFileAreRefused();
    void linksAreWrittenThrough_data();
    void linksAreWrittenThrough();
    void fullDiskInTheMiddleOfManyMegabytes_data();
    void fullDiskInTheMiddleOfManyMegabytes();
    void builtPageFailsCleanly_data();
    void builtPageFailsCleanly();
    void newFileModeLeavesWhatIsThere();
    void accessOfReplacedAndNewFiles();
    void uncommittedWriteLeavesNothing();

private:
    // The system's /dev/null may only serve where a faulty writer cannot replace it: run as root,
    // a writer that renames over it would break the whole machine. Root gets a node of its own.
    QString nullDevice();
    // The single way into all writers. size matters only to a fault with a room, where it is the
    // expected size of the file; otherwise 0 will do.
    Outcome write(const QString& writer, const QString& path, const Fault& fault, qint64 size);
    Outcome runCli(const QStringList& arguments, const Fault& fault, qint64 size);
    void arm(const Fault& fault, qint64 size);
    // Read from faultFolder_ at each call, so changing that member moves the faults. The folder
    // must exist by then: canonicalFilePath() is empty for a missing one, which would leave just
    // "/". The closing slash keeps a sibling folder with a longer name out.
    QString prefix() const { return QFileInfo(faultFolder_).canonicalFilePath() + u'/'; }

    // Inputs shared by all tests. They lie outside the work folder, so faults aimed there do not
    // disturb reading them.
    QTemporaryDir fixtures_;
    QString source_;   // a compilation to convert and to build from
    QString template_; // a page template for the element writer
    // What each writer writes without a fault, by its name in Writers.
    QHash<QString, QByteArray> expected_;
    // Holds the targets and is replaced before each test.
    std::unique_ptr<QTemporaryDir> work_;
    // The companion's temporary folder, kept apart from work_ so that its files neither meet the
    // faults nor show in the listings.
    std::unique_ptr<QTemporaryDir> buildTemp_;
    QString faultFolder_; // only calls on files in it fail
};

void TestWriteFaults::initTestCase() {
    // Checks the companion and the shim first, so that a missing one fails here by itself and not
    // as a row of puzzling write errors.
    QVERIFY(QFileInfo(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli")).isExecutable());
    QVERIFY(QFileInfo(QStringLiteral(VELLARO_FAULT_SHIM)).isReadable());
    QVERIFY(fixtures_.isValid());
    WriteFixture(fixtures_.filePath(QStringLiteral("page.htm")),
                 QByteArray("<html>\r\n<!--VLRO:BODY-->\r\n</html>\r\n").repeated(30));
    WriteFixture(fixtures_.filePath(QStringLiteral("item.htm")), "<p><!--VLRO:a--></p>");
    template_ = fixtures_.filePath(QStringLiteral("page.htm"));
    StructureTable table = compilationOf(12);
    table.findForEdit(PageId)->Template = template_;
    table.findForEdit(4)->Template = fixtures_.filePath(QStringLiteral("item.htm"));
    // The same tag as in the item template's marker, <!--VLRO:a-->.
    table.findForEdit(5)->Tag = QStringLiteral("a");
    source_ = fixtures_.filePath(QStringLiteral("source.vl"));
    QString message;
    QVERIFY2(SaveCompilation(table, source_, nullptr, &message), qPrintable(message));

    // What each writer writes when nothing fails, written once to learn its size.
    work_ = std::make_unique<QTemporaryDir>();
    // Qt Test calls init() only after this function, so the folders that write() relies on have to
    // be made here as well.
    buildTemp_ = std::make_unique<QTemporaryDir>();
    faultFolder_ = work_->path();
    for (const QString& writer : Writers) {
        const QString path = work_->filePath(QStringLiteral("reference"));
        // An empty Fault arms nothing, so the size passed along is of no account.
        const Outcome outcome = write(writer, path, {}, 0);
        QVERIFY2(outcome.ok, qPrintable(writer + QStringLiteral(": ") + outcome.message));
        expected_.insert(writer, FileBytes(path));
        QVERIFY(expected_.value(writer).size() > 222);
        // All writers share this path; removing the file makes the next one start from a missing
        // target too.
        QFile::remove(path);
    }
}

QString TestWriteFaults::nullDevice() {
    if (::geteuid() != 0)
        return QStringLiteral("/dev/null");
    // Kept in the shared fixtures folder, so the node is made once and found again by later rows.
    // The canonical path is also what the link test expects to read back from its link.
    const QString node = QFileInfo(fixtures_.path()).canonicalFilePath() + QStringLiteral("/null");
    // Character device 1, 3 is the null device on Linux. Only root may make such a node, which is
    // why this branch is reached by root alone.
    if (!QFileInfo::exists(node) &&
        ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        qFatal("cannot make a null device node for the test");
    return node;
}

void TestWriteFaults::init() {
    // Assigning a new folder deletes the one of the test before, with everything in it.
    work_ = std::make_unique<QTemporaryDir>();
    buildTemp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid() && buildTemp_->isValid());
    // Set again for each test, because the link test points it at another folder.
    faultFolder_ = work_->path();
}

// Runs after a failed check as well, so it has to undo whatever a test that stopped half way left
// behind.
void TestWriteFaults::cleanup() {
    // Comes first, so that the clean-up below and the removal of the folders do not meet a fault
    // still armed.
    vellaro_fault_disarm();
    if (work_)
        QFile::setPermissions(work_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    // With TMPDIR left at the old work folder, the next init() would create its folder inside that
    // one and then delete both.
    qunsetenv("TMPDIR");
    qunsetenv("SOURCE_DATE_EPOCH");
}

// Does nothing for an empty Fault. Both calls carry the folder's prefix, so work on other files
// goes on as usual. runCli() makes the same choice for the companion, and the two must stay in
// step.
void TestWriteFaults::arm(const Fault& fault, qint64 size) {
    if (fault.room != Room::None)
        vellaro_fault_room(roomFor(fault.room, size), qPrintable(prefix()));
    else if (fault.nth > 0)
        vellaro_fault_arm(fault.op, fault.nth, fault.error, qPrintable(prefix()));
}

Outcome TestWriteFaults::runCli(const QStringList& arguments, const Fault& fault, qint64 size) {
    QProcess process;
    // A copy: the changes reach the companion only, never this process or later tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An address that leads nowhere keeps the companion off the session bus of whoever runs the
    // tests.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/vellaro-test-bus"));
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(Epoch));
    // The page is built aside, so that only the copy to the output meets the fault.
    environment.insert(QStringLiteral("TMPDIR"), buildTemp_->path());
    // The loader puts the shim in front of the C library in the companion, where this process
    // cannot arm it by a call; the fault goes along as text in VELLARO_FAULT, such as
    // "fsync:1:EIO:" or "room:0:ENOSPC:" followed by the folder.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELLARO_FAULT_PRELOAD));
    if (fault.room != Room::None)
        environment.insert(
            QStringLiteral("VELLARO_FAULT"),
            QStringLiteral("room:%1:ENOSPC:%2").arg(roomFor(fault.room, size)).arg(prefix()));
    else if (fault.nth > 0)
        environment.insert(QStringLiteral("VELLARO_FAULT"), QStringLiteral("%1:%2:%3:%4")
                                                                .arg(opName(fault.op))
                                                                .arg(fault.nth)
                                                                .arg(errorName(fault.error))
                                                                .arg(prefix()));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(fixtures_.path());
    process.start(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli"), arguments);
    // A companion that hangs for a minute or crashes is told apart from one that reports an error:
    // its message holds neither path nor reason, so the checks on the text fail.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {false, QStringLiteral("the companion did not end normally")};
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // 0 is success and 1 a failure the companion reported itself. Any other status is put into the
    // message, where a failing check will show it.
    if (process.exitCode() != 0 && process.exitCode() != 1)
        return {false, QStringLiteral("exit status %1: %2").arg(process.exitCode()).arg(err)};
    return {process.exitCode() == 0, err};
}

Outcome TestWriteFaults::write(const QString& writer, const QString& path, const Fault& fault,
                               qint64 size) {
    if (writer == QLatin1String("convert"))
        return runCli({QStringLiteral("convert"), source_, path}, fault, size);
    if (writer == QLatin1String("build --output"))
        return runCli({QStringLiteral("build"), source_, QStringLiteral("--page"),
                       QString::number(PageId), QStringLiteral("--output"), path},
                      fault, size);
    Outcome outcome;
    if (writer == QLatin1String("compilation")) {
        // Built before the fault is armed, so that the save alone runs under it.
        const StructureTable table = compilationOf(30);
        arm(fault, size);
        outcome.ok = SaveCompilation(table, path, nullptr, &outcome.message);
    } else if (writer == QLatin1String("helper")) {
        arm(fault, size);
        outcome.ok =
            WriteFileSafely(path, QByteArray("0123456789abcdef").repeated(300), &outcome.message);
    }
    // Must happen before returning, since callers read the target and list the folder next.
    vellaro_fault_disarm();
    return outcome;
}

void TestWriteFaults::everyWriterKeepsThePreviousFile_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("namesPath");

    // The reasons are taken from the system at run time, not written out, so they match its own
    // wording.
    const QString full = qt_error_string(ENOSPC);
    const QString io = qt_error_string(EIO);
    for (const QString& writer : Writers) {
        // The helper only gives the reason; its callers name the path.
        const bool namesPath = writer != QLatin1String("helper");
        const QByteArray w = writer.toLatin1();
        // The fault's values are filled in by position: a row with three of them leaves room at
        // None and fails a numbered call, while a row with a room has nth 0.
        auto row = [&](const char* name, const Fault& fault, const QString& reason) {
            QTest::addRow("%s: %s", w.constData(), name) << writer << fault << reason << namesPath;
        };
        row("disk full at the first byte", {VELLARO_FAULT_ROOM, 0, ENOSPC, Room::FirstByte}, full);
        row("disk full at the second byte", {VELLARO_FAULT_ROOM, 0, ENOSPC, Room::SecondByte},
            full);
        row("disk full half way", {VELLARO_FAULT_ROOM, 0, ENOSPC, Room::Half}, full);
        row("disk full at the last byte", {VELLARO_FAULT_ROOM, 0, ENOSPC, Room::LastByte}, full);
        row("first write fails with EIO", {VELLARO_FAULT_WRITE, 1, EIO}, io);
        // A failed sync must count as a failed write even though every byte was accepted before
        // it; the same goes for the close and the rename in the rows below.
        row("sync fails with EIO", {VELLARO_FAULT_FSYNC, 1, EIO}, io);
        row("sync fails with ENOSPC", {VELLARO_FAULT_FSYNC, 1, ENOSPC}, full);
        row("final close fails with EIO", {VELLARO_FAULT_CLOSE, 1, EIO}, io);
        row("rename fails with EIO", {VELLARO_FAULT_RENAME, 1, EIO}, io);
        row("read-only folder", {VELLARO_FAULT_OPEN, 1, EACCES}, qt_error_string(EACCES));
        row("read-only file system", {VELLARO_FAULT_OPEN, 1, EROFS}, qt_error_string(EROFS));
    }
}

void TestWriteFaults::everyWriterKeepsThePreviousFile() {
    QFETCH(QString, writer);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    QFETCH(bool, namesPath);
    const QString target = work_->filePath(QStringLiteral("target file.out"));
    WriteFixture(target, PreviousBytes);
    // Taken with the target already in place, so afterwards one extra entry means a temporary file
    // left behind and one fewer a lost target.
    const QStringList before = entriesOf(work_->path());
    // For this row the folder really loses its write permission as well. Root is not held back by
    // permissions, so there the shim's EACCES alone makes the write fail.
    const bool readOnlyFolder = fault.op == VELLARO_FAULT_OPEN && fault.error == EACCES;
    if (readOnlyFolder)
        QVERIFY(
            QFile::setPermissions(work_->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const qint64 size = expected_.value(writer).size();
    const Outcome failed = write(writer, target, fault, size);
    QVERIFY2(!failed.ok, "reported success");
    // A second write after the one that failed may be the one that meets the fault, when the
    // whole file went in a single call; either way the system's words are given.
    if (!reason.isEmpty())
        QVERIFY2(failed.message.contains(reason), qPrintable(failed.message));
    else
        QVERIFY2(!failed.message.contains(QStringLiteral("Unknown error")),
                 qPrintable(failed.message));
    if (namesPath)
        QVERIFY2(failed.message.contains(target), qPrintable(failed.message));
    // The old contents must still be there whole: neither cut short nor mixed with new bytes.
    QCOMPARE(checksum(FileBytes(target)), checksum(PreviousBytes));
    QCOMPARE(entriesOf(work_->path()), before);

    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(work_->path(), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner));
    // The same writer on the same path without a fault: nothing the failure left, such as a lock
    // or a temporary file, may stand in its way.
    const Outcome later = write(writer, target, {}, size);
    QVERIFY2(later.ok, qPrintable(later.message));
    QCOMPARE(checksum(FileBytes(target)), checksum(expected_.value(writer)));
    QCOMPARE(entriesOf(work_->path()), before);

    // A disk with room for exactly the file is enough, and for the lock beside it that a
    // command writing a compilation holds while it runs (a process Id and two names).
    if (fault.room == Room::LastByte) {
        // The write just above replaced the target, so the old contents are put back for one more
        // replacement.
        WriteFixture(target, PreviousBytes);
        // The conversion also writes its lock file on the full disk, so it gets 512 bytes more;
        // the others get exactly the size of the file.
        const qint64 lockRoom = writer == QLatin1String("convert") ? 512 : 0;
        // Room::All hands the size through unchanged, so the sum passed here is the room itself:
        // 4800 bytes for the helper's 4800-byte file. One byte less was the failing case above.
        const Outcome exact =
            write(writer, target, {VELLARO_FAULT_ROOM, 0, ENOSPC, Room::All}, size + lockRoom);
        QVERIFY2(exact.ok, qPrintable(exact.message));
        QCOMPARE(checksum(FileBytes(target)), checksum(expected_.value(writer)));
    }
}

// kind selects the setup in the test and mostly serves as the target's name too. The first four
// kinds expect the program's own words, the last two the system's.
void TestWriteFaults::targetsThatAreNoRegularFileAreRefused_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const QString& writer : Writers) {
        const QByteArray w = writer.toLatin1();
        QTest::addRow("%s: FIFO", w.constData()) << writer << "fifo"
                                                 << "Not a regular file";
        QTest::addRow("%s: null device", w.constData()) << writer << "device"
                                                        << "Not a regular file";
        QTest::addRow("%s: link to the null device", w.constData()) << writer << "device link"
                                                                    << "Not a regular file";
        QTest::addRow("%s: socket", w.constData()) << writer << "socket"
                                                   << "Not a regular file";
        QTest::addRow("%s: directory", w.constData())
            << writer << "directory" << qt_error_string(EISDIR);
        QTest::addRow("%s: missing folder", w.constData())
            << writer << "missing folder" << qt_error_string(ENOENT);
    }
}

void TestWriteFaults::targetsThatAreNoRegularFileAreRefused() {
    QFETCH(QString, writer);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString target = work_->filePath(kind);
    int socket = -1;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // This target lies outside the work folder, so the listing below cannot show a change to
        // it; the refusal and its reason are the check.
        target = nullDevice();
    } else if (kind == QLatin1String("device link")) {
        QVERIFY(QFile::link(nullDevice(), target));
    } else if (kind == QLatin1String("socket")) {
        socket = bindSocket(target);
        QVERIFY(socket >= 0);
    } else if (kind == QLatin1String("directory")) {
        // The entry inside lets the test see afterwards that the directory was neither emptied nor
        // replaced.
        QVERIFY(QDir(work_->path()).mkpath(kind + QStringLiteral("/inside")));
    } else {
        // The folder "missing" is never created, and the listing afterwards also shows that the
        // writer did not make it.
        target = work_->filePath(QStringLiteral("missing/out.vl"));
    }
    // Taken after the setup, so the special file itself is part of what must stay.
    const QStringList before = entriesOf(work_->path());

    // A FIFO without a reader would block a writer that opened it; the test must not hang.
    const Outcome outcome = write(writer, target, {}, 0);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message));
    QCOMPARE(entriesOf(work_->path()), before);
    if (kind == QLatin1String("directory"))
        QCOMPARE(entriesOf(target), QStringList{QStringLiteral("inside")});
    if (kind == QLatin1String("device link"))
        QCOMPARE(QFileInfo(target).symLinkTarget(), nullDevice());
    if (socket >= 0)
        ::close(socket);
}

void TestWriteFaults::linksAreWrittenThrough_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("otherFileSystem");
    for (const QString& writer : Writers) {
        const QByteArray w = writer.toLatin1();
        QTest::addRow("%s: link in the same folder", w.constData()) << writer << false;
        QTest::addRow("%s: link to another file system", w.constData()) << writer << true;
    }
}

// The link stays a link and the file it names gets the bytes; a failure on the way leaves both
// as they were. The temporary file lives beside the named file, so the rename never crosses file
// systems, even when the link and the file are on different ones.
void TestWriteFaults::linksAreWrittenThrough() {
    QFETCH(QString, writer);
    QFETCH(bool, otherFileSystem);
    // Declared out here so that the second folder lasts until the end of the test and is removed
    // even when a check fails.
    std::unique_ptr<QTemporaryDir> other;
    QString targetFolder = work_->filePath(QStringLiteral("real"));
    if (otherFileSystem) {
        // /dev/shm is usually a memory file system apart from the temporary folder. Where it
        // cannot be written, the row is skipped, not failed.
        if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            QSKIP("no /dev/shm here");
        other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vellaro-XXXXXX"));
        QVERIFY(other->isValid());
        targetFolder = other->path();
    } else {
        QVERIFY(QDir(work_->path()).mkdir(QStringLiteral("real")));
    }
    const QString real = QDir(targetFolder).filePath(QStringLiteral("site.vl"));
    const QString link = work_->filePath(QStringLiteral("link.vl"));
    WriteFixture(real, PreviousBytes);
    QVERIFY(QFile::link(real, link));
    // Lists the named file's folder, not the link's: that is where a leftover temporary file would
    // be.
    const QStringList before = entriesOf(targetFolder);

    // The fault sits where the bytes go: the folder of the named file.
    faultFolder_ = targetFolder;
    const qint64 size = expected_.value(writer).size();
    // The path given is the link, while the room is limited in the folder of the real file, so
    // this fails only if the bytes are truly written over there.
    const Outcome failed = write(writer, link, {VELLARO_FAULT_ROOM, 0, ENOSPC, Room::Half}, size);
    QVERIFY(!failed.ok);
    QVERIFY2(failed.message.contains(qt_error_string(ENOSPC)), qPrintable(failed.message));
    QCOMPARE(checksum(FileBytes(real)), checksum(PreviousBytes));
    QCOMPARE(entriesOf(targetFolder), before);
    QVERIFY(QFileInfo(link).isSymLink());

    const Outcome written = write(writer, link, {}, size);
    QVERIFY2(written.ok, qPrintable(written.message));
    // A writer that renamed its temporary file over the path it was given would have turned the
    // link into a plain file and left the real one with its old contents.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    QCOMPARE(checksum(FileBytes(real)), checksum(expected_.value(writer)));
    QCOMPARE(entriesOf(targetFolder), before);
}

void TestWriteFaults::fullDiskInTheMiddleOfManyMegabytes_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addRow("disk full half way") << Fault{VELLARO_FAULT_ROOM, 0, ENOSPC, Room::Half};
    QTest::addRow("disk full at the last byte")
        << Fault{VELLARO_FAULT_ROOM, 0, ENOSPC, Room::LastByte};
    // Needs a save that makes at least three write calls, so that part of the file is already out
    // when the failure comes.
    QTest::addRow("third write fails") << Fault{VELLARO_FAULT_WRITE, 3, EIO};
    QTest::addRow("sync fails") << Fault{VELLARO_FAULT_FSYNC, 1, ENOSPC};
}

void TestWriteFaults::fullDiskInTheMiddleOfManyMegabytes() {
    QFETCH(Fault, fault);
    const StructureTable big = compilationOf(5000);
    const QString target = work_->filePath(QStringLiteral("big.vl"));
    WriteFixture(target, PreviousBytes);
    QString message;
    // A trial save without a fault, to learn the size from which the full disk is placed.
    QVERIFY2(SaveCompilation(big, work_->filePath(QStringLiteral("size.vl")), nullptr, &message),
             qPrintable(message));
    const qint64 size = QFileInfo(work_->filePath(QStringLiteral("size.vl"))).size();
    // Guards the point of this test: should the table become more compact, the failures would no
    // longer fall in the middle of megabytes.
    QVERIFY(size > 4 * 1024 * 1024);
    // Removed before the listing is taken, so that it holds the target alone.
    QFile::remove(work_->filePath(QStringLiteral("size.vl")));
    const QStringList before = entriesOf(work_->path());

    arm(fault, size);
    QVERIFY(!SaveCompilation(big, target, nullptr, &message));
    vellaro_fault_disarm();
    QVERIFY2(message.contains(target), qPrintable(message));
    // For the rows with a room, arm() does not use the error; it is given in the data for this
    // check.
    QVERIFY2(message.contains(qt_error_string(fault.error)), qPrintable(message));
    QCOMPARE(checksum(FileBytes(target)), checksum(PreviousBytes));
    QCOMPARE(entriesOf(work_->path()), before);
    QVERIFY2(SaveCompilation(big, target, nullptr, &message), qPrintable(message));
    QCOMPARE(QFileInfo(target).size(), size);
}

void TestWriteFaults::builtPageFailsCleanly_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addRow("disk full at the first byte")
        << Fault{VELLARO_FAULT_ROOM, 0, ENOSPC, Room::FirstByte} << qt_error_string(ENOSPC);
    QTest::addRow("disk full at the last byte")
        << Fault{VELLARO_FAULT_ROOM, 0, ENOSPC, Room::LastByte} << qt_error_string(ENOSPC);
    QTest::addRow("write fails") << Fault{VELLARO_FAULT_WRITE, 1, EIO} << qt_error_string(EIO);
    QTest::addRow("sync fails") << Fault{VELLARO_FAULT_FSYNC, 1, EIO} << qt_error_string(EIO);
    QTest::addRow("close fails") << Fault{VELLARO_FAULT_CLOSE, 2, EIO} << qt_error_string(EIO);
}

// The built page is a new file in the temporary folder: a failure leaves only the empty file
// that reserved its name, as a written page would.
void TestWriteFaults::builtPageFailsCleanly() {
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    // Unlike in runCli(), the page itself is to be built in the folder where the faults apply.
    qputenv("TMPDIR", work_->path().toLocal8Bit());
    qputenv("SOURCE_DATE_EPOCH", Epoch);
    StructureTable table;
    QString message;
    // Loaded before the fault is armed, and from the fixtures, so only the build can fail.
    QVERIFY2(LoadCompilation(table, source_, FormatV12, nullptr, &message), qPrintable(message));
    const BuildResult reference = BuildPage(table, PageId, false);
    QVERIFY(reference.written());
    // The undisturbed page gives both the size for placing the full disk and the bytes the last
    // build must repeat.
    const QByteArray page = FileBytes(reference.outputFile);
    // Clears away the reference page and the program's own folder, so that the listing below shows
    // only what the failed build left.
    QDir(work_->path()).removeRecursively();
    // The folder has to be back before arm(), which needs it to work out the prefix.
    QVERIFY(QDir().mkpath(work_->path()));

    arm(fault, page.size());
    // The close that counts is the page's: the reservation is closed first.
    const BuildResult failed = BuildPage(table, PageId, false);
    vellaro_fault_disarm();
    QCOMPARE(failed.outcome, BuildResult::WriteFailed);
    QVERIFY2(failed.reason.contains(failed.outputFile), qPrintable(failed.reason));
    QVERIFY2(failed.reason.contains(reason), qPrintable(failed.reason));
    // The one entry left has the page's name without its last suffix: that is the reserved name.
    // No partly written page stands beside it.
    QCOMPARE(entriesOf(ProgramTempFolderIn(work_->path())),
             QStringList{QFileInfo(failed.outputFile).completeBaseName()});

    // The reservation left by the failure must not hinder a later build.
    const BuildResult later = BuildPage(table, PageId, false);
    QVERIFY(later.written());
    QCOMPARE(FileBytes(later.outputFile), page);
}

// A fresh name in a shared folder: a file or link already there is neither written through nor
// replaced nor removed.
void TestWriteFaults::newFileModeLeavesWhatIsThere() {
    const QString existing = work_->filePath(QStringLiteral("existing"));
    const QString elsewhere = work_->filePath(QStringLiteral("elsewhere"));
    const QString link = work_->filePath(QStringLiteral("planted link"));
    WriteFixture(existing, PreviousBytes);
    WriteFixture(elsewhere, PreviousBytes);
    QVERIFY(QFile::link(elsewhere, link));
    WriteOptions options;
    options.mode = WriteMode::CreateNew;
    // Both must be refused with the same reason. For the link this means the name itself counts as
    // taken, and the file it points to stays as it was.
    for (const QString& path : {existing, link}) {
        QString reason;
        QVERIFY(!WriteFileSafely(path, "new", &reason, options));
        QCOMPARE(reason, qt_error_string(EEXIST));
    }
    QCOMPARE(FileBytes(existing), PreviousBytes);
    QCOMPARE(FileBytes(elsewhere), PreviousBytes);
    QVERIFY(QFileInfo(link).isSymLink());

    const QString fresh = work_->filePath(QStringLiteral("fresh"));
    // Two of the nine bytes fit, so the new file has been started when the disk is full.
    vellaro_fault_room(2, qPrintable(prefix()));
    QString reason;
    QVERIFY(!WriteFileSafely(fresh, "new bytes", &reason, options));
    vellaro_fault_disarm();
    QCOMPARE(reason, qt_error_string(ENOSPC));
    // In this mode there is no earlier file to keep, so a failure must take the partial one away
    // again; otherwise the retry below would be refused because the name exists.
    QVERIFY(!QFileInfo::exists(fresh));
    QVERIFY2(WriteFileSafely(fresh, "new bytes", &reason, options), qPrintable(reason));
    QCOMPARE(FileBytes(fresh), QByteArray("new bytes"));
}

void TestWriteFaults::accessOfReplacedAndNewFiles() {
    const QString path = work_->filePath(QStringLiteral("private.vl"));
    WriteFixture(path, PreviousBytes);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QString reason;
    QVERIFY2(WriteFileSafely(path, "replaced", &reason), qPrintable(reason));
    // The mask drops the owner bits of Qt's flags, 0xF000, and keeps those for user, group and
    // others. The new contents must not have opened the file to anyone who could not read it
    // before.
    QCOMPARE(QFileInfo(path).permissions() & 0x0FFF,
             QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser));

    WriteOptions ownerOnly;
    // Applies to a name that does not exist yet; the replacement above passed no options and took
    // its access from the old file.
    ownerOnly.newFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString fresh = work_->filePath(QStringLiteral("fresh"));
    QVERIFY2(WriteFileSafely(fresh, "new", &reason, ownerOnly), qPrintable(reason));
    QCOMPARE(QFileInfo(fresh).permissions() & 0x0FFF,
             QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser));

    // A read-only file is not replaced behind the user's back (root may write anything).
    if (::geteuid() != 0) {
        // The folder still allows a rename over the file, so the refusal has to come from the
        // writer looking at the file's own permissions.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        QVERIFY(!WriteFileSafely(path, "again", &reason));
        QCOMPARE(reason, qt_error_string(EACCES));
        QCOMPARE(FileBytes(path), QByteArray("replaced"));
    }
}

// A caller that ignores one failed write cannot commit the rest; dropping the writer without a
// commit leaves nothing behind.
void TestWriteFaults::uncommittedWriteLeavesNothing() {
    const QString path = work_->filePath(QStringLiteral("out.vl"));
    WriteFixture(path, PreviousBytes);
    const QStringList before = entriesOf(work_->path());
    {
        SafeFileWriter writer(path);
        QVERIFY(writer.open(QIODevice::WriteOnly));
        QCOMPARE(writer.write("abc"), qint64(3));
        // While the writer is open its bytes are in exactly one extra file beside the target; the
        // end of the block destroys the writer and must remove it.
        QCOMPARE(entriesOf(work_->path()).size(), before.size() + 1);
    }
    QCOMPARE(FileBytes(path), PreviousBytes);
    QCOMPARE(entriesOf(work_->path()), before);

    SafeFileWriter writer(path);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    vellaro_fault_arm(VELLARO_FAULT_WRITE, 1, ENOSPC, qPrintable(prefix()));
    QCOMPARE(writer.write("lost"), qint64(-1));
    vellaro_fault_disarm();
    // The disk has room again, but the writer must go on refusing: accepting this would let a file
    // be committed with "lost" missing from it.
    QCOMPARE(writer.write("fits again"), qint64(-1));
    QVERIFY(!writer.commit());
    // The reason is still that of the first failure, although a write and a commit were refused
    // after it.
    QCOMPARE(writer.errorString(), qt_error_string(ENOSPC));
    QCOMPARE(FileBytes(path), PreviousBytes);
    // The writer is still alive here, so the failed commit itself has removed the temporary file,
    // without waiting for the destructor.
    QCOMPARE(entriesOf(work_->path()), before);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestWriteFaults)
#include "tst_write_faults.moc"
