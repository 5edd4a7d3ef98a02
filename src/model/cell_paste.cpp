/*
 * Pastes in two stages: it first makes the list of target items as long as the rows of cells, then
 * writes the values and records what changed. Whether enough item numbers are left is tested
 * before either stage, so an error leaves the table as it was.
 */
#include "cell_paste.h"

#include "item_creation.h"
#include "value_line_breaks.h"

#include <algorithm>

namespace vellaro {

PasteOutcome PasteCells(StructureTable& table, qint32 pageId, const QList<qint32>& rowItems,
                        qint32 typeId, const QList<qint32>& columnAttributes,
                        const QList<QStringList>& cells) {
    PasteOutcome outcome;
    // The type of the first row, if that item is found, overrides the typeId passed in.
    if (!rowItems.isEmpty())
        if (const StructRecord* first = table.find(rowItems.first()))
            typeId = first->TypeId;
    const qsizetype missing = cells.size() - rowItems.size();
    if (missing > 0 && ItemsLeftToNumber(table) < missing) {
        outcome.error = ItemCounterExhaustedMessage();
        return outcome;
    }
    QList<qint32> targets = rowItems;
    qint32 after = rowItems.isEmpty() ? 0 : rowItems.last();
    while (targets.size() < cells.size()) {
        const qint32 id = AppendNewItem(table, pageId, typeId);
        // Each new item goes right behind the previous one, which keeps the pasted order. With no
        // rows at first, the first new item stays at the end.
        if (after > 0)
            PlaceLastAfter(table, after);
        after = id;
        targets.append(id);
        outcome.addedItems.append(id);
    }
    for (qsizetype r = 0; r < cells.size(); ++r) {
        const QStringList& row = cells.at(r);
        const qsizetype width = std::min(row.size(), columnAttributes.size());
        for (qsizetype c = 0; c < width; ++c) {
            ValueChange change{targets.at(r), columnAttributes.at(c), QString(),
                               ValueWithCrLf(row.at(c))};
            if (!table.GetItemValue(change.itemId, change.attributeId, change.before)) {
                ++outcome.skippedCells;
                continue;
            }
            // Compared after the line breaks are converted, so an equal value is neither written
            // nor listed.
            if (change.before == change.after)
                continue;
            table.SetItemValue(change.itemId, change.attributeId, change.after);
            outcome.changes.append(change);
        }
    }
    return outcome;
}

} // namespace vellaro
