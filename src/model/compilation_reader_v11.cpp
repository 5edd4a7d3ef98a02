/*
 * Reads the v1.1 format, in which each fixed-size record holds one whole structure record. The
 * first record is the header: its name field must contain VLRO, and its attribute list carries the
 * five counters. Each further record is decoded by fixed offsets and appended to the table, where
 * later records look up their item type. No site is reported for a lookup in the secret store, as
 * passwords are taken from the record itself.
 */
#include "compilation_reader.h"
#include "file_record.h"
#include "fixed_record_reader.h"

#include <QtEndian>

namespace vellaro {

namespace {
// The v1.1 layout: one 7204-byte record per structure record.
constexpr int RecordSize = 7204;
// Each field starts where the one before ends: the name at 12 with 255 bytes is followed by the
// kind at 267. Only between the tag, which ends at 7198, and the order at 7200 are two bytes left
// over.
constexpr int IdOffset = 0;
constexpr int ParentIdOffset = 4;
constexpr int TypeIdOffset = 8;
constexpr int NameOffset = 12;
constexpr int NameSize = 255;
constexpr int KindOffset = 267;
constexpr int TemplateOffset = 271;
constexpr int TemplateSize = 512;
constexpr int FtpTargetOffset = 783;
constexpr int FtpTargetSize = 512;
constexpr int FtpUserOffset = 1295;
constexpr int FtpUserSize = 50;
constexpr int FtpPasswordOffset = 1345;
constexpr int FtpPasswordSize = 50;
constexpr int FtpPortOffset = 1395;
constexpr int AttributeIdsOffset = 1399;
constexpr int ValuesOffset = 1443;
constexpr int ValueSize = 500;
constexpr int TagOffset = 6943;
constexpr int TagSize = 255;
constexpr int OrderOffset = 7200;
// Entries 0 to 10 are stored; entry 0 is not used.
constexpr int ListEntries = 11;

// Fields may start at odd offsets, such as the kind at 267; qFromLittleEndian reads unaligned
// addresses too.
qint32 number(const char* record, int offset) {
    return qFromLittleEndian<qint32>(record + offset);
}

QString text(const char* record, int offset, int size) {
    return DecodeTrimmed(record + offset, size);
}

qint32 attributeEntry(const char* record, int k) {
    return number(record, AttributeIdsOffset + 4 * k);
}

StructRecord readRecord(const char* bytes, const StructureTable& table) {
    StructRecord record;
    record.Id = number(bytes, IdOffset);
    record.ParentId = number(bytes, ParentIdOffset);
    record.TypeId = number(bytes, TypeIdOffset);
    record.Kind = number(bytes, KindOffset);
    record.FtpPort = number(bytes, FtpPortOffset);
    record.Order = number(bytes, OrderOffset);
    record.Name = text(bytes, NameOffset, NameSize);
    record.Template = text(bytes, TemplateOffset, TemplateSize);
    record.FtpTarget = text(bytes, FtpTargetOffset, FtpTargetSize);
    record.FtpUser = text(bytes, FtpUserOffset, FtpUserSize);
    record.FtpPassword = text(bytes, FtpPasswordOffset, FtpPasswordSize);
    record.Tag = text(bytes, TagOffset, TagSize);
    // The list ends at the first entry that is not positive: 5, 9, 0, 7 gives the attributes 5 and
    // 9.
    for (int k = 1; k < ListEntries; ++k) {
        const qint32 id = attributeEntry(bytes, k);
        if (id <= 0)
            break;
        record.AttributeIds.append(id);
    }
    // As many values as the item type read before this record has attributes (at most ten).
    const StructRecord* type = table.find(record.TypeId);
    const qsizetype valueCount = type ? std::min<qsizetype>(type->AttributeIds.size(), 10) : 0;
    // Slot 0 is skipped, so value 1 starts at 1443 + 500 = 1943, and value 10 ends at 6943, where
    // the tag begins.
    for (int k = 1; k <= valueCount; ++k)
        record.Values.append(text(bytes, ValuesOffset + ValueSize * k, ValueSize));
    return record;
}
} // namespace

ReadOutcome ReadCompilationV11(QIODevice& device, StructureTable& table) {
    table.ClearStructures();
    ReadOutcome outcome;
    FixedRecordReader records(device, RecordSize);
    const char* header = records.next();
    if (!header || !text(header, NameOffset, NameSize).contains(QLatin1String("VLRO"))) {
        // A missing header is Failed only when the reader reports an error; otherwise it is
        // Unsupported, like a header without the mark.
        const bool failed = !header && records.failed();
        outcome.status = failed ? ReadOutcome::Failed : ReadOutcome::Unsupported;
        outcome.reason = failed ? records.errorString() : QString();
        return outcome;
    }
    table.counters = KindCounters{attributeEntry(header, 1), attributeEntry(header, 2),
                                  attributeEntry(header, 3), attributeEntry(header, 4),
                                  attributeEntry(header, 5)};
    while (const char* bytes = records.next()) {
        if (table.StructureCount() >= MaxStructureRecords) {
            outcome.status = ReadOutcome::Failed;
            outcome.reason = TooManyRecordsReason();
            return outcome;
        }
        // Records must be appended one by one, because readRecord finds types only among those
        // already in the table.
        table.AppendRecord(readRecord(bytes, table));
    }
    // A read error also ends the loop; without this test a partial table would pass as complete.
    if (records.failed()) {
        outcome.status = ReadOutcome::Failed;
        outcome.reason = records.errorString();
    }
    return outcome;
}

} // namespace vellaro
