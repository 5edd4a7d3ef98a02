/*
 * Builds compilation files byte by byte and checks what the readers make of them, in two layouts:
 * v1.2 with records of 222 bytes and v1.1 with records of 7204. A typical test joins a header and
 * some records, has load() write them to a numbered file and read it into a StructureTable, then
 * looks at records, counters and message. Many rows pin down refusals, where the table must end up
 * empty and the counters as they were. Others cover values spread over several records, passwords
 * from a secret store, and headers that could pass for the other layout.
 */
#include "compilation_file.h"
#include "compilation_reader.h"
#include "table_builder.h"
#include "vl_file_bytes.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <memory>

using namespace vellaro;
using namespace vellaro::test;

namespace {
const QByteArray PlainHeader = v12Header("VLRO,0,0,0,0,0");

// In a v1.1 header the counters lie in the attribute entries from 1 on, entry 0 being unused. An
// empty list leaves the entries as a new V11Record has them.
QByteArray v11HeaderBytes(const QByteArray& name, QList<qint32> counters) {
    V11Record header;
    header.Name = name;
    for (int k = 0; k < counters.size(); ++k)
        header.AttributeIds[k + 1] = counters.at(k);
    return header.bytes();
}
} // namespace

// Tests that need no special path go through load(), which writes the bytes to a new file by
// file(). Tests that check a message naming the file call file() themselves to learn its path.
// Neither reuses a file, so no test can read what another has written.
class TestCompilationFileRead : public QObject {
    Q_OBJECT
private slots:
    void header_data();
    void header();
    void refusedHeaderKeepsCounters();
    void missingFileIsReportedWithTheReason();
    void otherFormatNumbersReadNothing_data();
    void otherFormatNumbersReadNothing();
    void structureRecordsTakeTheirFields();
    void detailRecordsAttachToTheFirstRecordWithTheirId();
    void unknownCodesAreSkipped_data();
    void unknownCodesAreSkipped();
    void orphanAndLeadingContinuedValuesAreDropped();
    void valuesKeepSpacesBetweenTheirRecords();
    void textsReadOutliveTheirTable();
    void valuePiecesAreTrimmedAsAWhole_data();
    void valuePiecesAreTrimmedAsAWhole();
    void recordsAcrossReadBlocks_data();
    void recordsAcrossReadBlocks();
    void zeroRecordReadsAsEmptyCompilation();
    void partialLastRecordIsIgnored();
    void passwords();
    void v11Records();
    void v11Header_data();
    void v11Header();
    void otherVersionIsRefused_data();
    void otherVersionIsRefused();

private:
    QString file(const QByteArray& bytes);
    bool load(StructureTable& table, const QByteArray& bytes, int format = FormatV12,
              QString* message = nullptr, SecretStore* secrets = nullptr);
    QTemporaryDir dir_;
    // Counts the fixtures written so far. The directory is shared by all tests, and this number
    // keeps their names apart: f1.vl, f2.vl and so on.
    int files_ = 0;
};

QString TestCompilationFileRead::file(const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("f%1.vl").arg(++files_));
    // Ends the whole run when the file cannot be written, as QVERIFY returns without a value and
    // so does not fit a function that must return a path.
    if (!writeBytes(path, bytes))
        qFatal("cannot write the fixture");
    return path;
}

bool TestCompilationFileRead::load(StructureTable& table, const QByteArray& bytes, int format,
                                   QString* message, SecretStore* secrets) {
    QString ignored;
    // Returns the reader's own answer and does not check it, since many callers expect false. A
    // caller that passes no message pointer has the text put into a string that is dropped.
    return LoadCompilation(table, file(bytes), format, secrets, message ? message : &ignored);
}

// Two kinds of refusal are told apart by the reason column: left empty, the message about an
// unsupported version is expected; filled, the message about a file that cannot be opened, ending
// in that reason.
void TestCompilationFileRead::header_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<qint32>>("counters");
    QTest::addColumn<QString>("reason");
    const QList<qint32> none;
    // The five numbers after the magic word are sites, pages, items, attributes and item types, in
    // this order.
    QTest::newRow("version 2") << v12Header("VLRO,3,5,12,4,2") << true
                               << QList<qint32>{3, 5, 12, 4, 2} << "";
    QTest::newRow("version 1") << v12Header("VLRO,1,1,1,1,1", 1) << true
                               << QList<qint32>{1, 1, 1, 1, 1} << "";
    QTest::newRow("version 3") << v12Header("VLRO,1,1,1,1,1", 3) << false << none << "";
    // The version is checked against an upper limit: -7 passes as 1 and 2 do, while 3 in the row
    // above does not.
    QTest::newRow("version -7") << v12Header("VLRO,1,1,1,1,1", -7) << true
                                << QList<qint32>{1, 1, 1, 1, 1} << "";
    // The magic word may stand anywhere in the first field. The rows below show that its case
    // counts and that a later field does not do.
    QTest::newRow("magic inside") << v12Header("xVLROx,1,2,3,4,5") << true
                                  << QList<qint32>{1, 2, 3, 4, 5} << "";
    // Counters that are not there read as 0; they do not make the header invalid.
    QTest::newRow("magic alone") << v12Header("VLRO") << true << QList<qint32>{0, 0, 0, 0, 0} << "";
    // Each field is read as far as it makes a number: "7x" gives 7, "-2" is kept, the blank field
    // gives 0, then comes 4, and the missing fifth is 0.
    QTest::newRow("spaces and junk")
        << v12Header("  VLRO , 7x,-2, ,4") << true << QList<qint32>{7, -2, 0, 4, 0} << "";
    // Both ends of the 32-bit range are still accepted. The two overflow rows further down go one
    // past each end.
    QTest::newRow("lowest numbers") << v12Header("VLRO,-2147483648,2147483647") << true
                                    << QList<qint32>{-2147483648, 2147483647, 0, 0, 0} << "";
    QTest::newRow("lower case magic") << v12Header("vlro,1,2,3,4,5") << false << none << "";
    QTest::newRow("magic in field 2") << v12Header("x,VLRO") << false << none << "";
    QTest::newRow("blank header") << v12Header("") << false << none << "";
    QTest::newRow("empty file") << QByteArray() << false << none << "";
    // One byte less than a whole header record is treated like an empty file.
    QTest::newRow("short file") << PlainHeader.left(221) << false << none << "";
    QTest::newRow("number too large")
        << v12Header("VLRO,1,2147483648,3,4,5") << false << none << "Overflow";
    QTest::newRow("number too small")
        << v12Header("VLRO,1,2,3,4,-2147483649") << false << none << "Overflow";
}

