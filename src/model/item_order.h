#pragma once

#include "structure_table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

// How a column of values is compared when items are sorted by it.
enum class SortKeyKind {
    Text,   // letter case ignored, in the user's collation
    Number, // every value that is not empty is a number
    Date,   // every value that is not empty is a date such as "3 May", "May 3, 2026", "2026-05-03"
};

SortKeyKind SortKeyKindOf(const QStringList& values);

// The page's items in table order.
QList<qint32> PageItemIds(const StructureTable& table, qint32 pageId);

// Puts the page's items into the given order among the table positions they hold, by exchanging
// whole records as moves do; no other record moves. order must hold exactly the page's items.
void ArrangePageItems(StructureTable& table, qint32 pageId, const QList<qint32>& order);

// Sorts the page's items by their value of attributeId (empty and missing values first when
// ascending), keeping items with equal values in their order. Returns the order before, for
// undoing; empty when nothing changed.
QList<qint32> SortPageItems(StructureTable& table, qint32 pageId, qint32 attributeId,
                            bool descending);

// A copy of the item (type and values) right after it, named and numbered from the item counter
// like a new item. Returns its Id; 0 when itemId names no item or the counter has no number left.
qint32 DuplicateItem(StructureTable& table, qint32 itemId);

// Whether some value of the item contains the text, ignoring letter case. Every item matches an
// empty text.
bool ItemValuesContain(StructureTable& table, qint32 itemId, const QString& text);

} // namespace vellaro
