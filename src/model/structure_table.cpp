#include "structure_table.h"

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

StructureTable::StructureTable() {
    records_.emplace_back();
}

void StructureTable::ClearStructures() {
    records_.clear();
    records_.emplace_back();
    firstPositionById_.clear();
    idIndexValid_ = true;
    mayHaveDuplicateIds_ = false;
    positionsByParent_.clear();
    parentIndexValid_ = false;
    maxId_ = 0;
    maxIdValid_ = true;
}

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
    if (id == 0)
        return 0;
    ensureIdIndex();
    return firstPositionById_.value(id, 0);
}

qint32 StructureTable::AddRecord(qint32 parentId) {
    StructRecord record;
    record.Id = NextId();
    record.ParentId = parentId;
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

const StructRecord& StructureTable::record(int position) const {
    if (position < 0 || position > StructureCount())
        return emptyRecord();
    return records_[position];
}

StructRecord& StructureTable::edit(int position) {
    Q_ASSERT(position >= 1 && position <= StructureCount());
    parentIndexValid_ = false;
    return records_[position];
}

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
    if (idIndexValid_ && id != 0) {
        if (firstPositionById_.contains(id))
            mayHaveDuplicateIds_ = true;
        else
            firstPositionById_.insert(id, position);
    }
    if (parentIndexValid_)
        positionsByParent_[records_[position].ParentId].push_back(position);
    if (maxIdValid_)
        maxId_ = std::max(maxId_, id);
    return position;
}

void StructureTable::MoveLastTo(int position) {
    const int last = StructureCount();
    if (position < 1 || position >= last)
        return;
    std::rotate(records_.begin() + position, records_.begin() + last, records_.end());
    positionsShifted();
}

void StructureTable::SwapRecords(int first, int second) {
    const int count = StructureCount();
    if (first < 1 || second < 1 || first > count || second > count || first == second)
        return;
    std::swap(records_[first], records_[second]);
    positionsShifted();
}

void StructureTable::positionsShifted() {
    idIndexValid_ = false;
    parentIndexValid_ = false;
}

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

void StructureTable::ensureParentIndex() const {
    if (parentIndexValid_)
        return;
    positionsByParent_.clear();
    for (int p = 1; p <= StructureCount(); ++p)
        positionsByParent_[records_[p].ParentId].push_back(p);
    parentIndexValid_ = true;
}

void StructureTable::removePositions(const std::vector<bool>& removed) {
    std::size_t kept = 1;
    for (std::size_t p = 1; p < records_.size(); ++p) {
        if (removed[p])
            continue;
        if (kept != p)
            records_[kept] = std::move(records_[p]);
        ++kept;
    }
    records_.resize(kept);
    positionsShifted();
    maxIdValid_ = false;
}

} // namespace vellaro
