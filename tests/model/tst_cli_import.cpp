// vellaro-cli import: items from a CSV file into a page, the page and type found by name or Id,
// and refusals that leave the compilation file untouched.
#include "cli_run.h"
#include "compilation_file.h"
#include "file_bytes.h"
#include "table_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// The data rows repeat some of these Ids as text: "3" for the News page, "5" for its type and "7"
// for the type on the other page. Change them together.
constexpr qint32 PageId = 3, TitleId = 4, TypeId = 5, SecondPageId = 6, SecondTypeId = 7;

// Two pages named "News" and "Shop"; News has the type "Story" (attribute Title, tag "t"),
// Shop a type also named "Story".
void writeCompilation(const QString& path) {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "C");
    addWithId(table, 2, StructKind::Site, 1, "Site");
    addWithId(table, PageId, StructKind::Page, 2, "News");
    addWithId(table, TitleId, StructKind::Attribute, PageId, "Title");
    // The tag is what a CSV column is matched by: the fixtures head their column "t", not "Title".
    table.findForEdit(TitleId)->Tag = "t";
    addItemType(table, TypeId, PageId, {TitleId}, "Story");
    addWithId(table, SecondPageId, StructKind::Page, 2, "Shop");
    // Shares its name with the type on News, so looking up "Story" gives one answer only when the
    // search keeps to the chosen page.
    addItemType(table, SecondTypeId, SecondPageId, {}, "Story");
    // The item counter stands at 3 although the table has no items, so that the tests can tell
    // numbering by the counter from numbering by the items present.
    table.counters = KindCounters{1, 2, 3, 1, 2};
    QString error;
    if (!SaveCompilation(table, path, nullptr, &error))
        qFatal("cannot write the fixture: %s", qPrintable(error));
}

} // namespace

// Each test works in a temporary folder of its own and writes a fresh compilation, so no import
// can affect the next.
class TestCliImport : public QObject {
    Q_OBJECT
private slots:
    void importsByNameOrId_data();
    void importsByNameOrId();
    void refusalsLeaveTheFile_data();
    void refusalsLeaveTheFile();
    void unencodableCharacters_data();
    void unencodableCharacters();
    void unknownColumnsAreNamed();
    void hostileSizesEndWithAMessage_data();
    void hostileSizesEndWithAMessage();
};

// Two rows cover both ways of naming a page and type and both places for the result.
void TestCliImport::importsByNameOrId_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("toOutput");
    QTest::newRow("names, in place") << "News"
                                     << "Story" << false;
    QTest::newRow("Ids, to another file") << "3"
                                          << "5" << true;
}

void TestCliImport::importsByNameOrId() {
    QFETCH(QString, page);
    QFETCH(QString, type);
    QFETCH(bool, toOutput);
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    const QByteArray before = FileBytes(vl);
    // The quoted field holds a comma and must arrive as one value; the first line is the heading
    // and makes no item.
    WriteFixture(dir.filePath("items.csv"), "t\r\n\"One, two\"\r\nThree\r\n");
    QStringList arguments{"import", vl, "--page", page, "--type", type, dir.filePath("items.csv")};
    // Without --output the import rewrites the compilation itself, so the result is then read from
    // the input path.
    const QString out = toOutput ? dir.filePath("out.vl") : vl;
    if (toOutput)
        arguments << "--output" << out;
    const CliRun run = RunCli(arguments);
    // Compared before the exit status so that a failing run shows its message in the test log.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("2 items imported.\n"));
    if (toOutput)
        QCOMPARE(FileBytes(vl), before);

    StructureTable table;
    QString error;
    QVERIFY2(LoadCompilation(table, out, FormatV12, nullptr, &error), qPrintable(error));
    const QList<qint32> items = table.ListChildren(StructKind::Item, PageId).ids;
    QCOMPARE(items.size(), 2);
    // The first new item takes its number from the counter, which stood at 3. Two imported items
    // then bring the counter to 3 + 2 = 5.
    QCOMPARE(table.find(items.at(0))->Name, QStringLiteral("New Item3"));
    QCOMPARE(table.find(items.at(0))->Values, QStringList{"One, two"});
    QCOMPARE(table.find(items.at(1))->Values, QStringList{"Three"});
    QCOMPARE(table.counters.Items, 5);
}

