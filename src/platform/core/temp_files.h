#pragma once

#include <QString>

namespace vellaro {

// Creates a new, unique, empty file "IMGxxxxxx.tmp" in the user's temporary directory and keeps
// it; returns its path with extension appended (".htm" gives "...tmp.htm"), the file to write.
// tempDir receives the directory. The empty text means no name could be had.
QString MakeTempFileName(QString& tempDir, const QString& extension);

} // namespace vellaro
