#pragma once

#include "structure_table.h"

#include <QIODevice>
#include <QSet>
#include <QString>

namespace vellaro {

// Writes the table and its counters to device as a v1.2 compilation file. Passwords are written
// only for the sites in passwordsInFile (may be null): the other password records carry an empty
// text. Characters that Windows-1252 cannot hold are written in item values as HTML character
// references ("&#x3B1;"), elsewhere as '?'. On a failed write, *reason gets the device's words
// for it.
bool WriteCompilation(const StructureTable& table, QIODevice& device, QString* reason,
                      const QSet<qint32>* passwordsInFile = nullptr);

// The number of bytes WriteCompilation would write for the table (at most that many).
qint64 CompilationFileBytes(const StructureTable& table);
// The file records that hold one value of size characters (an empty value takes one).
qint64 ValueFileRecords(qsizetype size);

// The header text of record 1: the magic word and the five counters.
QString CompilationHeaderText(const KindCounters& counters);

} // namespace vellaro
