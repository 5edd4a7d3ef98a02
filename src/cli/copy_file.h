#pragma once

#include <QString>

namespace vellaro::cli {

// Copies a built file to relativePath ('/' between folders) inside folder, creating missing
// folders; the previous file there survives a failed write. Nothing is followed out of folder:
// a symbolic link where the file goes is replaced by the file, and one among the folders below
// folder is refused. reason gets the words for a failure.
bool CopyFileInto(const QString& from, const QString& folder, const QString& relativePath,
                  QString& reason);

// Whether relativePath inside folder is a regular file (not a link) that holds bytes of that
// SHA-256 digest already.
bool HoldsDigest(const QString& folder, const QString& relativePath, const QString& digest);

} // namespace vellaro::cli
