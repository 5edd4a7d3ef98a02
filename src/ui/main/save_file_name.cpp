#include "save_file_name.h"

#include <QFileInfo>

namespace vellaro {

QString WithCompilationExtension(const QString& path) {
    const QFileInfo info(path);
    if (info.fileName().isEmpty() || !info.suffix().isEmpty())
        return path;
    // "name." has no extension either; it becomes "name.vl", not "name..vl".
    return path.endsWith(QLatin1Char('.')) ? path + QStringLiteral("vl")
                                           : path + QStringLiteral(".vl");
}

bool ReplacesAnotherFile(const QString& path, const QString& ownFile) {
    const QFileInfo target(path);
    if (!target.exists())
        return false;
    if (ownFile.isEmpty())
        return true;
    // Canonical paths, so that a link or a relative name of the own file asks nothing.
    const QString own = QFileInfo(ownFile).canonicalFilePath();
    return own.isEmpty() || target.canonicalFilePath() != own;
}

} // namespace vellaro
