#pragma once

#include <QString>

namespace vellaro {

// Opens a file or a URL with the program the desktop associates with it; the outcome is not
// reported. A local path is opened as a file; a text with a scheme ("https://...") as a URL.
void ShellOpen(const QString& target);

} // namespace vellaro
