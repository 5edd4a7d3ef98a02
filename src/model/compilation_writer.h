#pragma once

#include "structure_table.h"

#include <QIODevice>
#include <QString>

namespace vellaro {

// Writes the table and its counters to device as a v1.2 compilation file. Passwords are never
// written: their records carry an empty text. Characters that Windows-1252 cannot hold are
// written in item values as HTML character references ("&#x3B1;"), elsewhere as '?'. On a failed
// write, *reason gets the device's words for it.
bool WriteCompilation(const StructureTable& table, QIODevice& device, QString* reason);

// The header text of record 1: the magic word and the five counters.
QString CompilationHeaderText(const KindCounters& counters);

} // namespace vellaro
