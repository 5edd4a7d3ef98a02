#include "password_file.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace vellaro::cli {

std::optional<QString> ReadPasswordFile(const QString& path, QString* reason) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        *reason = QStringLiteral("the password file %1 does not exist").arg(path);
        return std::nullopt;
    }
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (info.ownerId() != ::geteuid() || (info.permissions() & others)) {
        *reason = QStringLiteral("the password file %1 must belong to you and be readable by "
                                 "you alone (chmod 600); it was not used")
                      .arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace vellaro::cli
