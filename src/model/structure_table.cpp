/*
 * Keeps the records in one vector whose slot 0 is a permanent empty record, so that position 0 can
 * mean "not found". Two lookup indexes and the largest Id are caches with validity flags:
 * appending updates those that are valid, while changes that shift positions mark the indexes
 * stale for the next query to rebuild. While a recording is attached, edits are noted before the
 * write, and insertions, removals and moves are reported with their positions. Undo and redo work
 * through the same take, put, swap and move primitives.
 */
#include "structure_table.h"

#include "relative_paths.h"

#include <QtGlobal>
#include <algorithm>
#include <limits>

namespace vellaro {

namespace {
const StructRecord& emptyRecord() {
    static const StructRecord empty;
    return empty;
}
} // namespace

QString StructureTable::locate(const QString& path) const {
    return LocateRelativePath(path, compilationFolder);
}

StructureTable::StructureTable() {
    records_.emplace_back();
}

// The counters and compilationFolder are left as they are.
void StructureTable::ClearStructures() {
    // A running recording takes over the records themselves, so that undo can put them back;
    // destroying them here would lose them.
    if (recording_ && StructureCount() > 0) {
        std::vector<int> all(StructureCount());
        for (int p = 1; p <= StructureCount(); ++p)
            all[p - 1] = p;
        recording_->noteRemoved(all, takeRecords(all));
    }
    records_.clear();
    records_.emplace_back();
    firstPositionById_.clear();
    // An empty Id index is already correct for an empty table, so it counts as valid and appends
    // can extend it.
    idIndexValid_ = true;
    mayHaveDuplicateIds_ = false;
    positionsByParent_.clear();
    parentIndexValid_ = false;
    maxId_ = 0;
    maxIdValid_ = true;
}

// One more than the largest Id: with 3 and 7 present the result is 8. The search for the maximum
// starts at 0, so negative Ids do not influence it.
qint32 StructureTable::NextId() const {
    if (StructureCount() == 0)
        return 1;
    if (!maxIdValid_) {
        maxId_ = 0;
        for (int p = 1; p <= StructureCount(); ++p)
            maxId_ = std::max(maxId_, records_[p].Id);
        maxIdValid_ = true;
    }
    if (maxId_ < std::numeric_limits<qint32>::max())
        return maxId_ + 1;
    // A file may hold the largest Id there is; a new record then takes the lowest free one
    // rather than an Id that overflows.
    ensureIdIndex();
    qint32 id = 1;
    while (firstPositionById_.contains(id))
        ++id;
    return id;
}

int StructureTable::FindRecord(qint32 id) const {
    // Id 0 names no record; records carrying it are kept out of the index too.
    if (id == 0)
        return 0;
    ensureIdIndex();
    return firstPositionById_.value(id, 0);
}

qint32 StructureTable::AddRecord(qint32 parentId) {
    StructRecord record;
    record.Id = NextId();
    record.ParentId = parentId;
    // Read before the move below, after which the record's contents should not be relied on.
    const qint32 id = record.Id;
    AppendRecord(std::move(record));
    return id;
}

int StructureTable::FindRoot() const {
    for (int p = 1; p <= StructureCount(); ++p)
        if (records_[p].Kind == StructKind::Compilation)
            return p;
    return 0;
}

// An out-of-range position yields an empty record instead of failing, so callers may pass on a 0
// from a failed lookup.
const StructRecord& StructureTable::record(int position) const {
    if (position < 0 || position > StructureCount())
        return emptyRecord();
    return records_[position];
}

StructRecord& StructureTable::edit(int position) {
    Q_ASSERT(position >= 1 && position <= StructureCount());
    noteEdit(position);
    // The caller may change ParentId through the returned reference. It must do so before the next
    // child query, which rebuilds the index from the values it then finds.
    parentIndexValid_ = false;
    return records_[position];
}

// The pointer refers into the vector, so it must not be kept across calls that add, remove or move
// records.
const StructRecord* StructureTable::find(qint32 id) const {
    const int p = FindRecord(id);
    return p > 0 ? &records_[p] : nullptr;
}

StructRecord* StructureTable::findForEdit(qint32 id) {
    const int p = FindRecord(id);
    return p > 0 ? &edit(p) : nullptr;
}

int StructureTable::AppendRecord(StructRecord record) {
    const qint32 id = record.Id;
    records_.push_back(std::move(record));
    const int position = StructureCount();
    // A duplicate Id keeps its earlier position, as a first-match scan would find it. A stale
    // index is left alone, because its rebuild will include the new record.
    if (idIndexValid_ && id != 0) {
        if (firstPositionById_.contains(id))
            mayHaveDuplicateIds_ = true;
        else
            firstPositionById_.insert(id, position);
    }
    // The new position is the highest so far, so appending it keeps the parent's list ascending.
    if (parentIndexValid_)
        positionsByParent_[records_[position].ParentId].push_back(position);
    if (maxIdValid_)
        maxId_ = std::max(maxId_, id);
    if (recording_)
        recording_->noteInserted(position);
    return position;
}

// With five records and position 2, the order becomes 1, 5, 2, 3, 4.
void StructureTable::MoveLastTo(int position) {
    const int last = StructureCount();
    if (position < 1 || position >= last)
        return;
    moveRecord(last, position);
}

void StructureTable::SwapRecords(int first, int second) {
    const int count = StructureCount();
    if (first < 1 || second < 1 || first > count || second > count || first == second)
        return;
    std::swap(records_[first], records_[second]);
    positionsShifted();
    if (recording_)
        recording_->noteExchange(first, second);
}

// Slot 0 is the vector's first element, so first + n is position n. Moving 5 to 2 shifts 2 to 4 up
// by one; moving 2 to 5 shifts 3 to 5 down by one. Swapping the arguments therefore reverses a
// move.
void StructureTable::moveRecord(int from, int to) {
    const int count = StructureCount();
    if (from < 1 || to < 1 || from > count || to > count || from == to)
        return;
    const auto first = records_.begin();
    if (from > to)
        std::rotate(first + to, first + from, first + from + 1);
    else
        std::rotate(first + from, first + from + 1, first + to + 1);
    positionsShifted();
    if (recording_)
        recording_->noteMove(from, to);
}

// Must run before the record is written, since it copies the fields as they stand.
void StructureTable::noteEdit(int position) {
    if (recording_)
        recording_->noteFieldsBefore(position, records_[position]);
}

// Taking positions 2 and 4 out of five records moves record 3 to position 2 and record 5 to
// position 3. The positions must be ascending and free of duplicates, because the scan passes over
// the table once.
std::vector<StructRecord> StructureTable::takeRecords(const std::vector<int>& positions) {
    std::vector<StructRecord> taken;
    if (positions.empty())
        return taken;
    taken.reserve(positions.size());
    std::size_t next = 0;
    std::size_t kept = positions.front();
    for (std::size_t p = positions.front(); p < records_.size(); ++p) {
        if (next < positions.size() && std::size_t(positions[next]) == p) {
            taken.push_back(std::move(records_[p]));
            ++next;
            continue;
        }
        // The first position visited is a taken one, so kept is below p here and no record is
        // moved onto itself.
        records_[kept++] = std::move(records_[p]);
    }
    records_.resize(kept);
    positionsShifted();
    maxIdValid_ = false;
    return taken;
}

// Reverses takeRecords: positions are where the records stand afterwards. Putting two back at 2
// and 4 among three records moves the old third to 5 and the old second to 3, with the held ones
// filling the gaps.
void StructureTable::putRecords(const std::vector<int>& positions,
                                std::vector<StructRecord>& records) {
    if (positions.empty())
        return;
    Q_ASSERT(positions.size() == records.size());
    const std::size_t oldSize = records_.size();
    records_.resize(oldSize + positions.size());
    // Filled from the end, so that every record moves once.
    std::ptrdiff_t next = std::ptrdiff_t(positions.size()) - 1;
    std::size_t source = oldSize;
    for (std::size_t p = records_.size(); p-- > std::size_t(positions.front());) {
        if (next >= 0 && std::size_t(positions[next]) == p)
            records_[p] = std::move(records[next--]);
        else
            records_[p] = std::move(records_[--source]);
    }
    records.clear();
    positionsShifted();
    maxIdValid_ = false;
}

// Swapping rather than copying leaves the replaced state in other, so the same call serves undo
// and redo.
void StructureTable::swapStoredFields(int position, StructRecord& other) {
    StructRecord& record = records_[position];
    const bool idChanges = record.Id != other.Id;
    std::swap(record, other);
    // The template element and the last build's file stay with the record in the table.
    std::swap(record.Element, other.Element);
    std::swap(record.OutputFile, other.OutputFile);
    parentIndexValid_ = false;
    // Positions stay put, so the Id caches go stale only when the Id itself differs.
    if (idChanges) {
        idIndexValid_ = false;
        maxIdValid_ = false;
    }
}

void StructureTable::positionsShifted() {
    idIndexValid_ = false;
    parentIndexValid_ = false;
}

// Const queries can call this because the index and its flags are mutable.
void StructureTable::ensureIdIndex() const {
    if (idIndexValid_)
        return;
    firstPositionById_.clear();
    firstPositionById_.reserve(StructureCount());
    mayHaveDuplicateIds_ = false;
    for (int p = 1; p <= StructureCount(); ++p) {
        const qint32 id = records_[p].Id;
        if (id == 0)
            continue;
        if (firstPositionById_.contains(id))
            mayHaveDuplicateIds_ = true;
        else
            firstPositionById_.insert(id, p);
    }
    idIndexValid_ = true;
}

// Scanning upwards gives each parent's list in ascending order, which first-match queries rely on.
void StructureTable::ensureParentIndex() const {
    if (parentIndexValid_)
        return;
    positionsByParent_.clear();
    for (int p = 1; p <= StructureCount(); ++p)
        positionsByParent_[records_[p].ParentId].push_back(p);
    parentIndexValid_ = true;
}

// removed is indexed by position and needs an entry for each one; entry 0 is ignored. A recording
// must receive the removed records, whereas without one they are overwritten or destroyed.
void StructureTable::removePositions(const std::vector<bool>& removed) {
    if (recording_) {
        std::vector<int> positions;
        for (std::size_t p = 1; p < removed.size() && p < records_.size(); ++p)
            if (removed[p])
                positions.push_back(int(p));
        recording_->noteRemoved(positions, takeRecords(positions));
        return;
    }
    std::size_t kept = 1;
    for (std::size_t p = 1; p < records_.size(); ++p) {
        if (removed[p])
            continue;
        // Before the first removal kept equals p, and a record must not be moved onto itself.
        if (kept != p)
            records_[kept] = std::move(records_[p]);
        ++kept;
    }
    records_.resize(kept);
    positionsShifted();
    maxIdValid_ = false;
}

} // namespace vellaro
