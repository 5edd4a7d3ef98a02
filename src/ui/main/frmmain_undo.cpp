// Undo and redo: every change to the table is one step of the document's history; the window
// shows, after an undo or redo, what it showed at that point.
#include "frmmain.h"
#include "item_grid_controller.h"
#include "item_grid_widget.h"
#include "structure_table.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QUndoStack>

namespace vellaro {

void frmMain::mnuEditUndo_Click() {
    document_->undo();
}

void frmMain::mnuEditRedo_Click() {
    document_->redo();
}

bool frmMain::HasUnsavedChanges() const {
    return document_->hasUnsavedChanges();
}

void frmMain::MarkClean() {
    document_->markClean();
}

} // namespace vellaro
