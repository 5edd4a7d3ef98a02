/*
 * Resolves a path by testing existence, so folders match as well as files; empty input and
 * absolute paths come back unchanged at once.
 */
#include "relative_paths.h"

#include <QDir>
#include <QFileInfo>

namespace vellaro {

QString LocateRelativePath(const QString& path, const QString& compilationFolder) {
    if (path.isEmpty() || compilationFolder.isEmpty() || QDir::isAbsolutePath(path) ||
        QFileInfo::exists(path))
        return path;
    const QString beside = QDir(compilationFolder).filePath(path);
    return QFileInfo::exists(beside) ? beside : path;
}

} // namespace vellaro
