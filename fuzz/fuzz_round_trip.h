#pragma once

#include "compilation_reader.h"
#include "compilation_writer.h"
#include "unencodable_texts.h"

#include <QBuffer>
#include <cstdlib>

namespace vellaro::fuzz {

inline QByteArray written(const StructureTable& table) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!WriteCompilation(table, buffer, nullptr))
        std::abort();
    return bytes;
}

inline ReadOutcome readV12(const QByteArray& bytes, StructureTable& table) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const ReadOutcome outcome = ReadCompilationV12(buffer, table);
    // As opening a file does: the references the writer makes become characters again.
    DecodeValueCharacterReferences(table);
    return outcome;
}

// Writing a table and reading it back normalises it (texts cut to 200 characters, fields the
// format does not keep for a kind dropped, details of a duplicate Id moved to the first record
// with that Id). After `passes` such rounds the file must be stable: reading and writing it again
// gives the same bytes. A v1.2 file needs one round; a v1.1 file two, because its duplicate Ids
// carry details of their own that the first round moves onto the first record.
inline void checkStableAfter(const StructureTable& table, int passes) {
    QByteArray bytes = written(table);
    for (int round = 0; round < passes; ++round) {
        StructureTable again;
        if (readV12(bytes, again).status != ReadOutcome::Read)
            std::abort();
        bytes = written(again);
    }
    StructureTable last;
    if (readV12(bytes, last).status != ReadOutcome::Read)
        std::abort();
    if (written(last) != bytes)
        std::abort();
}

} // namespace vellaro::fuzz
