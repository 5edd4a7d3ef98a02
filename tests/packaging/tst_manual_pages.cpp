// The manual pages against what the programs say of themselves: every command and option that
// vellaro-cli's help lists is documented in its page, under that command, and nothing else is.
#include "cli_run.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace vellaro::test;

namespace {

const QString CliPage = QStringLiteral(VELLARO_SOURCE_DIR "/packaging/man/vellaro-cli.1");
const QString WindowPage = QStringLiteral(VELLARO_SOURCE_DIR "/packaging/man/vellaro.1");

// Returns an empty string when the file cannot be read. Searches in it then find no heading, which
// fails the tests that require one.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The page's text under each ".SH" and ".SS" heading, by the heading's words.
QMap<QString, QString> sections(const QString& page) {
    // Both heading levels go into one flat map, so the text under a ".SS" belongs to that heading
    // and not to the ".SH" around it. Lines before the first heading are gathered under the empty
    // key.
    QMap<QString, QString> result;
    QString current;
    // The quotes are optional: .SH "EXIT STATUS" gives EXIT STATUS and .SS build gives build.
    static const QRegularExpression heading(QStringLiteral("^\\.S[HS] +\"?([^\"]*)\"?\\s*$"));
    for (const QString& line : page.split(u'\n')) {
        const QRegularExpressionMatch match = heading.match(line);
        if (match.hasMatch()) {
            current = match.captured(1);
            continue;
        }
        // Appending means that a heading used twice has its texts joined. The key is created here
        // and not at the heading, so a heading followed at once by another one is absent from the
        // map.
        result[current] += line + u'\n';
    }
    return result;
}

// The options that a section documents: those named on the tag line of a ".TP" entry.
QSet<QString> documentedOptions(const QString& section) {
    QSet<QString> options;
    // Manual pages write a hyphen as \-, so the pattern looks for that spelling. For
    // \-\-output\-dir the group holds \-output\-dir; dropping the backslashes and putting one
    // hyphen in front gives --output-dir. In the same way \-h gives -h.
    static const QRegularExpression option(
        QStringLiteral("\\\\-(\\\\-(?:[a-z0-9]|\\\\-)+|[a-zA-Z]\\b)"));
    const QStringList lines = section.split(u'\n');
    // Just the line after ".TP" is read, so an option mentioned in running text does not count as
    // documented. The bound keeps a ".TP" on the last line from reading past the end.
    for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
        if (lines.at(k).trimmed() != QLatin1String(".TP"))
            continue;
        auto matches = option.globalMatch(lines.at(k + 1));
        while (matches.hasNext())
            options.insert(u'-' + matches.next().captured(1).remove(u'\\'));
    }
    return options;
}

// The options that a help text lists, one entry a line ("  -h, --help  Show ...").
QSet<QString> helpOptions(const QString& help) {
    QSet<QString> options;
    // An entry starts after exactly two blanks and its name must be followed by " <" for a value,
    // by two blanks before the description, or by the line's end. Deeper indented continuation
    // lines therefore do not match. The example above yields both -h and --help.
    static const QRegularExpression entry(
        QStringLiteral("^  (-[a-zA-Z]|--[a-z0-9-]+)(?:, (--[a-z0-9-]+))?(?: <|  |$)"));
    for (const QString& line : help.split(u'\n')) {
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        options.insert(match.captured(1));
        // An entry with a single name leaves the second group unset; inserting it anyway would put
        // an empty string among the options.
        if (match.hasCaptured(2))
            options.insert(match.captured(2));
    }
    return options;
}

