#include "code_page.h"
#include "compilation_reader.h"
#include "file_record.h"
#include "fixed_record_reader.h"
#include "record_groups.h"
#include "text_arena.h"
#include "text_helpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vellaro {

namespace {
const QString OverflowReason = QStringLiteral("Overflow");

// Checks record 1 and takes the counters from it.
ReadOutcome::Status readHeader(const FileRecord& header, KindCounters& counters) {
    if (header.Id > FileFormatVersion)
        return ReadOutcome::Unsupported;
    const QString text = DecodeWindows1252(header.Text);
    if (!TrimSpaces(GetToken(text, QStringLiteral(","), 1)).contains(QLatin1String("VLRO")))
        return ReadOutcome::Unsupported;
    qint32 values[5];
    for (int field = 0; field < 5; ++field) {
        bool overflow = false;
        values[field] = LeadingInteger(GetToken(text, QStringLiteral(","), field + 2), &overflow);
        if (overflow)
            return ReadOutcome::Failed;
    }
    counters = KindCounters{values[0], values[1], values[2], values[3], values[4]};
    return ReadOutcome::Read;
}

class V12Reader {
public:
    V12Reader(StructureTable& table, qsizetype expectedChars)
        : table_(table), arena_(expectedChars) {}

    void add(const FileRecord& file) {
        if (IsStoredKind(file.Code)) {
            startRecord(file);
            return;
        }
        if (file.Code < CodeAttributeId || file.Code > CodeSetting)
            return;
        const int position = positionOf(file.Id);
        if (position == 0)
            return;
        StructRecord& record = table_.edit(position);
        switch (file.Code) {
        case CodeAttributeId:
            record.AttributeIds.append(file.Number);
            break;
        case CodeValue:
            addValuePiece(position, record, file);
            break;
        case CodeFtpPassword:
            record.FtpPassword = trimmedText(file);
            passwordInStore_[position] = record.FtpPassword.isEmpty();
            break;
        case CodeFtpPort:
            record.FtpPort = file.Number;
            break;
        case CodeSetting:
            // An empty value is no setting, as the writer sees it.
            if (const QString value = trimmedText(file); value.isEmpty())
                record.Settings.remove(file.Number);
            else
                record.Settings.insert(file.Number, value);
            break;
        default:
            record.*TextFieldOfCode(file.Code) = trimmedText(file);
            break;
        }
    }

    void finish(ReadOutcome& outcome) {
        for (int p = 1; p < static_cast<int>(passwordInStore_.size()); ++p)
            if (passwordInStore_[p] && table_.record(p).Kind == StructKind::Site)
                outcome.storedPasswordSites.append(p);
        outcome.valuesMayHoldReferences = valuesHoldAmpersand_;
    }

private:
    QString trimmedText(const FileRecord& record) {
        return arena_.decodeTrimmed(record.Text.constData(), record.Text.size());
    }

    // The records of one structure record follow each other, so most lookups ask for the Id the
    // last one asked for. Appending a record can change what an Id finds, and forgets it.
    int positionOf(qint32 id) {
        if (id != lastLookedUpId_ || lastLookedUpId_ == 0) {
            lastLookedUpId_ = id;
            lastLookedUpPosition_ = table_.FindRecord(id);
        }
        return lastLookedUpPosition_;
    }

    // A value is the trimmed concatenation of its records, so spaces at the borders between
    // them survive. Each value is kept trimmed as it grows, without the 200-character records
    // ever being held whole; the spaces cut from the end of the last value of each record are
    // counted, and put back should a further record of that value follow.
    void addValuePiece(int position, StructRecord& record, const FileRecord& file) {
        const char* bytes = file.Text.constData();
        const qsizetype size = file.Text.size();
        qsizetype end = size;
        while (end > 0 && bytes[end - 1] == ' ')
            --end;
        if (!valuesHoldAmpersand_ && end > 0 && std::memchr(bytes, '&', std::size_t(end)))
            valuesHoldAmpersand_ = true;
        int& trailing = trailingSpaces_[position];
        if (file.Continued == 0) {
            // Items of one type come in runs with as many values each; the list gets its room
            // once instead of growing value by value.
            if (record.Values.isEmpty())
                record.Values.reserve(std::max<qsizetype>(valuesOfLastRecord_, 1));
            record.Values.append(arena_.decodeTrimmed(bytes, end));
            trailing = end > 0 ? static_cast<int>(size - end) : 0;
            return;
        }
        if (record.Values.isEmpty())
            return;
        QString& value = record.Values.last();
        if (end == 0) {
            // All spaces: inside the value only if something follows.
            if (!value.isEmpty())
                trailing += static_cast<int>(size);
            return;
        }
        value = value.isEmpty() ? arena_.decodeTrimmed(bytes, end)
                                : arena_.appendDecoded(value, trailing, bytes, end);
        trailing = static_cast<int>(size - end);
    }

