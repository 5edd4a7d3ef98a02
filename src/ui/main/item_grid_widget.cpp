#include "item_grid_widget.h"

#include "item_grid_model.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace vellaro {

namespace {

// The style would fill the current cell with its focus colour, over the cell's own colour. Only
// a range chosen with Shift is selected, so the selection colour shows just that.
class CellColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

ItemGridWidget::ItemGridWidget(QWidget* parent)
    : QTableView(parent), model_(new ItemGridModel(this)) {
    setModel(model_);
    setItemDelegate(new CellColourDelegate(this));
    // Ranges for copying are chosen with Shift; see selectionCommand.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Cells are edited in the value editor, never inside the grid.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model is set once, so its selection model stays for the widget's life.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                model_->setMarkedRow(current.row());
                emit currentCellChanged(current.row(), current.column(), previous.row(),
                                        previous.column());
            });
}

int ItemGridWidget::rowCount() const {
    return model_->rowCount();
}

int ItemGridWidget::columnCount() const {
    return model_->columnCount();
}

int ItemGridWidget::currentRow() const {
    return currentIndex().row();
}

int ItemGridWidget::currentColumn() const {
    return currentIndex().column();
}

void ItemGridWidget::setCurrentCell(int row, int column) {
    setCurrentIndex(model_->index(row, column));
}

QList<QTableWidgetSelectionRange> ItemGridWidget::selectedRanges() const {
    QList<QTableWidgetSelectionRange> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.append(
            QTableWidgetSelectionRange(range.top(), range.left(), range.bottom(), range.right()));
    return ranges;
}

void ItemGridWidget::setRangeSelected(const QTableWidgetSelectionRange& range, bool select) {
    const QModelIndex topLeft = model_->index(range.topRow(), range.leftColumn());
    const QModelIndex bottomRight = model_->index(range.bottomRow(), range.rightColumn());
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    selectionModel()->select(QItemSelection(topLeft, bottomRight),
                             select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QVariant ItemGridWidget::cellData(int row, int column, int role) const {
    return model_->data(model_->index(row, column), role);
}

QString ItemGridWidget::cellText(int row, int column) const {
    // The whole value: a long one is shown cut.
    return cellData(row, column, Qt::EditRole).toString();
}

QBrush ItemGridWidget::cellBackground(int row, int column) const {
    return qvariant_cast<QBrush>(cellData(row, column, Qt::BackgroundRole));
}

QFont ItemGridWidget::cellFont(int row, int column) const {
    return qvariant_cast<QFont>(cellData(row, column, Qt::FontRole));
}

QRect ItemGridWidget::cellRect(int row, int column) const {
    return visualRect(model_->index(row, column));
}

void ItemGridWidget::setCellBackground(int row, int column, const QBrush& brush) {
    model_->setBackground(row, column, brush);
}

QString ItemGridWidget::headerText(int column) const {
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QFont ItemGridWidget::headerFont(int column) const {
    return qvariant_cast<QFont>(model_->headerData(column, Qt::Horizontal, Qt::FontRole));
}

void ItemGridWidget::keyboardSearch(const QString&) {}

QItemSelectionModel::SelectionFlags ItemGridWidget::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // Moving the current cell (a click, the arrows, a fill) selects nothing, so no cell looks
    // chosen over its own colour; with Shift held the range from the last cell grows as usual.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (event &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick))
        modifiers = static_cast<const QMouseEvent*>(event)->modifiers();
    else if (event && event->type() == QEvent::KeyPress)
        modifiers = static_cast<const QKeyEvent*>(event)->modifiers();
    else if (event && event->type() == QEvent::MouseMove)
        return QItemSelectionModel::NoUpdate;
    if (modifiers & Qt::ShiftModifier)
        return QTableView::selectionCommand(index, event);
    return QItemSelectionModel::Clear;
}

void ItemGridWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

} // namespace vellaro
