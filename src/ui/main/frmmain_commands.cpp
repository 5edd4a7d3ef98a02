// The structure and item commands under their menu names; the work is StructureCommands'.
#include "frmmain.h"
#include "structure_commands.h"

namespace vellaro {

// The pointers dereferenced here must already be set, and the forwards below all end in commands_,
// so none of them may be called before this has run.
void frmMain::createStructureCommands() {
    commands_ = new StructureCommands(*document_, *navigator_, *grid_, prompts(), this);
    connect(commands_, &StructureCommands::captionChanged, this, &frmMain::UpdateCaption);
    // Panel 2 is shared with the paste, autosave and viewer messages, so a message from a command
    // replaces whatever stood there.
    connect(commands_, &StructureCommands::statusMessage, this,
            [this](const QString& text) { setStatusPanelText(2, text); });
}

void frmMain::AddSite() {
    commands_->addSite();
}
void frmMain::DeleteSite() {
    commands_->deleteSite();
}
void frmMain::AddPage() {
    commands_->addPage();
}
void frmMain::DeletePage() {
    commands_->deletePage();
}
void frmMain::AddItem(qint32 itemTypeId) {
    commands_->addItem(itemTypeId);
}
void frmMain::DeleteItem() {
    commands_->deleteItem();
}
void frmMain::AddAttribute() {
    commands_->addAttribute();
}
void frmMain::DeleteAttribute() {
    commands_->deleteAttribute();
}
void frmMain::AddItemType() {
    commands_->addItemType();
}
void frmMain::DeleteItemType() {
    commands_->deleteItemType();
}
// The argument is a signed step: -1 moves the item up, and MoveItemDown passes 1.
void frmMain::MoveItemUp() {
    commands_->moveItemBy(-1);
}
void frmMain::MoveItemDown() {
    commands_->moveItemBy(1);
}

void frmMain::mnuSiteAdd_Click() {
    AddSite();
}
void frmMain::mnuSiteDel_Click() {
    DeleteSite();
}
void frmMain::mnuPageAdd_Click() {
    AddPage();
}
void frmMain::mnuPageDel_Click() {
    DeletePage();
}
// Passes 0 in place of an item type id; mnupItemTypeItemAdd_Click is the command that passes a
// selected type.
void frmMain::mnuItemAdd_Click() {
    AddItem(0);
}
void frmMain::mnuItemDel_Click() {
    DeleteItem();
}
void frmMain::mnuItemUp_Click() {
    MoveItemUp();
}
void frmMain::mnuItemDown_Click() {
    MoveItemDown();
}
void frmMain::mnupItemTypeAdd_Click() {
    AddItemType();
}
void frmMain::mnupItemTypeDel_Click() {
    DeleteItemType();
}
void frmMain::mnupItemTypeItemAdd_Click() {
    // An id of 0 or below ends the command here; without the test, 0 would reach addItem as the
    // same call that mnuItemAdd_Click makes.
    if (SelectedItemTypeId() > 0)
        AddItem(SelectedItemTypeId());
}
void frmMain::mnupAttributeAdd_Click() {
    AddAttribute();
}
void frmMain::mnupAttributeDel_Click() {
    DeleteAttribute();
}
void frmMain::mnuItemDuplicate_Click() {
    commands_->duplicateItem();
}
void frmMain::mnuItemSort_Click() {
    commands_->sortItems();
}
void frmMain::mnuItemImport_Click() {
    commands_->importItems();
}

} // namespace vellaro
