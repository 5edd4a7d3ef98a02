/*
 * Appends numbered records to the table and can move the newest one into place. AppendNewItem
 * builds on CreateRecord and then fills in type and values. PlaceLastAfter works on whichever
 * record is last, so it has to follow the append before anything else is added.
 */
#include "item_creation.h"

#include "text_helpers.h"

#include <limits>

namespace vellaro {

namespace {
constexpr qint32 CounterLimit = std::numeric_limits<qint32>::max();
}

bool CounterExhausted(qint32 counter) {
    return counter == CounterLimit;
}

QString CounterExhaustedMessage(const QString& kindName) {
    return FormatText(QStringLiteral("No new %% can be added: the compilation's %% counter has "
                                     "reached its limit (%%)."),
                      {kindName, kindName, CounterLimit});
}

qint32 CreateRecord(StructureTable& table, qint32 kind, qint32 parentId, const QString& namePattern,
                    qint32& counter) {
    // Tested before AddRecord, so a refusal leaves the table as it was, and the increment below
    // cannot overflow.
    if (CounterExhausted(counter))
        return 0;
    const qint32 id = table.AddRecord(parentId);
    StructRecord& record = table.edit(table.FindRecord(id));
    record.Kind = kind;
    record.Name = FormatText(namePattern, {counter});
    record.Order = counter;
    ++counter;
    return id;
}

qint64 ItemsLeftToNumber(const StructureTable& table) {
    return qint64(CounterLimit) - table.counters.Items;
}

QString ItemCounterExhaustedMessage() {
    return CounterExhaustedMessage(QStringLiteral("item"));
}

qint32 AppendNewItem(StructureTable& table, qint32 pageId, qint32 typeId) {
    if (ItemsLeftToNumber(table) <= 0)
        return 0;
    const StructRecord* type = table.find(typeId);
    // An unknown type gives an item without values.
    const qsizetype attributeCount = type ? type->AttributeIds.size() : 0;
    const qint32 id = CreateRecord(table, StructKind::Item, pageId, QStringLiteral("New Item%%"),
                                   table.counters.Items);
    StructRecord& record = table.edit(table.FindRecord(id));
    record.TypeId = typeId;
    record.Values = QStringList(attributeCount, QString());
    return id;
}

void PlaceLastAfter(StructureTable& table, qint32 afterId) {
    // Position 0 is treated like an id not found. Of 5 records, one at position 1 sends the last
    // to 2; one at 4 is itself last, so nothing moves.
    const int after = table.FindRecord(afterId);
    if (after <= 0 || after + 1 >= table.StructureCount())
        return;
    table.MoveLastTo(after + 1);
}

} // namespace vellaro
