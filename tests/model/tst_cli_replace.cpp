// vellaro-cli replace: a text replaced in the values of a page, a site or the compilation, one
// line per changed value, and refusals and dry runs that leave the file's bytes alone.
#include "cli_run.h"
#include "compilation_file.h"
#include "file_bytes.h"
#include "table_builder.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Site "North" (2) with pages "Home" (3) and "Contact" (4); site "South" (5) with a page also
// named "Home" (6). Each page has one attribute "Text" and one item.
void writeCompilation(const QString& path) {
    StructureTable t;
    addWithId(t, 1, StructKind::Compilation, 0, "C");
    addWithId(t, 2, StructKind::Site, 1, "North");
    addWithId(t, 5, StructKind::Site, 1, "South");
    const struct {
        qint32 page, site;
        const char* name;
        const char* value;
    } pages[] = {{3, 2, "Home", "Call 555-1234 now"},
                 {4, 2, "Contact", "Phone 555-1234, fax 555-1234"},
                 {6, 5, "Home", "phone 555-1234"}};
    for (const auto& p : pages) {
        addWithId(t, p.page, StructKind::Page, p.site, p.name);
        addWithId(t, p.page * 10, StructKind::Attribute, p.page, "Text");
        addItemType(t, p.page * 10 + 1, p.page, {p.page * 10}, "Entry");
        addItem(t, p.page * 10 + 2, p.page, p.page * 10 + 1, {p.value}, "Item");
    }
    t.counters = KindCounters{2, 3, 3, 3, 3};
    QString error;
    if (!SaveCompilation(t, path, nullptr, &error))
        qFatal("cannot write the fixture: %s", qPrintable(error));
}

// The value of each page's item, in page order 3, 4, 6.
QStringList valuesIn(const QString& path) {
    StructureTable t;
    QString error;
    if (!LoadCompilation(t, path, FormatV12, nullptr, &error))
        return {error};
    QStringList values;
    for (const qint32 page : {3, 4, 6}) {
        QString value;
        t.GetItemValue(page * 10 + 2, page * 10, value);
        values << value;
    }
    return values;
}

const QStringList Original{"Call 555-1234 now", "Phone 555-1234, fax 555-1234", "phone 555-1234"};

} // namespace

class TestCliReplace : public QObject {
    Q_OBJECT
private slots:
    void replaces_data();
    void replaces();
    void refusalsLeaveTheFile_data();
    void refusalsLeaveTheFile();
};

void TestCliReplace::replaces_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("whole compilation")
        << QStringList{"--find", "555-1234", "--replace", "555-0000"}
        << "page \"Home\" (3), item \"Item\" (32), attribute \"Text\" (30): 1 replacement\n"
           "page \"Contact\" (4), item \"Item\" (42), attribute \"Text\" (40): 2 replacements\n"
           "page \"Home\" (6), item \"Item\" (62), attribute \"Text\" (60): 1 replacement\n"
           "4 replacements in 3 values.\n"
        << QStringList{"Call 555-0000 now", "Phone 555-0000, fax 555-0000", "phone 555-0000"};
    QTest::newRow("a page by name, any case")
        << QStringList{"--page", "Contact", "--find", "PHONE", "--replace", "Tel", "--ignore-case"}
        << "page \"Contact\" (4), item \"Item\" (42), attribute \"Text\" (40): 1 replacement\n"
           "1 replacement in 1 value.\n"
        << QStringList{Original[0], "Tel 555-1234, fax 555-1234", Original[2]};
    QTest::newRow("a site by Id, regex with captures")
        << QStringList{"--site",        "5",         "--regex",  "--find",
                       "(\\d+)-(\\d+)", "--replace", "(\\1) \\2"}
        << "page \"Home\" (6), item \"Item\" (62), attribute \"Text\" (60): 1 replacement\n"
           "1 replacement in 1 value.\n"
        << QStringList{Original[0], Original[1], "phone (555) 1234"};
    QTest::newRow("whole words")
        << QStringList{"--site", "North", "--whole-words", "--find", "fax", "--replace", "or"}
        << "page \"Contact\" (4), item \"Item\" (42), attribute \"Text\" "
           "(40): 1 replacement\n"
           "1 replacement in 1 value.\n"
        << QStringList{Original[0], "Phone 555-1234, or 555-1234", Original[2]};
    QTest::newRow("whole words: no part of a word")
        << QStringList{"--whole-words", "--find", "Pho", "--replace", "x"}
        << "Nothing matched; nothing was written.\n"
        << Original;
    QTest::newRow("dry run")
        << QStringList{"--find", "now", "--replace", "today", "--dry-run"}
        << "page \"Home\" (3), item \"Item\" (32), attribute \"Text\" (30): 1 replacement\n"
           "1 replacement in 1 value would be made; nothing was written.\n"
        << Original;
    QTest::newRow("nothing matched") << QStringList{"--find", "e-mail", "--replace", "mail"}
                                     << "Nothing matched; nothing was written.\n"
                                     << Original;
}

void TestCliReplace::replaces() {
    QFETCH(QStringList, options);
    QFETCH(QString, out);
    QFETCH(QStringList, values);
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    const QByteArray before = FileBytes(vl);

    // In place.
    CliRun run = RunCli(QStringList{"replace", vl} + options);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
    QCOMPARE(valuesIn(vl), values);
    if (values == Original)
        QCOMPARE(FileBytes(vl), before);

    // To another file, the original untouched.
    writeCompilation(vl);
    const QString other = dir.filePath("out.vl");
    run = RunCli(QStringList{"replace", vl, "--output", other} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
    QCOMPARE(FileBytes(vl), before);
    QCOMPARE(QFile::exists(other), values != Original);
    if (values != Original)
        QCOMPARE(valuesIn(other), values);
}

void TestCliReplace::refusalsLeaveTheFile_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("invalid regex")
        << QStringList{"--regex", "--find", "(555", "--replace", "x"} << 2 << "not valid";
    QTest::newRow("no --find") << QStringList{"--replace", "x"} << 2 << "--find";
    QTest::newRow("no --replace") << QStringList{"--find", "x"} << 2 << "--replace";
    QTest::newRow("empty --find") << QStringList{"--find", "", "--replace", "x"} << 2
                                  << "nothing to find";
    QTest::newRow("site and page")
        << QStringList{"--find", "x", "--replace", "y", "--site", "2", "--page", "3"} << 2
        << "exclude";
    QTest::newRow("regex and whole words")
        << QStringList{"--find", "x", "--replace", "y", "--regex", "--whole-words"} << 2
        << "exclude";
    QTest::newRow("ambiguous page")
        << QStringList{"--find", "555", "--replace", "y", "--page", "Home"} << 2 << "Home";
    QTest::newRow("unknown site") << QStringList{"--find", "555",    "--replace",
                                                 "y",      "--site", "West"}
                                  << 2 << "West";
    QTest::newRow("a character the file cannot hold")
        << QStringList{"--find", "555", "--replace", "\u03b1"} << 2 << "Windows-1252";
}

void TestCliReplace::refusalsLeaveTheFile() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, errorPart);
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    const QByteArray before = FileBytes(vl);
    const CliRun run = RunCli(QStringList{"replace", vl} + options);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(errorPart), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(FileBytes(vl), before);
}

QTEST_GUILESS_MAIN(TestCliReplace)
#include "tst_cli_replace.moc"
