#pragma once

#include <QString>

namespace vellaro {

// Opens a file or a URL with the program the desktop associates with it. A local path is opened
// as a file; a text with a scheme ("https://...") as a URL. False when the desktop has no program
// to start for it (what the started program then makes of it is not known).
bool ShellOpen(const QString& target);

} // namespace vellaro
