#include "temp_files.h"

#include <QDir>
#include <QTemporaryFile>

namespace vellaro {

QString MakeTempFileName(QString& tempDir, const QString& extension) {
    tempDir = QDir::tempPath();
    if (tempDir.isEmpty())
        return {};
    QTemporaryFile file(QDir(tempDir).filePath(QStringLiteral("IMGXXXXXX.tmp")));
    // The empty file reserves the name; it stays behind, as earlier outputs do.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName() + extension;
}

} // namespace vellaro
