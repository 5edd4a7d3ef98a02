#pragma once

#include "structure_table.h"

#include <QString>

namespace vellaro::cli {

// The Site that --site names: by Id, or by a name that exactly one Site has. 0, with the
// reason, when it names none or several.
qint32 ResolveSite(const StructureTable& table, const QString& text, QString* reason);

} // namespace vellaro::cli
