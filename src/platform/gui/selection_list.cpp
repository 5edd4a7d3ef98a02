#include "selection_list.h"

#include <QKeyEvent>

namespace vellaro {

SelectionList::SelectionList(QWidget* parent) : QListWidget(parent) {}

int SelectionList::selectedRow() const {
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

void SelectionList::followSelection() {
    if (following_)
        return;
    following_ = true;
    const int selected = selectedRow();
    const bool single = selectionMode() == QAbstractItemView::SingleSelection;
    // A list with extended selection may move its current entry among unselected ones (Ctrl
    // with the arrow keys and Space); it only must not keep one while nothing is selected.
    if (selected < 0 && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else if (single && selected >= 0 && currentIndex().row() != selected)
        selectionModel()->setCurrentIndex(model()->index(selected, 0),
                                          QItemSelectionModel::NoUpdate);
    following_ = false;
}

void SelectionList::focusInEvent(QFocusEvent* event) {
    // Qt makes the first entry current, unselected, when a list without a current entry takes
    // the focus; that entry would then be skipped by the first Down key.
    QListWidget::focusInEvent(event);
    followSelection();
}

void SelectionList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool moves = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown ||
                       key == Qt::Key_PageUp || key == Qt::Key_Home || key == Qt::Key_End;
    if (moves && selectedRow() < 0 && count() > 0) {
        // The first key that moves through an unselected list chooses its first entry, as in a
        // classic list box.
        setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SelectionList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListWidget::currentChanged(current, previous);
    if (current.isValid() && !selectionModel()->isSelected(current))
        followSelection();
}

void SelectionList::selectionChanged(const QItemSelection& selected,
                                     const QItemSelection& deselected) {
    QListWidget::selectionChanged(selected, deselected);
    followSelection();
    const int row = selectedRow();
    if (row == lastSelected_)
        return;
    lastSelected_ = row;
    emit selectedRowChanged(row);
}

void SelectionList::reset() {
    // Emptying the list drops the selection without a selection change.
    QListWidget::reset();
    lastSelected_ = -1;
}

} // namespace vellaro
