#include "cli_commands.h"
#include "command_line.h"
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
    return reportUsageError(Program, text);
}

// The build leaves its temporary page and the empty file that reserved its name; the command
// line has no use for either once the page is copied out. After a failed write the page's name
// may belong to a file the build did not make, so only the reservation goes.
void removeTemporaryFiles(const QString& builtPage, bool pageWasWritten) {
    if (pageWasWritten)
        QFile::remove(builtPage);
    const qsizetype extension = builtPage.lastIndexOf(u'.');
    if (extension > 0)
        QFile::remove(builtPage.left(extension));
}

// "-" stands for standard output, where the page goes as it is, for a pipe.
bool copyOut(const QString& from, const QString& to, QString& reason) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        reason = source.errorString();
        return false;
    }
    if (to == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
            !out.flush()) {
            reason = out.errorString();
            return false;
        }
        return true;
    }
    return WriteFileSafely(to, bytes, &reason);
}

int runSiteBuild(const QString& compilation, const QString& siteText, bool pageOptionsGiven,
                 const QString& outputDir) {
    if (pageOptionsGiven)
        return usageError(QStringLiteral("--site builds a whole site; --page and --output build "
                                         "one page"));
    if (siteText.isEmpty())
        return usageError(QStringLiteral("--site NAME|ID is required with --output-dir"));
    if (outputDir.isEmpty())
        return usageError(QStringLiteral("--output-dir DIR is required with --site"));
    StructureTable table;
    QString message;
    if (!LoadCompilation(table, compilation, FormatV12, nullptr, &message)) {
        QTextStream(stderr) << message << "\n";
        return ExitFileError;
    }
    const RecordArgument site = ResolveRecordArgument(table, StructKind::Site, siteText);
    if (site.id == 0)
        return usageError(site.error);
    return BuildSiteInto(table, site.id, outputDir);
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
    const QCommandLineOption pageOption(
        QStringLiteral("page"),
        QStringLiteral("The page to build: its Id, or its name when no other page has it."),
        QStringLiteral("ID|NAME"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"),
        QStringLiteral("Where to write the built page; - for standard output."),
        QStringLiteral("PATH"));
    const QCommandLineOption siteOption(
        QStringLiteral("site"),
        QStringLiteral("Build every page of the site with this name or Id, with its static files."),
        QStringLiteral("NAME|ID"));
    const QCommandLineOption outputDirOption(
        QStringLiteral("output-dir"),
        QStringLiteral("With --site: the folder the pages go into, under their upload names."),
        QStringLiteral("DIR"));
    parser.addOptions({pageOption, outputOption, siteOption, outputDirOption});

    if (const int status = parseCommandOptions(parser, Program, arguments); status >= 0)
        return status;
    if (parser.positionalArguments().size() != 1)
        return usageError(QStringLiteral("expected one compilation file"));
    if (parser.isSet(siteOption) || parser.isSet(outputDirOption))
        return runSiteBuild(parser.positionalArguments().at(0), parser.value(siteOption),
                            parser.isSet(pageOption) || parser.isSet(outputOption),
                            parser.value(outputDirOption));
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
            QStringLiteral("%1: %2").arg(parser.positionalArguments().at(0), page.error));
    const qint32 pageId = page.id;

    const BuildResult result = BuildPage(table, pageId, false);
    for (const TemplateProblem& problem : result.templateProblems)
        err << Program << ": " << DescribeTemplateProblem(table, problem) << "\n";
    if (!result.written()) {
        err << Program << ": " << result.reason << "\n";
        if (result.outcome == BuildResult::WriteFailed)
            removeTemporaryFiles(result.outputFile, false);
        return ExitFileError;
    }
    QString reason;
    const QString output = parser.value(outputOption);
    const bool copied = copyOut(result.outputFile, output, reason);
    removeTemporaryFiles(result.outputFile, true);
    if (!copied) {
        err << Program << ": cannot write " << output << ": " << reason << "\n";
        return ExitFileError;
    }
    return ExitOk;
}

} // namespace vellaro::cli
