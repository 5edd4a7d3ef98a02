// The bash completion of vellaro-cli, run by bash itself with bash-completion's helpers, as a
// shell loads it from /usr/share/bash-completion/completions.
#include "cli_run.h"
#include "compilation_file.h"
#include "table_builder.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// The script is taken from the source tree, while the helpers it is loaded with are the system's
// own, at a fixed path that initTestCase checks.
const QString Completion = QStringLiteral(VELLARO_SOURCE_DIR "/packaging/completion/vellaro-cli");
const QString Helpers = QStringLiteral("/usr/share/bash-completion/bash_completion");

// Sets the variables bash sets for a completion function, calls ours as bash would for the
// last word, and prints what it offers, one a line.
const char* const Harness = R"(
source "$HELPERS" || exit 3
source "$COMPLETION" || exit 4
line=$1
shift
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
_vellaro_cli vellaro-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
for reply in "${COMPREPLY[@]}"; do printf '%s\n' "$reply"; done
)";

// The options a command's help lists.
QStringList helpOptions(const QString& command) {
    QStringList options;
    // Only long names are kept: "  -h, --help  Show ..." gives --help, because the short form is
    // matched but not captured. This differs from the same helper in the manual page test, which
    // keeps both.
    static const QRegularExpression entry(
        QStringLiteral("^  (?:-[a-zA-Z], )?(--[a-z0-9-]+)(?: <|  |$)"));
    for (const QString& line : RunCli({command, QStringLiteral("--help")}).out.split(u'\n')) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            options << match.captured(1);
    }
    return options;
}

} // namespace

class TestShellCompletion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void offers_data();
    void offers();
    void everyOptionOfEachCommandIsOffered_data();
    void everyOptionOfEachCommandIsOffered();
    void namesAreNeverRunAsCommands();

private:
    // Takes the command line as words, the program's name first and the word under the cursor
    // last; an empty last word means that nothing of it is typed yet. Returns the offers sorted.
    QStringList complete(const QStringList& words);
    // Filled once by initTestCase and shared by the tests as bash's working directory, so relative
    // names such as site.vl resolve in it.
    QTemporaryDir work_;
};

