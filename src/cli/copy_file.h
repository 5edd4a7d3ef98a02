#pragma once

#include <QString>

namespace vellaro::cli {

// Copies a built file out to where it belongs, creating missing folders; the previous file there
// survives a failed write. reason gets the system's words for a failure.
bool CopyFileTo(const QString& from, const QString& to, QString& reason);

} // namespace vellaro::cli
