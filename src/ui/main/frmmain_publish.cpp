// Publish site: every page of the selected site and its static files, to the site's location.
#include "compilation_file.h"
#include "frmmain.h"
#include "product.h"
#include "prompts.h"
#include "publish_window.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QFileInfo>

namespace vellaro {

void frmMain::PublishSite() {
    PublishToLocation(SelectedSiteId(), 0);
}

void frmMain::PublishToLocation(qint32 siteId, qint32 onlyPageId) {
    const StructRecord* site = table().find(siteId);
    if (!site || site->Kind != StructKind::Site)
        return;
    QString reason;
    if (!ParsePublishLocation(site->FtpTarget, site->FtpPort, &reason)) {
        prompts().message(this, QString::fromLatin1(ProductName),
                          FormatText(QStringLiteral("The site \"%%\" cannot be published: %%"),
                                     {site->Name, reason}),
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }

    // Each run builds the site as it stands then, with the text still being typed.
    auto prepare = [this, siteId, onlyPageId]() {
        PreparedPublish prepared;
        FlushPendingEdit();
        const StructRecord* current = table().find(siteId);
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
        const std::shared_ptr<StructureTable> snapshot = CopyTableForBuilding(table());
        PublishRequest& request = prepared.request;
        request.location = *location;
        request.user = current->FtpUser;
        request.password = current->FtpPassword;
        request.timeouts = PublishTimeouts;
        // An unsaved compilation has no file to remember its publish by: everything goes up.
        const QString canonical = QFileInfo(CompilationPath).canonicalFilePath();
        if (!CompilationPath.isEmpty() && !canonical.isEmpty())
            request.stateKey = PublishStateKey(canonical, siteId, request.user, *location);
        // The sitemap's and the feeds' dates are remembered beside the location's digests.
        SiteFilesOptions siteFiles;
        siteFiles.datesFolder = PublishMemory(PublishMemoryFolder).folder();
        if (!request.stateKey.isEmpty())
            siteFiles.datesKey = QStringLiteral("dates#") + request.stateKey;
        prepared.build = [snapshot, siteId, onlyPageId, siteFiles] {
            return BuildSite(*snapshot, siteId, onlyPageId, siteFiles);
        };
        return prepared;
    };

    auto* window = new PublishWindow(FormatText(QStringLiteral("Publish site %%"), {site->Name}),
                                     prepare, PublishMemory(PublishMemoryFolder), prompts(), this);
    window->show();
    window->raise();
    window->activateWindow();
    window->start(false);
}

bool frmMain::MayStopRunningPublishes() {
    bool running = false;
    for (const PublishWindow* window : findChildren<PublishWindow*>())
        running |= window->isRunning();
    if (!running)
        return true;
    return prompts().message(this, QString::fromLatin1(ProductName),
                             QStringLiteral("A publish is still running. Stop it and close "
                                            "Vellaro?\n\nFiles already sent stay on the server; "
                                            "the file being sent is removed there."),
                             Prompts::Icon::Question,
                             Prompts::Buttons::YesNo) == Prompts::Answer::Yes;
}

void frmMain::StopRunningPublishes() {
    for (PublishWindow* window : findChildren<PublishWindow*>())
        window->stopAndWait();
}

void frmMain::mnuSitePublish_Click() {
    PublishSite();
}

} // namespace vellaro
