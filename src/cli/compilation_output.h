#pragma once

#include "compilation_write_guard.h"
#include "secret_store.h"
#include "structure_table.h"

#include <QSet>
#include <QString>

namespace vellaro::cli {

// Writes the table to the guarded path as the program's Save does: the passwords are placed
// first (those the file held stay in it when no secret service can keep them, and the user is
// told so before anything is written), then the file is replaced while it is still as the
// command found it. Returns the exit status; messages go to standard error.
int WriteCompilationOutput(CompilationWriteGuard& guard, const StructureTable& table,
                           const QString& path, SecretStore& secrets,
                           const QSet<qint32>& passwordsInFile);

} // namespace vellaro::cli
