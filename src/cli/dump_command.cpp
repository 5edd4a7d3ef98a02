/*
 * Loads one compilation file into a StructureTable and prints the table as JSON on stdout, while
 * messages go to stderr, so that the output can be piped.
 */
#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
#include "compilation_json.h"
#include "keychain_secret_store.h"

#include <QTextStream>

namespace vellaro::cli {

int runDump(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints a compilation file as JSON."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The compilation file."));
    int format = FormatV12;
    // A status of zero or more ends the command with that exit code; a negative one lets it go on.
    if (const int status = parseCommandLine(parser, QStringLiteral("dump"), arguments, 1, &format);
        status >= 0)
        return status;

    StructureTable table;
    KeychainSecretStore secrets;
    QString message;
    const bool loaded =
        LoadCompilation(table, parser.positionalArguments().at(0), format, &secrets, &message);
    // Comes before the test of loaded, so that this notice appears after a failed load too.
    reportIfStoreUnavailable(secrets, "passwords kept there could not be looked up.");
    if (!loaded) {
        QTextStream(stderr) << message << "\n";
        return ExitFileError;
    }
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << CompilationJson(table);
    return ExitOk;
}

} // namespace vellaro::cli
