/*
 * Drives the dump and convert commands through RunCli and judges them by exit status, standard
 * output, standard error and the bytes left on disk. Input files are built in memory, either as
 * v1.2 rows or as v1.1 records, and written to one temporary folder that the tests share. Convert
 * results are compared with what LoadCompilation and SaveCompilation make of the same input, so
 * the commands are held to the library's own reading and writing. Tests that have a _data partner
 * run once for each row it adds, and RunCli needs the built program that initTestCase looks for
 * first.
 */
#include "cli_run.h"
#include "compilation_file.h"
#include "table_builder.h"
#include "vl_file_bytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {
// Six rows that load as two records, the book with Id 1 and the site with Id 2. The rows that
// start with 9, 10, 11 and 12 repeat Id 2 and fill in the site's FTP server, user, password and
// port. The user row comes last, so its place among the others must not matter.
const QByteArray SmallFile =
    v12Header("VLRO,1,0,0,0,0") + v12Record(0, 1, 0, 0, "Book", 0, 0) +
    v12Record(1, 2, 1, 0, "Site", 0, 1) + v12Record(9, 2, 1, 0, "ftp.example.org", 0, 1) +
    v12Record(11, 2, 1, 0, "hunter2", 0, 1) + v12Record(12, 2, 1, 21, "", 0, 1) +
    v12Record(10, 2, 1, 0, "anna", 0, 1);
} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dumpPrintsTheCompilation();
    void dumpShowsEveryField();
    void exitStatuses_data();
    void exitStatuses();
    void convertWritesV12KeepingTheFilesPassword();
    void convertReportsAFailedWrite();
    void convertTellsOfAPasswordOnlyWhenNotStored_data();
    void convertTellsOfAPasswordOnlyWhenNotStored();
    void wrongFormatIsRefusedAndWritesNothing_data();
    void wrongFormatIsRefusedAndWritesNothing();

private:
    // Writes bytes under name in dir_ and returns the full path to hand to the command.
    QString fixture(const QString& name, const QByteArray& bytes);
    // Shared by the tests and removed with the test object. Several tests write small.vl with the
    // same bytes, so a new fixture with other contents needs a name of its own.
    QTemporaryDir dir_;
};

