// vellaro-cli replace: a text replaced in the values of a page, a site or the compilation, one
// line per changed value, and refusals and dry runs that leave the file's bytes alone.
#include "cli_run.h"
#include "compilation_file.h"
#include "file_bytes.h"
#include "table_builder.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Site "North" (2) with pages "Home" (3) and "Contact" (4); site "South" (5) with a page also
// named "Home" (6). Each page has one attribute "Text" and one item.
void writeCompilation(const QString& path) {
    // The Id is the link between records: each call gives the record's own Id, its kind and the Id
    // of its parent, so North and South hang below the compilation, Id 1.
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
        // The Ids of a page's parts follow from the page's own: attribute page * 10, type page *
        // 10 + 1, item page * 10 + 2. Page 4 thus has attribute 40, type 41 and item 42, and the
        // expected output lines, valuesIn() and the import's "--type 41" all count on these
        // numbers.
        addWithId(t, p.page * 10, StructKind::Attribute, p.page, "Text");
        addItemType(t, p.page * 10 + 1, p.page, {p.page * 10}, "Entry");
        addItem(t, p.page * 10 + 2, p.page, p.page * 10 + 1, {p.value}, "Item");
    }
    // The counters stand in the order sites, pages, items, attributes, item types, and match what
    // was added above: two sites and three of each other kind.
    t.counters = KindCounters{2, 3, 3, 3, 3};
    QString error;
    if (!SaveCompilation(t, path, nullptr, &error))
        qFatal("cannot write the fixture: %s", qPrintable(error));
}

// The value of each page's item, in page order 3, 4, 6.
QStringList valuesIn(const QString& path) {
    StructureTable t;
    QString error;
    // A file that does not load gives a list with the error as its one entry. No expected list
    // looks like that, so the caller's comparison fails and prints the reason.
    if (!LoadCompilation(t, path, FormatV12, nullptr, &error))
        return {error};
    QStringList values;
    for (const qint32 page : {3, 4, 6}) {
        // Declared inside the loop, so that a lookup which finds nothing cannot hand on the text
        // of the page before.
        QString value;
        t.GetItemValue(page * 10 + 2, page * 10, value);
        values << value;
    }
    return values;
}

// Page "Home" (3) of site "North" (2): type "Twice" (7) lists attribute "Title" (5) twice; item
// 10 holds a value past its type's count; item 12 has the type "Elsewhere" (11) of page
// "Other" (4), as the page builder fills it; item 14's value makes a backtracking expression
// give up, and item 15's 200,000 letters grow past any value's limit when each is multiplied.
// The site keeps its password in the file, as older files did.
void writeOddCompilation(const QString& path) {
    StructureTable t;
    addWithId(t, 1, StructKind::Compilation, 0, "C");
    addWithId(t, 2, StructKind::Site, 1, "North");
    // Setting the password in the table is not enough to get it into the file; the save below must
    // also be told to write it there, through passwordInFile.
    t.findForEdit(2)->FtpPassword = "s3cret";
    addWithId(t, 3, StructKind::Page, 2, "Home");
    addWithId(t, 4, StructKind::Page, 2, "Other");
    addWithId(t, 5, StructKind::Attribute, 3, "Title");
    addWithId(t, 6, StructKind::Attribute, 3, "Text");
    // Both columns of type 7 are attribute 5, so a value of item 8 is told apart by its position
    // and not by its attribute. Looked up by attribute alone, "foo" and "foo bar" would be one and
    // the same.
    addItemType(t, 7, 3, {5, 5}, "Twice");
    addItem(t, 8, 3, 7, {"foo", "foo bar"}, "A");
    addItemType(t, 9, 3, {6}, "Short");
    // Type 9 lists one attribute, so "tea" belongs to it and "surplus tea" has no attribute at
    // all.
    addItem(t, 10, 3, 9, {"tea", "surplus tea"}, "B");
    addItemType(t, 11, 4, {6}, "Elsewhere");
    // Item 12 lies on page 3 and its type on page 4. A search limited to a page has to go by the
    // item's parent here, as the type would lead to the wrong page.
    addItem(t, 12, 3, 11, {"cup here"}, "C");
    addItem(t, 13, 4, 11, {"cup"}, "D");
    // For a pattern such as (a+)+$ the closing "b" spoils each attempt at the end of the text, and
    // 40 letters can be cut into groups in 2 to the power of 39 ways, which the engine would try
    // one after the other.
    addItem(t, 14, 4, 11, {QString(40, u'a') + u'b'}, "E");
    addItem(t, 15, 4, 11, {QString(200000, u'a')}, "F");
    t.counters = KindCounters{1, 2, 8, 2, 3};
    // Holds the Ids of the sites whose password is written into the file itself. The save gets no
    // secret store, so the file is the one place the password can go.
    const QSet<qint32> passwordInFile{2};
    QString error;
    if (!SaveCompilation(t, path, nullptr, &error, &passwordInFile))
        qFatal("cannot write the fixture: %s", qPrintable(error));
}

