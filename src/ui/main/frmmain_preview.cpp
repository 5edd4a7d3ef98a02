// The tab strips, the value preview in the embedded view and the preview in the browser.
#include "frmmain.h"
#include "html_view.h"
#include "item_addresses.h"
#include "item_grid_widget.h"
#include "item_page_build.h"
#include "item_page_settings.h"
#include "item_text_to_find.h"
#include "page_builder.h"
#include "page_view_controller.h"
#include "pane_layout.h"
#include "product.h"
#include "prompts.h"
#include "shell_open.h"
#include "structure_table.h"
#include "tab_strip.h"
#include "text_helpers.h"
#include "value_preview.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWebEnginePage>

namespace vellaro {

namespace {
const QString NoBrowserMessage =
    QStringLiteral("No web browser could be started to show the page. The page was built as "
                   "%%; open it with a browser of your choice, or set one as the desktop's "
                   "default.");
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
        placeControl(view, valueAreaRectTwips());
        view->show();
        pageViewer_->setShown(true);
        return;
    }
    pageViewer_->setShown(false);
    if (TabBlock[1]->selectedTab() == 1) {
        if (prev)
            prev->hide();
        placeControl(tb, valueAreaRectTwips());
        tb->show();
        valuePreview_->discardFile();
        return;
    }
    tb->hide();
    placeControl(valuePreview_->view(), valueAreaRectTwips());
    prev->show();
    PreviewCellText();
}

void frmMain::mnuvCodeHTML_Click() {
    CodeViewShown = !CodeViewShown;
    TabBlock[1]->selectTab(CodeViewShown ? 1 : 2);
    TabBlock_Click(1);
}

void frmMain::PreviewCellText() {
    // Served beside the page's own address, so that a picture the value names relative to the
    // page shows as it does on the built page.
    const auto* view = static_cast<HtmlView*>(prev);
    const QUrl base =
        view ? pageViewer_->addressOf(SelectedPageId(), view->page()->profile()) : QUrl();
    valuePreview_->show(tb->toPlainText(), base);
}

void frmMain::mnuvPageBeside_Click() {
    setPageBeside(mnuvPageBeside->isChecked());
}

void frmMain::setPageBeside(bool shown) {
    mnuvPageBeside->setChecked(shown);
    if (shown) {
        const qint32 item = GridRowId(lv->currentRow());
        besideViewer_->followItem(item, ItemTextToFind(table(), item));
    }
    HtmlView* view = shown ? besideViewer_->view() : nullptr;
    // The value box and its tabs' views give up room to the page, or take it back.
    panes_->placeholderResized(1);
    besideViewer_->setShown(shown);
    if (view) {
        view->show();
        view->raise();
    }
}

HtmlView* frmMain::pageBesideView() const {
    // The layout asks while the window is still being made.
    if (!besideViewer_ || !mnuvPageBeside || !mnuvPageBeside->isChecked())
        return nullptr;
    return besideViewer_->existingView();
}

void frmMain::PreviewInBrowser() {
    const qint32 pageId = SelectedPageId();
    if (pageId == 0)
        return;
    // The page is built with the text still being typed, as the grid shows it.
    StructureTable& table = document_->read();
    bool opened = true;
    const PageOpener opener = [&opened](const QString& path) { opened = ShellOpen(path); };
    // Working on an item that has a page of its own, that page is the one to see.
    const qint32 item = itemPageToPreview();
    const BuildResult built =
        item != 0 ? BuildItemPageFile(table, item, opener) : BuildPage(table, pageId, true, opener);
    // An empty or partial page in the browser would hide the fault; name what could not be read.
    if (built.outcome == BuildResult::TemplateUnreadable) {
        prompts().message(this, QString::fromLatin1(ProductName),
                          built.reason + QStringLiteral("\n\n") +
                              DescribeTemplateProblems(table, built),
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    if (built.outcome == BuildResult::TooLarge) {
        prompts().message(this, QString::fromLatin1(ProductName), built.reason,
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        setStatusPanelText(2, QString());
        return;
    }
    // Without a browser the command would otherwise end without a sign.
    if (built.written() && !opened) {
        prompts().message(
            this, QString::fromLatin1(ProductName),
            FormatText(NoBrowserMessage, {QDir::toNativeSeparators(built.outputFile)}),
            Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    // The browser would be handed nothing; say why instead of staying silent.
    if (!built.written() && !built.reason.isEmpty())
        setStatusPanelText(2, built.reason);
    // A page built without some of its items, or empty, says why.
    else if (built.written() && !built.notes.isEmpty())
        setStatusPanelText(2, built.notes.join(u' '));
}

qint32 frmMain::itemPageToPreview() const {
    const QWidget* focused = QApplication::focusWidget();
    const bool onItem = focused && (focused == lv || lv->isAncestorOf(focused) || focused == tb);
    const qint32 item = onItem ? GridRowId(lv->currentRow()) : 0;
    const StructRecord* record = item != 0 ? table().find(item) : nullptr;
    if (!record || !HasItemPagesOrSplitList(table(), record->ParentId))
        return 0;
    return AddressesOfPage(table(), record->ParentId).itemPage(item) ? item : 0;
}

void frmMain::mnupPreview_Click() {
    PreviewInBrowser();
}

} // namespace vellaro
