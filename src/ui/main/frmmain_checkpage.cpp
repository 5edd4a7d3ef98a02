// Page > Check page and Edit > Find and replace, through the findings controller.
#include "findings_controller.h"
#include "frmmain.h"
#include "tab_strip.h"

namespace vellaro {

// findings_ is built from document_, navigator_ and grid_ by reference, so createControllers calls
// this after createGridController and createNavigator; the forwards below need findings_ set.
void frmMain::createFindings() {
    findings_ = new FindingsController(*document_, *navigator_, *grid_, this);
    connect(findings_, &FindingsController::captionChanged, this, &frmMain::UpdateCaption);
    // Selecting the tab is followed by a direct call of the handler that a click on strip 0
    // reaches, so a tab wanted by the controller ends in the same code.
    connect(findings_, &FindingsController::listTabWanted, this, [this](int tab) {
        TabBlock[0]->selectTab(tab);
        TabBlock_Click(0);
    });
}

frmCheckPage* frmMain::checkPageWindow() const {
    return findings_->checkPageWindow;
}

frmFindReplace* frmMain::findReplaceWindow() const {
    return findings_->findReplaceWindow;
}

void frmMain::CheckPage() {
    findings_->checkPage();
}

void frmMain::mnuPageCheck_Click() {
    CheckPage();
}

void frmMain::mnuEditReplace_Click() {
    findings_->findAndReplace();
}

} // namespace vellaro
