// Publishing a page with the command-line FTP client.
#include "frmmain.h"
#include "ftp_script.h"
#include "page_builder.h"
#include "product.h"
#include "prompts.h"
#include "publish_location.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "upload_window.h"

namespace vellaro {

void frmMain::UploadPage() {
    const qint32 pageId = SelectedPageId();
    if (pageId == 0)
        return;
    // A URL location is uploaded by the program itself; a host name goes to the FTP client.
    const StructRecord* selectedPage = table().find(pageId);
    const StructRecord* pageSite = selectedPage ? table().find(selectedPage->ParentId) : nullptr;
    if (pageSite && pageSite->Kind == StructKind::Site && IsUrlLocation(pageSite->FtpTarget)) {
        PublishToLocation(pageSite->Id, pageId);
        return;
    }
    // The page is built with the text still being typed, as the grid shows it.
    showProgress(QStringLiteral("Building page"));
    const BuildResult built = BuildPage(document_->read(), pageId, false);

    const StructRecord* page = table().find(pageId);
    const StructRecord* site = page ? table().find(page->ParentId) : nullptr;
    FtpScriptValues values;
    if (site) {
        values.host = site->FtpTarget;
        values.port = site->FtpPort;
        values.user = site->FtpUser;
        values.password = site->FtpPassword;
    }
    if (page) {
        values.localFile = page->OutputFile;
        values.remoteFile = page->FtpTarget;
    }
    const QString title =
        FormatText(QStringLiteral("Upload of %% to %%"), {values.remoteFile, values.host});

    // An empty or partial page must never replace the live one: the upload window says which
    // templates could not be read, and no client is started.
    if (built.outcome == BuildResult::TemplateUnreadable) {
        auto* refused = new UploadWindow(title, this);
        refused->refuse(DescribeTemplateProblems(table(), built),
                        QStringLiteral("Upload not started: ") + built.reason);
        refused->show();
        refused->raise();
        refused->activateWindow();
        setStatusPanelText(2, QString());
        return;
    }
    if (built.outcome == BuildResult::TooLarge) {
        auto* refused = new UploadWindow(title, this);
        refused->refuse(built.reason, QStringLiteral("Upload not started: the page is too large."));
        refused->show();
        refused->raise();
        refused->activateWindow();
        setStatusPanelText(2, QString());
        return;
    }
    // Without a written page the client would be asked to send a file that is not there.
    if (!built.written()) {
        setStatusPanelText(2, built.reason);
        return;
    }
    showProgress(QStringLiteral("FTP Connecting"));

    // A user name or password that could carry commands of its own is refused, and said so:
    // only the user can correct it. No script is written and no client started.
    if (const QString problem = CredentialProblem(values.user, values.password);
        !problem.isEmpty()) {
        setStatusPanelText(2, QString());
        prompts().message(this, QString::fromLatin1(ProductName),
                          QStringLiteral("The page was not uploaded. ") + problem,
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    // A line break would let a value add commands of its own to the script.
    if (FtpValuesHaveLineBreak(values)) {
        setStatusPanelText(2, QString());
        return;
    }

    auto* upload = new UploadWindow(title, this);
    upload->show();
    upload->raise();
    upload->activateWindow();
    upload->start(FtpClientProgram, values);
    setStatusPanelText(2, QString());
}

void frmMain::mnupPageUploadFTP_Click() {
    UploadPage();
}

} // namespace vellaro
