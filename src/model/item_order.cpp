/*
 * Orders, copies and searches the items of a page. A sort first classifies the column's values as
 * numbers, dates or text, turns them into keys once, sorts indexes rather than records, and only
 * then exchanges whole records in the table. Items without the sorted attribute take no part and
 * keep their places. The copying and searching functions first let the table align an item's
 * values with its type, then look the record up.
 */
#include "item_order.h"

#include "entry_date.h"
#include "item_creation.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <vector>

namespace vellaro {

namespace {

std::optional<double> numberOf(const QString& value) {
    const QString text = value.trimmed();
    bool ok = false;
    // The C locale goes first, so "1.500" reads as 1.5 whatever the user's locale makes of the
    // dot. Only text it refuses is tried in the user's locale, such as "1,5" where the comma is
    // the decimal sign.
    double number = QLocale::c().toDouble(text, &ok);
    if (ok)
        return number;
    number = QLocale().toDouble(text, &ok);
    if (ok)
        return number;
    return std::nullopt;
}

// A comparable number for a date, read as the feeds read it.
std::optional<qint64> dateOf(const QString& value, const QDate& today) {
    const QDate date = ReadEntryDate(value, today);
    if (!date.isValid())
        return std::nullopt;
    // A day number is a whole number, so for ordinary dates it passes exactly into the double keys
    // that SortPageItems compares.
    return date.toJulianDay();
}

// Blanks alone count as empty here, so such a value neither spoils a numeric or date column nor
// gets a key of its own.
bool isEmptyKey(const QString& value) {
    return value.trimmed().isEmpty();
}

// How the values read: all as numbers, all as dates, else as text with the first value that
// spoils the kind most of them read as.
SortReport readKeys(const QStringList& values, const QDate& today) {
    SortReport report;
    int numbers = 0, dates = 0, filled = 0;
    // Indexes into values, -1 while every filled value so far has read as that kind.
    qsizetype firstNotNumber = -1, firstNotDate = -1;
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QString& value = values.at(k);
        if (isEmptyKey(value))
            continue;
        ++filled;
        if (numberOf(value))
            ++numbers;
        else if (firstNotNumber < 0)
            firstNotNumber = k;
        // Tested apart from the number, since one text may read as both and then counts for both.
        if (dateOf(value, today))
            ++dates;
        else if (firstNotDate < 0)
            firstNotDate = k;
    }
    // Numbers are tested first, so a column that reads entirely both ways sorts as numbers. A
    // column with nothing filled in stays Text, with no unread value.
    if (filled > 0 && numbers == filled) {
        report.kind = SortKeyKind::Number;
    } else if (filled > 0 && dates == filled) {
        report.kind = SortKeyKind::Date;
    } else if (numbers > 0 || dates > 0) {
        // A tie goes to dates. The chosen index cannot be -1, because a column read wholly as that
        // kind was taken by a branch above. With "5", "7" and "x", where none is a date, two
        // numbers give Number, and "x" is reported in row 3.
        report.nearly = dates >= numbers ? SortKeyKind::Date : SortKeyKind::Number;
        const qsizetype unread = report.nearly == SortKeyKind::Date ? firstNotDate : firstNotNumber;
        report.unreadValue = values.at(unread);
        report.unreadRow = int(unread + 1);
    }
    return report;
}

} // namespace

SortKeyKind SortKeyKindOf(const QStringList& values, const QDate& today) {
    return readKeys(values, today).kind;
}

QString SortReportText(const SortReport& report, const QString& attributeName) {
    const QString by = QStringLiteral("Sorted by \"") + attributeName + QStringLiteral("\" ");
    switch (report.kind) {
    case SortKeyKind::Number:
        return by + QStringLiteral("as numbers.");
    case SortKeyKind::Date:
        return by + QStringLiteral("by date.");
    case SortKeyKind::Text:
        break;
    }
    // An unread value is never empty when set, because readKeys skips empty ones, so emptiness
    // here means that no value looked like a number or a date.
    if (report.unreadValue.isEmpty())
        return by + QStringLiteral("alphabetically.");
    // Quoted plainly: a value may hold "%%".
    QString value = report.unreadValue.simplified();
    // simplified() has already folded line breaks and runs of blanks into single spaces; the cut
    // then keeps the quoted value to 43 characters at most, dots included.
    if (value.size() > 40)
        value = value.left(40) + QStringLiteral("...");
    return by + QStringLiteral("alphabetically: \"") + value + QStringLiteral("\" in row ") +
           QString::number(report.unreadRow) +
           (report.nearly == SortKeyKind::Date ? QStringLiteral(" is not a date.")
                                               : QStringLiteral(" is not a number."));
}

QList<qint32> PageItemIds(const StructureTable& table, qint32 pageId) {
    return table.ListChildren(StructKind::Item, pageId).ids;
}

