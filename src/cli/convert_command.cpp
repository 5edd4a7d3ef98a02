/*
 * The convert command: it loads a compilation in the chosen format and writes it out again as
 * v1.2. The write guard for OUT is begun before IN is read and handed on to the final write. The
 * set of passwords the input file held goes the same way, from the load to the write.
 */
#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
#include "compilation_output.h"
#include "keychain_secret_store.h"

#include <QTextStream>

namespace vellaro::cli {

namespace {
const char* StoreUnavailable = "No secret service is available: ";
} // namespace

int runConvert(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads a compilation file and writes it as a v1.2 file. FTP passwords go "
                       "to the secret service under the new file's name; those the file held "
                       "stay in the new file when no secret service can keep them."));
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The file to read."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The file to write."));
    int format = FormatV12;
    // Any status from 0 up ends the command here, help included. Past this point there are exactly
    // two names, so at(0) and at(1) below are valid.
    if (const int status =
            parseCommandLine(parser, QStringLiteral("convert"), arguments, 2, &format);
        status >= 0)
        return status;

    const QString in = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);
    StructureTable table;
    KeychainSecretStore secrets;
    QString message;
    QTextStream err(stderr);
    // OUT may be the file a window has open, or one another command writes.
    CompilationWriteGuard guard(out);
    // Begun before the load, so that the state of OUT is taken first and a change made to it
    // during the reading can still be noticed at the write.
    if (!guard.begin(&message)) {
        err << message << "\n";
        return ExitFileError;
    }
    QSet<qint32> passwordsInFile;
    if (!LoadCompilation(table, in, format, &secrets, &message, &passwordsInFile)) {
        err << message << "\n";
        return ExitFileError;
    }
    // Reading asks the store only for sites whose password may be kept there.
    if (!secrets.isPersistent()) {
        // This is a warning, not a failure: the conversion goes on with the passwords it has.
        err << StoreUnavailable << "the passwords kept there for the sites of " << in
            << " could not be looked up.\n";
        // WriteCompilationOutput prints through a stream of its own, so this one is emptied first
        // to keep the messages in order.
        err.flush();
    }
    return WriteCompilationOutput(guard, table, out, secrets, passwordsInFile);
}

} // namespace vellaro::cli
