// The item grid lv and its value editor tb. Row 0 of lv is the fixed header row: a real row that
// carries the column titles and the Attribute Ids, kept hidden and shown by the column header, so
// that it stays in view when the item rows scroll.
#include "frmmain.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "selection_list.h"
#include "structure_table.h"
#include "tab_strip.h"
#include "table_change_command.h"
#include "text_helpers.h"
#include "twips.h"
#include "value_editor.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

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

} // namespace

// Shift+F10 and the Menu key open a control's context menu from the keyboard.
bool isContextMenuKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

void ActivateFirstEntry(QMenu* menu) {
    // Opened from the keyboard, the menu starts on its first entry, so that Enter runs it.
    for (QAction* action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            return;
        }
}

namespace {

bool inGrid(const ItemGridWidget* grid, int row, int column) {
    return row >= 0 && column >= 0 && row < grid->rowCount() && column < grid->columnCount();
}

} // namespace

qint32 frmMain::GridRowId(int row) const {
    return lv->gridModel()->itemId(row);
}

qint32 frmMain::GridColumnId(int column) const {
    return lv->gridModel()->attributeId(column);
}

void frmMain::FillGrid(qint32 pageId) {
    // What is being typed is kept, whatever made the grid refill.
    StorePendingEdit();
    GridBusy = true;
    EditRow = 0;
    EditCol = 0;
    tb->clear();
    SetEditorTag(tb, QString());

    // Hidden while it fills, so that the grid is drawn once.
    const bool wasHidden = lv->isHidden();
    lv->hide();
    showHeaderRow(lv);
    connect(lv->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            &frmMain::lvHeader_ContextMenu, Qt::UniqueConnection);

    // Id 0 names no record, so it has no children.
    const StructureTable::Children attributes =
        pageId > 0 ? table().ListChildren(StructKind::Attribute, pageId)
                   : StructureTable::Children{};
    const StructureTable::Children items =
        pageId > 0 ? table().ListChildren(StructKind::Item, pageId) : StructureTable::Children{};
    const int n = static_cast<int>(attributes.ids.size());
    const int m = static_cast<int>(items.ids.size());

    // Showing a page brings the values of its items to their types' lengths, as any value
    // lookup does, so that what is saved afterwards does not depend on how the cells are read.
    // A page without attributes looks up no value.
    if (n > 0) {
        QString unused;
        for (const qint32 itemId : items.ids)
            table().GetItemValue(itemId, attributes.ids.first(), unused);
    }

    QFont bold = lv->font();
    bold.setBold(true);
    ItemGridModel* cells = lv->gridModel();
    cells->fill(table(), attributes.ids, attributes.names, items.ids, bold);
    lv->setRowHidden(0, true);
    lv->setColumnWidth(0, TwipsToPixelsX(TypeColumnWidth, lv));
    for (int j = 1; j <= n; ++j)
        lv->setColumnWidth(j, TwipsToPixelsX(AttributeColumnWidth, lv));

    // The current cell ends on the last missing value, in reading order; else on the last
    // item's type, else at the end of the header row.
    int lastMissingRow = -1;
    int lastMissingColumn = -1;
    for (int i = m; i >= 1 && lastMissingRow < 0; --i)
        for (int j = n; j >= 1; --j)
            if (cells->isMissing(i, j)) {
                lastMissingRow = i;
                lastMissingColumn = j;
                break;
            }
    // Where the current cell ends must not decide what the user sees: a page opens at its first
    // row and column, and a refill of the same page keeps the place the user was looking at.
    const bool samePage = pageId > 0 && pageId == gridPageId_;
    const int shownTop = lv->verticalScrollBar()->value();
    const int shownLeft = lv->horizontalScrollBar()->value();
    const bool autoScroll = lv->hasAutoScroll();
    lv->setAutoScroll(false);
    if (lastMissingRow > 0)
        lv->setCurrentCell(lastMissingRow, lastMissingColumn);
    else if (m >= 1)
        lv->setCurrentCell(m, 0);
    else
        lv->setCurrentCell(0, n);
    lv->setAutoScroll(autoScroll);
    gridPageId_ = pageId;

    if (!wasHidden)
        lv->show();
    GridBusy = false;
    ApplyFilter();
    // The scroll ranges follow the new rows only once the view has laid them out.
    QMetaObject::invokeMethod(lv, "updateGeometries");
    lv->verticalScrollBar()->setValue(samePage ? shownTop : 0);
    lv->horizontalScrollBar()->setValue(samePage ? shownLeft : 0);
    PageChanged();
}