void TestCompilationFileRead::header() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QList<qint32>, counters);
    QFETCH(QString, reason);
    StructureTable table;
    // A record from before the load. It has to be gone afterwards in the refused rows too, so the
    // table is cleared whatever the header turns out to be.
    addWithId(table, 9, StructKind::Compilation, 0);
    const QString path = file(bytes);
    // The text has to be replaced in every row: emptied when the file is accepted, or else filled
    // with the refusal.
    QString message = QStringLiteral("untouched");
    QCOMPARE(LoadCompilation(table, path, FormatV12, nullptr, &message), accepted);
    QCOMPARE(table.StructureCount(), 0);
    if (accepted) {
        QVERIFY(message.isEmpty());
        const KindCounters& c = table.counters;
        QCOMPARE((QList<qint32>{c.Sites, c.Pages, c.Items, c.Attributes, c.ItemTypes}), counters);
    } else if (reason.isEmpty()) {
        QCOMPARE(message, QStringLiteral("Unsupported file %1 version! Version is newer than the "
                                         "application supports.")
                              .arg(path));
    } else {
        QCOMPARE(message, QStringLiteral("Cannot open compilation file %1! Check if file has "
                                         "allow format. Error:%2")
                              .arg(path, reason));
    }
}

void TestCompilationFileRead::refusedHeaderKeepsCounters() {
    StructureTable table;
    table.counters = KindCounters{1, 2, 3, 4, 5};
    QVERIFY(!load(table, v12Header("VLRO,9,9,9,9,9", 3)));
    QCOMPARE(table.counters, (KindCounters{1, 2, 3, 4, 5}));
    // The first counter, 9, is fine and the second is too large. The counters are taken over
    // together or not at all, so the 9 must not show up either.
    QVERIFY(!load(table, v12Header("VLRO,9,99999999999,9,9,9")));
    QCOMPARE(table.counters, (KindCounters{1, 2, 3, 4, 5}));
    // This v1.1 header has counters but no magic word in its name.
    QVERIFY(!load(table, v11HeaderBytes("none", {9, 9, 9, 9, 9}), FormatV11));
    QCOMPARE(table.counters, (KindCounters{1, 2, 3, 4, 5}));
}

void TestCompilationFileRead::missingFileIsReportedWithTheReason() {
    StructureTable table;
    // Lets the count below show that the table is emptied even when the file cannot be opened.
    addWithId(table, 1, StructKind::Compilation, 0);
    const QString missing = dir_.filePath(QStringLiteral("absent.vl"));
    QString message;
    QVERIFY(!LoadCompilation(table, missing, FormatV12, nullptr, &message));
    QCOMPARE(message, QStringLiteral("Cannot open compilation file %1! Check if file has allow "
                                     "format. Error:No such file or directory")
                          .arg(missing));
    QCOMPARE(table.StructureCount(), 0);
    // Reading creates nothing.
    QVERIFY(!QFileInfo::exists(missing));
    // A directory exists but cannot be read as a file. What follows the fixed start of the message
    // is left open here.
    QVERIFY(!LoadCompilation(table, dir_.path(), FormatV11, nullptr, &message));
    QVERIFY2(message.startsWith(QStringLiteral("Cannot open compilation file ")),
             qPrintable(message));
    // This device exists and can be opened, but never comes to an end, so it must be turned down
    // before anything tries to read it whole.
    QVERIFY(!LoadCompilation(table, QStringLiteral("/dev/zero"), FormatV12, nullptr, &message));
    QVERIFY2(message.endsWith(QStringLiteral("Error:Not a regular file")), qPrintable(message));
}

void TestCompilationFileRead::otherFormatNumbersReadNothing_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("0") << 0;
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
}

void TestCompilationFileRead::otherFormatNumbersReadNothing() {
    QFETCH(int, format);
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0);
    table.counters = KindCounters{1, 1, 1, 1, 1};
    QString message = QStringLiteral("untouched");
    // Header and record are valid v1.2, so the format number alone stops the load. It fails
    // without a message: the table is emptied, the counters stay, and a caller that shows the
    // message has nothing to show.
    QVERIFY(!load(table, PlainHeader + v12Record(0, 1, 0, 0, "x", 0, 0), format, &message));
    QVERIFY(message.isEmpty());
    QCOMPARE(table.StructureCount(), 0);
    QCOMPARE(table.counters, (KindCounters{1, 1, 1, 1, 1}));
}

