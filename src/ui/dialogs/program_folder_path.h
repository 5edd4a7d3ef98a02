#pragma once

#include <QString>

namespace vellaro {

// A path below programFolder made relative to it, so that templates kept beside the program
// travel with it; any other path (also one whose folder only begins like programFolder) is
// returned as it is. The comparison is exact and case-sensitive.
QString PathRelativeToProgramFolder(const QString& path, const QString& programFolder);

} // namespace vellaro
