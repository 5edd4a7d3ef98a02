// The item grid and its value box. Row 0 of the grid is the fixed header row: a real row that
// carries the column titles and the Attribute Ids, kept hidden and shown by the column header, so
// that it stays in view when the item rows scroll.
#include "item_grid_controller.h"

#include "compilation_document.h"
#include "context_menu_keys.h"
#include "filter_bar.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "item_order.h"
#include "structure_table.h"
#include "table_change_command.h"
#include "text_helpers.h"
#include "twips.h"
#include "value_editor.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>

namespace vellaro {

namespace {

constexpr double TypeColumnWidth = 1000.0;
constexpr double AttributeColumnWidth = 2000.0;
const QColor EditingBack(200, 255, 255);
const QColor StoredBack(255, 255, 255);

// The column header stands in for row 0; clicking it must not select a column.
void showHeaderRow(ItemGridWidget* grid) {
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->show();
}

bool inGrid(const ItemGridWidget* grid, int row, int column) {
    return row >= 0 && column >= 0 && row < grid->rowCount() && column < grid->columnCount();
}

// The cell an edit belongs to, from the value box's tag ("item,attribute").
struct EditedCell {
    qint32 itemId = 0;
    qint32 attributeId = 0;
};

EditedCell editedCell(const QString& tag) {
    return {LeadingInteger(GetToken(tag, QStringLiteral(","), 1)),
            LeadingInteger(GetToken(tag, QStringLiteral(","), 2))};
}

bool hasPendingEdit(const QPlainTextEdit* valueBox) {
    return !TrimSpaces(EditorTag(valueBox)).isEmpty();
}

const QString MissingCellText =
    QStringLiteral("This item's type has no attribute \"%%\": the cell holds no value. "
                   "Add the attribute to the item type in its properties to fill it.");

// Keypad + and - move the current item; their step, or 0 for any other key.
int itemMoveStep(const QKeyEvent* event) {
    if (!(event->modifiers() & Qt::KeypadModifier) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    if (event->key() == Qt::Key_Plus)
        return -1;
    return event->key() == Qt::Key_Minus ? 1 : 0;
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

ItemGridController::ItemGridController(CompilationDocument& document, Prompts& prompts,
                                       ItemGridWidget* grid, QPlainTextEdit* valueBox,
                                       FilterBar* filter, std::function<qint32()> selectedPage,
                                       QWidget* window)
    : QObject(window), document_(document), prompts_(prompts), grid_(grid), valueBox_(valueBox),
      filterBar_(filter), filter_(filter->box()), selectedPage_(std::move(selectedPage)),
      window_(window) {
    // A value being typed is stored before anything reads the table or records a change, and
    // ended before the table is replaced: its Ids belong to the old one.
    connect(&document_, &CompilationDocument::aboutToRead, this,
            &ItemGridController::flushPendingEdit);
    connect(&document_, &CompilationDocument::aboutToReplace, this,
            &ItemGridController::storePendingEdit);

    connect(grid_, &ItemGridWidget::currentCellChanged, this, [this] { enterCell(); });
    // A click on the cell being edited enters nothing; the typing goes on in the value box.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() == grid_->currentRow() && index.column() == grid_->currentColumn() &&
            hasPendingEdit(valueBox_) && !rangeChosen() && !valueBox_->isHidden())
            valueBox_->setFocus(Qt::MouseFocusReason);
    });
    connect(grid_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                if (pageChosen())
                    emit itemMenuRequested(grid_->horizontalHeader()->mapToGlobal(position), false);
            });
    connect(filter_, &QLineEdit::textChanged, this, &ItemGridController::applyFilter);
    grid_->installEventFilter(this);
    gridViewport_ = grid_->viewport();
    gridViewport_->installEventFilter(this);
    valueBox_->installEventFilter(this);
}

qint32 ItemGridController::rowId(int row) const {
    return grid_->gridModel()->itemId(row);
}

qint32 ItemGridController::columnId(int column) const {
    return grid_->gridModel()->attributeId(column);
}

bool ItemGridController::showCell(qint32 itemId, qint32 attributeId) {
    const int row = grid_->gridModel()->rowOf(itemId);
    if (row <= 0)
        return false;
    // A filtered-out row is shown again, so that the place can be seen.
    if (grid_->isRowHidden(row))
        filter_->clear();
    grid_->setCurrentCell(row, std::max(grid_->gridModel()->columnOf(attributeId), 1));
    return true;
}

