// Undo and redo: every change to the table is one step of the document's history; the window
// shows, after an undo or redo, what it showed at that point.
#include "frmmain.h"
#include "item_grid_widget.h"
#include "structure_table.h"
#include "value_editor.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QUndoStack>

namespace vellaro {

namespace {

const QString UndoCaption = QStringLiteral("&Undo");
const QString RedoCaption = QStringLiteral("&Redo");

QString captionNaming(const QString& caption, const QString& what) {
    return what.isEmpty() ? caption : caption + QLatin1Char(' ') + what;
}

bool isUndoKey(const QKeyEvent* event) {
    return event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
}

bool isRedoKey(const QKeyEvent* event) {
    const QKeyCombination key = event->keyCombination();
    return key == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           key == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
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

bool frmMain::StoreItemValue(qint32 itemId, qint32 attributeId, const QString& value) {
    // Undo and redo show the edited cell, whichever cell is current by now.
    ViewState at = CaptureView();
    at.gridRow = EditRow;
    at.gridColumn = EditCol;
    bool stored = false;
    RecordChangeAt(
        at,
        [&] {
            stored = table().SetItemValue(itemId, attributeId, value);
            return QStringLiteral("Edit value");
        },
        &at);
    return stored;
}

ViewState frmMain::CaptureView() const {
    ViewState state;
    state.site = cb->currentIndex();
    state.page = lb[2]->currentRow();
    state.itemType = lb[0]->currentRow();
    state.attribute = lb[1]->currentRow();
    state.gridRow = lv->currentRow();
    state.gridColumn = lv->currentColumn();
    return state;
}

void frmMain::ShowView(const ViewState& state) {
    // The value box's text was stored before the undo or redo began; what it still shows belongs
    // to the state being left, so the refill must not store it over the restored value.
    SetEditorTag(tb, QString());
    tb->clear();
    FillStructureList(cb, StructKind::Site, 0);
    SelectEntryQuietly(cb, state.site);
    FillStructureList(lb[2], StructKind::Page, SelectedSiteId());
    SelectEntryQuietly(lb[2], state.page);
    const qint32 page = SelectedPageId();
    FillGrid(page > 0 ? page : 0);
    FillItemTypeList();
    FillAttributeList();
    if (page > 0) {
        SelectEntryQuietly(lb[0], state.itemType);
        SelectEntryQuietly(lb[1], state.attribute);
    }
    if (state.gridRow >= 0 && state.gridRow < lv->rowCount() && state.gridColumn >= 0 &&
        state.gridColumn < lv->columnCount())
        lv->setCurrentCell(state.gridRow, state.gridColumn);
    UpdateCaption();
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

bool frmMain::tbShortcutOverride(QKeyEvent* event) {
    const bool undo = isUndoKey(event);
    if (!undo && !isRedoKey(event))
        return false;
    const bool editorHasStep =
        undo ? tb->document()->isUndoAvailable() : tb->document()->isRedoAvailable();
    if (editorHasStep)
        return false;
    // Not taken by the editor, so the Edit menu's shortcut runs.
    event->ignore();
    return true;
}

} // namespace vellaro
