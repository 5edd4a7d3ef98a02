// The item grid lv and its value editor tb.
#include "frmmain.h"

namespace vellaro {

void frmMain::FillGrid(qint32) {
    // Filled in by the item grid code.
}

void frmMain::lv_EnterCell() {
    // Filled in by the item grid code.
}

void frmMain::CommitCell(QPlainTextEdit*) {
    // Filled in by the item grid code.
}

bool frmMain::lv_KeyDown(QKeyEvent*) {
    // Filled in by the item grid code.
    return false;
}

bool frmMain::lv_MouseDown(QMouseEvent*) {
    // Filled in by the item grid code.
    return false;
}

void frmMain::lv_DblClick() {
    // Filled in by the item grid code.
}

} // namespace vellaro
