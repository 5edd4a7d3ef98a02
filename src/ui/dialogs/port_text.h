#pragma once

#include <QString>
#include <optional>

namespace vellaro {

inline constexpr qint32 HighestPort = 65535;

// The FTP port typed into a text box: empty (or blank) means 0, the upload's default; otherwise a
// whole decimal number from 0 to HighestPort. Anything else gives no value.
std::optional<qint32> ParsePortText(const QString& text);

} // namespace vellaro
