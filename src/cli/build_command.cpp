/*
 * Runs the build command: it checks the options, loads the compilation and builds either a whole
 * site into a folder or one page, or one item's page, into a file or standard output. runBuild
 * parses the arguments and hands over to runSiteBuild as soon as a site option is present;
 * otherwise it goes on with the single page itself. Wrong options and names that match no record
 * end as usage errors, while files that cannot be read or written return ExitFileError. Messages
 * go to stderr, so that standard output can carry the page alone.
 */
#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
#include "generator_banner.h"
#include "item_addresses.h"
#include "page_builder.h"
#include "publish_memory.h"
#include "record_argument.h"
#include "safe_file_writer.h"
#include "site_address.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

namespace vellaro::cli {

namespace {

const QString Program = QStringLiteral("vellaro-cli build");

int usageError(const QString& text) {
    return reportUsageError(Program, text);
}

// Checks the options before it loads anything, so a wrong command line is reported without
// touching a file. An unset --site or --output-dir arrives here as an empty text and is refused
// like one given empty.
int runSiteBuild(const QString& compilation, const QString& siteText, bool pageOptionsGiven,
                 const QString& outputDir, const std::optional<QString>& baseUrl) {
    if (pageOptionsGiven)
        return usageError(QStringLiteral("--site builds a whole site; --page and --output build "
                                         "one page"));
    if (siteText.isEmpty())
        return usageError(QStringLiteral("--site NAME|ID is required with --output-dir"));
    if (outputDir.isEmpty())
        return usageError(QStringLiteral("--output-dir DIR is required with --site"));
    SiteFilesOptions options;
    // Without --base-url the option stays empty and the site's own address counts. One that was
    // given but comes back empty from the check is an error, so that a mistyped address does not
    // quietly fall back to the site's own.
    if (baseUrl) {
        QString reason;
        options.baseUrl = CheckedSiteAddress(*baseUrl, &reason);
        if (options.baseUrl.isEmpty())
            return usageError(QStringLiteral("--base-url: ") + reason);
    }
    StructureTable table;
    QString message;
    if (!LoadCompilation(table, compilation, FormatV12, nullptr, &message)) {
        QTextStream(stderr) << message << "\n";
        return ExitFileError;
    }
    const RecordArgument site = ResolveRecordArgument(table, StructKind::Site, siteText);
    if (site.id == 0)
        return usageError(site.error);
    // The dates in the sitemap and the feeds are remembered per output folder.
    options.datesFolder = PublishMemory().folder();
    // Both paths are made absolute, so the same build started from another directory finds the
    // same dates. The compilation has just been loaded, so its canonical path exists; the output
    // folder may not exist yet, and canonicalFilePath() would then be empty, hence cleanPath() on
    // the absolute path.
    options.datesKey = QStringLiteral("build#%1#%2#%3")
                           .arg(QFileInfo(compilation).canonicalFilePath())
                           .arg(site.id)
                           .arg(QDir::cleanPath(QDir(outputDir).absolutePath()));
    return BuildSiteInto(table, site.id, outputDir, options);
}

} // namespace

// Returns the exit status of the process. The checks run from the cheap to the costly: options
// first, then the compilation, then the records named, and the output is opened last, so that a
// wrong name leaves PATH untouched.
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
    const QCommandLineOption baseUrlOption(
        QStringLiteral("base-url"),
        QStringLiteral("With --site: the address the sitemap and the feeds give the site, instead "
                       "of its own (a staging copy)."),
        QStringLiteral("URL"));
    const QCommandLineOption itemOption(
        QStringLiteral("item"),
        QStringLiteral("With --page: build this item's own page (its Id, or its name when no other "
                       "item of the page has it)."),
        QStringLiteral("ID|NAME"));
    parser.addOptions(
        {pageOption, outputOption, siteOption, outputDirOption, baseUrlOption, itemOption});