void TestCompilationFileRead::structureRecordsTakeTheirFields() {
    // The arguments of v12Record are the code, the Id, the parent's Id, a number, the text, the
    // continuation flag and the order. For codes 0 to 5 the code is the record's kind. The root is
    // given parent 77 and number 5 here to show that neither is taken.
    const QByteArray bytes = PlainHeader + v12Record(0, 1, 77, 5, "  Root  ", -1, 3) +
                             v12Record(3, 4, 2, 9, "\tItem\t ", 0, -8) +
                             v12Record(5, 6, 2, 9, "Attr", 0, 2);
    StructureTable table;
    QVERIFY(load(table, bytes));
    QCOMPARE(table.StructureCount(), 3);
    const StructRecord& root = table.record(1);
    QCOMPARE(root.Kind, qint32(StructKind::Compilation));
    QCOMPARE(root.Id, 1);
    QCOMPARE(root.ParentId, 0); // a root never has a parent
    QCOMPARE(root.TypeId, 0);
    QCOMPARE(root.Name, QStringLiteral("Root"));
    QCOMPARE(root.Order, 3);
    const StructRecord& item = table.record(2);
    QCOMPARE(item.Kind, qint32(StructKind::Item));
    QCOMPARE(item.ParentId, 2);
    QCOMPARE(item.TypeId, 9);
    // The one trailing space goes and the tabs stay, so this is not QString::trimmed(), which
    // would take the tabs as well.
    QCOMPARE(item.Name, QStringLiteral("\tItem\t")); // only spaces are removed
    QCOMPARE(item.Order, -8);
    QCOMPARE(table.record(3).TypeId, 0); // only Items take the number
}

void TestCompilationFileRead::detailRecordsAttachToTheFirstRecordWithTheirId() {
    // Two sites share Id 2. Both stay in the table, but host, port and user all go to the first,
    // so a lookup by Id decides the place and not the record read last. Code 12 takes the port
    // from the number field, which is why its text is ignored.
    QByteArray bytes = PlainHeader + v12Record(1, 2, 1, 0, "Site A", 0, 0) +
                       v12Record(1, 2, 1, 0, "Site B", 0, 0) +
                       v12Record(9, 2, 0, 0, " host ", 0, 0) +
                       v12Record(12, 2, 0, 2121, "ignored", 0, 0) +
                       v12Record(10, 2, 0, 0, "user", 0, 0) + v12Record(4, 4, 1, 0, "T", 0, 0) +
                       v12Record(6, 4, 0, 7, "", 0, 2) + v12Record(6, 4, 0, 3, "", 0, 1) +
                       v12Record(8, 4, 0, 0, "/t.html", 0, 0) + v12Record(13, 4, 0, 0, "tg", 0, 0) +
                       // Detail codes are taken whatever the kind of the record.
                       v12Record(12, 4, 0, 80, "", 0, 0);
    StructureTable table;
    QVERIFY(load(table, bytes));
    QCOMPARE(table.StructureCount(), 3);
    QCOMPARE(table.record(1).FtpTarget, QStringLiteral("host"));
    QCOMPARE(table.record(1).FtpPort, 2121);
    QCOMPARE(table.record(1).FtpUser, QStringLiteral("user"));
    QVERIFY(table.record(2).FtpTarget.isEmpty());
    // File order, whatever the Order fields say.
    QCOMPARE(table.record(3).AttributeIds, (QList<qint32>{7, 3}));
    QCOMPARE(table.record(3).Template, QStringLiteral("/t.html"));
    QCOMPARE(table.record(3).Tag, QStringLiteral("tg"));
    QCOMPARE(table.record(3).FtpPort, 80);
}

// Codes 0 to 5 start a record and 6 to 13 add a detail to one, so 14 is the first with no meaning.
// The lowest 32-bit number would catch a reader that turns the sign round before looking at the
// code.
void TestCompilationFileRead::unknownCodesAreSkipped_data() {
    QTest::addColumn<qint32>("code");
    QTest::newRow("14") << 14;
    QTest::newRow("1000") << 1000;
    QTest::newRow("-1") << -1;
    // Written as a difference because 2147483648 does not fit an int, and the minus sign is
    // applied to the literal after it has been read.
    QTest::newRow("lowest") << qint32(-2147483647 - 1);
}

void TestCompilationFileRead::unknownCodesAreSkipped() {
    QFETCH(qint32, code);
    // The tag follows the unknown record and must still reach attribute 3, so such a record is
    // passed over by its full length and does not end the reading.
    const QByteArray bytes = PlainHeader + v12Record(5, 3, 1, 0, "A", 0, 0) +
                             v12Record(code, 3, 1, 0, "junk", 0, 0) +
                             v12Record(13, 3, 1, 0, "tag", 0, 0);
    StructureTable table;
    QVERIFY(load(table, bytes));
    QCOMPARE(table.StructureCount(), 1);
    QCOMPARE(table.record(1).Name, QStringLiteral("A"));
    QCOMPARE(table.record(1).Tag, QStringLiteral("tag"));
}

