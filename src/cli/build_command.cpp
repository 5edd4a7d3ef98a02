#include "cli_commands.h"
#include "compilation_file.h"
#include "page_builder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace vellaro::cli {

namespace {

const QString Program = QStringLiteral("vellaro-cli build");

int usageError(const QString& text) {
    QTextStream(stderr) << Program << ": " << text << "\n"
                        << "Run '" << Program << " --help' for usage.\n";
    return ExitUsage;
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

bool copyOut(const QString& from, const QString& to, QString& reason) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() ||
        !target.commit()) {
        reason = target.errorString();
        return false;
    }
    return true;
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
    const QCommandLineOption pageOption(QStringLiteral("page"),
                                        QStringLiteral("The Id of the page to build."),
                                        QStringLiteral("ID"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("Where to write the built page."),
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
        return usageError(QStringLiteral("--page ID is required"));
    if (!parser.isSet(outputOption) || parser.value(outputOption).isEmpty())
        return usageError(QStringLiteral("--output PATH is required"));
    bool isNumber = false;
    const qint32 pageId = parser.value(pageOption).toInt(&isNumber);
    if (!isNumber)
        return usageError(
            QStringLiteral("--page takes a page Id, not '%1'").arg(parser.value(pageOption)));

    QTextStream err(stderr);
    StructureTable table;
    QString message;
    if (!LoadCompilation(table, parser.positionalArguments().at(0), FormatV12, nullptr, &message)) {
        err << message << "\n";
        return ExitFileError;
    }
    const StructRecord* page = table.find(pageId);
    if (!page || page->Kind != StructKind::Page)
        return usageError(QStringLiteral("%1 names no page in %2")
                              .arg(pageId)
                              .arg(parser.positionalArguments().at(0)));

    const BuildResult result = BuildPage(table, pageId, false);
    for (const TemplateProblem& problem : result.templateProblems)
        err << Program << ": cannot read template '" << problem.path << "': " << problem.reason
            << "\n";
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