// A QSet has no fixed order. Sorted lists make two equal sets compare equal and let a failing
// comparison show its values.
QStringList sorted(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// The names come from the program itself, one a line, so a new command is covered without touching
// this test. Each call starts the program again.
QStringList commands() {
    return RunCli({QStringLiteral("names"), QStringLiteral("commands")})
        .out.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestManualPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCommandHasItsSection();
    void commandOptionsAreDocumentedUnderTheCommand_data();
    void commandOptionsAreDocumentedUnderTheCommand();
    void commonOptionsAreTakenByEveryCommand();
    void everyOptionOfTheUsageTextIsInThePage();
    void pagesFormatWithoutWarnings_data();
    void pagesFormatWithoutWarnings();
    void requiredSectionsArePresent_data();
    void requiredSectionsArePresent();
    void sectionsNameWhatTheyMust_data();
    void sectionsNameWhatTheyMust();

private:
    // Filled once by initTestCase and only read after that.
    QString cliPage_;
};

// Runs before the other tests and their data functions; when it fails, Qt Test skips them.
// Checking for at least one command matters because the loops over commands() would otherwise pass
// without checking anything.
void TestManualPages::initTestCase() {
    cliPage_ = readText(CliPage);
    QVERIFY2(!cliPage_.isEmpty(), qPrintable(CliPage));
    QVERIFY2(commands().size() >= 1, "vellaro-cli names commands lists nothing");
}

void TestManualPages::everyCommandHasItsSection() {
    const QMap<QString, QString> parts = sections(cliPage_);
    for (const QString& command : commands())
        QVERIFY2(parts.contains(command), qPrintable("no .SS " + command));
}

// One row for each command, so a failure names the command and the others are still tested.
void TestManualPages::commandOptionsAreDocumentedUnderTheCommand_data() {
    QTest::addColumn<QString>("command");
    for (const QString& command : commands())
        QTest::newRow(qPrintable(command)) << command;
}

void TestManualPages::commandOptionsAreDocumentedUnderTheCommand() {
    QFETCH(QString, command);
    const CliRun help = RunCli({command, QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    const QSet<QString> listed = helpOptions(help.out);
    // Proves that the help text was understood. If its layout changed and nothing matched, the set
    // would be empty and the comparison for undocumented options would pass on nothing.
    QVERIFY2(listed.contains(QStringLiteral("--help")), qPrintable(help.out));

    const QMap<QString, QString> parts = sections(cliPage_);
    const QSet<QString> own = documentedOptions(parts.value(command));
    // Options shared by the commands are described once under OPTIONS and need not be repeated in
    // a command's section. With -h, --help and --page listed, --page in the section and the first
    // two under OPTIONS, nothing is left over.
    const QSet<QString> common = documentedOptions(parts.value(QStringLiteral("OPTIONS")));
    QCOMPARE(sorted(listed - own - common), QStringList{});
    // An entry for an option that the command does not have would send readers astray.
    QCOMPARE(sorted(own - listed), QStringList{});
}

// Backs up the subtraction of common options in the test before: what stands under OPTIONS is
// fixed here, and each command must really take it. Adding a common option means extending this
// list.
void TestManualPages::commonOptionsAreTakenByEveryCommand() {
    const QSet<QString> common =
        documentedOptions(sections(cliPage_).value(QStringLiteral("OPTIONS")));
    // The order is that of the character codes, where a hyphen comes before letters, so the long
    // names precede -h.
    QCOMPARE(sorted(common), (QStringList{"--help", "--version", "-h"}));
    for (const QString& command : commands()) {
        const QSet<QString> listed = helpOptions(RunCli({command, QStringLiteral("--help")}).out);
        // Given a set, contains() asks whether the whole of it is included.
        QVERIFY2(listed.contains(common), qPrintable(command));
    }
}

void TestManualPages::everyOptionOfTheUsageTextIsInThePage() {
    const CliRun usage = RunCli({QStringLiteral("--help")});
    QCOMPARE(usage.exitCode, 0);
    // The lookbehind refuses a match that starts after a letter, digit, underscore or hyphen, so
    // dashes within a word or a longer run of dashes are not taken for an option.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z0-9-]+"));
    QStringList missing;
    auto matches = option.globalMatch(usage.out);
    // Looks ahead without consuming the match, so the loop still sees the first option; a usage
    // text without options fails here.
    QVERIFY(matches.hasNext());
    while (matches.hasNext()) {
        const QString name = matches.next().captured(0);
        // The page is searched in its source spelling, so --output-dir is looked for as
        // \-\-output\-dir. Misses are collected first, so that one failure names them together.
        QString escaped = name;
        escaped.replace(u'-', QStringLiteral("\\-"));
        if (!cliPage_.contains(escaped))
            missing << name;
    }
    QCOMPARE(missing, QStringList{});
}

void TestManualPages::pagesFormatWithoutWarnings_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("vellaro-cli") << CliPage;
    QTest::newRow("vellaro") << WindowPage;
}

void TestManualPages::pagesFormatWithoutWarnings() {
    QFETCH(QString, path);
    QProcess man;
    // Starts from the caller's environment, so that man is still found through PATH, and fixes the
    // width and locale, which would otherwise change line breaks and messages from one machine to
    // another. LC_ALL overrides the other locale variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    man.setProcessEnvironment(environment);
    // The option -l formats the given file instead of searching the installed manuals, and
    // --warnings has the formatter report its complaints on standard error.
    man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-E"),
                                      QStringLiteral("UTF-8"), QStringLiteral("-l"), path});
    QVERIFY2(man.waitForFinished(60000), "man (package man-db) did not run");
    QCOMPARE(man.exitCode(), 0);
    // Formatting warnings do not have to change the exit code, so silence on standard error is the
    // real test. The size check after it catches a page that formats cleanly but holds next to
    // nothing.
    QCOMPARE(QString::fromUtf8(man.readAllStandardError()), QString());
    QVERIFY(man.readAllStandardOutput().size() > 1000);
}

