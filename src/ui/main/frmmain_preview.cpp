// The tab strips, the value preview in the embedded view and the preview in the browser.
#include "frmmain.h"
#include "html_view.h"
#include "page_builder.h"
#include "page_view_controller.h"
#include "product.h"
#include "prompts.h"
#include "shell_open.h"
#include "tab_strip.h"
#include "value_preview.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace vellaro {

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
        valuePreview_->discardFile();
        return;
    }
    tb->hide();
    placeControl(valuePreview_->view(), tabClientRectTwips(1));
    prev->show();
    PreviewCellText();
}

void frmMain::mnuvCodeHTML_Click() {
    CodeViewShown = !CodeViewShown;
    TabBlock[1]->selectTab(CodeViewShown ? 1 : 2);
    TabBlock_Click(1);
}

void frmMain::PreviewCellText() {
    valuePreview_->show(tb->toPlainText());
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
