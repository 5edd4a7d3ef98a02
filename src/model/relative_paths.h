#pragma once

#include <QString>

namespace vellaro {

// Where a template or static files folder named by path is read from. A relative path names a
// file in the current folder first, so files that build there build as before; when nothing of
// that name is there, it names the file in compilationFolder (the folder of the compilation
// file), so a compilation opened from anywhere finds what lies beside it. Otherwise the path is
// returned as it is, so a message about it names what the user wrote.
QString LocateRelativePath(const QString& path, const QString& compilationFolder);

} // namespace vellaro
