#pragma once

#include <QTableView>
#include <QTableWidgetSelectionRange>

namespace vellaro {

class ItemGridModel;

// The item grid's table, a view of the ItemGridModel it owns. It has a current cell, and a
// selection only where a range is chosen with Shift (for copying), so nothing paints over the
// colours the grid gives its cells (the cell being edited, the type names, the missing values)
// and a fill leaves no cell looking chosen. Typing a letter does not jump to a matching cell,
// and a drag with the left button does not carry the current cell along: each cell it crossed
// would be entered and its edit stored.
//
// The cell functions take a row and a column and answer an empty value outside the grid.
class ItemGridWidget : public QTableView {
    Q_OBJECT
public:
    explicit ItemGridWidget(QWidget* parent = nullptr);

    ItemGridModel* gridModel() const { return model_; }

    int rowCount() const;
    int columnCount() const;
    // -1 when there is no current cell.
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    // The chosen ranges, for copying.
    QList<QTableWidgetSelectionRange> selectedRanges() const;
    void setRangeSelected(const QTableWidgetSelectionRange& range, bool select);

    QString cellText(int row, int column) const;
    QBrush cellBackground(int row, int column) const;
    QFont cellFont(int row, int column) const;
    // Where the cell is drawn, in viewport coordinates.
    QRect cellRect(int row, int column) const;
    void setCellBackground(int row, int column, const QBrush& brush);
    // The column header's title and font.
    QString headerText(int column) const;
    QFont headerFont(int column) const;

    void keyboardSearch(const QString& search) override;

signals:
    void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QVariant cellData(int row, int column, int role) const;

    ItemGridModel* model_;
};

} // namespace vellaro