void TestCompilationFileRead::orphanAndLeadingContinuedValuesAreDropped() {
    // Traced in order: the first value finds no item 3 yet and is dropped; "no value yet" wants to
    // continue a value where there is none and is dropped; "first" is kept; the empty piece adds
    // nothing to it; the last two name Ids that no record has. One value is left.
    const QByteArray bytes =
        PlainHeader + v12Record(7, 3, 1, 0, "before its item", 0, 1) +
        v12Record(3, 3, 1, 0, "Item", 0, 0) + v12Record(7, 3, 1, 0, "no value yet", -1, 1) +
        v12Record(7, 3, 1, 0, "first", 0, 1) +
        v12Record(7, 3, 1, 0, "", 1, 1) + // any non-zero flag continues
        v12Record(7, 8, 1, 0, "unknown item", 0, 1) + v12Record(7, 0, 1, 0, "id zero", 0, 1);
    StructureTable table;
    QVERIFY(load(table, bytes));
    QCOMPARE(table.StructureCount(), 1);
    QCOMPARE(table.record(1).Values, QStringList{QStringLiteral("first")});
}

void TestCompilationFileRead::valuesKeepSpacesBetweenTheirRecords() {
    // A text field holds 200 characters. This one ends in a space that fills it to the last place,
    // and the space belongs to the value since more text follows. The two spaces before "c" stay
    // for the same reason.
    const QByteArray a = QByteArray("a").repeated(199) + ' ';
    const QByteArray b = QByteArray("b").repeated(200);
    const QByteArray bytes =
        PlainHeader + v12Record(3, 3, 1, 0, "Item", 0, 0) + v12Record(7, 3, 1, 0, a, 0, 1) +
        v12Record(7, 3, 1, 0, b, -1, 1) + v12Record(7, 3, 1, 0, "  c", -1, 1) +
        v12Record(3, 4, 1, 0, "Other", 0, 0) + v12Record(7, 4, 1, 0, "  spaced  ", 0, 1) +
        v12Record(7, 3, 1, 0, "", 0, 2) +
        // A piece that arrives after another record still extends the last value.
        v12Record(7, 3, 1, 0, "late", -1, 2);
    StructureTable table;
    QVERIFY(load(table, bytes));
    const QString joined = QString::fromLatin1(a + b + "  c");
    QCOMPARE(table.record(1).Values, (QStringList{joined, QStringLiteral("late")}));
    QCOMPARE(table.record(2).Values, QStringList{QStringLiteral("spaced")});
}

void TestCompilationFileRead::textsReadOutliveTheirTable() {
    const QByteArray bytes =
        PlainHeader + v12Record(3, 3, 1, 0, "Item", 0, 0) + v12Record(7, 3, 1, 0, "first", 0, 1) +
        v12Record(7, 3, 1, 0, "second", 0, 2) + v12Record(7, 3, 1, 0, "third", 0, 3);
    // Held by pointer, so that the test can destroy the table and then look at the copies taken
    // from it.
    auto table = std::make_unique<StructureTable>();
    QVERIFY(load(*table, bytes));
    // A value changed in the table leaves the values read beside it as they were.
    QString& first = table->edit(1).Values[0];
    first.append(QStringLiteral(" and a long tail after it"));
    first[0] = QLatin1Char('F');
    QCOMPARE(table->record(1).Values,
             (QStringList{QStringLiteral("First and a long tail after it"),
                          QStringLiteral("second"), QStringLiteral("third")}));
    // Copies that leave the table (an undo step, the clipboard, another table) keep their text
    // when the table is gone.
    const QString name = table->record(1).Name;
    const QStringList values = table->record(1).Values;
    StructureTable other;
    StructRecord copy;
    copy.Id = 9;
    // A copy of the list may go on sharing its text with the table's record. That is fine as long
    // as the text keeps itself alive, which the checks after the reset put to the test.
    copy.Values = table->record(1).Values;
    other.AppendRecord(std::move(copy));
    // From here on, text that merely pointed into the table's memory would be read after it was
    // freed.
    table->ClearStructures();
    table.reset();
    QCOMPARE(name, QStringLiteral("Item"));
    QCOMPARE(values.at(1), QStringLiteral("second"));
    QCOMPARE(other.record(1).Values.at(2), QStringLiteral("third"));
    // The value in the other table and the one in the local list came from the same text. A change
    // to one must leave the other alone, as the last check confirms.
    other.edit(1).Values[2].append(u'!');
    QCOMPARE(other.record(1).Values.at(2), QStringLiteral("third!"));
    QCOMPARE(values.at(2), QStringLiteral("third"));
}

