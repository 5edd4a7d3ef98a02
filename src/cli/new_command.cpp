/*
 * Creates a new compilation from a named starter site, or lists the starters. Both uses share one
 * parser and one list of starters and part at --list. For writing, the arguments and the starter's
 * name are checked first, then the guard is taken on the target, and WriteStarter does the work.
 * Wrong arguments give the usage code; a refused guard or a failed write gives the file error
 * code.
 */
#include "cli_commands.h"
#include "command_line.h"
#include "compilation_write_guard.h"
#include "starter_folders.h"
#include "starter_site.h"

#include <QTextStream>

namespace vellaro::cli {

namespace {
const QString Program = QStringLiteral("vellaro-cli new");
} // namespace

int runNew(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a new compilation FILE from a starter site, with the starter's "
                       "templates, style sheet and pictures beside it. Nothing that exists is "
                       "replaced: when anything is in the way, nothing is written and the files "
                       "in the way are listed. --list prints the starters, one a line: its name, "
                       "then what it is for."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The compilation file to write."));
    const QCommandLineOption starterOption(QStringLiteral("starter"),
                                           QStringLiteral("The starter site to start from."),
                                           QStringLiteral("NAME"));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("List the starter sites."));
    parser.addOptions({starterOption, listOption});
    // The number of positional arguments is checked below and not here, because --list takes none
    // and writing takes one.
    if (const int status = parseCommandOptions(parser, Program, arguments); status >= 0)
        return status;

    const QList<StarterSite> starters = ListStarters(StarterFolders());
    QTextStream out(stdout);
    if (parser.isSet(listOption)) {
        // A mixed call such as "new --list my.file" is refused, so that nobody takes the listing
        // for a file written.
        if (parser.isSet(starterOption) || !parser.positionalArguments().isEmpty())
            return reportUsageError(Program, QStringLiteral("--list takes no FILE or --starter"));
        for (const StarterSite& starter : starters)
            out << starter.name << "  " << starter.description << "\n";
        return ExitOk;
    }
    if (parser.positionalArguments().size() != 1)
        return reportUsageError(Program, QStringLiteral("one FILE is required"));
    if (!parser.isSet(starterOption))
        return reportUsageError(Program, QStringLiteral("--starter NAME is required"));
    const QString name = parser.value(starterOption);
    // The name has to match exactly, upper and lower case included. The iterator points into
    // starters, which therefore must stay unchanged until the last use of found at the end.
    const auto found = std::find_if(starters.begin(), starters.end(),
                                    [&](const StarterSite& s) { return s.name == name; });
    if (found == starters.end()) {
        QStringList names;
        for (const StarterSite& starter : starters)
            names << starter.name;
        // Both values go into one arg() call, which fills the places in a single pass. A typed
        // name that contains "%2" is thus printed as it stands and not replaced by the list.
        return reportUsageError(Program,
                                QStringLiteral("no starter site is named '%1' (there are: %2)")
                                    .arg(name, names.join(QStringLiteral(", "))));
    }

    const QString file = parser.positionalArguments().at(0);
    QTextStream err(stderr);
    QString message;
    // A window or another command may be about to write a file of that name.
    CompilationWriteGuard guard(file);
    // When begin() fails, nothing has been written yet. The guard lives until the function
    // returns, so it covers the whole of WriteStarter.
    if (!guard.begin(&message)) {
        err << message << "\n";
        return ExitFileError;
    }
    QString error;
    if (!WriteStarter(*found, file, &error)) {
        err << error << "\n";
        return ExitFileError;
    }
    // Names the starter through found, after the write has succeeded.
    out << "Wrote " << file << " from the starter site " << found->name << "\n";
    return ExitOk;
}

} // namespace vellaro::cli
