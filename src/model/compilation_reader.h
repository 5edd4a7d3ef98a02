#pragma once

#include "structure_table.h"

#include <QIODevice>
#include <QList>
#include <QString>

namespace vellaro {

// What reading a compilation from a device came to.
struct ReadOutcome {
    enum Status {
        Read,        // the whole data was read
        Unsupported, // the header test failed: not a compilation of a version we know
        Failed,      // a read error or a header number outside the 32-bit range
    };
    Status status = Read;
    // The reason of a Failed read, in the system's words.
    QString reason;
    // Positions of the Sites whose password record was empty: their password, if any, is in
    // the secret store.
    QList<int> storedPasswordSites;
    // False when no value holds an '&', so that none can hold a character reference.
    bool valuesMayHoldReferences = true;
};

// Limits no real compilation reaches, so that a hostile or damaged file ends with a message
// instead of taking all memory: the file's size and the number of structure records.
inline constexpr qint64 MaxCompilationBytes = qint64(1) << 30;
inline constexpr int MaxStructureRecords = 1000000;
// The reason a read stops at the record limit.
QString TooManyRecordsReason();

// The limits above as one value, so that what writes a compilation can be tried with small ones.
struct CompilationLimits {
    qint64 bytes = MaxCompilationBytes;
    int records = MaxStructureRecords;
};
// "1024 MiB", or a number of bytes for a limit that is no whole number of MiB.
QString LimitBytesText(qint64 bytes);
// Why a compilation of that many bytes and records would be refused by the readers, in words;
// empty when it would not.
QString CompilationLimitProblem(qint64 bytes, qint64 records, const CompilationLimits& limits);

// Both readers empty the table first and append the records in file order; the counters are
// set only once the header passed. After a failure the records read so far stay.
ReadOutcome ReadCompilationV12(QIODevice& device, StructureTable& table);
ReadOutcome ReadCompilationV11(QIODevice& device, StructureTable& table);

} // namespace vellaro
