/*
 * Records changes to a structure table as a list of steps and replays them backwards or forwards.
 * The table reports each insertion, removal, field edit, exchange and move while a TableRecording
 * is attached, and finish() detaches it and hands over the collected TableChange. A step holds
 * whatever state is currently not in the table, so undo and redo trade contents with the table
 * instead of copying them. Positions in a step are valid only for the table as it stood at that
 * step, which is why the order of steps matters.
 */
#include "table_change.h"

#include "structure_table.h"

#include <algorithm>
#include <utility>

namespace vellaro {

namespace {

// The fields of a record in their order. A field added to StructRecord changes its size, and this
// then trips: the new field must be copied and compared below.
struct RecordLayout {
    qint32 Id, ParentId, TypeId;
    QString Name;
    qint32 Kind;
    QString Template, FtpTarget, FtpUser, FtpPassword;
    qint32 FtpPort;
    QList<qint32> AttributeIds;
    QStringList Values;
    QString Tag;
    QMap<qint32, QString> Settings;
    // Element and OutputFile count towards the size but are not stored fields, so the copy and
    // comparison below leave them out.
    std::unique_ptr<RecordElement> Element;
    QString OutputFile;
    qint32 Order;
};
static_assert(sizeof(StructRecord) == sizeof(RecordLayout),
              "StructRecord changed: update StoredFieldsCopy and StoredFieldsEqual");

// Counts the characters in use, not spare capacity: five QChars make 10 bytes.
qint64 textBytes(const QString& text) {
    return text.size() * qint64(sizeof(QChar));
}

// An estimate of the struct plus the contents it refers to. Qt containers share data implicitly,
// so text shared with another record is still counted in full.
qint64 recordBytes(const StructRecord& r) {
    qint64 bytes = sizeof(StructRecord);
    for (const QString* text :
         {&r.Name, &r.Template, &r.FtpTarget, &r.FtpUser, &r.FtpPassword, &r.Tag, &r.OutputFile})
        bytes += textBytes(*text);
    bytes += r.AttributeIds.size() * qint64(sizeof(qint32));
    for (const QString& value : r.Values)
        bytes += sizeof(QString) + textBytes(value);
    for (const QString& setting : r.Settings)
        bytes += sizeof(qint32) + sizeof(QString) + textBytes(setting);
    return bytes;
}

} // namespace

// Copied field by field because the unique_ptr in Element makes the record non-copyable. Element
// and OutputFile stay empty in the copy.
StructRecord StoredFieldsCopy(const StructRecord& r) {
    StructRecord copy;
    copy.Id = r.Id;
    copy.ParentId = r.ParentId;
    copy.TypeId = r.TypeId;
    copy.Name = r.Name;
    copy.Kind = r.Kind;
    copy.Template = r.Template;
    copy.FtpTarget = r.FtpTarget;
    copy.FtpUser = r.FtpUser;
    copy.FtpPassword = r.FtpPassword;
    copy.FtpPort = r.FtpPort;
    copy.AttributeIds = r.AttributeIds;
    copy.Values = r.Values;
    copy.Tag = r.Tag;
    copy.Settings = r.Settings;
    copy.Order = r.Order;
    return copy;
}

bool StoredFieldsEqual(const StructRecord& a, const StructRecord& b) {
    return a.Id == b.Id && a.ParentId == b.ParentId && a.TypeId == b.TypeId && a.Name == b.Name &&
           a.Kind == b.Kind && a.Template == b.Template && a.FtpTarget == b.FtpTarget &&
           a.FtpUser == b.FtpUser && a.FtpPassword == b.FtpPassword && a.FtpPort == b.FtpPort &&
           a.AttributeIds == b.AttributeIds && a.Values == b.Values && a.Tag == b.Tag &&
           a.Settings == b.Settings && a.Order == b.Order;
}

TableChange::~TableChange() = default;

// Appends at 6, 7 and 8 become one step with three positions, which undo can take out in a single
// pass. No records are stored yet, since they are in the table.
void TableChange::noteInserted(int position) {
    // Records appended one after another form one step.
    if (!steps_.empty()) {
        if (auto* last = std::get_if<Presence>(&steps_.back());
            last && last->inserted && !last->positions.empty() &&
            last->positions.back() + 1 == position) {
            last->positions.push_back(position);
            return;
        }
    }
    Presence step;
    step.inserted = true;
    step.positions.push_back(position);
    steps_.emplace_back(std::move(step));
}

// Only the latest step is checked: edits to positions 3, 3 and 4 make two steps, while 3, 4 and 3
// make three.
void TableChange::noteFieldsBefore(int position, const StructRecord& record) {
    // A record edited again with nothing else in between already has its earlier state here.
    if (!steps_.empty())
        if (const auto* last = std::get_if<Fields>(&steps_.back());
            last && last->position == position)
            return;
    steps_.emplace_back(Fields{position, StoredFieldsCopy(record)});
}

// The records arrive by value and are moved in, so the step owns them, template elements included,
// until they are put back.
void TableChange::noteRemoved(std::vector<int> positions, std::vector<StructRecord> records) {
    if (positions.empty())
        return;
    Presence step;
    step.positions = std::move(positions);
    step.held = std::move(records);
    steps_.emplace_back(std::move(step));
}

void TableChange::noteExchange(int first, int second) {
    steps_.emplace_back(Exchange{first, second});
}

void TableChange::noteMove(int from, int to) {
    steps_.emplace_back(Move{from, to});
}

void TableChange::dropUnchanged(const StructureTable& table, const KindCounters& countersBefore) {
    // Counters are kept only if they differ, so undo and redo leave them alone otherwise.
    if (table.counters != countersBefore)
        otherCounters_ = countersBefore;
    // Positions after a record was inserted, removed or moved no longer name the same record,
    // so only a change made of edits alone is compared with the table.
    const bool onlyEdits = std::all_of(steps_.begin(), steps_.end(), [](const Step& step) {
        return std::holds_alternative<Fields>(step);
    });
    if (!onlyEdits)
        return;
    std::erase_if(steps_, [&table](const Step& step) {
        const Fields& edit = std::get<Fields>(step);
        return StoredFieldsEqual(edit.other, table.record(edit.position));
    });
}

// The table must have no recording attached, because SwapRecords and moveRecord would report these
// replays as new steps.
void TableChange::apply(StructureTable& table, Step& step, bool forward) {
    if (auto* presence = std::get_if<Presence>(&step)) {
        // Forward puts back what the change inserted, or takes out what it removed.
        if (presence->inserted == forward)
            table.putRecords(presence->positions, presence->held);
        else
            presence->held = table.takeRecords(presence->positions);
    } else if (auto* fields = std::get_if<Fields>(&step)) {
        // The swap leaves the state just replaced in the step, ready for the opposite direction.
        table.swapStoredFields(fields->position, fields->other);
    } else if (const auto* exchange = std::get_if<Exchange>(&step)) {
        // An exchange is its own inverse, so direction does not matter.
        table.SwapRecords(exchange->first, exchange->second);
    } else if (const auto* move = std::get_if<Move>(&step)) {
        if (forward)
            table.moveRecord(move->from, move->to);
        else
            table.moveRecord(move->to, move->from);
    }
}

void TableChange::undo(StructureTable& table) {
    Q_ASSERT(!table.recording_);
    if (undone_)
        return;
    // Later steps must go first. If a record was appended at 6 and then moved to 2, undo moves it
    // from 2 back to 6 before taking out position 6.
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
        apply(table, *step, false);
    // After the swap otherCounters_ holds the values from after the change, which redo swaps in
    // again.
    if (otherCounters_)
        std::swap(table.counters, *otherCounters_);
    undone_ = true;
}

// Does nothing unless the change is currently undone, so undo and redo can only alternate.
void TableChange::redo(StructureTable& table) {
    Q_ASSERT(!table.recording_);
    if (!undone_)
        return;
    for (Step& step : steps_)
        apply(table, step, true);
    if (otherCounters_)
        std::swap(table.counters, *otherCounters_);
    undone_ = false;
}

qint64 TableChange::heldBytes() const {
    // This covers the inline part of each step, including a Fields step's whole record struct.
    qint64 bytes = sizeof(TableChange) + qint64(steps_.capacity() * sizeof(Step));
    for (const Step& step : steps_) {
        if (const auto* presence = std::get_if<Presence>(&step)) {
            bytes += qint64(presence->positions.capacity() * sizeof(int));
            // Adds only the unused slots, because recordBytes below includes the struct of each
            // held record. With capacity 4 and three records, one slot is added here.
            bytes += qint64(presence->held.capacity() * sizeof(StructRecord)) -
                     qint64(presence->held.size() * sizeof(StructRecord));
            for (const StructRecord& record : presence->held)
                bytes += recordBytes(record);
        } else if (const auto* fields = std::get_if<Fields>(&step)) {
            // The struct is already inside the step counted above, so only its contents are added.
            bytes += recordBytes(fields->other) - qint64(sizeof(StructRecord));
        }
    }
    return bytes;
}

// A recording started while another runs stays inactive, and the outer one goes on collecting the
// steps. An active one must stay at its address, since the table points to its change_.
TableRecording::TableRecording(StructureTable& table)
    : table_(table), countersBefore_(table.counters) {
    if (table_.recording_)
        return;
    table_.recording_ = &change_;
    active_ = true;
}

// Without finish() the collected steps are discarded, but the edits remain in the table.
TableRecording::~TableRecording() {
    if (active_)
        table_.recording_ = nullptr;
}

// An inactive recording, or a second call, gives an empty change.
TableChange TableRecording::finish() {
    if (!active_)
        return {};
    table_.recording_ = nullptr;
    active_ = false;
    change_.dropUnchanged(table_, countersBefore_);
    return std::move(change_);
}

} // namespace vellaro
