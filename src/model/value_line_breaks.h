#pragma once

#include <QString>

namespace vellaro {

// A value as items store it: every line break (LF, CR or CR LF) as CR LF.
QString ValueWithCrLf(const QString& value);
// The size ValueWithCrLf(value) has, without making it.
qsizetype StoredValueSize(QStringView value);

} // namespace vellaro