void TestCli::initTestCase() {
    // When this check fails Qt Test skips the remaining tests, so a program that was not built
    // gives one clear message and not a failure in each test. The directory is a macro holding a
    // string literal, which is joined with the path at compile time.
    QVERIFY2(QFileInfo(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli")).isExecutable(),
             "build the vellaro-cli target first");
}

QString TestCli::fixture(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    // QVERIFY returns without a value and so cannot stand in a function that returns a path. Going
    // on without the file would only give misleading failures later, so the run ends here.
    if (!writeBytes(path, bytes))
        qFatal("cannot write the fixture");
    return path;
}

void TestCli::dumpPrintsTheCompilation() {
    // No --format is given, so this also fixes that a file is read as v1.2 by default.
    const CliRun run =
        RunCli({QStringLiteral("dump"), fixture(QStringLiteral("small.vl"), SmallFile)});
    QCOMPARE(run.exitCode, 0);
    // The whole text is compared, which fixes the order of the keys, the spacing and the final
    // line break as well as the values.
    const QString expected = QStringLiteral(
        "{\n"
        "  \"counters\": {\"sites\": 1, \"pages\": 0, \"items\": 0, \"attributes\": 0, "
        "\"itemTypes\": 0},\n"
        "  \"records\": [\n"
        "    {\"id\": 1, \"parentId\": 0, \"typeId\": 0, \"kind\": 0, \"name\": \"Book\", "
        "\"template\": \"\", \"ftpTarget\": \"\", \"ftpUser\": \"\", \"ftpPort\": 0, "
        "\"attributeIds\": [], \"values\": [], \"tag\": \"\", \"order\": 0, \"hasPassword\": "
        "false},\n"
        "    {\"id\": 2, \"parentId\": 1, \"typeId\": 0, \"kind\": 1, \"name\": \"Site\", "
        "\"template\": \"\", \"ftpTarget\": \"ftp.example.org\", \"ftpUser\": \"anna\", "
        "\"ftpPort\": 21, \"attributeIds\": [], \"values\": [], \"tag\": \"\", \"order\": 1, "
        "\"hasPassword\": true}\n"
        "  ]\n"
        "}\n");
    QCOMPARE(run.out, expected);
    // The value of the password must reach neither stream; "hasPassword": true is all that dump
    // may tell of it.
    QVERIFY(!run.out.contains(QStringLiteral("hunter2")));
    QVERIFY(!run.err.contains(QStringLiteral("hunter2")));
}

// Saves a table made in memory, dumps it and parses the output, so that values with awkward
// characters are compared after unescaping and not by the way they were escaped.
void TestCli::dumpShowsEveryField() {
    StructureTable table;
    // Five different numbers, so that two counters printed under each other's key would be noticed
    // at either end: sites must be 1 and itemTypes 5.
    table.counters = KindCounters{1, 2, 3, 4, 5};
    // The quote and the backslash have to be escaped in JSON. Parent 2 has no record in this
    // table; dump is expected to print the Id as it stands.
    addWithId(table, 3, StructKind::Page, 2, QStringLiteral("Caf\u00e9 \"1\"\\"), 7);
    table.findForEdit(3)->Template = QStringLiteral("/t/p.html");
    // The attribute Ids run downwards on purpose: dump must keep the order 9, 8 and not sort them.
    addItemType(table, 4, 3, {9, 8}, QStringLiteral("T"));
    table.findForEdit(4)->Tag = QStringLiteral("tt");
    // A line break, a tab and the character U+0001 may not appear raw inside a JSON string, so
    // each of them tests the escaping. The euro sign tests the way from the file's encoding to
    // UTF-8.
    addItem(table, 5, 3, 4, {QStringLiteral("line\r\nnext\t\u20ac"), QString(QChar(1))});
    const QString path = dir_.filePath(QStringLiteral("fields.vl"));
    QString message;
    QVERIFY(SaveCompilation(table, path, nullptr, &message));

    const CliRun run =
        RunCli({QStringLiteral("dump"), path, QStringLiteral("--format"), QStringLiteral("1")});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject counters = json[QStringLiteral("counters")].toObject();
    QCOMPARE(counters[QStringLiteral("sites")].toInt(), 1);
    QCOMPARE(counters[QStringLiteral("itemTypes")].toInt(), 5);
    const QJsonArray records = json[QStringLiteral("records")].toArray();
    QCOMPARE(records.size(), 3);
    const QJsonObject page = records[0].toObject();
    QCOMPARE(page[QStringLiteral("name")].toString(), QStringLiteral("Caf\u00e9 \"1\"\\"));
    QCOMPARE(page[QStringLiteral("template")].toString(), QStringLiteral("/t/p.html"));
    QCOMPARE(page[QStringLiteral("kind")].toInt(), 2);
    QCOMPARE(page[QStringLiteral("parentId")].toInt(), 2);
    QCOMPARE(page[QStringLiteral("order")].toInt(), 7);
    const QJsonObject type = records[1].toObject();
    // The extra parentheses keep the comma between 9 and 8 from splitting the macro's arguments.
    QCOMPARE(type[QStringLiteral("attributeIds")].toArray(), (QJsonArray{9, 8}));
    QCOMPARE(type[QStringLiteral("tag")].toString(), QStringLiteral("tt"));
    const QJsonObject item = records[2].toObject();
    QCOMPARE(item[QStringLiteral("typeId")].toInt(), 4);
    QCOMPARE(item[QStringLiteral("values")].toArray(),
             (QJsonArray{QStringLiteral("line\r\nnext\t\u20ac"), QString(QChar(1))}));
}

// The rows fix the meaning of the exit status: 0 for success, 1 when a file cannot be opened or
// read, 2 when the command line itself is wrong. Both expected texts are only searched for. An
// empty expectedOutput demands that nothing is printed, while an empty expectedError checks
// nothing, since every text contains the empty one.
void TestCli::exitStatuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expectedOutput");
    QTest::addColumn<QString>("expectedError");
    // Only a placeholder, because the path is not known until exitStatuses writes the file.
    const QString small = QStringLiteral("@small");
    QTest::newRow("help") << QStringList{"dump", "--help"} << 0
                          << "Usage: vellaro-cli dump [options] FILE"
                          << "";
    QTest::newRow("convert help") << QStringList{"convert", "-h"} << 0
                                  << "Usage: vellaro-cli convert [options] IN OUT"
                                  << "";
    QTest::newRow("no file") << QStringList{"dump"} << 2 << ""
                             << "expected 1 file name";
    QTest::newRow("two files") << QStringList{"dump", small, small} << 2 << ""
                               << "expected 1 file name";
    QTest::newRow("bad format") << QStringList{"dump", small, "--format", "3"} << 2 << ""
                                << "--format must be 1 or 2";
    QTest::newRow("format without value") << QStringList{"dump", small, "--format"} << 2 << ""
                                          << "Missing value after '--format'";
    QTest::newRow("unknown option") << QStringList{"dump", "--bogus", small} << 2 << ""
                                    << "Unknown option 'bogus'";
    QTest::newRow("convert one file") << QStringList{"convert", small} << 2 << ""
                                      << "expected 2 file names";
    QTest::newRow("missing file")
        << QStringList{"dump", "@absent.vl"} << 1 << ""
        << "Cannot open compilation file @absent.vl! Check if file has allow format. "
           "Error:No such file or directory";
    // Format 2 is a valid value, so the command line is accepted and the status is 1: it is the
    // v1.2 file that does not fit.
    QTest::newRow("wrong format") << QStringList{"dump", small, "--format", "2"} << 1 << ""
                                  << "Unsupported file @small version! Version is newer than "
                                     "the application supports.";
    // Here the option stands before the file name and in the row above after it; both orders have
    // to work.
    QTest::newRow("v1.2") << QStringList{"dump", "--format", "1", small} << 0 << "\"hasPassword\""
                          << "";
}

