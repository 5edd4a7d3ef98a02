/*
 * Serves a structure table to a Qt view as a grid in which row 0 holds the column titles and
 * column 0 the item types' names, so item and attribute places are shifted by one from their
 * lists. fill() keeps a pointer to the table and its own copies of the id lists; data() then sorts
 * each request by row and column into a title, type or value cell and reads the records anew. No
 * values are cached here, so after a change in the table valueChanged() has to tell the views to
 * ask again. Backgrounds and the marked row are kept by grid position and last until the next
 * fill() or clear().
 */
#include "item_grid_model.h"

#include "structure_table.h"

namespace vellaro {

const QColor ItemGridModel::TypeNameBack(200, 200, 200);
const QColor ItemGridModel::MissingValueBack(230, 230, 230);
const QString ItemGridModel::MissingValue = QStringLiteral("-");
const QString ItemGridModel::TypeColumnTitle = QStringLiteral("Item Type");
const QString ItemGridModel::CurrentRowMark = QStringLiteral("\u25B6");

ItemGridModel::ItemGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The two attribute lists run in parallel: the name at place i titles the column of the id at
// place i. The table is not copied, so it must stay alive until clear() or a fill with another
// one.
void ItemGridModel::fill(const StructureTable& table, const QList<qint32>& attributeIds,
                         const QStringList& attributeNames, const QList<qint32>& itemIds,
                         const QFont& boldFont) {
    beginResetModel();
    table_ = &table;
    attributeIds_ = attributeIds;
    attributeNames_ = attributeNames;
    itemIds_ = itemIds;
    boldFont_ = boldFont;
    // Both are tied to positions, which may mean other items after the fill; whoever wants a mark
    // or a background must set it again afterwards.
    backgrounds_.clear();
    markedRow_ = -1;
    endResetModel();
}

void ItemGridModel::clear() {
    beginResetModel();
    table_ = nullptr;
    // The ids must go together with the table: itemOf() follows table_ whenever a row yields an id
    // other than 0, and relies on an empty list to yield none.
    attributeIds_.clear();
    attributeNames_.clear();
    itemIds_.clear();
    backgrounds_.clear();
    markedRow_ = -1;
    endResetModel();
}

int ItemGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !table_)
        return 0;
    // The title row counts even when there are no items, so a filled grid without items has one
    // row; without a table it has none.
    return static_cast<int>(itemIds_.size()) + 1;
}

int ItemGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !table_)
        return 0;
    return static_cast<int>(attributeIds_.size()) + 1;
}

bool ItemGridModel::contains(int row, int column) const {
    return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
}

qint32 ItemGridModel::itemId(int row) const {
    // Row 1 is the list's place 0. Row 0 and rows outside the list give 0, which stands for no
    // item.
    return row >= 1 && row <= itemIds_.size() ? itemIds_.at(row - 1) : 0;
}

qint32 ItemGridModel::attributeId(int column) const {
    return column >= 1 && column <= attributeIds_.size() ? attributeIds_.at(column - 1) : 0;
}

int ItemGridModel::rowOf(qint32 itemId) const {
    // Ids of 0 or less are not searched for, so a 0 in the list is never found as an item. Of
    // duplicate ids, the first row is returned.
    const qsizetype at = itemId > 0 ? itemIds_.indexOf(itemId) : -1;
    return at < 0 ? -1 : static_cast<int>(at) + 1;
}

int ItemGridModel::columnOf(qint32 attributeId) const {
    const qsizetype at = attributeId > 0 ? attributeIds_.indexOf(attributeId) : -1;
    return at < 0 ? -1 : static_cast<int>(at) + 1;
}

const StructRecord* ItemGridModel::itemOf(int row) const {
    const qint32 id = itemId(row);
    return id != 0 ? table_->find(id) : nullptr;
}

int ItemGridModel::valueIndex(const StructRecord* item, int column) const {
    // As StructureTable::GetItemValue finds the value: the attribute's place in the type's list.
    if (!item || item->Kind != StructKind::Item)
        return -1;
    const StructRecord* type = table_->find(item->TypeId);
    // An attribute the type does not list gives -1, as does a type the table lacks; both make the
    // cell a missing one.
    return type ? static_cast<int>(type->AttributeIds.indexOf(attributeId(column))) : -1;
}

bool ItemGridModel::isMissing(int row, int column) const {
    if (!contains(row, column) || row < 1 || column < 1)
        return false;
    return valueIndex(itemOf(row), column) < 0;
}

// Scans from the bottom row up and returns x as the column and y as the row. With three attributes
// and a bottom item whose type lists only the first and third, column 3 has a value, column 2 does
// not, and the result is (2, bottom row).
QPoint ItemGridModel::lastMissingCell() const {
    const int columns = static_cast<int>(attributeIds_.size());
    if (columns == 0)
        return {-1, -1};
    // Whether a cell is missing depends only on the item's type, so each type's last missing
    // column is found once; 0 stands for none.
    QHash<qint32, int> lastMissingOfType;
    for (int row = static_cast<int>(itemIds_.size()); row >= 1; --row) {
        const StructRecord* item = itemOf(row);
        int column = columns; // a row that names no item misses every value
        if (item && item->Kind == StructKind::Item) {
            const auto known = lastMissingOfType.constFind(item->TypeId);
            if (known != lastMissingOfType.cend()) {
                column = *known;
            } else {
                while (column >= 1 && valueIndex(item, column) >= 0)
                    --column;
                lastMissingOfType.insert(item->TypeId, column);
            }
        }
        if (column >= 1)
            return {column, row};
    }
    return {-1, -1};
}

