#pragma once

#include "structure_table.h"

#include <QString>

namespace vellaro {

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