void TestCli::exitStatuses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expectedOutput);
    QFETCH(QString, expectedError);
    // "@name" stands for a file in the test folder; "@small" is a small compilation.
    const QString small = fixture(QStringLiteral("small.vl"), SmallFile);
    // The order of the two replacements matters. "@small" must go first, or the second would turn
    // it into a path ending in "/small", which does not exist. Any other "@" becomes the folder,
    // so "@absent.vl" ends as "/absent.vl" inside it.
    const auto resolve = [&](QString text) {
        text.replace(QStringLiteral("@small"), small);
        return text.replace(QStringLiteral("@"), dir_.path() + QLatin1Char('/'));
    };
    for (QString& argument : arguments)
        argument = resolve(argument);
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // The expected texts are resolved too, because the messages quote the full path of the file.
    QVERIFY2(run.out.contains(resolve(expectedOutput)), qPrintable(run.out));
    // The search above succeeds for an empty text whatever was printed, so silence needs a check
    // of its own.
    if (expectedOutput.isEmpty())
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    QVERIFY2(run.err.contains(resolve(expectedError)), qPrintable(run.err));
}

// Converts a v1.1 file whose site has a password and checks the result twice: byte for byte
// against a file saved by the library, then by loading it again.
void TestCli::convertWritesV12KeepingTheFilesPassword() {
    V11Record header;
    header.Name = "VLRO";
    header.AttributeIds[1] = 1;
    header.AttributeIds[5] = 1;
    V11Record root;
    root.Id = 1;
    root.Name = "Old book";
    V11Record site;
    site.Id = 2;
    site.ParentId = 1;
    site.Kind = StructKind::Site;
    site.Name = "Site";
    site.FtpPassword = "hunter2";
    // Not the usual FTP port 21, so a port that was lost and replaced by a default would show.
    site.FtpPort = 2121;
    V11Record type;
    type.Id = 3;
    type.ParentId = 2;
    type.Kind = StructKind::ItemType;
    type.AttributeIds[1] = 4;
    V11Record item;
    item.Id = 5;
    item.ParentId = 2;
    item.TypeId = 3;
    item.Kind = StructKind::Item;
    // Slot 1 of the v1.1 record holds the first value. After loading it is element 0 of Values, as
    // the check on record 5 at the end shows.
    item.Values[1] = "value";
    const QString in =
        fixture(QStringLiteral("old.vl"),
                header.bytes() + root.bytes() + site.bytes() + type.bytes() + item.bytes());
    const QString out = dir_.filePath(QStringLiteral("new.vl"));

    // The format option describes the input, here v1.1. The output is v1.2 in any case, which is
    // how it is loaded below.
    const CliRun run = RunCli(
        {QStringLiteral("convert"), in, out, QStringLiteral("--format"), QStringLiteral("2")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    // Without a secret service the password stays in the file, and the user hears so once.
    QCOMPARE(run.err.count(QStringLiteral("No secret service is available")), 1);
    QVERIFY2(run.err.contains(QStringLiteral("the FTP passwords of \"Site\" (2) stay in")),
             qPrintable(run.err));

    // The password must be in the new file, since it has been put nowhere else.
    const QByteArray written = readBytes(out);
    QVERIFY(written.contains("hunter2"));
    StructureTable expected;
    QString message;
    QVERIFY(LoadCompilation(expected, in, FormatV11, nullptr, &message));
    const QString reference = dir_.filePath(QStringLiteral("reference.vl"));
    // Names site 2 as one whose password is written to the file. Without it the reference would
    // not be saved under the same terms as the converted file.
    const QSet<qint32> passwordInFile{2};
    QVERIFY(SaveCompilation(expected, reference, nullptr, &message, &passwordInFile));
    QCOMPARE(written, readBytes(reference));
    // Equal bytes only show that the command and the library agree. Loading the result also shows
    // that the value and the port survived the writing.
    StructureTable converted;
    QVERIFY(LoadCompilation(converted, out, FormatV12, nullptr, &message));
    QCOMPARE(converted.find(5)->Values, QStringList{QStringLiteral("value")});
    QCOMPARE(converted.find(2)->FtpPort, 2121);
}

void TestCli::convertReportsAFailedWrite() {
    const QString small = fixture(QStringLiteral("small.vl"), SmallFile);
    // small.vl is a plain file, so nothing can be created beneath it. The save therefore fails
    // whatever rights the user running the test has.
    const QString blocked = small + QStringLiteral("/out.vl");
    const CliRun run = RunCli({QStringLiteral("convert"), small, blocked});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.contains(QStringLiteral("Cannot save compilation file %1! Error:").arg(blocked)),
        qPrintable(run.err));
    // A failed convert must leave its input as it was.
    QCOMPARE(readBytes(small), SmallFile);
}

// Each row lists the exact lines expected on standard error. The rule they describe: nothing is
// said when no password is concerned, one message when a password stays in the file, another when
// one might be in a store that cannot be asked.
void TestCli::convertTellsOfAPasswordOnlyWhenNotStored_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QStringList>("told"); // what standard error says, one entry a line
    const QString staysInFile = QStringLiteral("No secret service is available: the FTP passwords "
                                               "of \"Site\" (2) stay in @out, as the file held "
                                               "them.");
    const QString notLookedUp = QStringLiteral("No secret service is available: the passwords "
                                               "kept there for the sites of @in could not be "
                                               "looked up.");
    const QByteArray root = v12Header("VLRO,1,0,0,0,0") + v12Record(0, 1, 0, 0, "Book", 0, 0);
    V11Record header;
    header.Name = "VLRO";
    V11Record site;
    site.Id = 2;
    site.ParentId = 1;
    site.Kind = StructKind::Site;
    site.Name = "Site";
    // A v1.1 site with an empty password is passed over in silence, unlike the v1.2 site with an
    // empty password row at the end of the table.
    const QByteArray v11NoPassword = header.bytes() + site.bytes();
    QTest::newRow("no site") << root << "1" << true << QStringList{};
    QTest::newRow("site without password, v1.1") << v11NoPassword << "2" << true << QStringList{};
    QTest::newRow("password in the file") << SmallFile << "1" << true << QStringList{staysInFile};
    // The password message comes before the failed save is reported, and the test compares the
    // lines in this order.
    QTest::newRow("failed save") << SmallFile << "1" << false
                                 << QStringList{staysInFile,
                                                "Cannot save compilation file @out! Error:"};
    // Its password may be in the store, which cannot be asked.
    QTest::newRow("password left to the store")
        << root + v12Record(1, 2, 1, 0, "Site", 0, 1) + v12Record(11, 2, 1, 0, "", 0, 1) << "1"
        << true << QStringList{notLookedUp};
}

