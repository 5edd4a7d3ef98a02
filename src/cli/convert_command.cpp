#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
#include "keychain_secret_store.h"

#include <QTextStream>

namespace vellaro::cli {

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
    bool done = LoadCompilation(table, in, format, &secrets, &message) &&
                SaveCompilation(table, out, &secrets, &message);
    reportIfStoreUnavailable(secrets, "FTP passwords were not stored; enter them again in the "
                                      "site properties.");
    if (!done) {
        QTextStream(stderr) << message << "\n";
        return ExitFileError;
    }
    return ExitOk;
}

} // namespace vellaro::cli
