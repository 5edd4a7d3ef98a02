// The window's controllers: each owns one concern and follows the document; the window's own
// names for what they do are forwards to them.
#include "crash_recovery.h"
#include "frmmain.h"
#include "item_address_watch.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "item_text_to_find.h"
#include "page_view_controller.h"
#include "publish_controller.h"
#include "published_address_notice.h"
#include "recovery_controller.h"
#include "value_box.h"
#include "value_editor_panel.h"
#include "value_preview.h"

#include <QTimer>

namespace vellaro {

// Needs the widgets from createControls, since lv, tb and addressNotice are used at once. The
// order of the steps matters too: a controller handed to another by reference must be created
// before it.
void frmMain::createControllers() {
    publisher_ = new PublishController(*document_, prompts(), this);
    connect(publisher_, &PublishController::progress, this, &frmMain::showProgress);
    // The lookup reads publisher_ when it is called, not when it is passed, but publisher_ is set
    // above so that even a call from the constructor finds it.
    itemAddresses_ = new ItemAddressWatch(
        *document_, [this](qint32 siteId) { return publisher_->publishedFiles(siteId); }, this);
    new PublishedAddressNotice(*document_, *itemAddresses_, *addressNotice, this);
    lv->gridModel()->setItemAddresses(
        [this](qint32 itemId) { return itemAddresses_->addressOf(itemId); });
    recovery_ = new RecoveryController(*document_, prompts(), this, services_.recoveryFolder,
                                       services_.autosaveInterval);
    // The text doubles as the mark of who wrote panel 2: when autosave works again, the panel is
    // cleared only if it still shows this text, so a later message such as a paste result stays.
    connect(recovery_, &RecoveryController::autosaveFailed, this, [this](bool failed) {
        static const QString AutosaveFailed = QStringLiteral("Autosave failed");
        if (failed)
            setStatusPanelText(2, AutosaveFailed);
        else if (statusPanelText(2) == AutosaveFailed)
            setStatusPanelText(2, QString());
    });
    // Both viewers get a function rather than a page id, so they can ask for the current selection
    // whenever they need it.
    pageViewer_ =
        new PageViewController(*document_, centralWidget(), [this] { return SelectedPageId(); });
    connect(pageViewer_, &PageViewController::statusChanged, this, &frmMain::replaceStatus);
    besideViewer_ = new PageViewController(
        *document_, centralWidget(), [this] { return SelectedPageId(); },
        PageViewController::Reading::StoredValues);
    connect(besideViewer_, &PageViewController::statusChanged, this, &frmMain::replaceStatus);
    // The signal also fires when only the column changes, so followItem can be called again with
    // the same item.
    connect(lv, &ItemGridWidget::currentCellChanged, this, [this](int row) {
        const qint32 item = GridRowId(row);
        besideViewer_->followItem(item, ItemTextToFind(table(), item));
    });
    valuePreview_->setHost(centralWidget());
    connect(valuePreview_, &ValuePreview::statusChanged, this, &frmMain::replaceStatus);

    // The grid controller and the navigator come first because the commands, the findings and the
    // value editor are all built from references to them.
    createGridController();
    createNavigator();
    createStructureCommands();
    createFindings();
    // The cast is unchecked and holds because createControls makes tb a ValueBox; another widget
    // type there would break it without an error.
    valueEditor_ =
        new ValueEditorPanel(static_cast<ValueBox*>(tb), *document_, *navigator_, prompts(), this);
    connect(valueEditor_, &ValueEditorPanel::statusMessage, this,
            [this](const QString& text) { setStatusPanelText(2, text); });
    createFileCommands();

    CompilationDocument& document = *document_;
    // Qt runs slots in the order they were connected, so compilationReplaced comes after any slot
    // that the controllers' constructors above connected to this signal.
    connect(&document, &CompilationDocument::replaced, this, &frmMain::compilationReplaced);
    // The title bar's unsaved-changes mark follows every change, undo and save at once, not only
    // the places that update the caption.
    connect(&document, &CompilationDocument::cleanChanged, this,
            [this](bool clean) { setWindowModified(!clean); });
}

// A text that is not empty always takes panel 2. An empty one clears it only while it still shows
// the replaced text: with "Loading" to be replaced and "Autosave failed" in the panel, nothing
// changes.
void frmMain::replaceStatus(const QString& text, const QString& replacing) {
    if (!text.isEmpty() || statusPanelText(2) == replacing)
        setStatusPanelText(2, text);
}

// A created compilation fills only the site list and the grid at RootId; any other origin goes
// through RefreshAll.
void frmMain::compilationReplaced(CompilationDocument::Origin origin) {
    if (origin == CompilationDocument::Origin::Created) {
        FillSiteList();
        FillGrid(RootId);
        return;
    }
    RefreshAll();
}

void frmMain::PageChanged() {
    pageViewer_->pageChanged();
    besideViewer_->pageChanged();
}

void frmMain::RefreshPageView() {
    pageViewer_->refresh();
}

HtmlView* frmMain::pageView() const {
    return pageViewer_->existingView();
}

QString frmMain::PageViewText() const {
    return pageViewer_->text();
}

CrashRecovery& frmMain::recovery() const {
    return recovery_->recovery();
}

void frmMain::UploadPage() {
    publisher_->uploadPage(SelectedPageId());
}

void frmMain::mnupPageUploadFTP_Click() {
    UploadPage();
}

void frmMain::PublishSite() {
    publisher_->publish(SelectedSiteId());
}

void frmMain::mnuSitePublish_Click() {
    PublishSite();
}

} // namespace vellaro
