/*
 * Answers lookups by parent, type and attribute over the table's records, and makes the small
 * edits that rest on them: setting an Item's value and trading Order with a neighbour. Child and
 * sibling lookups go through the lazily built parent index, while the type and attribute lists
 * scan the whole table. An Item's Values run parallel to its type's AttributeIds, so value access
 * first brings both to one length. Writes call noteEdit beforehand, so that a running recording
 * gets the earlier state.
 */
#include "structure_table.h"

#include <limits>

namespace vellaro {

// Positions under a parent are kept ascending, so children come out in table order, not sorted by
// Order.
StructureTable::Children StructureTable::ListChildren(qint32 kind, qint32 parentId) const {
    Children result;
    ensureParentIndex();
    const auto found = positionsByParent_.constFind(parentId);
    if (found == positionsByParent_.cend())
        return result;
    for (const int p : *found) {
        const StructRecord& r = records_[p];
        if (r.Kind == kind) {
            result.names.append(r.Name);
            result.ids.append(r.Id);
        }
    }
    return result;
}

QList<qint32> StructureTable::ListItemsOfType(qint32 typeId) const {
    QList<qint32> ids;
    for (int p = 1; p <= StructureCount(); ++p)
        if (records_[p].TypeId == typeId && records_[p].Kind == StructKind::Item)
            ids.append(records_[p].Id);
    return ids;
}

// Attributes are listed on the type, so each Item is judged through its TypeId; an Item whose type
// is not found is left out.
QList<qint32> StructureTable::ListItemsWithAttribute(qint32 attributeId) const {
    QList<qint32> ids;
    for (int p = 1; p <= StructureCount(); ++p) {
        if (records_[p].Kind != StructKind::Item)
            continue;
        const StructRecord* type = find(records_[p].TypeId);
        if (type && type->AttributeIds.contains(attributeId))
            ids.append(records_[p].Id);
    }
    return ids;
}

// With three attributes, an Item holding five values loses the last two, and one holding a single
// value gains two empty ones. Without a type, n is 0 and all values go.
const StructRecord* StructureTable::alignValues(int itemPosition) {
    StructRecord& item = records_[itemPosition];
    const StructRecord* type = find(item.TypeId);
    const int n = type ? IdListCount(type->AttributeIds) : 0;
    if (item.Values.size() != n)
        noteEdit(itemPosition);
    if (item.Values.size() > n)
        item.Values.resize(n);
    while (item.Values.size() < n)
        item.Values.append(QString());
    return type;
}

int StructureTable::itemValueIndex(qint32 itemId, qint32 attributeId, int& itemPosition) {
    itemPosition = FindRecord(itemId);
    if (itemPosition == 0 || records_[itemPosition].Kind != StructKind::Item)
        return -1;
    // The values are brought to the type's length even when the attribute is not listed.
    const StructRecord* type = alignValues(itemPosition);
    return type ? static_cast<int>(type->AttributeIds.indexOf(attributeId)) : -1;
}

// Not const, because aligning the values may change the Item even on a read.
bool StructureTable::GetItemValue(qint32 itemId, qint32 attributeId, QString& value) {
    int p = 0;
    const int k = itemValueIndex(itemId, attributeId, p);
    if (k < 0)
        return false;
    value = records_[p].Values.at(k);
    return true;
}

bool StructureTable::SetItemValue(qint32 itemId, qint32 attributeId, const QString& value) {
    int p = 0;
    const int k = itemValueIndex(itemId, attributeId, p);
    if (k < 0)
        return false;
    if (records_[p].Values.at(k) != value)
        noteEdit(p);
    records_[p].Values[k] = value;
    return true;
}

int StructureTable::FindSiblingByOrder(qint32 order, qint32 parentId) const {
    ensureParentIndex();
    const auto found = positionsByParent_.constFind(parentId);
    if (found == positionsByParent_.cend())
        return 0;
    for (const int p : *found)
        if (records_[p].Order == order)
            return p;
    return 0;
}

// Only the exact neighbouring number counts: from Order 5, step -1 needs a sibling at 4 and does
// not reach one at 3.
bool StructureTable::exchangeOrder(qint32 id, int step) {
    const int p = FindRecord(id);
    if (p == 0)
        return false;
    // A neighbour number outside the 32-bit range cannot belong to any sibling.
    const qint64 wanted = qint64(records_[p].Order) + step;
    if (wanted < std::numeric_limits<qint32>::min() || wanted > std::numeric_limits<qint32>::max())
        return false;
    const int q = FindSiblingByOrder(static_cast<qint32>(wanted), records_[p].ParentId);
    if (q == 0)
        return false;
    // Both notes must precede the swap. The parent index stays valid, since it groups by ParentId
    // and no position changes.
    noteEdit(p);
    noteEdit(q);
    std::swap(records_[p].Order, records_[q].Order);
    return true;
}

bool StructureTable::MoveUp(qint32 id) {
    return exchangeOrder(id, -1);
}

bool StructureTable::MoveDown(qint32 id) {
    return exchangeOrder(id, +1);
}

} // namespace vellaro
