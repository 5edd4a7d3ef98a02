/*
 * Deletes a record together with what hangs on it. Sites, pages and item types go through a
 * DeletionPass, which marks positions and leaves the records in place until commit. A single item
 * is removed directly, while an attribute first has its values taken out of the items and its Id
 * out of the item types. Positions count from 1 throughout, and 0 means not found.
 */
#include "structure_table.h"

#include <algorithm>

namespace vellaro {

// Carries out one DeleteRecord with the result of removing records one by one, but marks
// them instead of shifting the table after each removal and compacts once at the end.
class DeletionPass {
public:
    explicit DeletionPass(StructureTable& table)
        : table_(table), removed_(table.records_.size(), false) {
        // The pass relies on both indexes staying true, which holds because no record moves before
        // commit.
        table_.ensureParentIndex();
        table_.ensureIdIndex();
        // Only a table with shared Ids needs every position of an Id: the next record with
        // the Id takes over once the first is removed.
        if (table_.mayHaveDuplicateIds_)
            for (int p = 1; p <= table_.StructureCount(); ++p)
                positionsById_[table_.records_[p].Id].push_back(p);
    }

    // The first record still present with that Id, as FindRecord would see it now.
    int find(qint32 id) {
        if (!table_.mayHaveDuplicateIds_) {
            const int p = table_.firstPositionById_.value(id, 0);
            return id != 0 && p > 0 && !removed_[p] ? p : 0;
        }
        const auto found = positionsById_.find(id);
        if (id == 0 || found == positionsById_.end())
            return 0;
        std::vector<int>& positions = *found;
        // Marks are never taken back, so the search can resume where it last stopped. With an Id
        // at positions 3 and 7, once 3 is marked the next call returns 7.
        std::size_t& next = firstLive_[id];
        while (next < positions.size() && removed_[positions[next]])
            ++next;
        return next < positions.size() ? positions[next] : 0;
    }

    // Marks one record per call. Where two children share an Id, the list names it twice, and the
    // second call reaches the second record.
    void remove(qint32 id) {
        const int p = find(id);
        if (p > 0) {
            removed_[p] = true;
            anyRemoved_ = true;
        }
    }

    // Returns a list of its own, so callers can mark records while they walk through it.
    QList<qint32> children(qint32 kind, qint32 parentId) const {
        QList<qint32> ids;
        const auto found = table_.positionsByParent_.constFind(parentId);
        if (found == table_.positionsByParent_.cend())
            return ids;
        for (const int p : *found)
            if (!removed_[p] && table_.records_[p].Kind == kind)
                ids.append(table_.records_[p].Id);
        return ids;
    }

    // Goes through the whole table, since items of a type are looked for on every page.
    QList<qint32> itemsOfType(qint32 typeId) const {
        QList<qint32> ids;
        for (int p = 1; p <= table_.StructureCount(); ++p) {
            const StructRecord& r = table_.records_[p];
            if (!removed_[p] && r.TypeId == typeId && r.Kind == StructKind::Item)
                ids.append(r.Id);
        }
        return ids;
    }

    void removeAll(const QList<qint32>& ids) {
        for (const qint32 id : ids)
            remove(id);
    }

    // Everything a Page owns, then the Page itself.
    void removePage(qint32 pageId) {
        removeAll(children(StructKind::Item, pageId));
        removeAll(children(StructKind::Attribute, pageId));
        removeAll(children(StructKind::ItemType, pageId));
        remove(pageId);
    }

    // The one place where the pass removes records from the table; with nothing marked, the table
    // is left untouched.
    void commit() {
        if (anyRemoved_)
            table_.removePositions(removed_);
    }

private:
    StructureTable& table_;
    // Indexed by position, with the same size as records_, so slot 0 exists but is not used.
    std::vector<bool> removed_;
    // Filled only when the table may hold shared Ids; otherwise find uses the table's own index.
    QHash<qint32, std::vector<int>> positionsById_;
    // For each Id, the index in its position list from which find goes on.
    QHash<qint32, std::size_t> firstLive_;
    bool anyRemoved_ = false;
};

void StructureTable::DeleteRecord(qint32 id) {
    const int p = FindRecord(id);
    if (p == 0)
        return;
    switch (records_[p].Kind) {
    case StructKind::Site: {
        DeletionPass pass(*this);
        // Pages are found by their parent Id, and each takes its items, attributes and item types
        // along.
        for (const qint32 pageId : pass.children(StructKind::Page, id))
            pass.removePage(pageId);
        pass.remove(id);
        pass.commit();
        break;
    }
    case StructKind::Page: {
        DeletionPass pass(*this);
        pass.removePage(id);
        pass.commit();
        break;
    }
    // An item's values are part of its record, so nothing else has to go.
    case StructKind::Item:
        RemoveRecord(id);
        break;
    case StructKind::ItemType: {
        DeletionPass pass(*this);
        // Items are matched by TypeId alone, so they are collected and marked along with their
        // type.
        pass.removeAll(pass.itemsOfType(id));
        pass.remove(id);
        pass.commit();
        break;
    }
    case StructKind::Attribute: {
        // Every position is taken while the item types still list the attribute.
        for (const qint32 itemId : ListItemsWithAttribute(id)) {
            const int itemPosition = FindRecord(itemId);
            const int k = FindAttributePosition(records_[itemPosition].TypeId, id);
            // The edit is noted before the value goes, and only when there is a value at k to
            // remove.
            if (k >= 1 && k <= records_[itemPosition].Values.size())
                noteEdit(itemPosition);
            RemoveValueAt(records_[itemPosition].Values, k);
        }
        for (int q = 1; q <= StructureCount(); ++q) {
            if (records_[q].Kind != StructKind::ItemType || !records_[q].AttributeIds.contains(id))
                continue;
            noteEdit(q);
            RemoveIdFromList(records_[q].AttributeIds, id);
        }
        // Comes last, when values and item types no longer need the attribute's Id.
        RemoveRecord(id);
        break;
    }
    default:
        break;
    }
}

void StructureTable::RemoveRecord(qint32 id) {
    const int p = FindRecord(id);
    if (p == 0)
        return;
    // While a recording is on, takeRecords takes the record out, and the recording receives it
    // with its position.
    if (recording_) {
        recording_->noteRemoved({p}, takeRecords({p}));
        return;
    }
    records_.erase(records_.begin() + p);
    // Records behind p have moved down by one, and the removed one may have had the highest Id.
    positionsShifted();
    maxIdValid_ = false;
}

int StructureTable::RemoveIdFromList(QList<qint32>& list, qint32 id) {
    const qsizetype k = list.indexOf(id);
    if (k < 0)
        return 0;
    list.removeAt(k);
    return static_cast<int>(k) + 1;
}

// The position counts from 1: in {4, 9}, attribute 9 is at 2. An Id that is not listed turns -1
// into 0.
int StructureTable::FindAttributePosition(qint32 typeId, qint32 attributeId) const {
    const StructRecord* type = find(typeId);
    if (!type)
        return 0;
    return static_cast<int>(type->AttributeIds.lastIndexOf(attributeId)) + 1;
}

// A k of 0 or past the end does nothing, so an item with fewer values than its type has attributes
// is left alone.
void StructureTable::RemoveValueAt(QStringList& values, int k) {
    if (k >= 1 && k <= values.size())
        values.removeAt(k - 1);
}

} // namespace vellaro
