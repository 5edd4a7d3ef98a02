#include "item_grid_widget.h"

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

ItemGridWidget::ItemGridWidget(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new CellColourDelegate(this));
    // Ranges for copying are chosen with Shift; see selectionCommand.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Cells are edited in the value editor, never inside the grid.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ItemGridWidget::keyboardSearch(const QString&) {}

QItemSelectionModel::SelectionFlags ItemGridWidget::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // Moving the current cell (a click, the arrows, a fill) selects nothing, so no cell looks
    // chosen over its own colour; with Shift held the range from the last cell grows as usual.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (event && (event->type() == QEvent::MouseButtonPress ||
                  event->type() == QEvent::MouseButtonRelease ||
                  event->type() == QEvent::MouseButtonDblClick))
        modifiers = static_cast<const QMouseEvent*>(event)->modifiers();
    else if (event && event->type() == QEvent::KeyPress)
        modifiers = static_cast<const QKeyEvent*>(event)->modifiers();
    else if (event && event->type() == QEvent::MouseMove)
        return QItemSelectionModel::NoUpdate;
    if (modifiers & Qt::ShiftModifier)
        return QTableWidget::selectionCommand(index, event);
    return QItemSelectionModel::Clear;
}

void ItemGridWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

} // namespace vellaro
