#pragma once

#include "structure_table.h"

#include <QString>

namespace vellaro::cli {

// What a command-line argument that names a record came to.
struct RecordArgument {
    qint32 id = 0; // 0 when the argument names no single record
    QString error; // why not, listing the candidates with their Ids
};

// Finds the record of the given kind that text names: by its Id, or by a name that exactly one
// such record has. With parentId set, only that record's children count (an item type of one
// page). A name that several records share, or none, is an error naming the candidates.
RecordArgument ResolveRecordArgument(const StructureTable& table, qint32 kind, const QString& text,
                                     qint32 parentId = 0);

} // namespace vellaro::cli