void TestCompilationFileRead::valuePiecesAreTrimmedAsAWhole_data() {
    // Each value's pieces go to records of item 3, one after the other; a piece that starts with
    // '+' continues the value. Item 4 gets a value between the pieces when asked by '|'.
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QString>("expected");
    const QByteArray spaces(200, ' ');
    // Fills a text field completely, so its 199 spaces are in the record as given and are not
    // added as padding.
    const QByteArray a = "a" + QByteArray(199, ' ');
    QTest::newRow("trailing spaces before a piece")
        << QList<QByteArray>{a, "+b"} << QString("a" + QString(199, ' ') + "b");
    // The first piece is blank but may not be dropped as an empty value: the next one continues
    // it, and trimming the two together leaves "x".
    QTest::newRow("spaces only, then text") << QList<QByteArray>{spaces, "+  x  "} << "x";
    // The lone "a" is padded to 200 characters in its record, which adds 199 spaces. With the 200
    // of the middle piece that makes the 399 expected.
    QTest::newRow("a piece of spaces inside")
        << QList<QByteArray>{"a", "+" + spaces, "+b"} << QString("a" + QString(399, ' ') + "b");
    // The same blank piece, now with nothing after it, is trailing space, and so is the padding of
    // the piece before. A reader therefore cannot decide on the spaces of a piece until it knows
    // whether more text follows.
    QTest::newRow("a piece of spaces at the end") << QList<QByteArray>{" a", "+" + spaces} << "a";
    QTest::newRow("empty pieces") << QList<QByteArray>{"", "+", "+  b"} << "b";
    // The value of item 4 comes in between, so the spaces still pending for item 3 have to be
    // remembered and must not be lost or given to item 4.
    QTest::newRow("another item's value between")
        << QList<QByteArray>{a, "|", "+b "} << QString("a" + QString(199, ' ') + "b");
    QTest::newRow("spaces inside a piece stay") << QList<QByteArray>{"  a  b  "} << "a  b";
    // The bytes are read as Windows-1252: 80 is the euro sign, 9f a capital Y with diaeresis, ff
    // the same letter in lower case. Read as Latin-1, the first two would become control
    // characters.
    QTest::newRow("high bytes") << QList<QByteArray>{"\x80 ", "+\x9f\xff"}
                                << QString(QChar(0x20AC)) + QString(199, ' ') + QChar(0x0178) +
                                       QChar(0xFF);
}

void TestCompilationFileRead::valuePiecesAreTrimmedAsAWhole() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QString, expected);
    QByteArray bytes =
        PlainHeader + v12Record(3, 3, 1, 0, "Item", 0, 0) + v12Record(3, 4, 1, 0, "Other", 0, 0);
    for (const QByteArray& piece : pieces) {
        // Turns the notation of the rows into records: "|" writes a value for item 4, a leading
        // "+" sets the continuation flag to -1, and anything else starts a new value of item 3.
        if (piece == "|")
            bytes += v12Record(7, 4, 1, 0, "  between  ", 0, 1);
        else if (piece.startsWith('+'))
            bytes += v12Record(7, 3, 1, 0, piece.mid(1), -1, 1);
        else
            bytes += v12Record(7, 3, 1, 0, piece, 0, 1);
    }
    StructureTable table;
    QVERIFY(load(table, bytes));
    // Compares the whole list, so pieces that wrongly became values of their own fail the test as
    // well.
    QCOMPARE(table.record(1).Values, QStringList{expected});
}

