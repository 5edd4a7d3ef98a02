#include "copy_file.h"

#include "safe_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (source.error() != QFileDevice::NoError) {
        reason = source.errorString();
        return false;
    }
    return WriteFileSafely(to, bytes, &reason);
}

} // namespace vellaro::cli