void ItemGridController::fill(qint32 pageId) {
    // What is being typed is kept, whatever made the grid refill.
    storePendingEdit();
    GridBusy = true;
    EditRow = 0;
    EditCol = 0;
    valueBox_->clear();
    SetEditorTag(valueBox_, QString());

    // Hidden while it fills, so that the grid is drawn once.
    const bool wasHidden = grid_->isHidden();
    grid_->hide();
    showHeaderRow(grid_);

    if (pageId != gridPageId_ && !filter_->text().isEmpty()) {
        // Quietly: the rows are filtered once, at the end of the fill.
        const QSignalBlocker quiet(filter_);
        filterBar_->clearAndHide();
    }

    StructureTable& table = document_.table();
    // Id 0 names no record, so it has no children.
    const StructureTable::Children attributes =
        pageId > 0 ? table.ListChildren(StructKind::Attribute, pageId) : StructureTable::Children{};
    const StructureTable::Children items =
        pageId > 0 ? table.ListChildren(StructKind::Item, pageId) : StructureTable::Children{};
    const int n = static_cast<int>(attributes.ids.size());
    const int m = static_cast<int>(items.ids.size());

    // Showing a page brings the values of its items to their types' lengths, as any value
    // lookup does, so that what is saved afterwards does not depend on how the cells are read.
    // A page without attributes looks up no value.
    if (n > 0) {
        QString unused;
        for (const qint32 itemId : items.ids)
            table.GetItemValue(itemId, attributes.ids.first(), unused);
    }

    QFont bold = grid_->font();
    bold.setBold(true);
    ItemGridModel* cells = grid_->gridModel();
    cells->fill(table, attributes.ids, attributes.names, items.ids, bold);
    grid_->setRowHidden(0, true);
    grid_->setColumnWidth(0, TwipsToPixelsX(TypeColumnWidth, grid_));
    for (int j = 1; j <= n; ++j)
        grid_->setColumnWidth(j, TwipsToPixelsX(AttributeColumnWidth, grid_));

    // The current cell ends on the last missing value, in reading order; else on the last
    // item's type, else at the end of the header row.
    const QPoint lastMissing = cells->lastMissingCell();
    // Where the current cell ends must not decide what the user sees: a page opens at its first
    // row and column, and a refill of the same page keeps the place the user was looking at.
    const bool samePage = pageId > 0 && pageId == gridPageId_;
    const int shownTop = grid_->verticalScrollBar()->value();
    const int shownLeft = grid_->horizontalScrollBar()->value();
    const bool autoScroll = grid_->hasAutoScroll();
    grid_->setAutoScroll(false);
    if (lastMissing.y() > 0)
        grid_->setCurrentCell(lastMissing.y(), lastMissing.x());
    else if (m >= 1)
        grid_->setCurrentCell(m, 0);
    else
        grid_->setCurrentCell(0, n);
    grid_->setAutoScroll(autoScroll);
    gridPageId_ = pageId;

    if (!wasHidden)
        grid_->show();
    GridBusy = false;
    applyFilter();
    const int top = samePage ? shownTop : 0;
    const int left = samePage ? shownLeft : 0;
    // The scroll ranges follow the new rows only once the view has laid them out; the start is
    // always in range, so only a place further in needs that layout now.
    if (top > 0 || left > 0)
        QMetaObject::invokeMethod(grid_, "updateGeometries");
    grid_->verticalScrollBar()->setValue(top);
    grid_->horizontalScrollBar()->setValue(left);
    emit pageShown();
}

void ItemGridController::refill() {
    const qint32 item = rowId(grid_->currentRow());
    const qint32 attribute = columnId(grid_->currentColumn());
    const int column = grid_->currentColumn();
    fill(gridPageId_);
    const int row = grid_->gridModel()->rowOf(item);
    if (row <= 0 || grid_->isRowHidden(row))
        return;
    const int newColumn = attribute > 0 ? grid_->gridModel()->columnOf(attribute) : column;
    if (newColumn >= 0)
        grid_->setCurrentCell(row, newColumn);
}