void frmMain::lv_EnterCell() {
    if (GridBusy)
        return;
    if (!TrimSpaces(EditorTag(tb)).isEmpty())
        CommitCell(tb);

    const int row = lv->currentRow();
    const int column = lv->currentColumn();
    if (lv->rowCount() == 0 || row <= 0 || column <= 0)
        return;
    EditCol = column;
    EditRow = row;
    const QString text = lv->cellText(row, column);
    if (!inGrid(lv, row, column) || TrimSpaces(text) == ItemGridModel::MissingValue)
        return;

    lv->setCellBackground(row, column, EditingBack);
    LoadEditor(tb, text);
    tb->selectAll();
    SetEditorTag(tb, FormatText(QStringLiteral("%%,%%"), {GridRowId(row), GridColumnId(column)}));
    // A cell the user chose while the page or the preview is in front is chosen for typing: the
    // value box comes to the front, so that no keystroke goes nowhere.
    if (lv->hasFocus())
        ShowValueBox();
    // With a range of cells chosen, copy and paste are the grid's: the focus stays there.
    if (GridRangeChosen())
        return;
    // On the "Preview" tab the editor is hidden and cannot take the focus.
    if (!tb->isHidden())
        tb->setFocus();
}

void frmMain::CommitCell(QPlainTextEdit* editor) {
    Modified = true;
    GridBusy = true;
    if (lb[2]->selectedRow() >= 0 && lv->rowCount() >= 1) {
        const QString tag = EditorTag(editor);
        const qint32 itemId = LeadingInteger(GetToken(tag, QStringLiteral(","), 1));
        const qint32 attributeId = LeadingInteger(GetToken(tag, QStringLiteral(","), 2));
        const QString value = EditorValue(editor);
        if (StoreItemValue(itemId, attributeId, value)) {
            // The cell reads the stored value from the table.
            lv->gridModel()->valueChanged(EditRow, EditCol);
            lv->setCellBackground(EditRow, EditCol, StoredBack);
            SetEditorTag(editor, QString());
            editor->clear();
            PageChanged();
        }
    }
    GridBusy = false;
    UpdateCaption();
}

bool frmMain::storeEditorValue() {
    const QString tag = EditorTag(tb);
    if (TrimSpaces(tag).isEmpty())
        return false;
    const qint32 itemId = LeadingInteger(GetToken(tag, QStringLiteral(","), 1));
    const qint32 attributeId = LeadingInteger(GetToken(tag, QStringLiteral(","), 2));
    QString stored;
    const QString value = EditorValue(tb);
    if (!table().GetItemValue(itemId, attributeId, stored) || stored == value)
        return false;
    StoreItemValue(itemId, attributeId, value);
    lv->gridModel()->valueChanged(EditRow, EditCol);
    MarkChanged();
    return true;
}

void frmMain::FlushPendingEdit() {
    storeEditorValue();
}

void frmMain::StorePendingEdit() {
    if (TrimSpaces(EditorTag(tb)).isEmpty())
        return;
    const bool stored = storeEditorValue();
    if (inGrid(lv, EditRow, EditCol) &&
        TrimSpaces(lv->cellText(EditRow, EditCol)) != ItemGridModel::MissingValue)
        lv->setCellBackground(EditRow, EditCol, StoredBack);
    SetEditorTag(tb, QString());
    tb->clear();
    // As CommitCell shows a stored edit; an edit left as it was changes no mark.
    if (stored)
        UpdateCaption();
}

bool frmMain::lv_KeyDown(QKeyEvent* event) {
    if (event->modifiers() & Qt::KeypadModifier) {
        const int key = event->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
            keypadOrderKey(key == Qt::Key_Plus);
            return true;
        }
    }
    if (isContextMenuKey(event)) {
        if (lb[2]->selectedRow() >= 0) {
            const QRect cell = lv->cellRect(lv->currentRow(), std::max(lv->currentColumn(), 0));
            const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
            mnuItem->popup(lv->viewport()->mapToGlobal(at));
            ActivateFirstEntry(mnuItem);
        }
        return true;
    }
    // Enter or typing on a value cell edits it, as in a spreadsheet: a typed character replaces
    // the value, which the value box holds selected.
    if (TrimSpaces(EditorTag(tb)).isEmpty())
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
    ShowValueBox();
    if (tb->isHidden())
        return false;
    tb->setFocus(Qt::OtherFocusReason);
    if (printable) {
        QKeyEvent forwarded(QEvent::KeyPress, event->key(), event->modifiers(), typed,
                            event->isAutoRepeat(), ushort(event->count()));
        QCoreApplication::sendEvent(tb, &forwarded);
    }
    return true;
}

