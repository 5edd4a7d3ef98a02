#include "regular_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellaro {

namespace {
constexpr qsizetype PieceBytes = 256 * 1024;

QString systemReason(const QString& path, int error) {
    return QStringLiteral("Cannot read %1: %2")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}
} // namespace

QString NotRegularFileText() {
    return QStringLiteral("Not a regular file.");
}

int OpenRegularFile(const QString& path, QString* reason) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (reason)
            *reason = systemReason(path, errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        const bool regular = S_ISREG(info.st_mode);
        ::close(fd);
        if (reason)
            *reason = regular ? systemReason(path, error) : NotRegularFileText();
        return -1;
    }
    // Regular files never block; the flag only mattered for opening.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFileInPieces(const QString& path, const std::function<bool(QByteArrayView)>& take,
                             QString* reason) {
    const int fd = OpenRegularFile(path, reason);
    if (fd < 0)
        return false;
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), static_cast<size_t>(piece.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            if (reason)
                *reason = systemReason(path, error);
            return false;
        }
        if (got == 0)
            break;
        if (!take(QByteArrayView(piece.constData(), static_cast<qsizetype>(got)))) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

std::optional<QString> RegularFileDigest(const QString& path, QString* reason) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool read = ReadRegularFileInPieces(
        path,
        [&hash](QByteArrayView piece) {
            hash.addData(piece);
            return true;
        },
        reason);
    if (!read)
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace vellaro