// The values of items 8, 10, 12 and 13 as the file holds them, each list joined by "|", and the
// site's password.
QStringList oddValuesIn(const QString& path) {
    StructureTable t;
    QString error;
    // Loaded without a secret store, so a password that comes back was read from the file's own
    // bytes.
    if (!LoadCompilation(t, path, FormatV12, nullptr, &error))
        return {error};
    QStringList values;
    // Items 14 and 15 are not listed, their values being long. The rows that aim at them expect a
    // refusal, and the test then compares the whole file byte by byte.
    for (const qint32 item : {8, 10, 12, 13})
        values << t.find(item)->Values.join(u'|');
    values << t.find(2)->FtpPassword;
    return values;
}

// Entries 0, 1 and 2 are the values of pages 3, 4 and 6, as valuesIn() returns them. replaces()
// also takes a row that expects exactly this list as one where nothing may be written.
const QStringList Original{"Call 555-1234 now", "Phone 555-1234, fax 555-1234", "phone 555-1234"};

} // namespace

// Runs the command line program on compilations written afresh into a temporary directory, then
// reads the files back to see what it did. QtTest calls a slot once for each row of the _data slot
// with its name, so rows share no files and can run alone or in any order.
class TestCliReplace : public QObject {
    Q_OBJECT
private slots:
    void replaces_data();
    void replaces();
    void refusalsLeaveTheFile_data();
    void refusalsLeaveTheFile();
    void replacesOnlyTheMatchedValues_data();
    void replacesOnlyTheMatchedValues();
    void aFileHeldElsewhereIsNotWritten_data();
    void aFileHeldElsewhereIsNotWritten();
    void twoWritersLoseNothing();
};

void TestCliReplace::replaces_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("values");

    // The lines come in page order, and the total adds up both numbers: 1 + 2 + 1 replacements, in
    // three values, since the value of "Contact" holds the number twice.
    QTest::newRow("whole compilation")
        << QStringList{"--find", "555-1234", "--replace", "555-0000"}
        << "page \"Home\" (3), item \"Item\" (32), attribute \"Text\" (30): 1 replacement\n"
           "page \"Contact\" (4), item \"Item\" (42), attribute \"Text\" (40): 2 replacements\n"
           "page \"Home\" (6), item \"Item\" (62), attribute \"Text\" (60): 1 replacement\n"
           "4 replacements in 3 values.\n"
        << QStringList{"Call 555-0000 now", "Phone 555-0000, fax 555-0000", "phone 555-0000"};
    // "PHONE" is found in "Phone 555-1234, ..." because of --ignore-case. The value of page 6
    // starts with "phone" and would match as well, so its staying as it was shows that --page
    // holds the search to one page.
    QTest::newRow("a page by name, any case")
        << QStringList{"--page", "Contact", "--find", "PHONE", "--replace", "Tel", "--ignore-case"}
        << "page \"Contact\" (4), item \"Item\" (42), attribute \"Text\" (40): 1 replacement\n"
           "1 replacement in 1 value.\n"
        << QStringList{Original[0], "Tel 555-1234, fax 555-1234", Original[2]};
    // In "phone 555-1234" the first group takes 555 and the second 1234, so "(\1) \2" gives "(555)
    // 1234". The word before the match is kept, and North's values, which match too, are outside
    // site 5.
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
    // "Pho" does occur in "Phone", but as the start of a longer word. Finding nothing is no error:
    // the command still ends with 0.
    QTest::newRow("whole words: no part of a word")
        << QStringList{"--whole-words", "--find", "Pho", "--replace", "x"}
        << "Nothing matched; nothing was written.\n"
        << Original;
    // The report names the value as a real run would, while the last line and the file say that
    // nothing was written.
    QTest::newRow("dry run")
        << QStringList{"--find", "now", "--replace", "today", "--dry-run"}
        << "page \"Home\" (3), item \"Item\" (32), attribute \"Text\" (30): 1 replacement\n"
           "1 replacement in 1 value would be made; nothing was written.\n"
        << Original;
    QTest::newRow("nothing matched") << QStringList{"--find", "e-mail", "--replace", "mail"}
                                     << "Nothing matched; nothing was written.\n"
                                     << Original;
}

