#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <functional>

namespace vellaro {

class StructureTable;
struct StructRecord;

// The cells of the item grid, read from the structure table whenever the view asks for them:
// a copy per cell would cost more memory on a large page than the table itself.
//
// Row 0 is the header row: column 0 reads "Item Type", the other columns the attribute names,
// and each carries its attribute's Id under IdRole. Rows 1.. are the page's items: column 0
// shows the item's type name and carries the item's Id, the other columns the item's value for
// the column's attribute, or MissingValue where the item's type does not list the attribute.
// The header row and the type column are bold; the type column and missing values have
// backgrounds of their own, which a cell's set background replaces. The row header numbers the
// item rows and marks the current one.
class ItemGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole;
    static const QColor TypeNameBack;
    static const QColor MissingValueBack;
    static const QString MissingValue;
    // A value cell shows no more of its value than this (then "…"); the edit role gives it all.
    static constexpr qsizetype MostCharactersShown = 500;
    static const QString TypeColumnTitle;

    explicit ItemGridModel(QObject* parent = nullptr);

    // Shows the items with the attributes as columns, bold cells in boldFont; one reset,
    // whatever the size. The table must outlive the model or its next fill or clear.
    void fill(const StructureTable& table, const QList<qint32>& attributeIds,
              const QStringList& attributeNames, const QList<qint32>& itemIds,
              const QFont& boldFont);
    // No rows and no columns, not even the header row.
    void clear();
    // Where an item's own page is published (empty: it has none); the item's type cell and row
    // number show it as their tool tip.
    void setItemAddresses(std::function<QString(qint32 itemId)> addressOf) {
        addressOf_ = std::move(addressOf);
    }
    // The tool tip of an item row: its page's address, or nothing.
    QString addressTip(int row) const;

    // The Id of a row's item or a column's attribute; 0 for row 0, column 0 and outside.
    qint32 itemId(int row) const;
    qint32 attributeId(int column) const;
    // The row showing the item, the column showing the attribute; -1 when the grid has none.
    int rowOf(qint32 itemId) const;
    int columnOf(qint32 attributeId) const;
    // Whether the value cell shows MissingValue because the item has no such value.
    bool isMissing(int row, int column) const;
    // The last missing cell in reading order (x is the column, y the row); (-1, -1) for none.
    // Looks at each item type once, so that a page of many items is scanned quickly.
    QPoint lastMissingCell() const;

    // Replaces the cell's own background until the next fill or clear.
    void setBackground(int row, int column, const QBrush& brush);
    // The cell's value changed in the table: the view reads it again.
    void valueChanged(int row, int column);
    // The row whose header carries the current-row mark (CurrentRowMark before its number, in
    // bold); -1 for none. Commands such as Delete Item act on that row, so it must be seen.
    void setMarkedRow(int row);
    int markedRow() const { return markedRow_; }
    static const QString CurrentRowMark;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool contains(int row, int column) const;
    // The item of row, and the index of the column's attribute in its values (-1: missing).
    const StructRecord* itemOf(int row) const;
    int valueIndex(const StructRecord* item, int column) const;
    QVariant headerCell(int column, int role) const;
    QVariant typeCell(int row, int role) const;
    QVariant valueCell(int row, int column, int role) const;
    static quint64 cellKey(int row, int column) {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }

    const StructureTable* table_ = nullptr;
    QList<qint32> attributeIds_;
    QStringList attributeNames_;
    QList<qint32> itemIds_;
    QFont boldFont_;
    QHash<quint64, QBrush> backgrounds_;
    int markedRow_ = -1;
    std::function<QString(qint32)> addressOf_;
};

} // namespace vellaro