// Status 2 stands for an option that is missing or names nothing, status 1 for CSV contents that
// cannot be imported. In the last row 1000000 items would join the 7 records of the fixture, which
// makes 1000007 and so passes the limit of 1000000.
void TestCliImport::refusalsLeaveTheFile_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("bad row") << QStringList{"--page", "News", "--type", "Story"}
                             << QByteArray("t\na\nb,c\n") << 1
                             << "Line 3: the row has 2 fields, the first row 1. The file was "
                                "read with a comma as the separator. Nothing was imported.";
    QTest::newRow("unknown page") << QStringList{"--page", "Blog", "--type", "Story"}
                                  << QByteArray("t\na\n") << 2
                                  << "--page: no page has the Id or name 'Blog'";
    // Id 7 exists, but as a type of Shop. It must be refused for News, and the message offers only
    // the types of that page.
    QTest::newRow("type of another page")
        << QStringList{"--page", "News", "--type", "7"} << QByteArray("t\na\n") << 2
        << "--type: no item type has the Id or name '7'; the item types are: 'Story' (Id 5, in "
           "'News')";
    QTest::newRow("no --type") << QStringList{"--page", "News"} << QByteArray("t\na\n") << 2
                               << "--type NAME|ID is required";
    // Two megabytes of rows would make a compilation that every later command refuses.
    QTest::newRow("more rows than a compilation holds")
        << QStringList{"--page", "News", "--type", "Story"}
        << "t\n" + QByteArray("a\n").repeated(1000000) << 1
        << "The compilation would hold more than 1000000 records, more than any compilation "
           "does. Nothing was imported.";
}

void TestCliImport::refusalsLeaveTheFile() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, csv);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    const QByteArray before = FileBytes(vl);
    WriteFixture(dir.filePath("items.csv"), csv);
    // The plus binds tighter than the shift operator, so the CSV path is appended after the
    // options of the row.
    const CliRun run = RunCli(QStringList{"import", vl} + options << dir.filePath("items.csv"));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    // Holds for every row, also for those where the CSV was read before the refusal.
    QCOMPARE(FileBytes(vl), before);
}

// The compilation is stored in Windows-1252, which cannot hold every character of a UTF-8 CSV. By
// default the import refuses; the two options replace or encode such characters and exclude each
// other. The rows that fail leave values empty, as the test returns before it uses them.
void TestCliImport::unencodableCharacters_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("refused") << QStringList{} << 1 << QStringList{};
    // One question mark stands for one character: the emoji gives a single one although it takes
    // two UTF-16 units. The euro sign is kept because Windows-1252 has it.
    QTest::newRow("replaced") << QStringList{"--replace-unencodable"} << 0
                              << QStringList{"plain", QString::fromUtf8("? ? ???€")};
    // Read back, the references are the characters again.
    QTest::newRow("as character references")
        << QStringList{"--encode-unencodable"} << 0
        << QStringList{"plain", QString::fromUtf8("α 😀 日本語€")};
    QTest::newRow("both options") << QStringList{"--encode-unencodable", "--replace-unencodable"}
                                  << 2 << QStringList{};
}

