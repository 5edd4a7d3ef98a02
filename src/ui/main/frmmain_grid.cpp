// The item grid lv and its value editor tb. Row 0 of lv is the fixed header row: a real row that
// carries the column titles and the Attribute Ids, kept hidden and shown by the column header, so
// that it stays in view when the item rows scroll.
#include "frmmain.h"
#include "selection_list.h"
#include "structure_table.h"
#include "table_change_command.h"
#include "text_helpers.h"
#include "twips.h"
#include "value_editor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>

namespace vellaro {

namespace {

constexpr int IdRole = Qt::UserRole;
constexpr double TypeColumnWidth = 1000.0;
constexpr double AttributeColumnWidth = 2000.0;
const QColor TypeNameBack(200, 200, 200);
const QColor MissingValueBack(230, 230, 230);
const QColor EditingBack(200, 255, 255);
const QColor StoredBack(255, 255, 255);
const QString MissingValue = QStringLiteral("-");

QTableWidgetItem* newCell(const QString& text, qint32 id = 0) {
    auto* cell = new QTableWidgetItem(text);
    if (id != 0)
        cell->setData(IdRole, id);
    return cell;
}

// A cell that shows an item's value reads it from the table whenever it is shown, instead of
// keeping a copy: on a large page that is a third of the grid's memory. A text set on the cell
// itself (the value just stored) is kept as any cell keeps it.
class ValueCell : public QTableWidgetItem {
public:
    ValueCell(const StructureTable& table, qint32 itemId, qsizetype valueIndex)
        : table_(table), itemId_(itemId), valueIndex_(valueIndex) {}

    QVariant data(int role) const override {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && !textSet_) {
            const StructRecord* item = table_.find(itemId_);
            return item ? item->Values.value(valueIndex_) : QString();
        }
        return QTableWidgetItem::data(role);
    }

    void setData(int role, const QVariant& value) override {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            textSet_ = true;
        QTableWidgetItem::setData(role, value);
    }

private:
    const StructureTable& table_;
    qint32 itemId_;
    qsizetype valueIndex_;
    bool textSet_ = false;
};

QTableWidgetItem* cellAt(QTableWidget* grid, int row, int column) {
    if (row < 0 || column < 0 || row >= grid->rowCount() || column >= grid->columnCount())
        return nullptr;
    QTableWidgetItem* cell = grid->item(row, column);
    if (!cell) {
        cell = newCell(QString());
        grid->setItem(row, column, cell);
    }
    return cell;
}

qint32 carriedId(const QTableWidget* grid, int row, int column) {
    if (row < 0 || column < 0 || row >= grid->rowCount() || column >= grid->columnCount())
        return 0;
    const QTableWidgetItem* cell = grid->item(row, column);
    return cell ? cell->data(IdRole).toInt() : 0;
}

// The column header stands in for row 0; clicking it must not select a column.
void showHeaderRow(QTableWidget* grid) {
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->show();
}

} // namespace

qint32 frmMain::GridRowId(int row) const {
    return row >= 1 ? carriedId(lv, row, 0) : 0;
}

qint32 frmMain::GridColumnId(int column) const {
    return column >= 1 ? carriedId(lv, 0, column) : 0;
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
    lv->setRowCount(0);
    lv->setColumnCount(0);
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
    lv->setColumnCount(n + 1);
    lv->setRowCount(m + 1);
    lv->setRowHidden(0, true);

    QFont bold = lv->font();
    bold.setBold(true);
    const auto headerCell = [&](int column, const QString& text, qint32 id) {
        QTableWidgetItem* cell = newCell(text, id);
        cell->setFont(bold);
        lv->setItem(0, column, cell);
        QTableWidgetItem* title = newCell(text);
        title->setFont(bold);
        lv->setHorizontalHeaderItem(column, title);
    };
    headerCell(0, QStringLiteral("Item Type"), 0);
    lv->setColumnWidth(0, TwipsToPixelsX(TypeColumnWidth, lv));
    for (int j = 1; j <= n; ++j) {
        headerCell(j, attributes.names.at(j - 1), attributes.ids.at(j - 1));
        lv->setColumnWidth(j, TwipsToPixelsX(AttributeColumnWidth, lv));
    }

    int lastMissingRow = -1;
    int lastMissingColumn = -1;
    // Every cell put in would tell the view and the window that it changed; the hidden grid is
    // drawn whole when it is shown again, so the cells go in quietly.
    QSignalBlocker quietCells(lv->model());
    for (int i = 1; i <= m; ++i) {
        const qint32 itemId = items.ids.at(i - 1);
        const StructRecord* item = table().find(itemId);
        const StructRecord* type = item ? table().find(item->TypeId) : nullptr;
        QTableWidgetItem* typeCell = newCell(type ? type->Name : QString(), itemId);
        typeCell->setFont(bold);
        typeCell->setBackground(TypeNameBack);
        lv->setItem(i, 0, typeCell);

        for (int j = 1; j <= n; ++j) {
            QString value;
            if (table().GetItemValue(itemId, attributes.ids.at(j - 1), value)) {
                // The lookup brought the item's values to its type's length.
                lv->setItem(i, j,
                            new ValueCell(table(), itemId,
                                          type->AttributeIds.indexOf(attributes.ids.at(j - 1))));
            } else {
                QTableWidgetItem* missing = newCell(MissingValue);
                missing->setBackground(MissingValueBack);
                lv->setItem(i, j, missing);
                lastMissingRow = i;
                lastMissingColumn = j;
            }
        }
    }

    quietCells.unblock();
    lv->viewport()->update();

    // The current cell ends where formatting the cells one by one would leave it.
    if (lastMissingRow > 0)
        lv->setCurrentCell(lastMissingRow, lastMissingColumn);
    else if (m >= 1)
        lv->setCurrentCell(m, 0);
    else
        lv->setCurrentCell(0, n);

    if (!wasHidden)
        lv->show();
    GridBusy = false;
    ApplyFilter();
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
    QTableWidgetItem* cell = cellAt(lv, row, column);
    if (!cell || TrimSpaces(cell->text()) == MissingValue)
        return;

    cell->setBackground(EditingBack);
    LoadEditor(tb, cell->text());
    tb->selectAll();
    SetEditorTag(tb, FormatText(QStringLiteral("%%,%%"), {GridRowId(row), GridColumnId(column)}));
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
            if (QTableWidgetItem* cell = cellAt(lv, EditRow, EditCol)) {
                cell->setText(value);
                cell->setBackground(StoredBack);
            }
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
    if (QTableWidgetItem* cell = cellAt(lv, EditRow, EditCol))
        cell->setText(value);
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
    if (QTableWidgetItem* cell = cellAt(lv, EditRow, EditCol))
        if (TrimSpaces(cell->text()) != MissingValue)
            cell->setBackground(StoredBack);
    SetEditorTag(tb, QString());
    tb->clear();
    // As CommitCell shows a stored edit; an edit left as it was changes no mark.
    if (stored)
        UpdateCaption();
}

bool frmMain::lv_KeyDown(QKeyEvent* event) {
    if (!(event->modifiers() & Qt::KeypadModifier))
        return false;
    const int key = event->key();
    if (key != Qt::Key_Plus && key != Qt::Key_Minus)
        return false;
    const qint32 itemId = GridRowId(lv->currentRow());
    RecordChange([&] {
        const bool up = key == Qt::Key_Plus;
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
    return true;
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