void TestShellCompletion::initTestCase() {
    QVERIFY2(QFileInfo::exists(Helpers), "bash-completion is not installed");
    QVERIFY(work_.isValid());
    // The names are chosen to tell cases apart: "Home" and "Home page" share a beginning but lie
    // in different sites, some names hold a blank, and the item types hang on two different pages,
    // so offers for the wrong page would show.
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Book"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Bakery"), 1);
    addWithId(table, 3, StructKind::Site, 1, QStringLiteral("Shop front"), 2);
    addWithId(table, 10, StructKind::Page, 2, QStringLiteral("Home"), 1);
    addWithId(table, 11, StructKind::Page, 2, QStringLiteral("About us"), 2);
    addWithId(table, 12, StructKind::Page, 3, QStringLiteral("Home page"), 1);
    // Read as shell code, this name would create a file called pwned; namesAreNeverRunAsCommands
    // looks for that file.
    addWithId(table, 13, StructKind::Page, 3, QStringLiteral("$(touch pwned)"), 2);
    addItemType(table, 20, 10, {}, QStringLiteral("News"));
    addItemType(table, 21, 10, {}, QStringLiteral("Event"));
    addItemType(table, 22, 11, {}, QStringLiteral("Person"));
    QString message;
    QVERIFY2(SaveCompilation(table, work_.filePath(QStringLiteral("site.vl")), nullptr, &message),
             qPrintable(message));
    QVERIFY(QDir(work_.path()).mkdir(QStringLiteral("sub")));
    // Empty files are enough, as only their names are offered. Together with the folder they show
    // which extensions a position accepts.
    for (const char* name : {"items.csv", "notes.txt", "other.vl"}) {
        QFile file(work_.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

QStringList TestShellCompletion::complete(const QStringList& words) {
    // Readline leaves no blank around the "=" of "--page=Ho"; it is a word of its own.
    QString line;
    // Rebuilds the typed line from its words. For "--page", "=", "A" the second joins because it
    // is the sign itself and the third because it follows the sign, which gives --page=A; other
    // words are set apart by one blank.
    for (qsizetype k = 0; k < words.size(); ++k) {
        const bool joined = k > 0 && (words.at(k) == u'=' || words.at(k - 1) == u'=');
        line += (k == 0 || joined ? QString() : QStringLiteral(" ")) + words.at(k);
    }
    QProcess bash;
    bash.setWorkingDirectory(work_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The build's own src folder comes first, so a vellaro-cli there is found before an installed
    // one.
    environment.insert(QStringLiteral("PATH"), QStringLiteral(VELLARO_BINARY_DIR "/src:") +
                                                   environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("HELPERS"), Helpers);
    environment.insert(QStringLiteral("COMPLETION"), Completion);
    // Points at a socket that does not exist, so programs started from the completion do not reach
    // the session bus of whoever runs the test.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/vellaro-test-bus"));
    bash.setProcessEnvironment(environment);
    // With -c, the first argument after the script becomes $0, here "bash". The line is then $1,
    // which the harness shifts away, leaving the words as "$@". The options --norc and --noprofile
    // keep personal shell settings out.
    bash.start(QStringLiteral("bash"),
               QStringList{QStringLiteral("--norc"), QStringLiteral("--noprofile"),
                           QStringLiteral("-c"), QString::fromUtf8(Harness), QStringLiteral("bash"),
                           line} +
                   words);
    // The harness exits with 3 when the helpers do not load and with 4 when the completion does
    // not. The marker returned here matches no expected list, which matters for rows that expect
    // no offers: an empty list would make a broken shell look like success.
    if (!bash.waitForFinished(60000) || bash.exitCode() != 0) {
        qWarning("bash: %s", bash.readAllStandardError().constData());
        return {QStringLiteral("<bash failed>")};
    }
    // Split by line and not by blank, since names such as "About us" hold blanks.
    QStringList offered =
        QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

void TestShellCompletion::offers_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");
    // Puts the program's name in front of the words and sorts the expected offers, as complete()
    // sorts its own, so rows may list them in any order.
    const auto row = [](const char* name, const QStringList& words, QStringList expected) {
        expected.sort();
        QTest::newRow(name) << (QStringList{QStringLiteral("vellaro-cli")} + words) << expected;
    };
    row("commands", {""}, {"build", "convert", "dump", "import", "new", "publish", "replace"});
    row("a command begun", {"b"}, {"build"});
    row("options before a command", {"--"}, {"--help", "--version"});
    // Folders are offered beside the .vl files because a compilation may lie inside one; the CSV
    // and text files are left out.
    row("compilations for FILE", {"dump", ""}, {"other.vl", "site.vl", "sub"});
    row("compilations begun", {"build", "s"}, {"site.vl", "sub"});
    row("pages of the compilation", {"build", "site.vl", "--page", ""},
        {"$(touch pwned)", "About us", "Home", "Home page"});
    row("pages begun", {"build", "site.vl", "--page", "Ho"}, {"Home", "Home page"});
    // The word still carries its opening quote, as typed, but the offer is the bare name.
    row("pages after an opening quote", {"build", "site.vl", "--page", "\"Ab"}, {"About us"});
    row("pages after an escaped blank", {"build", "site.vl", "--page", "Home\\ "}, {"Home page"});
    row("pages after --page=", {"build", "site.vl", "--page", "=", "A"}, {"About us"});
    // Here out.htm is the value of --output and must not be mistaken for the compilation; the
    // pages can come only from site.vl after it.
    row("the file after an option's value",
        {"build", "--output", "out.htm", "site.vl", "--page", "Ab"}, {"About us"});
    row("pages without a file", {"build", "--page", ""}, {});
    row("pages of a file that is not there", {"build", "gone.vl", "--page", ""}, {});
    row("sites", {"publish", "site.vl", "--site", ""}, {"Bakery", "Shop front"});
    row("sites for a site build", {"build", "site.vl", "--site", "S"}, {"Shop front"});
    row("types of the page given", {"import", "site.vl", "--page", "Home", "--type", ""},
        {"Event", "News"});
    // Id 11 is the page "About us", whose single type is Person.
    row("types of a page given by Id", {"import", "site.vl", "--page", "11", "--type", ""},
        {"Person"});
    // Combines two spellings: the "=" as a word of its own and a page name whose blank is still
    // escaped by a backslash.
    row("types of a page given with =",
        {"import", "site.vl", "--page", "=", "About\\ us", "--type", "P"}, {"Person"});
    row("types without a page", {"import", "site.vl", "--type", ""}, {});
    row("the CSV file of an import", {"import", "site.vl", "--page", "Home", "--type", "News", ""},
        {"items.csv", "sub"});
    row("formats", {"dump", "site.vl", "--format", ""}, {"1", "2"});
    row("starter sites", {"new", "mine.vl", "--starter", ""}, {"blog", "portfolio", "tea-shop"});
    row("starter sites begun", {"new", "mine.vl", "--starter", "t"}, {"tea-shop"});
    row("separators", {"import", "site.vl", "--separator", "s"}, {"semicolon"});
    // A wrong fingerprint must not be suggested, so an empty list is the right answer here and not
    // a gap.
    row("no guess for a fingerprint", {"publish", "site.vl", "--trust", ""}, {});
    // The trailing hyphen rules out --output, leaving the longer name alone.
    row("an option begun", {"build", "site.vl", "--output-"}, {"--output-dir"});
    row("files for --output", {"build", "site.vl", "--page", "Home", "--output", "n"},
        {"notes.txt"});
    row("folders for --output-dir", {"build", "site.vl", "--site", "2", "--output-dir", ""},
        {"sub"});
}

void TestShellCompletion::offers() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    QCOMPARE(complete(words), expected);
}

// The rows come from the program's own list of commands, so a new one is tested as soon as the
// program names it.
void TestShellCompletion::everyOptionOfEachCommandIsOffered_data() {
    QTest::addColumn<QString>("command");
    for (const QString& command : RunCli({QStringLiteral("names"), QStringLiteral("commands")})
                                      .out.split(u'\n', Qt::SkipEmptyParts))
        QTest::newRow(qPrintable(command)) << command;
}

void TestShellCompletion::everyOptionOfEachCommandIsOffered() {
    QFETCH(QString, command);
    QStringList expected = helpOptions(command);
    // Guards against a help text that no longer matches the pattern, which would leave little or
    // nothing to compare.
    QVERIFY(expected.contains(QStringLiteral("--help")));
    expected.sort();
    // The bare "--" asks for each long option. Comparing whole lists catches an option that the
    // completion lacks as well as one that the command does not have.
    QCOMPARE(complete({QStringLiteral("vellaro-cli"), command, QStringLiteral("site.vl"),
                       QStringLiteral("--")}),
             expected);
}

// A page name is the user's data: offering it must not run what it holds. The word is typed as
// readline quotes an offered name.
void TestShellCompletion::namesAreNeverRunAsCommands() {
    // The C++ literal stands for the typed word \$\( and so for the beginning $( of the page's
    // name.
    const QStringList offered =
        complete({QStringLiteral("vellaro-cli"), QStringLiteral("build"), QStringLiteral("site.vl"),
                  QStringLiteral("--page"), QStringLiteral("\\$\\(")});
    QCOMPARE(offered, QStringList{QStringLiteral("$(touch pwned)")});
    // Bash runs in work_, so a command run from the name would leave its file there. The folder is
    // shared, so a file left by an earlier test would be noticed too.
    QVERIFY(!QFileInfo::exists(work_.filePath(QStringLiteral("pwned"))));
}

QTEST_GUILESS_MAIN(TestShellCompletion)
#include "tst_shell_completion.moc"