void TestCliImport::unencodableCharacters() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, values);
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    const QByteArray before = FileBytes(vl);
    // Semicolon-separated, as a European spreadsheet writes it; the euro sign fits.
    WriteFixture(dir.filePath("items.csv"),
                 "t;other\r\nplain;x\r\n\"\xce\xb1 \xf0\x9f\x98\x80 \xe6\x97\xa5\xe6\x9c\xac"
                 "\xe8\xaa\x9e\xe2\x82\xac\";y\r\n");
    const CliRun run =
        RunCli(QStringList{"import", vl, "--page", "News", "--type", "Story"} + options
               << dir.filePath("items.csv"));
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode != 0) {
        QCOMPARE(FileBytes(vl), before);
        if (exitCode == 1)
            QVERIFY2(run.err.contains(QStringLiteral("line 3, column 1 (t)")), qPrintable(run.err));
        return;
    }
    // Only a part of the output is looked for, and standard error is left alone, because the
    // column "other" matches no attribute and may be mentioned.
    QVERIFY2(run.out.contains(QStringLiteral("2 items imported.")), qPrintable(run.out));
    StructureTable table;
    QString error;
    QVERIFY2(LoadCompilation(table, vl, FormatV12, nullptr, &error), qPrintable(error));
    const QList<qint32> items = table.ListChildren(StructKind::Item, PageId).ids;
    QCOMPARE(items.size(), 2);
    QCOMPARE(table.find(items.at(0))->Values.first(), values.at(0));
    // Loading turns references back into characters, so this comparison alone cannot show how they
    // were stored. The search in the raw bytes does: U+03B1 is written as &#x3B1; and the euro
    // sign as the single byte 0x80.
    QCOMPARE(table.find(items.at(1))->Values.first(), values.at(1));
    // The file itself holds only what Windows-1252 can.
    if (options.contains(QStringLiteral("--encode-unencodable")))
        QVERIFY(FileBytes(vl).contains("&#x3B1; &#x1F600; &#x65E5;&#x672C;&#x8A9E;\x80"));
}

// Columns that match no tag are reported and skipped, and the import still succeeds. The known
// column "t" stands between two unknown ones, so it has to be found by its heading and not by its
// place.
void TestCliImport::unknownColumnsAreNamed() {
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    WriteFixture(dir.filePath("items.csv"), "Price,t,Colour\r\n1,One,red\r\n");
    const CliRun run =
        RunCli({"import", vl, "--page", "News", "--type", "Story", dir.filePath("items.csv")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("\"Price\"")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("\"Colour\"")), qPrintable(run.err));
    // One message for each of the two unknown columns, and none for "t".
    QCOMPARE(run.err.count(QStringLiteral("is not imported")), 2);
    QCOMPARE(run.out, QStringLiteral("1 item imported.\n"));
}

// Sparse files: 2 GB of size and no disk space.
void TestCliImport::hostileSizesEndWithAMessage_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("message");
    QTest::newRow("CSV") << "csv"
                         << "larger than 256 MiB";
    QTest::newRow("compilation") << "vl"
                                 << "larger than 1024 MiB";
}

void TestCliImport::hostileSizesEndWithAMessage() {
    QFETCH(QString, which);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    WriteFixture(dir.filePath("items.csv"), "t\r\nOne\r\n");
    // Picks the file that is blown up; the other stays small, so the message can only come from
    // the chosen one.
    const QString hostile = dir.filePath(which == QLatin1String("csv") ? "items.csv" : "site.vl");
    // Read before the file grows, since reading it afterwards would load 2 GB into the test.
    const QByteArray before = FileBytes(vl);
    {
        // The block closes the file before the command opens it. ReadWrite keeps the present
        // contents, and resize only extends the file behind them.
        QFile file(hostile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The cast comes first because 2 shifted by 30 is 2147483648, one more than a 32-bit int
        // holds. The size is beyond both limits, 256 MiB and 1024 MiB.
        QVERIFY(file.resize(qint64(2) << 30));
    }
    const CliRun run =
        RunCli({"import", vl, "--page", "News", "--type", "Story", dir.filePath("items.csv")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Checked for the CSV case only: in the other one the test itself has changed the compilation.
    if (which == QLatin1String("csv"))
        QCOMPARE(FileBytes(vl), before);
}

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cli_import.moc"
