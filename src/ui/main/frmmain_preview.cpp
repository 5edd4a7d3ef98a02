// The tab strips, the value preview in the embedded view and the preview in the browser.
#include "frmmain.h"
#include "html_view.h"
#include "page_builder.h"
#include "page_view_controller.h"
#include "product.h"
#include "prompts.h"
#include "safe_file_writer.h"
#include "shell_open.h"
#include "tab_strip.h"
#include "temp_files.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringEncoder>

namespace vellaro {

namespace {

const QString NoPreviewFile =
    QStringLiteral("No temporary file could be written; the preview shows an empty page.");
const QString PreviewNotWritten =
    QStringLiteral("Cannot write %%: %%; the preview shows an empty page.");

bool isPreviewFailure(const QString& status) {
    return status.endsWith(QStringLiteral("; the preview shows an empty page."));
}

// The box holds LF line ends; files are written with CR LF.
QString withCrLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// A new file: the name is fresh, and whatever was put under it in the shared temporary folder
// is neither followed nor replaced.
bool writeSystemText(const QString& path, const QString& text, QString& reason) {
    QStringEncoder encoder(QStringEncoder::System);
    WriteOptions options;
    options.mode = WriteMode::CreateNew;
    return WriteFileSafely(path, encoder.encode(text), &reason, options);
}

} // namespace

void frmMain::TabBlock_Click(int index) {
    if (index == 0) {
        const bool itemTypes = TabBlock[0]->selectedTab() == 1;
        QListWidget* shown = lb[itemTypes ? 0 : 1];
        lb[itemTypes ? 1 : 0]->hide();
        placeControl(shown, tabClientRectTwips(0));
        shown->show();
        return;
    }
    if (index != 1)
        return;
    const bool pageTab = TabBlock[1]->selectedTab() == 3;
    if (pageTab) {
        tb->hide();
        if (prev)
            prev->hide();
        HtmlView* view = pageViewer_->view();
        placeControl(view, tabClientRectTwips(1));
        view->show();
        pageViewer_->setShown(true);
        return;
    }
    pageViewer_->setShown(false);
    if (TabBlock[1]->selectedTab() == 1) {
        if (prev)
            prev->hide();
        placeControl(tb, tabClientRectTwips(1));
        tb->show();
        // A failure to delete leaves a stray temporary file and nothing else.
        if (!PreviewFile.isEmpty())
            QFile::remove(PreviewFile);
        PreviewFile.clear();
        return;
    }
    tb->hide();
    if (!prev) {
        // Made on first use, so that start-up does not pay for the web engine.
        prev = new HtmlView(centralWidget());
        prev->setObjectName(QStringLiteral("prev"));
    }
    placeControl(prev, tabClientRectTwips(1));
    prev->show();
    PreviewCellText();
}

void frmMain::mnuvCodeHTML_Click() {
    CodeViewShown = !CodeViewShown;
    TabBlock[1]->selectTab(CodeViewShown ? 1 : 2);
    TabBlock_Click(1);
}

void frmMain::PreviewCellText() {
    auto* view = static_cast<HtmlView*>(prev);
    if (!view)
        return;
    // The file shown before stays until the code box comes back; only the last one is tracked,
    // so an earlier one is removed now rather than left behind.
    if (!PreviewFile.isEmpty())
        QFile::remove(PreviewFile);
    PreviewFile.clear();

    QString tempDir;
    const QString path = MakeTempFileName(tempDir, QStringLiteral(".htm"));
    QString reason;
    if (path.isEmpty() ||
        !writeSystemText(path, withCrLf(tb->toPlainText()) + QStringLiteral("\r\n"), reason)) {
        view->showEmptyPage();
        setStatusPanelText(
            2, path.isEmpty()
                   ? NoPreviewFile
                   : FormatText(PreviewNotWritten, {QDir::toNativeSeparators(path), reason}));
        return;
    }
    if (isPreviewFailure(statusPanelText(2)))
        setStatusPanelText(2, QString());
    PreviewFile = path;
    view->showFile(path);
}

void frmMain::PreviewInBrowser() {
    const qint32 pageId = SelectedPageId();
    if (pageId == 0)
        return;
    // The page is built with the text still being typed, as the grid shows it.
    const BuildResult built = BuildPage(document_->read(), pageId, true, ShellOpen);
    // An empty or partial page in the browser would hide the fault; name what could not be read.
    if (built.outcome == BuildResult::TemplateUnreadable) {
        prompts().message(this, QString::fromLatin1(ProductName),
                          built.reason + QStringLiteral("\n\n") +
                              DescribeTemplateProblems(table(), built),
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    if (built.outcome == BuildResult::TooLarge) {
        prompts().message(this, QString::fromLatin1(ProductName), built.reason,
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        setStatusPanelText(2, QString());
        return;
    }
    // The browser would be handed nothing; say why instead of staying silent.
    if (!built.written() && !built.reason.isEmpty())
        setStatusPanelText(2, built.reason);
    // A page built without some of its items, or empty, says why.
    else if (built.written() && !built.notes.isEmpty())
        setStatusPanelText(2, built.notes.join(u' '));
}

void frmMain::mnupPreview_Click() {
    PreviewInBrowser();
}

} // namespace vellaro