void ItemGridController::enterCell() {
    if (GridBusy)
        return;
    if (hasPendingEdit(valueBox_))
        commitCell(valueBox_);

    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    if (grid_->rowCount() == 0 || row <= 0 || column <= 0)
        return;
    EditCol = column;
    EditRow = row;
    const QString text = grid_->cellText(row, column);
    if (!inGrid(grid_, row, column))
        return;
    if (TrimSpaces(text) == ItemGridModel::MissingValue) {
        // The value box stays empty and takes no typing; say why, so that no one types in vain.
        missingCellMessage_ = FormatText(MissingCellText, {grid_->headerText(column)});
        emit statusChanged(missingCellMessage_, QString());
        return;
    }
    emit statusChanged(QString(), missingCellMessage_);

    grid_->setCellBackground(row, column, EditingBack);
    LoadEditor(valueBox_, text);
    // The cursor goes to the end, nothing selected: a stray key adds a character the box shows
    // and Escape takes back, instead of replacing the whole value.
    valueBox_->moveCursor(QTextCursor::End);
    SetEditorTag(valueBox_, FormatText(QStringLiteral("%%,%%"), {rowId(row), columnId(column)}));
    // A cell the user chose while the page or the preview is in front is chosen for typing: the
    // value box comes to the front, so that no keystroke goes nowhere.
    if (grid_->hasFocus())
        emit valueBoxWanted();
    // With a range of cells chosen, copy and paste are the grid's: the focus stays there.
    if (rangeChosen())
        return;
    // On the "Preview" tab the editor is hidden and cannot take the focus.
    if (!valueBox_->isHidden())
        valueBox_->setFocus();
}

void ItemGridController::commitCell(QPlainTextEdit* editor) {
    document_.modified = true;
    GridBusy = true;
    if (pageChosen() && grid_->rowCount() >= 1) {
        const EditedCell cell = editedCell(EditorTag(editor));
        if (storeItemValue(cell.itemId, cell.attributeId, EditorValue(editor))) {
            // The cell reads the stored value from the table.
            grid_->gridModel()->valueChanged(EditRow, EditCol);
            grid_->setCellBackground(EditRow, EditCol, StoredBack);
            SetEditorTag(editor, QString());
            editor->clear();
            emit pageShown();
        }
    }
    GridBusy = false;
    emit valueStored();
}

bool ItemGridController::storeItemValue(qint32 itemId, qint32 attributeId, const QString& value) {
    // Undo and redo show the edited cell, whichever cell is current by now.
    ViewState at = document_.capturedView();
    at.gridRow = EditRow;
    at.gridColumn = EditCol;
    bool stored = false;
    document_.recordAt(
        at,
        [&] {
            stored = document_.table().SetItemValue(itemId, attributeId, value);
            return QStringLiteral("Edit value");
        },
        at);
    return stored;
}

bool ItemGridController::storeEditorValue() {
    const QString tag = EditorTag(valueBox_);
    if (TrimSpaces(tag).isEmpty())
        return false;
    const EditedCell cell = editedCell(tag);
    QString stored;
    const QString value = EditorValue(valueBox_);
    if (!document_.table().GetItemValue(cell.itemId, cell.attributeId, stored) || stored == value)
        return false;
    storeItemValue(cell.itemId, cell.attributeId, value);
    grid_->gridModel()->valueChanged(EditRow, EditCol);
    document_.modified = true;
    return true;
}

void ItemGridController::flushPendingEdit() {
    storeEditorValue();
}

void ItemGridController::storePendingEdit() {
    if (!hasPendingEdit(valueBox_))
        return;
    const bool stored = storeEditorValue();
    if (inGrid(grid_, EditRow, EditCol) &&
        TrimSpaces(grid_->cellText(EditRow, EditCol)) != ItemGridModel::MissingValue)
        grid_->setCellBackground(EditRow, EditCol, StoredBack);
    SetEditorTag(valueBox_, QString());
    valueBox_->clear();
    // As commitCell shows a stored edit; an edit left as it was changes no mark.
    if (stored)
        emit valueStored();
}

void ItemGridController::dropPendingEdit() {
    SetEditorTag(valueBox_, QString());
    valueBox_->clear();
}

void ItemGridController::revertPendingEdit() {
    const QString tag = EditorTag(valueBox_);
    if (TrimSpaces(tag).isEmpty())
        return;
    const EditedCell cell = editedCell(tag);
    QString stored;
    if (!document_.table().GetItemValue(cell.itemId, cell.attributeId, stored))
        return;
    LoadEditor(valueBox_, stored);
    valueBox_->moveCursor(QTextCursor::End);
}

int ItemGridController::nextShownRow(int row, int step) const {
    for (int r = row + step; r >= 1 && r < grid_->rowCount(); r += step)
        if (!grid_->isRowHidden(r))
            return r;
    return -1;
}

