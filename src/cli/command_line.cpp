/*
 * Shared front end of the commands: it parses the arguments, answers --help and --version itself,
 * and turns bad input into an exit status. Both parse functions follow one protocol: -1 tells the
 * command to go on, and zero or more is the status to end with. Help and version go to standard
 * output, complaints to standard error, so a script can tell them apart.
 */
#include "command_line.h"

#include "cli_commands.h"
#include "compilation_file.h"

#include <QCoreApplication>
#include <QTextStream>

namespace vellaro::cli {

// The checks run in a fixed order: parse, help, version, format, then the number of names. Help
// therefore works without any file name. *format is set before the names are counted, so it may
// have changed even when ExitUsage comes back.
int parseCommandLine(QCommandLineParser& parser, const QString& command,
                     const QStringList& arguments, int positionalCount, int* format) {
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Show the version."));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("Format of the file to read: 1 for v1.2 (the default), 2 for v1.1."),
        QStringLiteral("1|2"), QStringLiteral("1"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addOption(formatOption);

    QTextStream err(stderr);
    const QString program = QStringLiteral("vellaro-cli ") + command;
    // parse() reports a failure to the caller, where process() would end the program. It takes the
    // first entry for the program's name and skips it, so program has to be put in front or the
    // first real argument would be lost.
    if (!parser.parse(QStringList{program} + arguments)) {
        err << program << ": " << parser.errorText() << "\n";
        return ExitUsage;
    }
    if (parser.isSet(helpOption)) {
        // The parser names the executable by its full path; the command reads better.
        QString help = parser.helpText();
        const QString executable = QCoreApplication::arguments().value(0);
        // An empty executable would be found at 0 and program inserted before the whole text,
        // hence the check for it below.
        const qsizetype at = help.indexOf(executable);
        if (!executable.isEmpty() && at >= 0)
            help.replace(at, executable.size(), program);
        QTextStream(stdout) << help;
        return ExitOk;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << "vellaro-cli " << QCoreApplication::applicationVersion() << "\n";
        return ExitOk;
    }
    // Without --format this is the option's default, "1", so the v1.2 branch is taken.
    const QString formatText = parser.value(formatOption);
    if (formatText == QLatin1String("1")) {
        *format = FormatV12;
    } else if (formatText == QLatin1String("2")) {
        *format = FormatV11;
    } else {
        err << program << ": --format must be 1 or 2, not '" << formatText << "'\n";
        return ExitUsage;
    }
    // With a count of 2 and one name given, this prints "expected 2 file names, got 1".
    if (parser.positionalArguments().size() != positionalCount) {
        err << program << ": expected " << positionalCount << " file name"
            << (positionalCount == 1 ? "" : "s") << ", got " << parser.positionalArguments().size()
            << "\n"
            << "Run '" << program << " --help' for usage.\n";
        return ExitUsage;
    }
    // The exit statuses are 0, 1 and 2, so -1 cannot be mistaken for one.
    return -1;
}

int reportUsageError(const QString& program, const QString& text) {
    QTextStream(stderr) << program << ": " << text << "\n"
                        << "Run '" << program << " --help' for usage.\n";
    return ExitUsage;
}

// A command adds its own options to the parser before this call, since an option the parser
// doesn't know fails the parse. Positional arguments are not counted here; that is left to the
// caller.
int parseCommandOptions(QCommandLineParser& parser, const QString& program,
                        const QStringList& arguments) {
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Show the version."));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    if (!parser.parse(QStringList{program} + arguments))
        return reportUsageError(program, parser.errorText());
    if (parser.isSet(helpOption)) {
        QString help = parser.helpText();
        help.replace(QCoreApplication::arguments().value(0), program);
        QTextStream(stdout) << help;
        return ExitOk;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << "vellaro-cli " << QCoreApplication::applicationVersion() << "\n";
        return ExitOk;
    }
    return -1;
}

void reportIfStoreUnavailable(SecretStore& store, const char* consequence) {
    if (store.takeUnavailableNotice())
        QTextStream(stderr) << "No secret service is available: " << consequence << "\n";
}

} // namespace vellaro::cli
