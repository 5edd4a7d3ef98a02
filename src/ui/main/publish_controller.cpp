#include "publish_controller.h"

#include "compilation_document.h"
#include "compilation_file.h"
#include "ftp_script.h"
#include "page_builder.h"
#include "password_prompt.h"
#include "product.h"
#include "prompts.h"
#include "publish_location.h"
#include "publish_window.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "upload_window.h"
#include "window_placement.h"

#include <QFileInfo>
#include <QWidget>

namespace vellaro {

namespace {

// Centred on the main window and wholly on its screen, whatever size the window asks for.
void bringUp(QWidget* window, const QWidget* over) {
    PlaceOverWindow(window, over);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

PublishController::PublishController(CompilationDocument& document, Prompts& prompts,
                                     QWidget* window)
    : QObject(window), document_(document), prompts_(prompts), window_(window) {
    // Site Ids name other sites in another compilation.
    connect(&document_, &CompilationDocument::replaced, this, [this] { runPasswords_.clear(); });
}

std::optional<QString> PublishController::passwordFor(qint32 siteId) {
    const StructRecord* site = document_.table().find(siteId);
    if (!site)
        return QString();
    // Without a user the server is asked for anonymous access, which needs no password.
    if (!site->FtpPassword.isEmpty() || site->FtpUser.isEmpty())
        return site->FtpPassword;
    if (const auto given = runPasswords_.constFind(siteId); given != runPasswords_.constEnd())
        return *given;
    const std::optional<QString> answer =
        AskForPassword(prompts_, window_, site->Name, site->FtpUser, site->FtpTarget);
    if (answer)
        runPasswords_.insert(siteId, *answer);
    return answer;
}

void PublishController::uploadPage(qint32 pageId) {
    if (pageId == 0)
        return;
    // The page is built with the text still being typed, as the grid shows it.
    StructureTable& table = document_.read();
    const StructRecord* page = table.find(pageId);
    const StructRecord* site = page ? table.find(page->ParentId) : nullptr;
    // A URL location is uploaded by the program itself; a host name goes to the FTP client.
    if (site && site->Kind == StructKind::Site && IsUrlLocation(site->FtpTarget)) {
        publish(site->Id, pageId);
        return;
    }
    // Asked before anything is built: a cancelled question sends nothing.
    std::optional<QString> password;
    if (site && site->Kind == StructKind::Site) {
        password = passwordFor(site->Id);
        if (!password)
            return;
        // Found again: the table may have moved while the question was open.
        page = table.find(pageId);
        site = page ? table.find(page->ParentId) : nullptr;
    }
    emit progress(QStringLiteral("Building page"));
    const BuildResult built = BuildPage(table, pageId, false);

    FtpScriptValues values;
    if (site) {
        values.host = site->FtpTarget;
        values.port = site->FtpPort;
        values.user = site->FtpUser;
        values.password = password.value_or(site->FtpPassword);
    }
    if (page) {
        values.localFile = page->OutputFile;
        values.remoteFile = page->FtpTarget;
    }
    const QString title =
        FormatText(QStringLiteral("Upload of %% to %%"), {values.remoteFile, values.host});

    // An empty or partial page must never replace the live one: the upload window says which
    // templates could not be read, and no client is started.
    if (built.outcome == BuildResult::TemplateUnreadable ||
        built.outcome == BuildResult::TooLarge) {
        auto* refused = new UploadWindow(title, window_);
        if (built.outcome == BuildResult::TemplateUnreadable)
            refused->refuse(DescribeTemplateProblems(table, built),
                            QStringLiteral("Upload not started: ") + built.reason);
        else
            refused->refuse(built.reason,
                            QStringLiteral("Upload not started: the page is too large."));
        bringUp(refused, window_);
        emit progress(QString());
        return;
    }
    // Without a written page the client would be asked to send a file that is not there.
    if (!built.written()) {
        emit progress(built.reason);
        return;
    }
    emit progress(QStringLiteral("FTP Connecting"));

    // A user name or password that could carry commands of its own is refused, and said so:
    // only the user can correct it. No script is written and no client started.
    if (const QString problem = CredentialProblem(values.user, values.password);
        !problem.isEmpty()) {
        emit progress(QString());
        prompts_.message(window_, QString::fromLatin1(ProductName),
                         QStringLiteral("The page was not uploaded. ") + problem,
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    // A line break would let a value add commands of its own to the script.
    if (FtpValuesHaveLineBreak(values)) {
        emit progress(QString());
        return;
    }

    auto* upload = new UploadWindow(title, window_);
    bringUp(upload, window_);
    upload->start(ftpClientProgram, values);
    emit progress(QString());
}

void PublishController::publish(qint32 siteId, qint32 onlyPageId) {
    const StructRecord* site = document_.table().find(siteId);
    if (!site || site->Kind != StructKind::Site)
        return;
    QString reason;
    if (!ParsePublishLocation(site->FtpTarget, site->FtpPort, &reason)) {
        prompts_.message(window_, QString::fromLatin1(ProductName),
                         FormatText(QStringLiteral("The site \"%%\" cannot be published: %%"),
                                    {site->Name, reason}),
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    if (!passwordFor(siteId))
        return;

    // Each run builds the site as it stands then, with the text still being typed.
    auto prepare = [this, siteId, onlyPageId]() {
        PreparedPublish prepared;
        const StructureTable& table = document_.read();
        const StructRecord* current = table.find(siteId);
        if (!current || current->Kind != StructKind::Site) {
            prepared.problem = QStringLiteral("The site no longer exists.");
            return prepared;
        }
        QString why;
        const std::optional<PublishLocation> location =
            ParsePublishLocation(current->FtpTarget, current->FtpPort, &why);
        if (!location) {
            prepared.problem = why;
            return prepared;
        }
        // The site is built from a copy of the table as it stands, on the publish's worker, so
        // the window goes on answering and edits made meanwhile are neither lost nor sent.
        const std::shared_ptr<StructureTable> snapshot = CopyTableForBuilding(table);
        PublishRequest& request = prepared.request;
        request.location = *location;
        request.user = current->FtpUser;
        request.password =
            current->FtpPassword.isEmpty() ? runPasswords_.value(siteId) : current->FtpPassword;
        request.timeouts = timeouts;
        // An unsaved compilation has no file to remember its publish by: everything goes up.
        const QString path = document_.compilationPath;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!path.isEmpty() && !canonical.isEmpty())
            request.stateKey = PublishStateKey(canonical, siteId, request.user, *location);
        // The sitemap's and the feeds' dates are remembered beside the location's digests.
        SiteFilesOptions siteFiles;
        siteFiles.datesFolder = PublishMemory(memoryFolder).folder();
        if (!request.stateKey.isEmpty())
            siteFiles.datesKey = QStringLiteral("dates#") + request.stateKey;
        prepared.build = [snapshot, siteId, onlyPageId, siteFiles] {
            return BuildSite(*snapshot, siteId, onlyPageId, siteFiles);
        };
        return prepared;
    };

    auto* window = new PublishWindow(FormatText(QStringLiteral("Publish site %%"), {site->Name}),
                                     prepare, PublishMemory(memoryFolder), prompts_, window_);
    bringUp(window, window_);
    window->start(false);
}

QSet<QString> PublishController::publishedFiles(qint32 siteId) const {
    const StructRecord* site = document_.table().find(siteId);
    const QString canonical = QFileInfo(document_.compilationPath).canonicalFilePath();
    if (!site || site->Kind != StructKind::Site || document_.compilationPath.isEmpty() ||
        canonical.isEmpty())
        return {};
    const std::optional<PublishLocation> location =
        ParsePublishLocation(site->FtpTarget, site->FtpPort, nullptr);
    if (!location)
        return {};
    const PublishMemory::Files files =
        PublishMemory(memoryFolder)
            .state(PublishStateKey(canonical, siteId, site->FtpUser, *location))
            .files;
    QSet<QString> names;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        names.insert(file.key());
    return names;
}

bool PublishController::mayStopRunning() {
    bool running = false;
    for (const PublishWindow* window : window_->findChildren<PublishWindow*>())
        running |= window->isRunning();
    if (!running)
        return true;
    return prompts_.message(window_, QString::fromLatin1(ProductName),
                            QStringLiteral("A publish is still running. Stop it and close "
                                           "Vellaro?\n\nFiles already sent stay on the server; "
                                           "the file being sent is removed there."),
                            Prompts::Icon::Question,
                            Prompts::Buttons::YesNo) == Prompts::Answer::Yes;
}

void PublishController::stopRunning() {
    for (PublishWindow* window : window_->findChildren<PublishWindow*>())
        window->stopAndWait();
}

} // namespace vellaro
