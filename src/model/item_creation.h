#pragma once

#include "structure_table.h"

#include <QString>

namespace vellaro {

// Counters never go down, so a counter at its limit has no number left for a new record.
bool CounterExhausted(qint32 counter);

// The message shown when the counter of a kind ("site", "item", ...) has no number left.
QString CounterExhaustedMessage(const QString& kindName);

// Appends a record of that kind under parentId, named from namePattern ("%%" takes the number)
// and numbered with counter, which then goes up by one. Returns its Id; 0 when the counter has
// no number left.
qint32 CreateRecord(StructureTable& table, qint32 kind, qint32 parentId, const QString& namePattern,
                    qint32& counter);

// How many more items the compilation's item counter can number.
qint64 ItemsLeftToNumber(const StructureTable& table);

// The message shown when the item counter has no number left.
QString ItemCounterExhaustedMessage();

// Appends a new Item of typeId under pageId, named "New Item<n>" and numbered from the item
// counter like an added item, with one empty value per attribute of the type. Returns its Id;
// 0 when the counter has no number left.
qint32 AppendNewItem(StructureTable& table, qint32 pageId, qint32 typeId);

// Moves the table's last record to the position right after the record with afterId (shifting
// the records behind that up by one); nothing happens when afterId is not found.
void PlaceLastAfter(StructureTable& table, qint32 afterId);

} // namespace vellaro
