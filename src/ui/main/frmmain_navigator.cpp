// The window's names for the structure navigator's work, its pop-up menus and the properties
// commands of the drop-down and the lists.
#include "context_menu_keys.h"
#include "frmmain.h"
#include "navigator_controller.h"
#include "selection_list.h"
#include "structure_commands.h"
#include "twips.h"

#include <QComboBox>
#include <QMenu>

namespace vellaro {

// Ties the window to one NavigatorController: filling lists, selecting entries and reading
// selected ids are passed straight to it, while its signals come back here as caption updates,
// property dialogs and pop-up menus. The forwarding methods use navigator_ unchecked, so this must
// run before them.
void frmMain::createNavigator() {
    navigator_ = new NavigatorController(*document_, *grid_, cb, lb, this);
    connect(navigator_, &NavigatorController::restored, this, &frmMain::UpdateCaption);
    connect(navigator_, &NavigatorController::propertiesRequested, this, &frmMain::lb_DblClick);
    connect(
        navigator_, &NavigatorController::menuRequested, this,
        [this](QWidget* list, const QPointF& at, bool fromKeyboard) {
            // Must pick the same menu as ShowContextMenu, because the first entry is activated on
            // this pointer.
            QMenu* menu = list == lb[2] ? mnuPage : list == lb[0] ? mnupItemType : mnupAttribute;
            // A repeated key press leaves an open menu as it is; a mouse request pops it up again
            // at the new point.
            if (fromKeyboard && menu->isVisible())
                return;
            ShowContextMenu(list, at.x(), at.y());
            // popup() returns without waiting for a choice, so the menu is already showing here.
            if (fromKeyboard)
                ActivateFirstEntry(menu);
        });
}

qint32 frmMain::SelectedSiteId() const {
    return navigator_->selectedSiteId();
}

qint32 frmMain::SelectedPageId() const {
    return navigator_->selectedPageId();
}

qint32 frmMain::SelectedItemTypeId() const {
    return navigator_->selectedItemTypeId();
}

qint32 frmMain::SelectedAttributeId() const {
    return navigator_->selectedAttributeId();
}

void frmMain::FillStructureList(QWidget* list, qint32 kind, qint32 parent) {
    navigator_->fill(list, kind, parent);
}

void frmMain::SelectListEntry(QWidget* list, int index) {
    navigator_->select(list, index);
}

void frmMain::FillSiteList() {
    navigator_->fillSites();
}

void frmMain::FillPageList() {
    navigator_->fillPages();
}

void frmMain::FillItemTypeList() {
    navigator_->fillItemTypes();
}

void frmMain::FillAttributeList() {
    navigator_->fillAttributes();
}

void frmMain::ShowContextMenu(QWidget* list, double x, double y) {
    QMenu* menu = nullptr;
    if (list == lb[2])
        menu = mnuPage;
    else if (list == lb[0])
        menu = mnupItemType;
    else if (list == lb[1])
        menu = mnupAttribute;
    // A widget other than the three lists gets no menu.
    if (!menu)
        return;
    // x and y are twips relative to the list, whereas popup() wants global pixels.
    menu->popup(list->mapToGlobal(QPoint(TwipsToPixelsX(x, list), TwipsToPixelsY(y, list))));
}

// The index is the position in lb: 0 item types, 1 attributes, 2 pages.
void frmMain::lb_DblClick(int index) {
    commands_->editProperties(index);
}

void frmMain::mnuSiteProp_Click() {
    commands_->editSiteProperties();
}

void frmMain::mnuPageProp_Click() {
    lb_DblClick(2);
}

void frmMain::mnupItemTypeProp_Click() {
    lb_DblClick(0);
}

void frmMain::mnupAttributeProp_Click() {
    lb_DblClick(1);
}

} // namespace vellaro
