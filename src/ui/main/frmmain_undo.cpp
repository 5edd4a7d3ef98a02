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

namespace {

const QString UndoCaption = QStringLiteral("&Undo");
const QString RedoCaption = QStringLiteral("&Redo");

QString captionNaming(const QString& caption, const QString& what) {
    return what.isEmpty() ? caption : caption + QLatin1Char(' ') + what;
}

} // namespace

void frmMain::RecordChange(const std::function<QString()>& change) {
    document_->record(change);
}

void frmMain::RecordChangeAt(const ViewState& before, const std::function<QString()>& change,
                             const ViewState* after) {
    document_->recordAt(before, change,
                        after ? std::optional<ViewState>(*after) : std::optional<ViewState>());
}

void frmMain::mnuEditUndo_Click() {
    document_->undo();
}

void frmMain::mnuEditRedo_Click() {
    document_->redo();
}

void frmMain::UpdateEditMenu() {
    mnuEditUndo->setText(captionNaming(UndoCaption, UndoStack->undoText()));
    mnuEditUndo->setEnabled(UndoStack->canUndo());
    mnuEditRedo->setText(captionNaming(RedoCaption, UndoStack->redoText()));
    mnuEditRedo->setEnabled(UndoStack->canRedo());
}

bool frmMain::HasUnsavedChanges() const {
    return document_->hasUnsavedChanges();
}

void frmMain::MarkClean() {
    document_->markClean();
}

} // namespace vellaro
