// The structure navigator: the site drop-down cb and the lists lb(0) to lb(2).
#include "frmmain.h"

namespace vellaro {

void frmMain::FillStructureList(QWidget*, qint32, qint32) {
    // Filled in by the navigator code.
}

void frmMain::FillSiteList() {
    // Filled in by the navigator code.
}

void frmMain::FillPageList() {
    // Filled in by the navigator code.
}

void frmMain::FillItemTypeList() {
    // Filled in by the navigator code.
}

void frmMain::FillAttributeList() {
    // Filled in by the navigator code.
}

void frmMain::ShowContextMenu(QWidget*, double, double) {
    // Filled in by the navigator code.
}

void frmMain::cb_Click() {
    // Filled in by the navigator code.
}

void frmMain::lb_Click(int) {
    // Filled in by the navigator code.
}

void frmMain::lb_DblClick(int) {
    // Filled in by the navigator code.
}

bool frmMain::lb_MouseDown(int, QMouseEvent*) {
    // Filled in by the navigator code.
    return false;
}

void frmMain::mnuSiteProp_Click() {
    // Filled in by the navigator code.
}

void frmMain::mnuPageProp_Click() {
    // Filled in by the navigator code.
}

void frmMain::mnupItemTypeProp_Click() {
    // Filled in by the navigator code.
}

void frmMain::mnupAttributeProp_Click() {
    // Filled in by the navigator code.
}

} // namespace vellaro
