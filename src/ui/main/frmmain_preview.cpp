// The tab strips, the value preview in the embedded view and the preview in the browser.
#include "frmmain.h"

namespace vellaro {

void frmMain::TabBlock_Click(int) {
    // Filled in by the preview code.
}

void frmMain::mnuvCodeHTML_Click() {
    // Filled in by the preview code.
}

void frmMain::PreviewCellText() {
    // Filled in by the preview code.
}

void frmMain::PreviewInBrowser() {
    // Filled in by the preview code.
}

void frmMain::mnupPreview_Click() {
    // Filled in by the preview code.
}

} // namespace vellaro
