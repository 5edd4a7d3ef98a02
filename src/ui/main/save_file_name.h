#pragma once

#include <QString>

namespace vellaro {

// A name typed without an extension gets ".vl", so that the file shows in the Open dialog.
QString WithCompilationExtension(const QString& path);

// Whether saving to path would replace an existing file other than ownFile, the file the
// compilation was last read from or written to (empty for none).
bool ReplacesAnotherFile(const QString& path, const QString& ownFile);

} // namespace vellaro