// Each row runs twice, first in place and then with --output, and both runs must print the same
// text. The fixture is written again in between, as the first run may have changed it.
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
    // Compared ahead of the exit code, so that a run that fails shows its message in the test log
    // rather than a bare number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
    QCOMPARE(valuesIn(vl), values);
    // Equal values alone would also be found in a file that was saved again, so the bytes are
    // compared where nothing should have been written.
    if (values == Original)
        QCOMPARE(FileBytes(vl), before);

    // To another file, the original untouched.
    writeCompilation(vl);
    const QString other = dir.filePath("out.vl");
    run = RunCli(QStringList{"replace", vl, "--output", other} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
    // The bytes were taken from the first fixture and are compared with the second, which works
    // because saving the same table twice gives the same bytes.
    QCOMPARE(FileBytes(vl), before);
    // A dry run or a search without a match must not leave an output file behind, not even a plain
    // copy of the source.
    QCOMPARE(QFile::exists(other), values != Original);
    if (values != Original)
        QCOMPARE(valuesIn(other), values);
}

void TestCliReplace::refusalsLeaveTheFile_data() {
    QTest::addColumn<QStringList>("options");
    // Each row here expects 2, the code for a request that cannot be carried out as given. A held
    // file, or an expression that fails while the values are worked on, gives 1 in the tests
    // further down.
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
    // Pages 3 and 6 are both called "Home". "555" occurs in each of them, so it is the name and
    // not the search that stops the command.
    QTest::newRow("ambiguous page")
        << QStringList{"--find", "555", "--replace", "y", "--page", "Home"} << 2 << "Home";
    QTest::newRow("unknown site") << QStringList{"--find", "555",    "--replace",
                                                 "y",      "--site", "West"}
                                  << 2 << "West";
    // "555" matches, so the replacement text is what gets refused: the Greek alpha has no place in
    // Windows-1252.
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
    // No line about a changed value may come out ahead of the refusal, or a script reading the
    // output would take it for done.
    QCOMPARE(run.out, QString());
    QCOMPARE(FileBytes(vl), before);
}

// A failing row expects the fixture's values unchanged. The rows that succeed expect a note on the
// error output too, so messages there do not mean that the run failed.
void TestCliReplace::replacesOnlyTheMatchedValues_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outEnd");
    QTest::addColumn<QString>("errorPart");
    // items 8, 10, 12 and 13, and the password, as the file holds them afterwards
    QTest::addColumn<QStringList>("values");

    const QStringList original{"foo|foo bar", "tea|surplus tea", "cup here", "cup", "s3cret"};
    // No secret service runs for the companion here, so the password stays where it was.
    const QString stays = "the FTP passwords of \"North\" (2) stay in";
    QTest::newRow("an attribute listed twice")
        << QStringList{"--find", "foo", "--replace", "X"} << 0 << "2 replacements in 2 values.\n"
        << stays << QStringList{"X|X bar", "tea|surplus tea", "cup here", "cup", "s3cret"};
    // "surplus tea" contains the text as well, but has no attribute to be reported under, so it
    // stays and just one replacement is counted.
    QTest::newRow("a value past the type's count")
        << QStringList{"--find", "tea", "--replace", "T"} << 0 << "1 replacement in 1 value.\n"
        << stays << QStringList{"foo|foo bar", "T|surplus tea", "cup here", "cup", "s3cret"};
    // "cup" is in items 12 and 13, which share type 11. Only item 12 lies on "Home", so item 13
    // keeps its text.
    QTest::newRow("an item whose type belongs to another page")
        << QStringList{"--page", "Home", "--find", "cup", "--replace", "mug"} << 0
        << "1 replacement in 1 value.\n"
        << stays << QStringList{"foo|foo bar", "tea|surplus tea", "mug here", "cup", "s3cret"};
    // The "tea" of item 10 ends in "a" and does match this expression. Still nothing may reach the
    // file: one value that cannot be worked out stops the whole replace, not just its own change.
    QTest::newRow("the expression engine gives up")
        << QStringList{"--regex", "--find", "(a+)+$|b", "--replace", "x"} << 1 << QString()
        << "gave up" << original;
    // Each "a" turns into 20,000 of them, so the 200,000 letters of item 15 would grow to
    // 4,000,000,000.
    QTest::newRow("a regex that multiplies a value past the value limit")
        << QStringList{"--regex", "--find", "(a)", "--replace", QString("\\1").repeated(20000)} << 1
        << QString() << "more than any value may hold" << original;
}

void TestCliReplace::replacesOnlyTheMatchedValues() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, outEnd);
    QFETCH(QString, errorPart);
    QFETCH(QStringList, values);
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeOddCompilation(vl);
    const QByteArray before = FileBytes(vl);
    const CliRun run = RunCli(QStringList{"replace", vl} + options);
    QCOMPARE(run.exitCode, exitCode);
    // Compares the closing count alone; the lines for the single values are checked in replaces().
    QVERIFY2(run.out.endsWith(outEnd), qPrintable(run.out));
    QVERIFY2(run.err.contains(errorPart), qPrintable(run.err));
    QCOMPARE(oddValuesIn(vl), values);
    // The list above covers four items and the password. The byte comparison adds items 14 and 15,
    // which caused the refusal.
    if (exitCode != 0)
        QCOMPARE(FileBytes(vl), before);
}

