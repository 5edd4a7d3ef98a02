// The commands that add, delete and move structure records.
#include "frmmain.h"

namespace vellaro {

void frmMain::AddSite() {
    // Filled in by the structure editing commands code.
}

void frmMain::DeleteSite() {
    // Filled in by the structure editing commands code.
}

void frmMain::AddPage() {
    // Filled in by the structure editing commands code.
}

void frmMain::DeletePage() {
    // Filled in by the structure editing commands code.
}

void frmMain::AddItem(qint32) {
    // Filled in by the structure editing commands code.
}

void frmMain::DeleteItem() {
    // Filled in by the structure editing commands code.
}

void frmMain::AddAttribute() {
    // Filled in by the structure editing commands code.
}

void frmMain::DeleteAttribute() {
    // Filled in by the structure editing commands code.
}

void frmMain::AddItemType() {
    // Filled in by the structure editing commands code.
}

void frmMain::DeleteItemType() {
    // Filled in by the structure editing commands code.
}

void frmMain::MoveItemUp() {
    // Filled in by the structure editing commands code.
}

void frmMain::MoveItemDown() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnuSiteAdd_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnuSiteDel_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnuPageAdd_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnuPageDel_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnuItemAdd_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnuItemDel_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnuItemUp_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnuItemDown_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnupItemTypeAdd_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnupItemTypeDel_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnupItemTypeItemAdd_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnupAttributeAdd_Click() {
    // Filled in by the structure editing commands code.
}

void frmMain::mnupAttributeDel_Click() {
    // Filled in by the structure editing commands code.
}

} // namespace vellaro
