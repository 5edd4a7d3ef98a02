// The hidden "names" command that the shell completion asks for the words naming records.
#include "cli_run.h"
#include "compilation_file.h"
#include "table_builder.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

// The tests build small tables, save them to a shared temporary folder and compare the words
// printed by the command. The rule behind them is that each word must lead back to exactly one
// record when it is given to an option such as --page.
class TestCliNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commandsAreTheOnesTheCompanionRuns();
    void wordsNameTheirRecords_data();
    void wordsNameTheirRecords();
    void everyPageWordResolves();
    void typesOfOnePage_data();
    void typesOfOnePage();
    void refusals_data();
    void refusals();

private:
    QString save(const StructureTable& table, const QString& name);
    // Holds the fixtures of all tests, so each test saves under a file name of its own.
    QTemporaryDir dir_;
};

void TestCliNames::initTestCase() {
    QVERIFY2(QFileInfo(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli")).isExecutable(),
             "build the vellaro-cli target first");
    QVERIFY(dir_.isValid());
}

// Saves the table in dir_ and returns the path. A failure ends the whole run, since QVERIFY cannot
// be used in a function that returns a value.
QString TestCliNames::save(const StructureTable& table, const QString& name) {
    const QString path = dir_.filePath(name);
    QString message;
    if (!SaveCompilation(table, path, nullptr, &message))
        qFatal("cannot write the fixture: %s", qPrintable(message));
    return path;
}

// Asks for the list of commands and then tries each of them, so that the completion offers no word
// the program does not know.
void TestCliNames::commandsAreTheOnesTheCompanionRuns() {
    const CliRun run = RunCli({QStringLiteral("names"), QStringLiteral("commands")});
    QCOMPARE(run.exitCode, 0);
    const QStringList commands = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Fixes the order too. "names" itself must be missing from the list.
    QCOMPARE(commands, (QStringList{QStringLiteral("dump"), QStringLiteral("convert"),
                                    QStringLiteral("build"), QStringLiteral("publish"),
                                    QStringLiteral("import"), QStringLiteral("replace"),
                                    QStringLiteral("new")}));
    for (const QString& command : commands) {
        const CliRun help = RunCli({command, QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        // The usage line has to name the command that was asked, which a general help text would
        // not do.
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: vellaro-cli ") + command),
                 qPrintable(help.out));
    }
    // The command stays out of the usage text; it is for the completion, not for people.
    const CliRun usage = RunCli({QStringLiteral("--help")});
    QCOMPARE(usage.exitCode, 0);
    QVERIFY(!usage.out.contains(QStringLiteral("names")));
}

// A record is named by its own name where that is clear, and by its Id where the name is shared,
// empty, spread over lines or equal to the Id of another record.
void TestCliNames::wordsNameTheirRecords_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // Pages get the Ids 10, 11, 12, ... in the order given.
    QTest::newRow("unique names, in table order")
        << "pages" << QStringList{"Home", "About us", "Contact"}
        << QStringList{"Home", "About us", "Contact"};
    // Both pages called News, with Ids 10 and 12, are given by Id; Home is unique and keeps its
    // name.
    QTest::newRow("a shared name gives way to the Ids")
        << "pages" << QStringList{"News", "Home", "News"} << QStringList{"10", "Home", "12"};
    // Home has Id 10, so the page named "10", whose Id is 11, would be mistaken for it and is
    // printed as 11. The page named "12" has that very Id, so the word is clear either way.
    QTest::newRow("a number that is another page's Id")
        << "pages" << QStringList{"Home", "10", "12"} << QStringList{"Home", "11", "12"};
    // The output has one word to a line, so an empty name or one with a line break or carriage
    // return cannot be printed and gives way to the Id.
    QTest::newRow("empty and multi-line names")
        << "pages" << QStringList{"", "two\nlines", "cr\rhere", "Home"}
        << QStringList{"10", "11", "12", "Home"};
    // Quoting is left to the caller: the command must not add quotes or backslashes.
    QTest::newRow("names that a shell would expand are printed as they are")
        << "pages" << QStringList{"$(touch x)", "*", "a b", "-dash"}
        << QStringList{"$(touch x)", "*", "a b", "-dash"};
    QTest::newRow("sites") << "sites" << QStringList{"Bakery", "Bakery", "Shop"}
                           << QStringList{"10", "11", "Shop"};
}

void TestCliNames::wordsNameTheirRecords() {
    QFETCH(QString, kind);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Book"));
    const bool pages = kind == QLatin1String("pages");
    if (pages)
        addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Site"));
    // Ids start at 10 and the order at 1, so the k-th name has Id 10 + k. Pages hang under site 2,
    // while sites hang directly under the book.
    for (qsizetype k = 0; k < names.size(); ++k)
        addWithId(table, qint32(10 + k), pages ? StructKind::Page : StructKind::Site, pages ? 2 : 1,
                  names.at(k), qint32(k + 1));
    const QString file = save(table, QStringLiteral("words.vl"));

    const CliRun run = RunCli({QStringLiteral("names"), kind, file});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Compares the complete output, including the line break after the last word.
    QCOMPARE(run.out, expected.join(u'\n') + u'\n');
}

// Each page word is taken by the companion's own reading of --page, and a shared name is not.
void TestCliNames::everyPageWordResolves() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Book"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Site"));
    // Ids 10 to 15 in turn. The expected words are then 10, Home, 12, 13, 14 and "a b": News is
    // shared, and the names "10" and "11" are the Ids of the first two pages.
    const QStringList names{"News", "Home", "News", "10", "11", "a b"};
    for (qsizetype k = 0; k < names.size(); ++k)
        addWithId(table, qint32(10 + k), StructKind::Page, 2, names.at(k), qint32(k + 1));
    const QString file = save(table, QStringLiteral("resolve.vl"));

    const CliRun run = RunCli({QStringLiteral("names"), QStringLiteral("pages"), file});
    QCOMPARE(run.exitCode, 0);
    const QStringList words = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Empty lines were dropped by the split, so an empty word would show up here as a missing one.
    QCOMPARE(words.size(), names.size());
    for (const QString& word : words) {
        // "names types" serves as the probe because it has to resolve --page. These pages have no
        // types, which is no error, so status 0 means that the page was found.
        const CliRun types = RunCli({QStringLiteral("names"), QStringLiteral("types"), file,
                                     QStringLiteral("--page"), word});
        QVERIFY2(types.exitCode == 0, qPrintable(word + QStringLiteral(": ") + types.err));
    }
    // The counterpart: the shared name is refused, which is why the list must give Ids for those
    // two pages.
    const CliRun shared = RunCli({QStringLiteral("names"), QStringLiteral("types"), file,
                                  QStringLiteral("--page"), QStringLiteral("News")});
    QCOMPARE(shared.exitCode, 2);
    QVERIFY2(shared.err.contains(QStringLiteral("names 2 pages")), qPrintable(shared.err));
}

