#pragma once

#include "structure_table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

// One value a paste changed, with what it held before.
struct ValueChange {
    qint32 itemId = 0;
    qint32 attributeId = 0;
    QString before;
    QString after;
};

struct PasteOutcome {
    QList<ValueChange> changes;
    // Items added where the rows ran out, in row order.
    QList<qint32> addedItems;
    // Cells whose item's type does not list the column's attribute; they are left as they were.
    int skippedCells = 0;
    // Why nothing was pasted (the item counter ran out); empty otherwise.
    QString error;
};

// Writes rows of cells into the grid from one cell on: row r of cells goes to the item
// rowItems[r] (the shown rows from the current one on), field c to the attribute
// columnAttributes[c] (the columns from the current one on; fields beyond them are dropped).
// Where the rows run out, new items of the first row's type are added under pageId right after
// the last of rowItems (or at the end when rowItems is empty, with typeId as the type).
PasteOutcome PasteCells(StructureTable& table, qint32 pageId, const QList<qint32>& rowItems,
                        qint32 typeId, const QList<qint32>& columnAttributes,
                        const QList<QStringList>& cells);

} // namespace vellaro