void TestCliReplace::aFileHeldElsewhereIsNotWritten_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("replace") << "replace";
    QTest::newRow("import") << "import";
    QTest::newRow("convert over it") << "convert";
}

// A window holds the file: no command writes over it.
void TestCliReplace::aFileHeldElsewhereIsNotWritten() {
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    // This is the source for the convert row, with the held file as its target. The other two rows
    // do not use it.
    const QString other = dir.filePath("other.vl");
    writeCompilation(other);
    // The first line names the attribute, "Text", and the second is the one item to import.
    WriteFixture(dir.filePath("items.csv"), "Text\nnew\n");
    const QByteArray before = FileBytes(vl);
    // The lock file lies beside the compilation and is named with a dot, the file's name and
    // ".lock". The test process stays alive and holds it while the command runs as another
    // process, so the command finds a lock whose owner is there.
    QLockFile window(dir.filePath(".site.vl.lock"));
    QVERIFY(window.tryLock(0));
    QStringList arguments{command};
    if (command == QLatin1String("replace"))
        arguments << vl << "--find"
                  << "555"
                  << "--replace"
                  << "556";
    else if (command == QLatin1String("import"))
        arguments << vl << "--page"
                  << "Contact"
                  << "--type"
                  << "41" << dir.filePath("items.csv");
    else
        arguments << other << vl;
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("is open in another Vellaro window"), qPrintable(run.err));
    QCOMPARE(FileBytes(vl), before);

    // Let go, the same command writes.
    window.unlock();
    // The arguments are the same, so the lock alone made the difference. They also have to be
    // valid in themselves, or this second run would fail.
    const CliRun again = RunCli(arguments);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    // The window removed its lock file on unlocking, so one found here would have been left by the
    // command.
    QVERIFY(!QFile::exists(dir.filePath(".site.vl.lock")));
}

// An import and a replace of one file at once: each either writes a file that holds what the
// other wrote before, or refuses with a message; neither change is lost without a word.
void TestCliReplace::twoWritersLoseNothing() {
    QTemporaryDir dir;
    const QString vl = dir.filePath("site.vl");
    writeCompilation(vl);
    QByteArray csv = "Text\n";
    // With 200,000 rows the import takes a while, which gives the replace beside it a chance to
    // fall between the import's reading and its writing.
    for (int row = 0; row < 200000; ++row)
        csv += "row\n";
    WriteFixture(dir.filePath("items.csv"), csv);

    QProcess import;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The bus address names a socket that does not exist, so the import cannot reach the desktop
    // session's bus, nor a secret service on it.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vellaro-test-bus");
    import.setProcessEnvironment(environment);
    import.start(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli"),
                 {"import", vl, "--page", "Contact", "--type", "41", dir.filePath("items.csv")});
    QVERIFY(import.waitForStarted());
    // RunCli returns when the replace has ended, while the import, started above without waiting
    // for its end, goes on next to it.
    const CliRun replace = RunCli({"replace", vl, "--find", "now", "--replace", "today"});
    QVERIFY(import.waitForFinished(120000));
    const int importExit = import.exitCode();
    const QString importErr = QString::fromUtf8(import.readAllStandardError());

    // Which of the two wins is a matter of timing, so any mix of 0 and 1 passes. A loser must say
    // why: the file was locked at that moment, or it had changed since the loser read it.
    for (const auto& [exit, err] :
         {std::pair{importExit, importErr}, std::pair{replace.exitCode, replace.err}}) {
        QVERIFY2(exit == 0 || exit == 1, qPrintable(err));
        if (exit == 1)
            QVERIFY2(err.contains("is open in another Vellaro window") ||
                         err.contains("was changed by another program"),
                     qPrintable(err));
    }
    StructureTable result;
    QString error;
    QVERIFY2(LoadCompilation(result, vl, FormatV12, nullptr, &error), qPrintable(error));
    const int items = int(result.ListChildren(StructKind::Item, 4).ids.size());
    // The 200,000 imported items join the one that page 4 had from the start. A refused import
    // must have added none, not some.
    QCOMPARE(items, importExit == 0 ? 200001 : 1);
    QString value;
    QVERIFY(result.GetItemValue(32, 30, value));
    // If both commands report success, both changes have to be in the file: the count above shows
    // the import's, this value the replace's. A writer that saved over the other's work would fail
    // one of the two.
    QCOMPARE(value, replace.exitCode == 0 ? QStringLiteral("Call 555-1234 today")
                                          : QStringLiteral("Call 555-1234 now"));
}

QTEST_GUILESS_MAIN(TestCliReplace)
#include "tst_cli_replace.moc"