// The page may be given by name or by Id, here 11 for About. A page without types gives an empty
// list and still succeeds, which the completion must be able to tell from a refusal.
void TestCliNames::typesOfOnePage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("by name") << "Home" << QStringList{"News", "Event"};
    QTest::newRow("by Id") << "11" << QStringList{"News", "Note"};
    QTest::newRow("a page without types") << "Empty" << QStringList{};
}

void TestCliNames::typesOfOnePage() {
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Book"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Site"));
    addWithId(table, 10, StructKind::Page, 2, QStringLiteral("Home"), 1);
    addWithId(table, 11, StructKind::Page, 2, QStringLiteral("About"), 2);
    addWithId(table, 12, StructKind::Page, 2, QStringLiteral("Empty"), 3);
    // "News" is unique on each page, though both pages have one.
    addItemType(table, 20, 10, {}, QStringLiteral("News"));
    // Event is only on Home and Note only on About, so a list that mixed the types of both pages
    // would differ from the expected one.
    addItemType(table, 21, 10, {}, QStringLiteral("Event"));
    addItemType(table, 22, 11, {}, QStringLiteral("News"));
    addItemType(table, 23, 11, {}, QStringLiteral("Note"));
    const QString file = save(table, QStringLiteral("types.vl"));

    const CliRun run = RunCli(
        {QStringLiteral("names"), QStringLiteral("types"), file, QStringLiteral("--page"), page});
    QCOMPARE(run.exitCode, 0);
    // The types must come in table order. Had News been judged over the whole file, Home would
    // give 20 in its place.
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts), expected);
}

// Status 2 is for a request that is incomplete, unknown or names no page, status 1 for a file that
// is missing or is no compilation. The words with "@" stand for paths that refusals fills in.
void TestCliNames::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("nothing asked") << QStringList{"names"} << 2;
    QTest::newRow("unknown list") << QStringList{"names", "items", "@demo"} << 2;
    QTest::newRow("no file") << QStringList{"names", "pages"} << 2;
    QTest::newRow("commands take no file") << QStringList{"names", "commands", "@demo"} << 2;
    QTest::newRow("types without a page") << QStringList{"names", "types", "@demo"} << 2;
    QTest::newRow("types of an unknown page")
        << QStringList{"names", "types", "@demo", "--page", "Nowhere"} << 2;
    QTest::newRow("missing file") << QStringList{"names", "pages", "@missing"} << 1;
    QTest::newRow("not a compilation") << QStringList{"names", "sites", "@junk"} << 1;
}

void TestCliNames::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Book"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Site"));
    addWithId(table, 10, StructKind::Page, 2, QStringLiteral("Home"), 1);
    const QString demo = save(table, QStringLiteral("refusals.vl"));
    const QString junk = dir_.filePath(QStringLiteral("junk.vl"));
    QFile junkFile(junk);
    QVERIFY(junkFile.open(QIODevice::WriteOnly));
    junkFile.write("not a compilation at all\n");
    // Closing writes out what is still buffered; the command runs as another reader of the file
    // and would otherwise find it empty.
    junkFile.close();
    // Whole arguments are compared, so only these three placeholders are replaced. The file behind
    // "@missing" is deliberately never created.
    for (QString& argument : arguments) {
        if (argument == QLatin1String("@demo"))
            argument = demo;
        else if (argument == QLatin1String("@junk"))
            argument = junk;
        else if (argument == QLatin1String("@missing"))
            argument = dir_.filePath(QStringLiteral("missing.vl"));
    }
    const CliRun run = RunCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Nothing may be printed on standard output, since the completion would offer any line there
    // as a word. The reason goes to standard error.
    QCOMPARE(run.out, QString());
    QVERIFY(!run.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliNames)
#include "tst_cli_names.moc"
