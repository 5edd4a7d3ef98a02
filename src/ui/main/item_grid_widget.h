#pragma once

#include <QTableWidget>

namespace vellaro {

// The item grid's table. It has a current cell, and a selection only where a range is chosen with
// Shift (for copying), so nothing paints over the colours the grid gives its cells (the cell
// being edited, the type names, the missing values) and a fill leaves no cell looking chosen. Typing a letter does not jump to a matching cell,
// and a drag with the left button does not carry the current cell along: each cell it crossed
// would be entered and its edit stored.
class ItemGridWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit ItemGridWidget(QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

} // namespace vellaro
