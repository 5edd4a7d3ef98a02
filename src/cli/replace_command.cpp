/*
 * Runs one replace command from its arguments to an exit status. What the options alone can show
 * to be wrong is refused before the file is opened. Then the compilation is loaded, the page or
 * site is looked up in the loaded table, and the replacement is made in that table in memory. The
 * disk is written last, with the guard, secret store and password set that the earlier steps
 * prepared. A dry run takes the same path and stops just before the write.
 */
#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
#include "compilation_output.h"
#include "keychain_secret_store.h"
#include "record_argument.h"
#include "text_helpers.h"
#include "unencodable_texts.h"
#include "value_replace.h"

#include <QTextStream>

namespace vellaro::cli {

namespace {

const QString Program = QStringLiteral("vellaro-cli replace");

int usageError(const QString& text) {
    return reportUsageError(Program, text);
}

// '"Home" (3)': the name in quotes, the Id to tell records of the same name apart.
QString named(const StructureTable& table, qint32 id) {
    // An Id that finds no record still gets printed, with an empty name: "" (7).
    const StructRecord* record = table.find(id);
    return FormatText(QStringLiteral("\"%%\" (%%)"),
                      {record ? record->Name : QString(), QString::number(id)});
}

// Only 1 takes the singular, so 0 gives "0 values".
QString plural(int count, const char* one, const char* many) {
    return QString::number(count) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

} // namespace

int runReplace(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Replaces a text in the item values of a page, a site or the whole compilation, as the "
        "program's Find and replace does, and writes the compilation. Prints one line per "
        "changed value and a count."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The compilation file (v1.2)."));
    const QCommandLineOption findOption(QStringLiteral("find"), QStringLiteral("The text to find."),
                                        QStringLiteral("TEXT"));
    const QCommandLineOption replaceOption(
        QStringLiteral("replace"),
        QStringLiteral("What replaces it; with --regex, \\1 to \\99 stand for the captured "
                       "groups."),
        QStringLiteral("TEXT"));
    const QCommandLineOption siteOption(QStringLiteral("site"),
                                        QStringLiteral("Only the values of this site's pages."),
                                        QStringLiteral("NAME|ID"));
    const QCommandLineOption pageOption(QStringLiteral("page"),
                                        QStringLiteral("Only the values of this page."),
                                        QStringLiteral("NAME|ID"));
    const QCommandLineOption regexOption(
        QStringLiteral("regex"),
        QStringLiteral("TEXT is a regular expression (Perl syntax, as QRegularExpression)."));
    const QCommandLineOption ignoreCaseOption(QStringLiteral("ignore-case"),
                                              QStringLiteral("Letter case does not matter."));
    const QCommandLineOption wholeWordsOption(
        QStringLiteral("whole-words"),
        QStringLiteral("Only where no letter, digit or underscore touches the text."));
    const QCommandLineOption dryRunOption(QStringLiteral("dry-run"),
                                          QStringLiteral("Tell what would change; write nothing."));
    const QCommandLineOption outputOption(
        QStringLiteral("output"), QStringLiteral("Write the result here instead of over FILE."),
        QStringLiteral("OUT"));
    parser.addOptions({findOption, replaceOption, siteOption, pageOption, regexOption,
                       ignoreCaseOption, wholeWordsOption, dryRunOption, outputOption});
    // A negative status lets the command go on. Zero or more ends it with that status, so a 0 also
    // returns here.
    int format = FormatV12;
    if (const int status =
            parseCommandLine(parser, QStringLiteral("replace"), arguments, 1, &format);
        status >= 0)
        return status;
    if (!parser.isSet(findOption))
        return usageError(QStringLiteral("--find TEXT is required"));
    // Presence is tested, not content: an empty --replace gets through, and the found text is then
    // replaced by nothing.
    if (!parser.isSet(replaceOption))
        return usageError(QStringLiteral("--replace TEXT is required"));
    // The scope is chosen below by testing --page first; without this check a --site given beside
    // it would be silently ignored.
    if (parser.isSet(siteOption) && parser.isSet(pageOption))
        return usageError(QStringLiteral("--site and --page exclude each other"));
    // A search has a single mode, and --regex is tested first below, so --whole-words would be
    // dropped without a word.
    if (parser.isSet(regexOption) && parser.isSet(wholeWordsOption))
        return usageError(QStringLiteral("--regex and --whole-words exclude each other"));
    const QString replacement = parser.value(replaceOption);
    // The file would hold such characters as "?": refused rather than lost.
    if (AsStoredInFile(replacement) != replacement)
        return usageError(QStringLiteral(
            "--replace holds characters that a compilation file cannot hold (Windows-1252); "
            "write them as HTML character references, such as &#x3B1;"));

    // at(0) needs a positional argument to exist, so this must stay behind the parseCommandLine
    // check.
    const QString file = parser.positionalArguments().at(0);
    const QString output = parser.isSet(outputOption) ? parser.value(outputOption) : file;
    if (output.isEmpty())
        return usageError(QStringLiteral("--output needs a file name"));

    QTextStream err(stderr);
    QTextStream out(stdout);
    QString message;
    // Held from before the read to after the write, so that no other writer comes in between.
    CompilationWriteGuard guard(output);
    // A dry run never begins the guard, as it returns before the write that would need it.
    const bool dryRun = parser.isSet(dryRunOption);
    if (!dryRun && !guard.begin(&message)) {
        err << message << "\n";
        return ExitFileError;
    }
    // The secret store and the password set go to the load and again to the write, so both must
    // live until the end of the function.
    StructureTable table;
    KeychainSecretStore secrets;
    QSet<qint32> passwordsInFile;
    if (!LoadCompilation(table, file, format, &secrets, &message, &passwordsInFile)) {
        err << message << "\n";
        return ExitFileError;
    }
    // The scope is the whole compilation unless an option narrows it. Names and Ids can be
    // resolved only against the loaded table, so a wrong one is a usage error that comes after the
    // load. An id of 0 means that no single record was found.
    ValueScope scope = ValueScope::compilation();
    if (parser.isSet(pageOption)) {
        const RecordArgument page =
            ResolveRecordArgument(table, StructKind::Page, parser.value(pageOption));
        if (page.id == 0)
            return usageError(FormatText(QStringLiteral("--page: %%"), {page.error}));
        scope = ValueScope::page(page.id);
    } else if (parser.isSet(siteOption)) {
        const RecordArgument site =
            ResolveRecordArgument(table, StructKind::Site, parser.value(siteOption));
        if (site.id == 0)
            return usageError(FormatText(QStringLiteral("--site: %%"), {site.error}));
        scope = ValueScope::site(site.id);
    }
    // Letter case counts unless --ignore-case is given. With neither --regex nor --whole-words the
    // mode keeps the default of ValueSearch.
    ValueSearch search;
    search.find = parser.value(findOption);
    search.caseSensitive = !parser.isSet(ignoreCaseOption);
    if (parser.isSet(regexOption))
        search.mode = MatchMode::RegularExpression;
    else if (parser.isSet(wholeWordsOption))
        search.mode = MatchMode::WholeWords;

    // This changes the table in memory, in a dry run too, so the lines and counts of a dry run
    // come from the same work as those of a real one.
    const ValueReplaceOutcome outcome = ReplaceAllValues(table, scope, search, replacement);
    if (!outcome.ok()) {
        // What the file's values did to the search is no fault of the command line.
        if (outcome.stoppedAtValue) {
            err << Program << ": " << outcome.error << "\n";
            return ExitFileError;
        }
        return usageError(FormatText(QStringLiteral("--find: %%"), {outcome.error}));
    }
    // Finding nothing is a success, but no file is written: with --output, OUT is not made either.
    if (outcome.changedValues.isEmpty()) {
        out << "Nothing matched; nothing was written.\n";
        return ExitOk;
    }
    // Printed before the dry run is told apart, so both kinds of run list the same lines.
    for (const ChangedValue& v : outcome.changedValues)
        out << "page " << named(table, v.where.pageId) << ", item " << named(table, v.where.itemId)
            << ", attribute " << named(table, v.where.attributeId) << ": "
            << plural(v.replacements, "replacement", "replacements") << "\n";
    // Replacements and values are counted apart: three matches inside one value give "3
    // replacements in 1 value".
    const QString count = plural(outcome.replacements, "replacement", "replacements") +
                          QStringLiteral(" in ") +
                          plural(int(outcome.changedValues.size()), "value", "values");
    if (dryRun) {
        out << count << " would be made; nothing was written.\n";
        return ExitOk;
    }
    // Empties the buffer of out, so that the list of changes comes ahead of anything the write may
    // report.
    out.flush();
    if (const int status = WriteCompilationOutput(guard, table, output, secrets, passwordsInFile);
        status != ExitOk)
        return status;
    // The closing count appears only once the write has succeeded; after a failed one the listed
    // changes stand without it.
    out << count << ".\n";
    return ExitOk;
}

} // namespace vellaro::cli