    // A status of 0 or more means the command ends here with it; a negative one means go on.
    if (const int status = parseCommandOptions(parser, Program, arguments); status >= 0)
        return status;
    if (parser.positionalArguments().size() != 1)
        return usageError(QStringLiteral("expected one compilation file"));
    // A reproducible build that silently took now would not be one.
    if (const QString problem = SourceDateEpochProblem(); !problem.isEmpty())
        return usageError(problem);
    // Either option alone picks the site build, so that runSiteBuild can name the one that is
    // missing. The page options are passed as a single flag, only to be refused there.
    if (parser.isSet(siteOption) || parser.isSet(outputDirOption))
        return runSiteBuild(
            parser.positionalArguments().at(0), parser.value(siteOption),
            parser.isSet(pageOption) || parser.isSet(outputOption) || parser.isSet(itemOption),
            parser.value(outputDirOption),
            parser.isSet(baseUrlOption) ? std::optional<QString>(parser.value(baseUrlOption))
                                        : std::nullopt);
    // From here on a single page is built, which has no use for a base address; saying so is
    // better than ignoring the option.
    if (parser.isSet(baseUrlOption))
        return usageError(QStringLiteral("--base-url goes with --site and --output-dir"));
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
    PageAddresses addresses;
    // Stays 0 without --item, and that later selects the build of the page itself.
    qint32 itemId = 0;
    if (parser.isSet(itemOption)) {
        // The page's Id limits the search to its own items, so a name need only be unique within
        // that page.
        const RecordArgument item =
            ResolveRecordArgument(table, StructKind::Item, parser.value(itemOption), pageId);
        if (item.id == 0)
            return usageError(QStringLiteral("--item: %1").arg(item.error));
        addresses = AddressesOfPage(table, pageId);
        // An item can exist without having a page, so this is checked before the output is opened.
        if (!addresses.itemPage(item.id))
            return usageError(
                QStringLiteral("--item: the item %1 has no page of its own (its item type has no "
                               "item pages, or the page has no upload name)")
                    .arg(parser.value(itemOption)));
        itemId = item.id;
    }

    // The page goes to its place as it is made: to standard output as it is, for a pipe ("-"),
    // or into a file written aside and renamed over PATH once whole.
    const QString output = parser.value(outputOption);
    const bool toStandardOutput = output == QLatin1String("-");
    QFile standardOutput;
    // Made in both cases but opened only when the output is a file, so for "-" no file is written.
    SafeFileWriter target(output);
    // Both kinds of output are used through QIODevice, which lets the builder write without
    // knowing which it has. The cast gives the two branches a common type.
    QIODevice& sink = toStandardOutput ? static_cast<QIODevice&>(standardOutput) : target;
    if (!(toStandardOutput ? standardOutput.open(stdout, QIODevice::WriteOnly)
                           : target.open(QIODevice::WriteOnly))) {
        err << Program << ": cannot write " << output << ": " << sink.errorString() << "\n";
        return ExitFileError;
    }
    const BuildResult result = itemId != 0 ? BuildItemPageInto(table, addresses, itemId, sink)
                                           : BuildPageInto(table, pageId, sink);
    // Template problems and notes are printed whatever the outcome and do not change the exit
    // status by themselves: a page with a problem in it can still be written and return ExitOk.
    for (const TemplateProblem& problem : result.templateProblems)
        err << Program << ": " << DescribeTemplateProblem(table, problem) << "\n";
    for (const QString& note : result.notes)
        err << Program << ": " << note << "\n";
    // These outcomes concern the page and not the output, so their reason is printed without
    // "cannot write". A file is discarded before it replaces PATH; what already went to standard
    // output cannot be taken back.
    if (result.outcome == BuildResult::TemplateUnreadable ||
        result.outcome == BuildResult::TooLarge) {
        if (!toStandardOutput)
            target.discard();
        err << Program << ": " << result.reason << "\n";
        return ExitFileError;
    }
    // The order matters: only a page written whole is committed, since && skips commit()
    // otherwise. Flushing standard output brings out errors that buffering had held back, such as
    // a full disk.
    const bool done =
        result.written() && (toStandardOutput ? standardOutput.flush() : target.commit());
    if (!done) {
        if (!toStandardOutput)
            target.discard();
        // If the page was written, the flush or the commit failed and the device knows why;
        // otherwise the builder's own reason is the one to show.
        err << Program << ": cannot write " << output << ": "
            << (result.written() ? sink.errorString() : result.reason) << "\n";
        return ExitFileError;
    }
    return ExitOk;
}

} // namespace vellaro::cli
