#pragma once

#include <QString>

namespace vellaro {

// A value as items store it: every line break (LF, CR or CR LF) as CR LF.
QString ValueWithCrLf(const QString& value);

} // namespace vellaro
