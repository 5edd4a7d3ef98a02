#include "cli_commands.h"
#include "compilation_file.h"
#include "page_builder.h"
#include "record_argument.h"
#include "safe_file_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace vellaro::cli {

namespace {

const QString Program = QStringLiteral("vellaro-cli build");

int usageError(const QString& text) {
    QTextStream(stderr) << Program << ": " << text << "\n"
                        << "Run '" << Program << " --help' for usage.\n";
    return ExitUsage;
}

} // namespace

int runBuild(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds one page of a compilation file as the program's preview does. "
                       "Relative template paths are taken from the current directory; with "
                       "SOURCE_DATE_EPOCH set, the banner carries that moment (UTC)."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The compilation file (v1.2)."));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Show the version."));
    const QCommandLineOption pageOption(
        QStringLiteral("page"),
        QStringLiteral("The page to build: its Id, or its name when no other page has it."),
        QStringLiteral("ID|NAME"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"),
        QStringLiteral("Where to write the built page; - for standard output."),
        QStringLiteral("PATH"));
    parser.addOptions({helpOption, versionOption, pageOption, outputOption});

    if (!parser.parse(QStringList{Program} + arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        QString help = parser.helpText();
        help.replace(QCoreApplication::arguments().value(0), Program);
        QTextStream(stdout) << help;
        return ExitOk;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << "vellaro-cli " << QCoreApplication::applicationVersion() << "\n";
        return ExitOk;
    }
    if (parser.positionalArguments().size() != 1)
        return usageError(QStringLiteral("expected one compilation file"));
    if (!parser.isSet(pageOption))
        return usageError(QStringLiteral("--page ID|NAME is required"));
    if (!parser.isSet(outputOption) || parser.value(outputOption).isEmpty())
        return usageError(QStringLiteral("--output PATH is required"));

    QTextStream err(stderr);
    StructureTable table;
    QString message;
    if (!LoadCompilation(table, parser.positionalArguments().at(0), FormatV12, nullptr, &message)) {
        err << message << "\n";
        return ExitFileError;
    }
    const RecordArgument page =
        ResolveRecordArgument(table, StructKind::Page, parser.value(pageOption));
    if (page.id == 0)
        return usageError(
            QStringLiteral("--page: %1 in %2").arg(page.error, parser.positionalArguments().at(0)));
    const qint32 pageId = page.id;

    // The page goes to its place as it is made: to standard output as it is, for a pipe ("-"),
    // or into a file written aside and renamed over PATH once whole.
    const QString output = parser.value(outputOption);
    const bool toStandardOutput = output == QLatin1String("-");
    QFile standardOutput;
    SafeFileWriter target(output);
    QIODevice& sink = toStandardOutput ? static_cast<QIODevice&>(standardOutput) : target;
    if (!(toStandardOutput ? standardOutput.open(stdout, QIODevice::WriteOnly)
                           : target.open(QIODevice::WriteOnly))) {
        err << Program << ": cannot write " << output << ": " << sink.errorString() << "\n";
        return ExitFileError;
    }
    const BuildResult result = BuildPageInto(table, pageId, sink);
    for (const TemplateProblem& problem : result.templateProblems)
        err << Program << ": cannot read template '" << problem.path << "': " << problem.reason
            << "\n";
    const bool done =
        result.written() && (toStandardOutput ? standardOutput.flush() : target.commit());
    if (!done) {
        if (!toStandardOutput)
            target.discard();
        err << Program << ": cannot write " << output << ": "
            << (result.written() ? sink.errorString() : result.reason) << "\n";
        return ExitFileError;
    }
    return ExitOk;
}

} // namespace vellaro::cli
