#include "password_file.h"

#include "regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vellaro::cli {

namespace {
// A password is one line; anything near this is not a password file.
constexpr qint64 MaxPasswordFileBytes = qint64(64) << 10;
} // namespace

std::optional<QString> ReadPasswordFile(const QString& path, QString* reason) {
    // Owner and access are checked on what was read, so a name swapped in between changes
    // nothing; a password that failed the check is dropped unused.
    const WholeFile file = ReadWholeRegularFile(path, MaxPasswordFileBytes);
    if (file.failure == ReadFailure::Missing) {
        *reason = QStringLiteral("the password file %1 does not exist").arg(path);
        return std::nullopt;
    }
    if (!file.read()) {
        *reason = QStringLiteral("cannot read the password file %1: %2").arg(path, file.reason);
        return std::nullopt;
    }
    constexpr uint others = S_IRWXG | S_IRWXO;
    if (file.ownerId != ::geteuid() || (file.mode & others)) {
        *reason = QStringLiteral("the password file %1 must belong to you and be readable by "
                                 "you alone (chmod 600); it was not used")
                      .arg(path);
        return std::nullopt;
    }
    QByteArray line = file.bytes.left(file.bytes.indexOf('\n') < 0 ? file.bytes.size()
                                                                   : file.bytes.indexOf('\n'));
    while (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace vellaro::cli