QPoint ItemGridController::nextValueCell(int row, int column, int direction) const {
    const int columns = grid_->columnCount();
    if (columns < 2)
        return QPoint(-1, -1);
    // Cells whose item type lacks the attribute ("-") hold nothing to type into: passed over.
    for (;;) {
        column += direction;
        if (column < 1 || column >= columns) {
            row = nextShownRow(row, direction);
            if (row < 0)
                return QPoint(-1, -1);
            column = direction > 0 ? 1 : columns - 1;
        }
        if (!grid_->gridModel()->isMissing(row, column))
            return QPoint(column, row);
    }
}

void ItemGridController::moveToNextCell(int direction) {
    const int columns = grid_->columnCount();
    if (columns < 2 || grid_->rowCount() < 2)
        return;
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    if (row < 1 || grid_->isRowHidden(row)) {
        // No shown current cell: start at the first shown value cell.
        const int first = nextShownRow(0, 1);
        if (const QPoint cell = first > 0 ? nextValueCell(first, 0, 1) : QPoint(-1, -1);
            cell.y() > 0)
            grid_->setCurrentCell(cell.y(), cell.x());
        return;
    }
    const QPoint next = nextValueCell(row, column, direction);
    if (next.y() < 0) {
        // The last cell: the value is stored and stays in the box.
        flushPendingEdit();
        emit valueStored();
        return;
    }
    grid_->setCurrentCell(next.y(), next.x());
}

void ItemGridController::moveToCellBelow() {
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    int next = row >= 1 && column >= 1 ? nextShownRow(row, 1) : -1;
    while (next > 0 && grid_->gridModel()->isMissing(next, column))
        next = nextShownRow(next, 1);
    if (next < 0) {
        flushPendingEdit();
        emit valueStored();
        return;
    }
    grid_->setCurrentCell(next, column);
}

void ItemGridController::enterFirstValue(qint32 itemId) {
    const int row = grid_->gridModel()->rowOf(itemId);
    if (row <= 0)
        return;
    const QPoint cell = nextValueCell(row, 0, 1);
    // An item of a type without attributes has no value cell: its type cell marks the row.
    const int column = cell.y() == row ? cell.x() : 0;
    emit valueBoxWanted();
    grid_->setCurrentCell(row, column);
    grid_->scrollTo(grid_->model()->index(row, column));
    if (column > 0 && !valueBox_->isHidden())
        valueBox_->setFocus(Qt::OtherFocusReason);
    else
        grid_->setFocus(Qt::OtherFocusReason);
}

bool ItemGridController::rangeChosen() const {
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    if (ranges.size() > 1)
        return true;
    return ranges.size() == 1 &&
           (ranges.first().rowCount() > 1 || ranges.first().columnCount() > 1);
}

// Rows are hidden, not removed, so every command and edit works on the shown rows as before.
void ItemGridController::applyFilter() {
    const QString text = filter_->text();
    if (text != filterText_) {
        filterText_ = text;
        filterPassed_.clear();
    }
    int shown = 0;
    for (int row = 1; row < grid_->rowCount(); ++row) {
        const qint32 item = rowId(row);
        const bool hidden =
            !filterPassed_.contains(item) && !ItemValuesContain(document_.table(), item, text);
        grid_->setRowHidden(row, hidden);
        shown += hidden ? 0 : 1;
    }
    filterBar_->showCount(shown, std::max(grid_->rowCount() - 1, 0));
    // A hidden current row would let the commands act on an item the user cannot see, and the
    // value box edit a value that is not shown. Its edit is stored and ended, and no cell is
    // current until the user chooses a shown one; the focus stays where the user types.
    const int current = grid_->currentRow();
    if (current >= 1 && grid_->isRowHidden(current)) {
        storePendingEdit();
        const bool busy = GridBusy;
        GridBusy = true;
        grid_->selectionModel()->clearCurrentIndex();
        GridBusy = busy;
        EditRow = 0;
        EditCol = 0;
    }
}