namespace {
// Hands its data out in small, uneven reads, as a pipe or a slow disk may.
class TrickleDevice : public QIODevice {
public:
    explicit TrickleDevice(QByteArray data, qint64 step) : data_(std::move(data)), step_(step) {
        open(QIODevice::ReadOnly);
    }
    // Makes QIODevice treat the data as a stream, so the reader can neither seek nor learn the
    // size beforehand.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 maxSize) override {
        // The remainder keeps the reads from all being equally long: with a step of 1000 the first
        // gives 1000 bytes, the next starts at 1000 and gives 1006, the one after starts at 2006
        // and gives 1004. At the end of the data the result is 0.
        const qint64 n = std::min({maxSize, step_ + (at_ % 7), qint64(data_.size()) - at_});
        std::memcpy(out, data_.constData() + at_, static_cast<std::size_t>(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 step_;
    qint64 at_ = 0;
};
} // namespace

void TestCompilationFileRead::recordsAcrossReadBlocks_data() {
    QTest::addColumn<qint64>("step");
    // Step 0 stands for loading the bytes from a file by LoadCompilation. The other rows give them
    // to ReadCompilationV12 through a TrickleDevice.
    QTest::newRow("whole file") << qint64(0);
    QTest::newRow("reads of about 1000 bytes") << qint64(1000);
    QTest::newRow("reads of about 100 bytes") << qint64(100);
}

void TestCompilationFileRead::recordsAcrossReadBlocks() {
    QFETCH(qint64, step);
    // Enough records that blocks of any size up to 1 MB end inside a record, and inside values
    // that take several records.
    constexpr int Items = 2000;
    QByteArray bytes = PlainHeader;
    QList<QStringList> expected;
    for (int i = 0; i < Items; ++i) {
        const qint32 id = i + 1;
        bytes += v12Record(3, id, 0, 0, "Item " + QByteArray::number(i), 0, i);
        const QByteArray number = QByteArray::number(i);
        // For item 7 this is "7" and 199 spaces, "7" and 200 spaces, then "end". Cut after 200 and
        // 400 characters, it leaves " end" as the third piece, so spaces fall on both sides of a
        // cut and all of them must survive.
        const QByteArray longValue =
            number + QByteArray(200 - number.size(), ' ') + number + QByteArray(200, ' ') + "end";
        // The leading space is to be trimmed, so the expected text is the bare number.
        bytes += v12Record(7, id, 0, 0, " " + number, 0, 1);
        bytes += v12Record(7, id, 0, 0, longValue.left(200), 0, 2);
        bytes += v12Record(7, id, 0, 0, longValue.mid(200, 200), -1, 2);
        bytes += v12Record(7, id, 0, 0, longValue.mid(400), -1, 2);
        expected.append({QString::fromLatin1(number), QString::fromLatin1(longValue)});
    }
    StructureTable table;
    if (step == 0) {
        QVERIFY(load(table, bytes));
    } else {
        TrickleDevice device(bytes, step);
        // This reader gets a device and no path, so it reports a status where LoadCompilation
        // gives a message about the file.
        QCOMPARE(ReadCompilationV12(device, table).status, ReadOutcome::Read);
    }
    QCOMPARE(table.StructureCount(), Items);
    for (int i = 0; i < Items; ++i) {
        // The items were written in ascending order, so record i + 1 is item i; a record lost or
        // read twice at the edge of a block would shift all that follow.
        QCOMPARE(table.record(i + 1).Name, QStringLiteral("Item %1").arg(i));
        QCOMPARE(table.record(i + 1).Values, expected.at(i));
    }
}

void TestCompilationFileRead::zeroRecordReadsAsEmptyCompilation() {
    // Code 0 is the kind of a compilation, so a record of zero bytes counts as one, with Id 0. Its
    // name keeps all 200 characters because a zero byte is not a space and is not trimmed.
    const QByteArray zeros(222, '\0');
    StructureTable table;
    QVERIFY(load(table, PlainHeader + zeros));
    QCOMPARE(table.StructureCount(), 1);
    const StructRecord& r = table.record(1);
    QCOMPARE(r.Kind, qint32(StructKind::Compilation));
    QCOMPARE(r.Id, 0);
    QCOMPARE(r.ParentId, 0);
    QCOMPARE(r.Order, 0);
    QCOMPARE(r.Name, QString(200, QChar(0)));

    const QString out = dir_.filePath(QStringLiteral("zeros-out.vl"));
    QString message;
    QVERIFY2(SaveCompilation(table, out, nullptr, &message), qPrintable(message));
    // Saving must give back the same bytes, so the zeros in the name are written as zeros and do
    // not turn into spaces.
    QCOMPARE(readBytes(out), PlainHeader + zeros);
}

void TestCompilationFileRead::partialLastRecordIsIgnored() {
    // The site is one byte short of a full record. It is left out without a word, and the load
    // still succeeds.
    const QByteArray bytes =
        PlainHeader + v12Record(0, 1, 0, 0, "R", 0, 0) + v12Record(1, 2, 1, 0, "S", 0, 0).left(221);
    StructureTable table;
    QVERIFY(load(table, bytes));
    QCOMPARE(idsInOrder(table), QList<qint32>{1});
}

void TestCompilationFileRead::passwords() {
    // A password record with text holds the password itself, while a blank one says that the
    // secret store may have it. There are four cases: site 2 with text, sites 3 and 4 blank, and
    // attribute 5 blank as well.
    const QByteArray bytes =
        PlainHeader + v12Record(1, 2, 1, 0, "Plain", 0, 0) +
        v12Record(11, 2, 1, 0, " pass word ", 0, 0) + v12Record(1, 3, 1, 0, "Stored", 0, 0) +
        v12Record(11, 3, 1, 0, "", 0, 0) + v12Record(1, 4, 1, 0, "Nothing stored", 0, 0) +
        v12Record(11, 4, 1, 0, "", 0, 0) + v12Record(5, 5, 1, 0, "Not a site", 0, 0) +
        v12Record(11, 5, 1, 0, "", 0, 0);
    const QString path = file(bytes);
    // The key names the file by its canonical path, whichever way it is reached.
    const QString link = dir_.filePath(QStringLiteral("link.vl"));
    QVERIFY(QFile::link(path, link));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A key is the canonical path, "#" and the record's Id. Site 2 has an entry too, to show that
    // the file's text goes first, and the entry for site 4 lies under the link's path, where a
    // correct lookup does not find it.
    MemorySecretStore secrets;
    secrets.write(canonical + QStringLiteral("#2"), QStringLiteral("from store"));
    secrets.write(canonical + QStringLiteral("#3"), QStringLiteral("kept"));
    secrets.write(canonical + QStringLiteral("#5"), QStringLiteral("not for attributes"));
    secrets.write(link + QStringLiteral("#4"), QStringLiteral("wrong key"));

    StructureTable table;
    QString message;
    // Opened through the link, so the reader has to resolve the path before it asks the store.
    QVERIFY(LoadCompilation(table, link, FormatV12, &secrets, &message));
    QCOMPARE(table.record(1).FtpPassword, QStringLiteral("pass word"));
    QCOMPARE(table.record(2).FtpPassword, QStringLiteral("kept"));
    QVERIFY(table.record(3).FtpPassword.isEmpty());
    QVERIFY(table.record(4).FtpPassword.isEmpty());
    // The same file without a store: the blank record leaves site 3 with no password, and the load
    // still succeeds.
    QVERIFY(LoadCompilation(table, link, FormatV12, nullptr, &message));
    QVERIFY(table.record(2).FtpPassword.isEmpty());
}

void TestCompilationFileRead::v11Records() {
    // A v1.1 item does not say how many values it has; its type's attribute list does. This item
    // comes ahead of type 4 in the file, so the count is not known when it is read, and "early" is
    // lost while the type's Id is kept.
    V11Record item; // stored before its type: no values
    item.Id = 5;
    item.ParentId = 3;
    item.TypeId = 4;
    item.Kind = StructKind::Item;
    item.Values[1] = "early";
    V11Record type;
    type.Id = 4;
    type.ParentId = 3;
    type.Kind = StructKind::ItemType;
    type.Name = "  Type  ";
    type.Template = " /t/item.html ";
    type.Tag = "ttag";
    // The list starts at entry 1 and ends at the first 0. So 99 is skipped, 3 and 5 are taken, and
    // the 7 behind the 0 is not reached.
    type.AttributeIds[0] = 99; // entry 0 is not used
    type.AttributeIds[1] = 3;
    type.AttributeIds[2] = 5;
    type.AttributeIds[3] = 0;
    type.AttributeIds[4] = 7;
    type.Order = 12;
    // Refers to type 4 like the first item but follows it in the file. The type lists two
    // attributes, so entries 1 and 2 are taken, while "entry zero" and "three" are not.
    V11Record later = item;
    later.Id = 6;
    later.Name = "Later";
    later.Values[0] = "entry zero";
    later.Values[1] = "  one  ";
    later.Values[2] = "two";
    later.Values[3] = "three";
    V11Record site;
    site.Id = 2;
    site.ParentId = 1;
    site.Kind = StructKind::Site;
    site.FtpTarget = "ftp.example.org";
    site.FtpUser = "anna";
    site.FtpPassword = "pw";
    site.FtpPort = 21;
    site.Unused = 77;
    // Uses all ten entries, so no 0 ends the list and the reader has to stop by itself after entry
    // 10.
    V11Record full = type;
    full.Id = 8;
    for (int k = 1; k <= 10; ++k)
        full.AttributeIds[k] = 100 + k;
    // Belongs to the full type, so it takes ten values. Each holds the number of its entry, which
    // shows that entry 0 is left out and that none is shifted.
    V11Record fullItem = item;
    fullItem.Id = 9;
    fullItem.TypeId = 8;
    for (int k = 0; k <= 10; ++k)
        fullItem.Values[k] = QByteArray::number(k);

    // The order of the records is part of the test: the first item precedes its type and the
    // second follows it. The last 100 bytes are the start of a record that is not complete, and
    // must be ignored.
    const QByteArray bytes = v11HeaderBytes("  VLRO  ", {1, 2, 3, 4, 5}) + item.bytes() +
                             type.bytes() + later.bytes() + site.bytes() + full.bytes() +
                             fullItem.bytes() + QByteArray(100, 'x');
    StructureTable table;
    QString message;
    QVERIFY2(load(table, bytes, FormatV11, &message), qPrintable(message));
    QCOMPARE(table.counters, (KindCounters{1, 2, 3, 4, 5}));
    QCOMPARE(idsInOrder(table), (QList<qint32>{5, 4, 6, 2, 8, 9}));
    QVERIFY(table.record(1).Values.isEmpty());
    QCOMPARE(table.record(1).TypeId, 4);
    const StructRecord& t = table.record(2);
    QCOMPARE(t.AttributeIds, (QList<qint32>{3, 5}));
    QCOMPARE(t.Name, QStringLiteral("Type"));
    QCOMPARE(t.Template, QStringLiteral("/t/item.html"));
    QCOMPARE(t.Tag, QStringLiteral("ttag"));
    QCOMPARE(t.Order, 12);
    QCOMPARE(t.Kind, qint32(StructKind::ItemType));
    QCOMPARE(table.record(3).Values, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    const StructRecord& s = table.record(4);
    QCOMPARE(s.FtpTarget, QStringLiteral("ftp.example.org"));
    QCOMPARE(s.FtpUser, QStringLiteral("anna"));
    QCOMPARE(s.FtpPassword, QStringLiteral("pw"));
    QCOMPARE(s.FtpPort, 21);
    QCOMPARE(s.ParentId, 1);
    QCOMPARE(table.record(5).AttributeIds.size(), 10);
    QStringList ten;
    for (int k = 1; k <= 10; ++k)
        ten.append(QString::number(k));
    QCOMPARE(table.record(6).Values, ten);
}

void TestCompilationFileRead::v11Header_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("magic") << v11HeaderBytes("VLRO", {}) << true;
    // As in v1.2, the magic word may have other text around it.
    QTest::newRow("magic inside") << v11HeaderBytes("my VLRO file", {}) << true;
    QTest::newRow("no magic") << v11HeaderBytes("VLR O", {}) << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // A v1.1 record is 7204 bytes long, so this header lacks its last byte.
    QTest::newRow("short file") << v11HeaderBytes("VLRO", {}).left(7203) << false;
    // The magic word of a v1.2 header lies inside the v1.1 name field; read on, the rest of the
    // file would be garbage that a later save writes over the user's file.
    QTest::newRow("a v1.2 file") << PlainHeader + QByteArray(7000, ' ') << false;
}

void TestCompilationFileRead::v11Header() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    StructureTable table;
    const QString path = file(bytes);
    QString message;
    QCOMPARE(LoadCompilation(table, path, FormatV11, nullptr, &message), accepted);
    // None of the accepted files has a record after its header, so the table is empty in every
    // row.
    QCOMPARE(table.StructureCount(), 0);
    QCOMPARE(message, accepted ? QString()
                               : QStringLiteral("Unsupported file %1 version! Version is newer "
                                                "than the application supports.")
                                     .arg(path));
}

void TestCompilationFileRead::otherVersionIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("accepted");
    // With its header this makes 43 records, or 9546 bytes, and one more byte below. The 40 value
    // records form a single value, the first starting it and the others continuing it.
    QByteArray longV12 =
        PlainHeader + v12Record(0, 1, 0, 0, "Book", 0, 0) + v12Record(3, 2, 1, 0, "Item", 0, 1);
    for (int k = 0; k < 40; ++k)
        longV12 += v12Record(7, 2, 1, 0, QByteArray(200, 'v'), k == 0 ? 0 : -1, 1);
    // A partial last record, so that the header alone tells the version.
    longV12 += "x";
    // The file has to be longer than one v1.1 record. A shorter one would be refused as v1.1 for
    // its length, and the row would show nothing about the header.
    QVERIFY(longV12.size() > 7204);
    const QByteArray v11 = v11HeaderBytes("VLRO", {1, 0, 0, 0, 0});
    // Its name puts the magic word where a v1.2 header has it.
    const QByteArray v11MagicInside = v11HeaderBytes("my VLRO file", {}) + "x";

