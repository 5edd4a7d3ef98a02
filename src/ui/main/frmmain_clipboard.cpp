// Edit > Cut, Copy and Paste from the menu: what the keys do in the control with the focus.
#include "frmmain.h"
#include "item_grid_controller.h"
#include "item_grid_widget.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vellaro {

namespace {

template <typename TextBox> void onTextBox(TextBox* box, frmMain::ClipboardCommand command) {
    switch (command) {
    case frmMain::ClipboardCommand::Cut:
        box->cut();
        break;
    case frmMain::ClipboardCommand::Copy:
        box->copy();
        break;
    case frmMain::ClipboardCommand::Paste:
        box->paste();
        break;
    }
}

} // namespace

void frmMain::EditClipboard(ClipboardCommand command) {
    QWidget* focus = QApplication::focusWidget();
    const bool onCells =
        focus == lv ||
        (focus == tb && command == ClipboardCommand::Paste && grid_->pasteTakesCells()) ||
        (focus == tb && command == ClipboardCommand::Copy && grid_->rangeChosen());
    if (onCells) {
        // Cells are copied and pasted, never cut: a value stays until it is overwritten.
        if (command == ClipboardCommand::Copy)
            grid_->copyCells();
        else if (command == ClipboardCommand::Paste)
            grid_->pasteClipboard();
        return;
    }
    if (auto* box = qobject_cast<QPlainTextEdit*>(focus))
        onTextBox(box, command);
    else if (auto* line = qobject_cast<QLineEdit*>(focus))
        onTextBox(line, command);
}

} // namespace vellaro
