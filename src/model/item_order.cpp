#include "item_order.h"

#include "item_creation.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace vellaro {

namespace {

std::optional<double> numberOf(const QString& value) {
    const QString text = value.trimmed();
    bool ok = false;
    double number = QLocale::c().toDouble(text, &ok);
    if (ok)
        return number;
    number = QLocale().toDouble(text, &ok);
    if (ok)
        return number;
    return std::nullopt;
}

int monthOf(const QString& name) {
    static const QStringList months = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
    static const QStringList full = {"january",   "february", "march",    "april",
                                     "may",       "june",     "july",     "august",
                                     "september", "october",  "november", "december"};
    const QString lower = name.toLower();
    for (int m = 0; m < 12; ++m)
        if (lower == months.at(m) || lower == full.at(m) || (m == 8 && lower == u"sept"))
            return m + 1;
    return 0;
}

// A comparable number for a date: year, month and day as yyyymmdd (year 0 when not given).
std::optional<qint64> dateOf(const QString& value) {
    static const QRegularExpression dayMonth(
        QStringLiteral(R"(^(\d{1,2})\.?\s+([A-Za-z]+)\.?(?:,?\s+(\d{1,4}))?$)"));
    static const QRegularExpression monthDay(
        QStringLiteral(R"(^([A-Za-z]+)\.?\s+(\d{1,2})(?:st|nd|rd|th)?(?:,?\s+(\d{1,4}))?$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    const QString text = value.trimmed();
    int day = 0, month = 0, year = 0;
    if (const auto isoMatch = iso.match(text); isoMatch.hasMatch()) {
        year = isoMatch.captured(1).toInt();
        month = isoMatch.captured(2).toInt();
        day = isoMatch.captured(3).toInt();
    } else if (const auto dayFirst = dayMonth.match(text); dayFirst.hasMatch()) {
        day = dayFirst.captured(1).toInt();
        month = monthOf(dayFirst.captured(2));
        year = dayFirst.captured(3).toInt();
    } else if (const auto monthFirst = monthDay.match(text); monthFirst.hasMatch()) {
        month = monthOf(monthFirst.captured(1));
        day = monthFirst.captured(2).toInt();
        year = monthFirst.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return qint64(year) * 10000 + month * 100 + day;
}

template <typename Parse> bool allParse(const QStringList& values, Parse parse) {
    bool any = false;
    for (const QString& value : values) {
        if (value.trimmed().isEmpty())
            continue;
        if (!parse(value))
            return false;
        any = true;
    }
    return any;
}

} // namespace

SortKeyKind SortKeyKindOf(const QStringList& values) {
    if (allParse(values, numberOf))
        return SortKeyKind::Number;
    if (allParse(values, dateOf))
        return SortKeyKind::Date;
    return SortKeyKind::Text;
}

QList<qint32> PageItemIds(const StructureTable& table, qint32 pageId) {
    return table.ListChildren(StructKind::Item, pageId).ids;
}

void ArrangePageItems(StructureTable& table, qint32 pageId, const QList<qint32>& order) {
    const QList<qint32> current = PageItemIds(table, pageId);
    if (current.size() != order.size())
        return;
    QList<int> positions;
    QHash<qint32, int> positionOf;
    for (const qint32 id : current) {
        positions.append(table.FindRecord(id));
        positionOf.insert(id, positions.last());
    }
    // Each place takes its item by one exchange; the item that stood there moves to where the
    // wanted one was.
    for (qsizetype k = 0; k < order.size(); ++k) {
        const int here = positions.at(k);
        const qint32 wanted = order.at(k);
        const int there = positionOf.value(wanted, 0);
        if (there <= 0 || there == here)
            continue;
        const qint32 displaced = table.record(here).Id;
        table.SwapRecords(here, there);
        positionOf.insert(wanted, here);
        positionOf.insert(displaced, there);
    }
}

QList<qint32> SortPageItems(StructureTable& table, qint32 pageId, qint32 attributeId,
                            bool descending) {
    const QList<qint32> before = PageItemIds(table, pageId);
    QStringList values;
    for (const qint32 id : before) {
        QString value;
        table.GetItemValue(id, attributeId, value);
        values.append(value);
    }
    const SortKeyKind kind = SortKeyKindOf(values);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // Compares two values; empty ones come first.
    const auto less = [&](const QString& a, const QString& b) {
        const bool aEmpty = a.trimmed().isEmpty(), bEmpty = b.trimmed().isEmpty();
        if (aEmpty || bEmpty)
            return aEmpty && !bEmpty;
        switch (kind) {
        case SortKeyKind::Number:
            return *numberOf(a) < *numberOf(b);
        case SortKeyKind::Date:
            return *dateOf(a) < *dateOf(b);
        case SortKeyKind::Text:
            break;
        }
        return collator.compare(a, b) < 0;
    };
    QList<qsizetype> indexes(before.size());
    for (qsizetype k = 0; k < indexes.size(); ++k)
        indexes[k] = k;
    std::stable_sort(indexes.begin(), indexes.end(), [&](qsizetype a, qsizetype b) {
        return descending ? less(values.at(b), values.at(a)) : less(values.at(a), values.at(b));
    });
    QList<qint32> sorted;
    for (const qsizetype k : indexes)
        sorted.append(before.at(k));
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
    const QStringList values = table.find(itemId)->Values;
    const qint32 copy = AppendNewItem(table, pageId, typeId);
    if (copy == 0)
        return 0;
    table.findForEdit(copy)->Values = values;
    PlaceLastAfter(table, itemId);
    return copy;
}

bool ItemValuesContain(StructureTable& table, qint32 itemId, const QString& text) {
    if (text.isEmpty())
        return true;
    QString ignored;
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
