#include "item_grid_widget.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace vellaro {

namespace {

// The style would fill the current cell with its focus colour, over the cell's own colour, and
// after every fill the last cell formatted would look chosen.
class CellColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }
};

} // namespace

ItemGridWidget::ItemGridWidget(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new CellColourDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    // Cells are edited in the value editor, never inside the grid.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ItemGridWidget::keyboardSearch(const QString&) {}

void ItemGridWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

} // namespace vellaro
