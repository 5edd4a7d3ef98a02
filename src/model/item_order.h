#pragma once

#include "structure_table.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

// How a column of values is compared when items are sorted by it.
enum class SortKeyKind {
    Text,   // letter case ignored, in the user's collation
    Number, // every value that is not empty is a number
    Date,   // every value that is not empty is a date as feeds read them (ReadEntryDate)
};

SortKeyKind SortKeyKindOf(const QStringList& values, const QDate& today = QDate::currentDate());

// Which order a sort used, and why it took the alphabetical one where values looked otherwise.
struct SortReport {
    SortKeyKind kind = SortKeyKind::Text;
    // For Text when some values read as dates or numbers: what most of them read as, and the
    // first value that does not, with its row in the grid (from 1).
    SortKeyKind nearly = SortKeyKind::Text;
    QString unreadValue;
    int unreadRow = 0;
};

// The sort's order in the user's words, for the status bar: "Sorted by "Date" by date."
QString SortReportText(const SortReport& report, const QString& attributeName);

// The page's items in table order.
QList<qint32> PageItemIds(const StructureTable& table, qint32 pageId);

// Puts the page's items into the given order among the table positions they hold, by exchanging
// whole records as moves do; no other record moves. order must hold exactly the page's items.
void ArrangePageItems(StructureTable& table, qint32 pageId, const QList<qint32>& order);

// Sorts the page's items whose type has attributeId by their value of it (empty values first
// when ascending), keeping items with equal values in their order; they take the places such
// items held, and items of other types keep theirs. Returns the order before, for undoing;
// empty when nothing changed. *report (when given) tells which order was used.
QList<qint32> SortPageItems(StructureTable& table, qint32 pageId, qint32 attributeId,
                            bool descending, SortReport* report = nullptr,
                            const QDate& today = QDate::currentDate());

// A copy of the item (type and values) right after it, named and numbered from the item counter
// like a new item. Returns its Id; 0 when itemId names no item or the counter has no number left.
qint32 DuplicateItem(StructureTable& table, qint32 itemId);

// Whether some value of the item contains the text, ignoring letter case. Every item matches an
// empty text.
bool ItemValuesContain(StructureTable& table, qint32 itemId, const QString& text);

} // namespace vellaro
