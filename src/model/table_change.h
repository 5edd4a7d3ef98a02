#pragma once

#include "struct_record.h"

#include <optional>
#include <variant>
#include <vector>

namespace vellaro {

class StructureTable;

// One change to a StructureTable as it was made: the records it inserted or removed with their
// positions, the stored fields of the records it edited as they were before, the records it
// exchanged or moved, and the counters before. It holds only what changed, never a copy of the
// table, and can take the table back (undo) and forward again (redo) exactly, Ids, positions,
// values and counters included, provided the table is the one it was made on and stands where the
// change left it (after redo) or found it (after undo).
//
// A change is made by a TableRecording: every change the table's own operations (and writes
// through StructureTable::edit) make while the recording lives becomes part of it.
class TableChange {
public:
    TableChange() = default;
    TableChange(TableChange&&) noexcept = default;
    TableChange& operator=(TableChange&&) noexcept = default;
    TableChange(const TableChange&) = delete;
    TableChange& operator=(const TableChange&) = delete;
    ~TableChange();

    bool isEmpty() const { return steps_.empty() && !otherCounters_; }
    // Whether the change has been undone (and not redone since).
    bool isUndone() const { return undone_; }

    void undo(StructureTable& table);
    void redo(StructureTable& table);

    // About how many bytes the change holds: its records, texts, lists and positions (texts that
    // the table shares are counted too).
    qint64 heldBytes() const;

private:
    friend class StructureTable;
    friend class TableRecording;

    // Records that the change put into the table (inserted) or took out of it (removed), at
    // positions given in ascending order as they stand while the records are in the table. The
    // records are held here while they are out of the table.
    struct Presence {
        std::vector<int> positions;
        std::vector<StructRecord> held;
        bool inserted = false;
    };
    // A record's stored fields as they were before (or, after undo, after) the change.
    struct Fields {
        int position = 0;
        StructRecord other;
    };
    // Two whole records that exchanged places.
    struct Exchange {
        int first = 0;
        int second = 0;
    };
    // A record that moved from one position to another, the records between shifting by one.
    struct Move {
        int from = 0;
        int to = 0;
    };
    using Step = std::variant<Presence, Fields, Exchange, Move>;

    // Called by the table while recording, before (edits, removals) or after (insertions) the
    // table changes.
    void noteInserted(int position);
    void noteFieldsBefore(int position, const StructRecord& record);
    void noteRemoved(std::vector<int> positions, std::vector<StructRecord> records);
    void noteExchange(int first, int second);
    void noteMove(int from, int to);

    // Drops edits that changed nothing, so that a change that changed nothing is empty.
    void dropUnchanged(const StructureTable& table, const KindCounters& countersBefore);

    static void apply(StructureTable& table, Step& step, bool forward);

    std::vector<Step> steps_;
    std::optional<KindCounters> otherCounters_;
    bool undone_ = false;
};

// Records the changes made to a table from its construction to finish() as one TableChange.
// A recording started while another one runs on the same table adds to the outer one and finishes
// empty.
class TableRecording {
public:
    explicit TableRecording(StructureTable& table);
    ~TableRecording();
    TableRecording(const TableRecording&) = delete;
    TableRecording& operator=(const TableRecording&) = delete;

    // Stops recording and hands over what was recorded.
    TableChange finish();

private:
    StructureTable& table_;
    TableChange change_;
    KindCounters countersBefore_;
    bool active_ = false;
};

// A copy of the fields of a record that the compilation stores; the template element and the
// output file of the last build are not copied.
StructRecord StoredFieldsCopy(const StructRecord& record);
bool StoredFieldsEqual(const StructRecord& a, const StructRecord& b);

} // namespace vellaro