void ArrangePageItems(StructureTable& table, qint32 pageId, const QList<qint32>& order) {
    const QList<qint32> current = PageItemIds(table, pageId);
    // A list of another length cannot be a reordering of the page's items, so nothing is moved.
    if (current.size() != order.size())
        return;
    // positions stays fixed as the list of places to fill, while positionOf follows each item as
    // the exchanges move it.
    QList<int> positions;
    QHash<qint32, int> positionOf;
    for (const qint32 id : current) {
        positions.append(table.FindRecord(id));
        positionOf.insert(id, positions.last());
    }
    // Each place takes its item by one exchange; the item that stood there moves to where the
    // wanted one was.
    for (qsizetype k = 0; k < order.size(); ++k) {
        // With items 11, 12, 13 at positions 5, 7, 9 and the order 13, 11, 12, the first step
        // exchanges 5 and 9, giving 13, 12, 11. The second finds 11 at 9 and exchanges it with 7,
        // giving 13, 11, 12. The third finds 12 already in place.
        const int here = positions.at(k);
        const qint32 wanted = order.at(k);
        const int there = positionOf.value(wanted, 0);
        if (there <= 0 || there == here)
            continue;
        // Read before the exchange, since afterwards this position holds the wanted item.
        const qint32 displaced = table.record(here).Id;
        table.SwapRecords(here, there);
        positionOf.insert(wanted, here);
        positionOf.insert(displaced, there);
    }
}

QList<qint32> SortPageItems(StructureTable& table, qint32 pageId, qint32 attributeId,
                            bool descending, SortReport* report, const QDate& today) {
    const QList<qint32> before = PageItemIds(table, pageId);
    // The items that have the attribute, by their place among the page's items.
    QList<qsizetype> places;
    QStringList values;
    QStringList keyValues;
    for (qsizetype k = 0; k < before.size(); ++k) {
        QString value;
        const bool has = table.GetItemValue(before.at(k), attributeId, value);
        // Appended even for an item without the attribute, so that values keeps the same indexes
        // as before.
        values.append(value);
        if (!has)
            continue;
        places.append(k);
        keyValues.append(value);
    }
    // Rows are counted over the whole page, as the grid counts them.
    SortReport read = readKeys(keyValues, today);
    // readKeys counted only the items that have the attribute. With places 0, 2, 3, its row 2 is
    // places[1] = 2, which is row 3 of the page.
    if (read.unreadRow > 0)
        read.unreadRow = int(places.at(read.unreadRow - 1) + 1);
    if (report)
        *report = read;
    const SortKeyKind kind = read.kind;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // Numbers and dates are read once, not at every comparison.
    std::vector<double> keys(size_t(values.size()), 0.0);
    // The optionals hold a value here, because readKeys chose Number or Date only after every
    // filled value had read that way, with the same today. Empty values keep 0.0, which less never
    // looks at.
    for (const qsizetype k : places) {
        const QString& value = values.at(k);
        if (isEmptyKey(value))
            continue;
        if (kind == SortKeyKind::Number)
            keys[size_t(k)] = *numberOf(value);
        else if (kind == SortKeyKind::Date)
            keys[size_t(k)] = double(*dateOf(value, today));
    }
    // Compares two items' values; empty ones come first.
    const auto less = [&](qsizetype a, qsizetype b) {
        const bool aEmpty = isEmptyKey(values.at(a)), bEmpty = isEmptyKey(values.at(b));
        // Two empty values are equal, false both ways round, as the strict ordering
        // std::stable_sort relies on demands.
        if (aEmpty || bEmpty)
            return aEmpty && !bEmpty;
        if (kind != SortKeyKind::Text)
            return keys[size_t(a)] < keys[size_t(b)];
        return collator.compare(values.at(a), values.at(b)) < 0;
    };
    QList<qsizetype> indexes = places;
    // Descending swaps the arguments instead of reversing the result, so items with equal values
    // still keep their order; empty values then come last.
    std::stable_sort(indexes.begin(), indexes.end(), [&](qsizetype a, qsizetype b) {
        return descending ? less(b, a) : less(a, b);
    });
    // Only the slots listed in places are refilled. With before 11, 12, 13, 14, places 0, 2, 3 and
    // indexes 3, 0, 2, the result is 14, 12, 11, 13, and item 12 has not moved.
    QList<qint32> sorted = before;
    for (qsizetype j = 0; j < places.size(); ++j)
        sorted[places.at(j)] = before.at(indexes.at(j));
    if (sorted == before)
        return {};
    ArrangePageItems(table, pageId, sorted);
    return before;
}

qint32 DuplicateItem(StructureTable& table, qint32 itemId) {
    const StructRecord* original = table.find(itemId);
    if (!original || original->Kind != StructKind::Item)
        return 0;
    // Aligns the values with the type, so that the copy holds what the grid shows.
    QString ignored;
    table.GetItemValue(itemId, 0, ignored);
    const qint32 pageId = original->ParentId;
    const qint32 typeId = original->TypeId;
    // Looked up again after the alignment, and held in a list of its own before AppendNewItem adds
    // a record to the table.
    const QStringList values = table.find(itemId)->Values;
    const qint32 copy = AppendNewItem(table, pageId, typeId);
    if (copy == 0)
        return 0;
    table.findForEdit(copy)->Values = values;
    // The copy was appended as the last record, so this has to run before anything else is
    // appended.
    PlaceLastAfter(table, itemId);
    return copy;
}

bool ItemValuesContain(StructureTable& table, qint32 itemId, const QString& text) {
    // Answered before the lookup, so an empty text matches even an Id that names no record.
    if (text.isEmpty())
        return true;
    QString ignored;
    // Called for its alignment, as in DuplicateItem; the value itself is not used.
    table.GetItemValue(itemId, 0, ignored);
    const StructRecord* item = table.find(itemId);
    if (!item)
        return false;
    for (const QString& value : item->Values)
        if (value.contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace vellaro