void TestManualPages::requiredSectionsArePresent_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("vellaro-cli") << CliPage << QStringList{"NAME",        "SYNOPSIS", "DESCRIPTION",
                                                           "COMMANDS",    "OPTIONS",  "EXIT STATUS",
                                                           "ENVIRONMENT", "FILES",    "EXAMPLES"};
    QTest::newRow("vellaro") << WindowPage
                             << QStringList{"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES"};
}

void TestManualPages::requiredSectionsArePresent() {
    QFETCH(QString, path);
    QFETCH(QStringList, headings);
    const QMap<QString, QString> parts = sections(readText(path));
    // A heading with only blank lines under it counts as missing.
    for (const QString& heading : headings)
        QVERIFY2(parts.contains(heading) && !parts.value(heading).trimmed().isEmpty(),
                 qPrintable(heading));
}

void TestManualPages::sectionsNameWhatTheyMust_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("text");
    // The text is compared with the page's source, not with the formatted page. That is why
    // hyphens appear as \- in the rows below, and why an exit status is looked for with its ".B"
    // request.
    const auto row = [](const char* name, const QString& path, const char* heading,
                        const char* text) {
        QTest::newRow(name) << path << QString::fromUtf8(heading) << QString::fromUtf8(text);
    };
    row("password variable", CliPage, "ENVIRONMENT", "VELLARO_FTP_PASSWORD");
    row("source date", CliPage, "ENVIRONMENT", "SOURCE_DATE_EPOCH");
    row("settings", CliPage, "FILES", "Vellaro.conf");
    row("recovery", CliPage, "FILES", "recovery\\-*.vl");
    row("trusted servers", CliPage, "FILES", "trusted\\-servers.json");
    row("publish memory", CliPage, "FILES", "publish\\-state");
    row("exit 1", CliPage, "EXIT STATUS", ".B 1");
    row("exit 2", CliPage, "EXIT STATUS", ".B 2");
    row("window settings", WindowPage, "FILES", "Vellaro.conf");
    row("window recovery", WindowPage, "FILES", "recovery\\-*.vl");
    row("window trusted servers", WindowPage, "FILES", "trusted\\-servers.json");
    row("window publish memory", WindowPage, "FILES", "publish\\-state");
    row("installed demo", WindowPage, "FILES", "examples/demo/demo.vl");
}

void TestManualPages::sectionsNameWhatTheyMust() {
    QFETCH(QString, path);
    QFETCH(QString, heading);
    QFETCH(QString, text);
    // A missing heading gives an empty section, so it fails in the same way as a missing text.
    const QString section = sections(readText(path)).value(heading);
    QVERIFY2(section.contains(text), qPrintable(heading + QStringLiteral(": ") + text));
}

QTEST_GUILESS_MAIN(TestManualPages)
#include "tst_manual_pages.moc"