    void startRecord(const FileRecord& file) {
        if (const int last = table_.StructureCount(); last > 0)
            if (const qsizetype values = table_.record(last).Values.size(); values > 0)
                valuesOfLastRecord_ = values;
        StructRecord record;
        record.Kind = file.Code;
        record.Id = file.Id;
        record.ParentId = file.Code == StructKind::Compilation ? 0 : file.ParentId;
        record.Name = trimmedText(file);
        record.Order = file.Order;
        if (file.Code == StructKind::Item)
            record.TypeId = file.Number;
        const int position = table_.AppendRecord(std::move(record));
        // Ids mostly rise through a file: one above all before is this record's own, and the
        // records that follow it ask for it without a lookup.
        if (file.Id > highestId_) {
            highestId_ = file.Id;
            lastLookedUpId_ = file.Id;
            lastLookedUpPosition_ = position;
        } else {
            lastLookedUpId_ = 0;
        }
        passwordInStore_.push_back(false);
        trailingSpaces_.push_back(0);
    }

    StructureTable& table_;
    TextArena arena_;
    // Per position: whether the last password record of that record was empty.
    std::vector<bool> passwordInStore_{false};
    // Per position: the spaces cut from the end of its last value so far.
    std::vector<int> trailingSpaces_{0};
    qsizetype valuesOfLastRecord_ = 0;
    bool valuesHoldAmpersand_ = false;
    qint32 lastLookedUpId_ = 0;
    qint32 highestId_ = 0;
    int lastLookedUpPosition_ = 0;
};
} // namespace

QString TooManyRecordsReason() {
    return FormatText(QStringLiteral("The file holds more than %% records, more than any "
                                     "compilation does."),
                      {MaxStructureRecords});
}

QString LimitBytesText(qint64 bytes) {
    if (bytes % (qint64(1) << 20) == 0)
        return FormatText(QStringLiteral("%% MiB"), {QString::number(bytes >> 20)});
    return FormatText(QStringLiteral("%% bytes"), {QString::number(bytes)});
}

QString CompilationLimitProblem(qint64 bytes, qint64 records, const CompilationLimits& limits) {
    if (records > limits.records)
        return FormatText(QStringLiteral("The compilation would hold more than %% records, more "
                                         "than any compilation does."),
                          {limits.records});
    if (bytes > limits.bytes)
        return FormatText(QStringLiteral("The compilation would be larger than %%, more than any "
                                         "compilation is."),
                          {LimitBytesText(limits.bytes)});
    return QString();
}

ReadOutcome ReadCompilationV12(QIODevice& device, StructureTable& table) {
    table.ClearStructures();
    ReadOutcome outcome;
    FixedRecordReader records(device, FileRecordSize);
    const char* bytes = records.next();
    if (!bytes) {
        outcome.status = records.failed() ? ReadOutcome::Failed : ReadOutcome::Unsupported;
        outcome.reason = records.failed() ? records.errorString() : QString();
        return outcome;
    }
    outcome.status = readHeader(ParseFileRecord(bytes), table.counters);
    if (outcome.status == ReadOutcome::Failed)
        outcome.reason = OverflowReason;
    if (outcome.status != ReadOutcome::Read)
        return outcome;

    // Every record takes at least one file record and holds at most one record's text, so the
    // file's size bounds the table and its texts.
    qint64 fileRecords = 0;
    if (const qint64 size = device.size(); size > 0 && !device.isSequential())
        fileRecords = size / FileRecordSize;
    table.ReserveRecords(static_cast<int>(std::min<qint64>(fileRecords, MaxStructureRecords)));
    V12Reader reader(table, fileRecords * FileTextSize);
    while ((bytes = records.next())) {
        const FileRecord record = ParseFileRecord(bytes);
        if (IsStoredKind(record.Code) && table.StructureCount() >= MaxStructureRecords) {
            reader.finish(outcome);
            outcome.status = ReadOutcome::Failed;
            outcome.reason = TooManyRecordsReason();
            return outcome;
        }
        reader.add(record);
    }
    reader.finish(outcome);
    if (records.failed()) {
        outcome.status = ReadOutcome::Failed;
        outcome.reason = records.errorString();
    }
    return outcome;
}

} // namespace vellaro
