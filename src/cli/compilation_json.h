#pragma once

#include "structure_table.h"

#include <QString>

namespace vellaro::cli {

// The compilation as one JSON object: the counters, then the records in table order, keys in
// a fixed order. Passwords appear only as "hasPassword".
QString CompilationJson(const StructureTable& table);

} // namespace vellaro::cli