void TestCli::convertTellsOfAPasswordOnlyWhenNotStored() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(bool, writable);
    QFETCH(QStringList, told);
    const QString in = fixture(QStringLiteral("passwords.vl"), bytes);
    // When the row wants a failure the output is placed beneath the input file, where no file can
    // be created.
    const QString out = writable ? dir_.filePath(QStringLiteral("passwords-out.vl"))
                                 : in + QStringLiteral("/out.vl");
    const CliRun run =
        RunCli({QStringLiteral("convert"), in, out, QStringLiteral("--format"), format});
    QCOMPARE(run.exitCode, writable ? 0 : 1);
    // Skipping empty parts drops the piece after the last line break, which would otherwise count
    // as a line.
    QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Catches messages nobody expected, and keeps lines.at(i) below within range.
    QCOMPARE(lines.size(), told.size());
    for (qsizetype i = 0; i < told.size(); ++i) {
        const QString expected = QString(told.at(i))
                                     .replace(QStringLiteral("@in"), in)
                                     .replace(QStringLiteral("@out"), out);
        // Only the beginning is compared, because the save error goes on with the system's reason.
        QVERIFY2(lines.at(i).startsWith(expected), qPrintable(lines.at(i)));
    }
}

void TestCli::wrongFormatIsRefusedAndWritesNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    // Longer than one v1.1 record, so that its header is read whole as one.
    QByteArray longV12 = SmallFile + v12Record(3, 3, 2, 0, "Item", 0, 1);
    // Adds 40 values of 200 letters, at least 8000 bytes in all. The file must stay a proper v1.2
    // file, for the test ends by dumping it in the right format.
    for (int k = 0; k < 40; ++k)
        longV12 += v12Record(7, 3, 2, 0, QByteArray(200, 'v'), k == 0 ? 0 : -1, 1);
    V11Record header;
    header.Name = "VLRO";
    V11Record root;
    root.Id = 1;
    root.Name = "Old book";
    const QByteArray v11 = header.bytes() + root.bytes();
    // Gives four rows, each command with each kind of file. The format is the wrong one each time:
    // "2" for the v1.2 file and "1" for the v1.1 file.
    for (const char* command : {"dump", "convert"}) {
        QTest::addRow("%s v1.2 file as v1.1", command)
            << QString::fromLatin1(command) << longV12 << "2";
        QTest::addRow("%s v1.1 file as v1.2", command)
            << QString::fromLatin1(command) << v11 << "1";
    }
}

void TestCli::wrongFormatIsRefusedAndWritesNothing() {
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    const QString in = fixture(QStringLiteral("in.vl"), bytes);
    // No other test may write this name, since the test takes its absence as proof that nothing
    // was written.
    const QString out = dir_.filePath(QStringLiteral("wrong-format-out.vl"));
    // dump takes one file name and convert two; a second name for dump would end in status 2 and
    // never reach the format check.
    QStringList arguments{command, in};
    if (command == QLatin1String("convert"))
        arguments << out;
    const CliRun run = RunCli(arguments + QStringList{QStringLiteral("--format"), format});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    QVERIFY2(run.err.contains(QStringLiteral("Unsupported file %1 version! Version is newer than "
                                             "the application supports.")
                                  .arg(in)),
             qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(readBytes(in), bytes);

    // The right format reads the same file.
    const QString right = format == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
    // Shows that the refusal above was due to the format alone and not to a damaged fixture.
    QCOMPARE(RunCli({QStringLiteral("dump"), in, QStringLiteral("--format"), right}).exitCode, 0);
}

// Needs no display, as it starts a QCoreApplication. The moc output is included below because the
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