void frmMain::keypadOrderKey(bool up) {
    const qint32 itemId = GridRowId(lv->currentRow());
    RecordChange([&] {
        if (!(up ? table().MoveUp(itemId) : table().MoveDown(itemId)))
            return QString();
        // The exchanged numbers are saved with the compilation.
        MarkChanged();
        if (const qint32 page = SelectedPageId(); page > 0)
            FillGrid(page);
        const StructRecord* item = table().find(itemId);
        return NamedStepText(up ? QStringLiteral("Raise Item order")
                                : QStringLiteral("Lower Item order"),
                             item ? item->Name : QString());
    });
}

bool frmMain::tb_KeyDown(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // A range of cells chosen: copy and paste act on it, not on the one value in the box.
    if (GridRangeChosen() &&
        (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste))) {
        event->matches(QKeySequence::Copy) ? CopyCells() : PasteCells();
        return true;
    }
    if (key == Qt::Key_Tab && modifiers == Qt::ControlModifier) {
        // The one way to type a tab character: Tab itself moves on.
        tb->insertPlainText(QStringLiteral("\t"));
        return true;
    }
    if (key == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        MoveToNextCell(1);
        return true;
    }
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && modifiers == Qt::ShiftModifier)) {
        MoveToNextCell(-1);
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
        MoveToCellBelow();
        return true;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        RevertPendingEdit();
        return true;
    }
    return false;
}

int frmMain::NextShownRow(int row, int step) const {
    for (int r = row + step; r >= 1 && r < lv->rowCount(); r += step)
        if (!lv->isRowHidden(r))
            return r;
    return -1;
}

void frmMain::MoveToNextCell(int direction) {
    const int columns = lv->columnCount();
    if (columns < 2 || lv->rowCount() < 2)
        return;
    int row = lv->currentRow();
    int column = lv->currentColumn();
    if (row < 1 || lv->isRowHidden(row)) {
        // No shown current cell: start at the first shown value cell.
        const int first = NextShownRow(0, 1);
        if (first > 0)
            lv->setCurrentCell(first, 1);
        return;
    }
    column += direction;
    if (column < 1 || column >= columns) {
        const int next = NextShownRow(row, direction);
        if (next < 0) {
            // The last cell: the value is stored and stays in the box.
            FlushPendingEdit();
            UpdateCaption();
            return;
        }
        row = next;
        column = direction > 0 ? 1 : columns - 1;
    }
    lv->setCurrentCell(row, column);
}

void frmMain::MoveToCellBelow() {
    const int row = lv->currentRow();
    const int column = lv->currentColumn();
    const int next = row >= 1 ? NextShownRow(row, 1) : -1;
    if (next < 0 || column < 1) {
        FlushPendingEdit();
        UpdateCaption();
        return;
    }
    lv->setCurrentCell(next, column);
}

void frmMain::RevertPendingEdit() {
    const QString tag = EditorTag(tb);
    if (TrimSpaces(tag).isEmpty())
        return;
    const qint32 itemId = LeadingInteger(GetToken(tag, QStringLiteral(","), 1));
    const qint32 attributeId = LeadingInteger(GetToken(tag, QStringLiteral(","), 2));
    QString stored;
    if (!table().GetItemValue(itemId, attributeId, stored))
        return;
    LoadEditor(tb, stored);
    tb->selectAll();
}

bool frmMain::GridRangeChosen() const {
    const QList<QTableWidgetSelectionRange> ranges = lv->selectedRanges();
    if (ranges.size() > 1)
        return true;
    return ranges.size() == 1 &&
           (ranges.first().rowCount() > 1 || ranges.first().columnCount() > 1);
}

void frmMain::ShowValueBox() {
    if (TabBlock[1]->selectedTab() == 1)
        return;
    CodeViewShown = true;
    TabBlock[1]->selectTab(1);
    TabBlock_Click(1);
}

bool frmMain::lv_MouseDown(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return false;
    // The right button leaves the current cell where it was; the commands act on it.
    if (lb[2]->selectedRow() >= 0)
        mnuItem->popup(event->globalPosition().toPoint());
    return true;
}

void frmMain::lvHeader_ContextMenu(const QPoint& position) {
    if (lb[2]->selectedRow() >= 0)
        mnuItem->popup(lv->horizontalHeader()->mapToGlobal(position));
}

void frmMain::lv_DblClick() {}

} // namespace vellaro
