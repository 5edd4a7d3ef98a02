#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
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
                       "to the secret service under the new file's name, never into the file."));
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The file to read."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The file to write."));
    int format = FormatV12;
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
    if (!LoadCompilation(table, in, format, &secrets, &message)) {
        err << message << "\n";
        return ExitFileError;
    }
    // Reading asks the store only for sites whose password may be kept there.
    const bool lookupFailed = !secrets.isPersistent();
    if (!SaveCompilation(table, out, &secrets, &message)) {
        err << message << "\n";
        return ExitFileError;
    }
    if (lookupFailed)
        err << StoreUnavailable << "the passwords kept there for the sites of " << in
            << " could not be looked up.\n";
    // Only a password handed to a store that could not keep it was not stored.
    if (HoldsSitePassword(table) && !secrets.isPersistent())
        err << StoreUnavailable
            << "FTP passwords were not stored; enter them again in the site properties.\n";
    return ExitOk;
}

} // namespace vellaro::cli