    QTest::newRow("v1.2 file as v1.1") << longV12 << FormatV11 << false;
    QTest::newRow("v1.2 file as v1.2") << longV12 << FormatV12 << true;
    QTest::newRow("v1.1 file with the magic inside as v1.2")
        << v11MagicInside << FormatV12 << false;
    QTest::newRow("v1.1 file with the magic inside as v1.1") << v11MagicInside << FormatV11 << true;
    // The header decides, not the length: a v1.1 header followed by what makes 33 v1.2
    // records is still a v1.1 file.
    QTest::newRow("v1.1 header, length of v1.2 records, as v1.1")
        << v11 + QByteArray(122, ' ') << FormatV11 << true;
    QTest::newRow("partial v1.1 record as v1.1") << v11 + QByteArray(100, ' ') << FormatV11 << true;
    // 31 whole v1.2 records and a partial one make 7204 bytes, one v1.1 record's length.
    QTest::newRow("v1.2 header, length of one v1.1 record, as v1.2")
        << PlainHeader + QByteArray(7204 - 222, ' ') << FormatV12 << true;
    // At 7205 bytes the length fits neither layout exactly, and the header alone has to carry the
    // decision.
    QTest::newRow("partial v1.2 record as v1.2")
        << PlainHeader + QByteArray(7204 - 222 + 1, ' ') << FormatV12 << true;
    // Headers that pass the v1.2 test without the signature every v1.2 writer leaves.
    const QByteArray codeFive = v12Record(5, 2, 0, 0, "VLRO,1,0,0,0,0", 0, 0);
    const QByteArray numberSet = v12Record(0, 2, 0, 77, "VLRO,1,0,0,0,0", 0, 0);
    // From the header alone, over one byte less than a v1.1 record and exactly one, to a v1.1
    // record with a v1.2 record behind it, and two v1.1 records. Asked for as v1.2, such a file is
    // accepted at each length.
    for (const int length : {222, 7204 - 1, 7204, 7204 + 222, 2 * 7204}) {
        QTest::addRow("non-zero code, %d bytes, as v1.2", length)
            << codeFive + QByteArray(length - 222, ' ') << FormatV12 << true;
        QTest::addRow("non-zero number, %d bytes, as v1.2", length)
            << numberSet + QByteArray(length - 222, ' ') << FormatV12 << true;
    }
    // Read as v1.1, such a header is plainly v1.2 only when the length is v1.2's alone.
    QTest::newRow("non-zero code, whole v1.2 records only, as v1.1")
        << codeFive + QByteArray(32 * 222, ' ') << FormatV11 << false;
    // At exactly 7204 bytes the file can be one v1.1 record, and without the usual signature
    // nothing speaks against it, so the v1.1 reader accepts.
    QTest::newRow("non-zero code, one v1.1 record, as v1.1")
        << codeFive + QByteArray(7204 - 222, ' ') << FormatV11 << true;
    // A file of a newer v1.2 version (header Id 3) is refused whichever reader is asked: the
    // v1.1 reader would take its header for a name and its records for garbage.
    const QByteArray newer = v12Record(0, 3, 0, 0, "VLRO,1,0,0,0,0", 0, 0);
    for (const int format : {FormatV12, FormatV11}) {
        QTest::addRow("newer version, one v1.1 record, format %d", format)
            << newer + QByteArray(7204 - 222, ' ') << format << false;
        // The long file from above with its header exchanged, so the records after it are good and
        // the version alone causes the refusal.
        QTest::addRow("newer version, whole v1.2 records, format %d", format)
            << newer + longV12.mid(222) << format << false;
    }
}

void TestCompilationFileRead::otherVersionIsRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(bool, accepted);
    StructureTable table;
    const QString path = file(bytes);
    QString message;
    QCOMPARE(LoadCompilation(table, path, format, nullptr, &message), accepted);
    if (accepted) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        // The accepted rows differ in how many records follow the header, so no count is checked
        // for them.
        return;
    }
    QCOMPARE(message, QStringLiteral("Unsupported file %1 version! Version is newer than the "
                                     "application supports.")
                          .arg(path));
    // A refusal has to come before any record is taken, as garbage left in the table could later
    // be saved over the user's file.
    QCOMPARE(table.StructureCount(), 0);
}

QTEST_GUILESS_MAIN(TestCompilationFileRead)
#include "tst_compilation_file_read.moc"