// A brush set here wins over the grey of type names and missing values, since data() looks it up
// first.
void ItemGridModel::setBackground(int row, int column, const QBrush& brush) {
    if (!contains(row, column))
        return;
    backgrounds_.insert(cellKey(row, column), brush);
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::BackgroundRole});
}

void ItemGridModel::valueChanged(int row, int column) {
    if (!contains(row, column))
        return;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}

void ItemGridModel::setMarkedRow(int row) {
    if (row < 1 || row >= rowCount())
        row = -1;
    if (row == markedRow_)
        return;
    const int previous = markedRow_;
    // Stored before the signals, so that a view asking at once gets the new state. Moving the mark
    // from row 3 to row 5 announces both headers; a -1 on either side is skipped.
    markedRow_ = row;
    for (const int changed : {previous, row})
        if (changed >= 0)
            emit headerDataChanged(Qt::Vertical, changed, changed);
}

QVariant ItemGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !contains(index.row(), index.column()))
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::BackgroundRole && !backgrounds_.isEmpty()) {
        const auto set = backgrounds_.constFind(cellKey(row, column));
        if (set != backgrounds_.cend())
            return *set;
    }
    if (row == 0)
        return headerCell(column, role);
    if (column == 0)
        return typeCell(row, role);
    return valueCell(row, column, role);
}

QVariant ItemGridModel::headerCell(int column, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // value() gives an empty title, not an out-of-range access, if there are fewer names than
        // ids.
        return column == 0 ? TypeColumnTitle : attributeNames_.value(column - 1);
    case IdRole:
        return column == 0 ? QVariant() : QVariant(attributeId(column));
    case Qt::FontRole:
        return boldFont_;
    default:
        return {};
    }
}

QVariant ItemGridModel::typeCell(int row, int role) const {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const StructRecord* item = itemOf(row);
        const StructRecord* type = item ? table_->find(item->TypeId) : nullptr;
        return type ? type->Name : QString();
    }
    case IdRole: {
        // Id 0 names no item: such a row carries nothing.
        const qint32 id = itemId(row);
        return id != 0 ? QVariant(id) : QVariant();
    }
    case Qt::FontRole:
        return boldFont_;
    case Qt::BackgroundRole:
        return QBrush(TypeNameBack);
    case Qt::ToolTipRole: {
        const QString tip = addressTip(row);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
        return {};
    }
}

QVariant ItemGridModel::valueCell(int row, int column, int role) const {
    if (role == Qt::ToolTipRole) {
        const QString tip = addressTip(row);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::BackgroundRole)
        return {};
    const StructRecord* item = itemOf(row);
    const int k = valueIndex(item, column);
    if (role == Qt::BackgroundRole)
        return k < 0 ? QVariant(QBrush(MissingValueBack)) : QVariant();
    // The values may be shorter than the type's list until a lookup aligns them; the value
    // of a place not yet there is empty.
    if (k < 0)
        return MissingValue;
    // The edit role returns this in full; only the display role is cut. A missing cell gives the
    // same mark for both roles, so its text cannot be told from a stored "-"; isMissing() can.
    const QString value = item->Values.value(k);
    // A cell shows a line or two: laying out a value of megabytes there would take seconds.
    if (role == Qt::DisplayRole && value.size() > MostCharactersShown)
        return value.left(MostCharactersShown) + QChar(0x2026);
    return value;
}

QVariant ItemGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The section number is the grid row, so the first item is numbered 1. Row 0 goes on to the
    // base class below.
    if (orientation == Qt::Vertical && section >= 1 && section < rowCount()) {
        const bool marked = section == markedRow_;
        if (role == Qt::DisplayRole)
            return marked ? CurrentRowMark + QLatin1Char(' ') + QString::number(section)
                          : QString::number(section);
        if (role == Qt::FontRole && marked)
            return boldFont_;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole) {
            const QString tip = addressTip(section);
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        return {};
    }
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    // The column header stands in for the hidden row 0, so it shows the same titles.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::FontRole)
        return headerCell(section, role);
    return {};
}

QString ItemGridModel::addressTip(int row) const {
    // The address function may be unset and is tested before the call, because calling an empty
    // std::function throws. The callers turn an empty result into an invalid QVariant, so that no
    // tooltip appears.
    const qint32 id = addressOf_ && row > 0 ? itemId(row) : 0;
    const QString address = id != 0 ? addressOf_(id) : QString();
    return address.isEmpty() ? QString() : QStringLiteral("Item page: ") + address;
}

Qt::ItemFlags ItemGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !contains(index.row(), index.column()))
        return Qt::NoItemFlags;
    // Without the editable flag, views open no editor in a cell; values have to be changed outside
    // the model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vellaro
