/*
 * Builds small structure tables for tests from literal Ids and fields. The add helpers go through
 * addWithId, which appends a record with its basic fields; those for item types and items then
 * find the record again by its Id and fill in the rest. Ids are taken as given, so the caller
 * keeps them distinct.
 */
#pragma once

#include "structure_table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro::test {

// Appends records with chosen Ids, so that tests can state a table as it stands.
inline qint32 addWithId(StructureTable& table, qint32 id, qint32 kind, qint32 parentId,
                        const QString& name = {}, qint32 order = 0) {
    StructRecord r;
    r.Id = id;
    r.Kind = kind;
    r.ParentId = parentId;
    r.Name = name;
    r.Order = order;
    table.AppendRecord(std::move(r));
    return id;
}

inline qint32 addItemType(StructureTable& table, qint32 id, qint32 pageId,
                          const QList<qint32>& attributeIds, const QString& name = {}) {
    addWithId(table, id, StructKind::ItemType, pageId, name);
    table.findForEdit(id)->AttributeIds = attributeIds;
    return id;
}

inline qint32 addItem(StructureTable& table, qint32 id, qint32 pageId, qint32 typeId,
                      const QStringList& values, const QString& name = {}) {
    addWithId(table, id, StructKind::Item, pageId, name);
    StructRecord* item = table.findForEdit(id);
    // Values pair by position with the AttributeIds of the type, so {"a", "b"} on a type listing 4
    // and 5 gives attribute 4 the value "a".
    item->TypeId = typeId;
    item->Values = values;
    return id;
}

// The Ids of the table, in table order.
inline QList<qint32> idsInOrder(const StructureTable& table) {
    QList<qint32> ids;
    for (int p = 1; p <= table.StructureCount(); ++p)
        ids.append(table.record(p).Id);
    return ids;
}

} // namespace vellaro::test
