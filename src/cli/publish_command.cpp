/*
 * Builds a site from a compilation and sends its files to the FTP location stored in the site's
 * record. Options and the password source are settled before the compilation is loaded, and the
 * location and credentials are checked before the build starts. The resulting PublishRequest holds
 * the built files and all settings, and SitePublisher runs it and reports each file through a
 * signal. The built files must stay until that run is over. The exit code comes from the
 * publisher's summary.
 */
#include "cli_commands.h"
#include "command_line.h"
#include "compilation_file.h"
#include "generator_banner.h"
#include "keychain_secret_store.h"
#include "password_file.h"
#include "record_argument.h"
#include "site_address.h"
#include "site_build.h"
#include "site_publisher.h"
#include "text_helpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace vellaro::cli {

namespace {

const QString Program = QStringLiteral("vellaro-cli publish");

int usageError(const QString& text) {
    return reportUsageError(Program, text);
}

// For problems in files, in the site's stored settings or in the credentials. Mistakes in the
// arguments go through usageError and give the other exit code.
int fileError(const QString& text) {
    QTextStream(stderr) << Program << ": " << text << "\n";
    return ExitFileError;
}

} // namespace

int runPublish(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Builds every page of a site, as the program's Publish site does, and uploads the pages "
        "and static files that changed since the last publish to the site's FTP location "
        "(ftp://, ftps:// or sftp://; a plain host name is plain FTP). Files an earlier publish "
        "to the same location uploaded and the site no longer has are listed as \"to remove\" "
        "and removed with --delete where the server still holds them as they were sent (else "
        "they are listed as \"kept\"); nothing else on the server is ever touched. The password "
        "comes from --password-file, else from VELLARO_FTP_PASSWORD, else from the secret "
        "store. Exits 0 only when every file arrived."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The compilation file (v1.2)."));
    const QCommandLineOption siteOption(QStringLiteral("site"),
                                        QStringLiteral("The site to publish, by name or Id."),
                                        QStringLiteral("NAME|ID"));
    const QCommandLineOption allOption(QStringLiteral("all"),
                                       QStringLiteral("Upload every file, changed or not."));
    const QCommandLineOption dryRunOption(
        QStringLiteral("dry-run"),
        QStringLiteral("Tell what would be uploaded and removed; connect to nothing, change "
                       "nothing."));
    const QCommandLineOption deleteOption(
        QStringLiteral("delete"),
        QStringLiteral("Remove from the server the files an earlier publish uploaded that the "
                       "site no longer has, where their size and time there are still what was "
                       "sent, and the folders it made that this leaves empty."));
    const QCommandLineOption verifyOption(
        QStringLiteral("verify"),
        QStringLiteral("List the server's files first and upload every file missing there or "
                       "whose size or time differs from what was sent, changed or not."));
    const QCommandLineOption connectionsOption(
        QStringLiteral("connections"),
        QStringLiteral("Transfer over N connections at once, 1 to 16 (4 by default); a server "
                       "that allows fewer is used with fewer."),
        QStringLiteral("N"), QString::number(DefaultConnections));
    const QCommandLineOption trustOption(
        QStringLiteral("trust"),
        QStringLiteral("Trust a server certificate or host key that is not vouched for, if it "
                       "has this SHA-256 fingerprint; it is remembered."),
        QStringLiteral("FINGERPRINT"));
    const QCommandLineOption passwordFileOption(
        QStringLiteral("password-file"),
        QStringLiteral("Read the password from the first line of this file (owner-only)."),
        QStringLiteral("PATH"));
    const QCommandLineOption baseUrlOption(
        QStringLiteral("base-url"),
        QStringLiteral("The address the sitemap and the feeds give the site, instead of its own "
                       "(a staging copy)."),
        QStringLiteral("URL"));
    parser.addOptions({siteOption, allOption, dryRunOption, deleteOption, verifyOption,
                       connectionsOption, trustOption, passwordFileOption, baseUrlOption});

    if (const int status = parseCommandOptions(parser, Program, arguments); status >= 0)
        return status;
    if (parser.positionalArguments().size() != 1)
        return usageError(QStringLiteral("expected one compilation file"));
    if (!parser.isSet(siteOption))
        return usageError(QStringLiteral("--site NAME|ID is required"));
    // Tested early, so that a problem here ends the command before any password or compilation is
    // read.
    if (const QString problem = SourceDateEpochProblem(); !problem.isEmpty())
        return usageError(problem);
    bool numeric = false;
    // The option was declared with a default, so this yields a number even when --connections is
    // not given. Values such as "0", "-2" and "four" are refused below.
    const int connections = parser.value(connectionsOption).toInt(&numeric);
    if (!numeric || connections < 1 || connections > MaxConnections)
        return usageError(FormatText(QStringLiteral("--connections takes a number from 1 to %%, "
                                                    "not '%%'"),
                                     {MaxConnections, parser.value(connectionsOption)}));
    const QString compilation = parser.positionalArguments().at(0);
    SiteFilesOptions siteFiles;
    if (parser.isSet(baseUrlOption)) {
        QString why;
        // An empty result means that the address was refused, and why then holds the reason.
        // Without the option, baseUrl is left at its default.
        siteFiles.baseUrl = CheckedSiteAddress(parser.value(baseUrlOption), &why);
        if (siteFiles.baseUrl.isEmpty())
            return usageError(QStringLiteral("--base-url: ") + why);
    }

    QString reason;
    // Being optional, it tells "no password given" from "an empty one given". A
    // VELLARO_FTP_PASSWORD that is set but empty counts as given, so the secret store is not
    // opened for it.
    std::optional<QString> password;
    if (parser.isSet(passwordFileOption)) {
        password = ReadPasswordFile(parser.value(passwordFileOption), &reason);
        // A password file that cannot be used ends the command. It does not fall back to the
        // environment variable or the store, since the user named this source expressly.
        if (!password)
            return fileError(reason);
    } else if (qEnvironmentVariableIsSet("VELLARO_FTP_PASSWORD")) {
        password = qEnvironmentVariable("VELLARO_FTP_PASSWORD");
    }

    StructureTable table;
    std::unique_ptr<KeychainSecretStore> secrets;
    // The store is opened just for a real publish that still lacks a password. In the other cases
    // secrets.get() is null and the load works without a store, so a dry run with no password does
    // not touch it.
    if (!password && !parser.isSet(dryRunOption))
        secrets = std::make_unique<KeychainSecretStore>();
    if (!LoadCompilation(table, compilation, FormatV12, secrets.get(), &reason))
        return fileError(reason);
    const RecordArgument siteArgument =
        ResolveRecordArgument(table, StructKind::Site, parser.value(siteOption));
    if (siteArgument.id == 0)
        return usageError(siteArgument.error);
    const qint32 siteId = siteArgument.id;
    // A reference into table, so the table has to stay in place and unchanged while site is in
    // use.
    const StructRecord& site = *table.find(siteId);

    PublishRequest request;
    const std::optional<PublishLocation> location =
        ParsePublishLocation(site.FtpTarget, site.FtpPort, &reason);
    if (!location)
        return fileError(reason);
    request.location = *location;
    request.user = site.FtpUser;
    // A password from the file or the environment wins over the one the load left in the site's
    // record.
    request.password = password.value_or(site.FtpPassword);
    request.all = parser.isSet(allOption);
    request.dryRun = parser.isSet(dryRunOption);
    request.removeOld = parser.isSet(deleteOption);
    request.verify = parser.isSet(verifyOption);
    request.connections = connections;
    // Empty when --trust was not given.
    request.acceptFingerprint = parser.value(trustOption);
    // Refused here too, before anything is built: the message names the field to correct.
    if (const QString problem = CredentialProblem(request.user, request.password);
        !problem.isEmpty())
        return fileError(problem);
    // The canonical path makes a relative path, an absolute one and a symbolic link to the same
    // file share one state. It is empty for a file that does not exist, so the key is made after
    // the load has succeeded. Site, user and location are part of the key too, so publishing to a
    // second location does not reuse the state of the first.
    request.stateKey = PublishStateKey(QFileInfo(compilation).canonicalFilePath(), siteId,
                                       request.user, *location);

    // The sitemap's and the feeds' dates are remembered with the location's digests; a dry run
    // changes neither.
    siteFiles.datesFolder = PublishMemory().folder();
    // The prefix keeps this key different from stateKey itself, from which it is made.
    siteFiles.datesKey = QStringLiteral("dates#") + request.stateKey;
    siteFiles.remember = !request.dryRun;
    const SiteBuild build = BuildSite(table, siteId, 0, siteFiles);
    request.files = build.files;
    request.wholeSite = build.wholeSite;
    QTextStream out(stdout);
    // Notes go to stderr, so that stdout carries just the line for each file and the summary.
    for (const QString& note : build.notes)
        QTextStream(stderr) << Program << ": " << note << "\n";
    SitePublisher publisher(request, PublishMemory());
    // Connected before run(), so that no finished file goes unreported. The lambda holds out and
    // publisher by reference, and both outlive the run.
    QObject::connect(&publisher, &SitePublisher::fileFinished,
                     [&](int index, FileOutcome outcome, const QString& why) {
                         // Files to remove come after the site's own, added by the publisher.
                         const QString path = publisher.request().files.at(index).remotePath;
                         // Pads the outcome to ten characters so that the paths line up: a word of
                         // four letters is followed by six spaces.
                         out << SitePublisher::outcomeText(outcome).leftJustified(10) << path;
                         if (!why.isEmpty())
                             out << ": " << why;
                         out << "\n";
                         // Shows each file as it finishes, even when stdout is a pipe and would
                         // otherwise be buffered.
                         out.flush();
                     });
    publisher.run();
    // Comes after run(), which reads the built files. No return lies between BuildSite and this
    // call, so a failed publish clears its build as well; a new early return in between would
    // leave it behind.
    RemoveSiteBuild(build);

    const PublishSummary& summary = publisher.summary();
    out << summary.line() << "\n";
    // Flushed before anything is written to stderr, so that on a shared terminal the summary
    // stands above the messages.
    out.flush();
    QTextStream err(stderr);
    if (!summary.message.isEmpty())
        err << Program << ": " << summary.message << "\n";
    // Gives the fingerprint the server presented in the form --trust takes, so that the user can
    // compare it and repeat the command.
    if (summary.ending == PublishSummary::NeedsTrust)
        err << Program << ": to trust this server, run again with --trust "
            << summary.presented.fingerprint << "\n";
    // A dry run sends nothing, so it is not judged by files having arrived: it succeeds when no
    // file failed and the run came to its end.
    if (request.dryRun)
        return summary.failed == 0 && summary.ending == PublishSummary::Completed ? ExitOk
                                                                                  : ExitFileError;
    return summary.everyFileArrived() ? ExitOk : ExitFileError;
}

} // namespace vellaro::cli