bool ItemGridController::gridKey(QKeyEvent* event) {
    if (const int step = itemMoveStep(event); step != 0) {
        emit itemMoveRequested(step);
        return true;
    }
    if (isContextMenuKey(event)) {
        if (pageChosen()) {
            const QRect cell =
                grid_->cellRect(grid_->currentRow(), std::max(grid_->currentColumn(), 0));
            const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
            emit itemMenuRequested(grid_->viewport()->mapToGlobal(at), true);
        }
        return true;
    }
    // Enter or typing on a value cell edits it, as in a spreadsheet: a typed character replaces
    // the value, in the value box, which comes to the front and shows it.
    if (!hasPendingEdit(valueBox_))
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       modifiers == Qt::NoModifier;
    const QString typed = event->text();
    const bool printable =
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        !typed.isEmpty() && typed.at(0).isPrint();
    if (!enter && !printable)
        return false;
    emit valueBoxWanted();
    if (valueBox_->isHidden())
        return false;
    valueBox_->setFocus(Qt::OtherFocusReason);
    if (printable) {
        // A fresh value is typed over; an edit in progress goes on where its cursor is.
        if (!valueBox_->document()->isUndoAvailable())
            valueBox_->selectAll();
        QKeyEvent forwarded(QEvent::KeyPress, event->key(), event->modifiers(), typed,
                            event->isAutoRepeat(), ushort(event->count()));
        QCoreApplication::sendEvent(valueBox_, &forwarded);
    }
    return true;
}

bool ItemGridController::valueBoxKey(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (const int step = itemMoveStep(event); step != 0) {
        emit itemMoveRequested(step);
        return true;
    }
    if (takesCellKey(event)) {
        if (event->matches(QKeySequence::Copy))
            copyCells();
        else
            pasteClipboard();
        return true;
    }
    if (isRedoKey(event) && valueBox_->document()->isRedoAvailable()) {
        // The box's own redo key is Ctrl+Shift+Z here; Ctrl+Y redoes its typing as well.
        valueBox_->redo();
        return true;
    }
    if (key == Qt::Key_Tab && modifiers == Qt::ControlModifier) {
        // The one way to type a tab character: Tab itself moves on.
        valueBox_->insertPlainText(QStringLiteral("\t"));
        return true;
    }
    if (key == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        moveToNextCell(1);
        return true;
    }
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier)) {
        moveToNextCell(-1);
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
        moveToCellBelow();
        return true;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        revertPendingEdit();
        return true;
    }
    return false;
}

bool ItemGridController::valueBoxKeyIsItsOwn(const QKeyEvent* event) const {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape)
        return true;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::ControlModifier)
        return true;
    return itemMoveStep(event) != 0 || takesCellKey(event);
}

bool ItemGridController::takesCellKey(const QKeyEvent* event) const {
    // With a range of cells chosen, copy and paste act on it, not on the one value in the box;
    // cells on the clipboard are pasted as cells.
    if (event->matches(QKeySequence::Copy))
        return rangeChosen();
    return event->matches(QKeySequence::Paste) && pasteTakesCells();
}

bool ItemGridController::valueBoxShortcutOverride(QKeyEvent* event) {
    const bool undo = isUndoKey(event);
    if (!undo && !isRedoKey(event))
        return false;
    const bool editorHasStep =
        undo ? valueBox_->document()->isUndoAvailable() : valueBox_->document()->isRedoAvailable();
    if (editorHasStep) {
        // The box's own step comes first: the key reaches the box, not the Edit menu.
        event->accept();
        return true;
    }
    // Not taken by the editor, so the Edit menu's shortcut runs.
    event->ignore();
    return true;
}

bool ItemGridController::gridMousePress(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return false;
    // The right button leaves the current cell where it was; the commands act on it.
    if (pageChosen())
        emit itemMenuRequested(event->globalPosition().toPoint(), false);
    return true;
}

bool ItemGridController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == valueBox_ && type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The value box's own keys are not shortcuts of the window.
        if (valueBoxKeyIsItsOwn(key)) {
            event->accept();
            return true;
        }
        return valueBoxShortcutOverride(key);
    }
    if (watched == valueBox_ && type == QEvent::KeyPress)
        return valueBoxKey(static_cast<QKeyEvent*>(event));
    if (watched == grid_ && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        // The view would take these keys for its own one-cell copy; the grid's are the rows'.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        if (copy || key->matches(QKeySequence::Paste)) {
            if (type == QEvent::KeyPress) {
                if (copy)
                    copyCells();
                else
                    pasteClipboard();
            }
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress)
            return gridKey(key);
    }
    if (watched == grid_ && type == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key as the platform reports it; the mouse's menu comes with the press.
        QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
        gridKey(&menuKey);
        return true;
    }
    // As on the lists: a quick second right press is a press and keeps the current cell; the
    // left button's double click does nothing of its own.
    if (watched == gridViewport_ &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton))
            return gridMousePress(mouse);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vellaro
