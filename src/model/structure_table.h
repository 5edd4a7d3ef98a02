#pragma once

#include "large_allocation.h"
#include "struct_record.h"
#include "table_change.h"

#include <QHash>
#include <vector>

namespace vellaro {

// The records of the open compilation, addressed by 1-based position; position 0 is a
// permanent empty record. Results are those of plain first-match scans in table order; an
// Id index and a parent index, rebuilt lazily after changes that shift positions, keep the
// queries from scanning the whole table.
class StructureTable {
public:
    StructureTable();

    KindCounters counters;
    // The folder of the compilation file the table belongs to (empty for one never saved):
    // relative template and static files folder paths are looked for there after the current
    // folder. Not part of the file.
    QString compilationFolder;
    // path as LocateRelativePath finds it for this table.
    QString locate(const QString& path) const;

    // Records and their identity.
    void ClearStructures();
    int StructureCount() const { return static_cast<int>(records_.size()) - 1; }
    // Room for this many records without moving them; a reader that knows an upper bound saves
    // the moves of a growing table.
    void ReserveRecords(int count) { records_.reserve(static_cast<size_t>(count) + 1); }
    static int IdListCount(const QList<qint32>& list) { return static_cast<int>(list.size()); }
    static int ValueListCount(const QStringList& list) { return static_cast<int>(list.size()); }
    qint32 NextId() const;
    int FindRecord(qint32 id) const;
    qint32 AddRecord(qint32 parentId);
    int FindRoot() const;

    // Read access to any position 0..StructureCount (0 is the empty record).
    const StructRecord& record(int position) const;
    // Write access to a position 1..StructureCount. The Id must not be changed through it. While
    // a TableRecording runs, the record's stored fields are noted first, so that whatever the
    // caller writes can be undone.
    StructRecord& edit(int position);
    // The record with that Id, or nullptr; the write form has the same rule as edit().
    const StructRecord* find(qint32 id) const;
    StructRecord* findForEdit(qint32 id);

    // Appends a record as it stands (the file reader's way in); returns its position.
    int AppendRecord(StructRecord record);

    // Moves the last record to position, shifting the records from there on up by one.
    void MoveLastTo(int position);
    // Exchanges two whole records, every field included.
    void SwapRecords(int first, int second);

    // Queries and order.
    struct Children {
        QStringList names;
        QList<qint32> ids;
    };
    Children ListChildren(qint32 kind, qint32 parentId) const;
    QList<qint32> ListItemsOfType(qint32 typeId) const;
    QList<qint32> ListItemsWithAttribute(qint32 attributeId) const;
    bool GetItemValue(qint32 itemId, qint32 attributeId, QString& value);
    bool SetItemValue(qint32 itemId, qint32 attributeId, const QString& value);
    int FindSiblingByOrder(qint32 order, qint32 parentId) const;
    bool MoveUp(qint32 id);
    bool MoveDown(qint32 id);

    // Cascade deletion.
    void DeleteRecord(qint32 id);
    void RemoveRecord(qint32 id);
    static int RemoveIdFromList(QList<qint32>& list, qint32 id);
    int FindAttributePosition(qint32 typeId, qint32 attributeId) const;
    static void RemoveValueAt(QStringList& values, int k);

private:
    friend class DeletionPass;
    friend class TableChange;
    friend class TableRecording;

    // The primitives that TableChange uses to take a change back and forward again. Positions are
    // ascending; takeRecords and putRecords shift the table once, whatever their number.
    std::vector<StructRecord> takeRecords(const std::vector<int>& positions);
    void putRecords(const std::vector<int>& positions, std::vector<StructRecord>& records);
    void swapStoredFields(int position, StructRecord& other);
    void moveRecord(int from, int to);
    void noteEdit(int position);

    bool exchangeOrder(qint32 id, int step);
    // Brings an Item's values to its type's attribute count; returns the type (or nullptr).
    const StructRecord* alignValues(int itemPosition);
    // The index in Values of the attribute's value of an Item (aligning the values first), or
    // -1 when itemId names no Item or its type does not list the attribute.
    int itemValueIndex(qint32 itemId, qint32 attributeId, int& itemPosition);
    void positionsShifted();
    void ensureIdIndex() const;
    void ensureParentIndex() const;
    void removePositions(const std::vector<bool>& removed);

    // A large file's records take hundreds of megabytes.
    std::vector<StructRecord, LargeAllocator<StructRecord>> records_;

    mutable QHash<qint32, int> firstPositionById_;
    mutable bool idIndexValid_ = true;
    // Whether two records may share an Id (files can hold such); cleared by a full rebuild.
    mutable bool mayHaveDuplicateIds_ = false;
    mutable QHash<qint32, std::vector<int>> positionsByParent_;
    mutable bool parentIndexValid_ = false;
    mutable qint32 maxId_ = 0;
    mutable bool maxIdValid_ = true;
    // The change being recorded, if any (see TableRecording).
    TableChange* recording_ = nullptr;
};

} // namespace vellaro
