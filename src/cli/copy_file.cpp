#include "copy_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vellaro::cli {

bool CopyFileTo(const QString& from, const QString& to, QString& reason) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return false;
    }
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder)) {
        reason =
            QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QByteArray bytes = source.readAll();
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() ||
        !target.commit()) {
        reason = target.errorString();
        return false;
    }
    return true;
}

} // namespace vellaro::cli
