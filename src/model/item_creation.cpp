#include "item_creation.h"

#include "text_helpers.h"

#include <limits>

namespace vellaro {

namespace {
constexpr qint32 CounterLimit = std::numeric_limits<qint32>::max();
}

qint64 ItemsLeftToNumber(const StructureTable& table) {
    return qint64(CounterLimit) - table.counters.Items;
}

QString ItemCounterExhaustedMessage() {
    return FormatText(QStringLiteral("No new %% can be added: the compilation's %% counter has "
                                     "reached its limit (%%)."),
                      {"item", "item", CounterLimit});
}

qint32 AppendNewItem(StructureTable& table, qint32 pageId, qint32 typeId) {
    if (ItemsLeftToNumber(table) <= 0)
        return 0;
    const StructRecord* type = table.find(typeId);
    const qsizetype attributeCount = type ? type->AttributeIds.size() : 0;
    const qint32 id = table.AddRecord(pageId);
    StructRecord& record = table.edit(table.FindRecord(id));
    record.Kind = StructKind::Item;
    record.Name = FormatText(QStringLiteral("New Item%%"), {table.counters.Items});
    record.Order = table.counters.Items;
    record.TypeId = typeId;
    record.Values = QStringList(attributeCount, QString());
    ++table.counters.Items;
    return id;
}

void PlaceLastAfter(StructureTable& table, qint32 afterId) {
    const int after = table.FindRecord(afterId);
    if (after <= 0 || after + 1 >= table.StructureCount())
        return;
    table.MoveLastTo(after + 1);
}

} // namespace vellaro
