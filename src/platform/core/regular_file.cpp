/*
 * Opens files without waiting, refuses what is not a regular file, and reads the rest in pieces or
 * whole. OpenRegularFile supplies the descriptor for ReadRegularFileInPieces, which in turn feeds
 * RegularFileDigest. ReadWholeRegularFile does its own opening and also reports the kind of
 * failure, the owner and the mode. A caller of OpenRegularFile must close the descriptor; the two
 * reading functions close theirs before they return.
 */
#include "regular_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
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
    // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps a terminal
    // opened by this name from becoming the controlling one.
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
        // A signal interrupted the call before it read anything, so the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            if (reason)
                *reason = systemReason(path, error);
            return false;
        }
        if (got == 0)
            break;
        // The view points into piece, which the next read overwrites, so take must copy whatever
        // it wants to keep. A refusal leaves reason untouched.
        if (!take(QByteArrayView(piece.constData(), static_cast<qsizetype>(got)))) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

QString TooLargeText(qint64 maxBytes) {
    constexpr qint64 MiB = qint64(1) << 20;
    constexpr qint64 KiB = qint64(1) << 10;
    // The largest unit that divides the limit evenly is used: 4194304 gives "4 MiB", 65536 gives
    // "64 KiB" and 1536 gives "1536 bytes".
    const QString limit = maxBytes % MiB == 0   ? QStringLiteral("%1 MiB").arg(maxBytes / MiB)
                          : maxBytes % KiB == 0 ? QStringLiteral("%1 KiB").arg(maxBytes / KiB)
                                                : QStringLiteral("%1 bytes").arg(maxBytes);
    return QStringLiteral("The file is larger than %1, the most it may hold.").arg(limit);
}

WholeFile ReadWholeRegularFile(const QString& path, qint64 maxBytes) {
    WholeFile file;
    // Drops what was read so far, so a failed result never carries part of a file. Owner and mode
    // stay if they were already set.
    const auto fail = [&file](ReadFailure failure, const QString& reason) {
        file.bytes.clear();
        file.failure = failure;
        file.reason = reason;
        return file;
    };
    const auto failSystem = [&fail](int error) {
        return fail(error == ENOENT ? ReadFailure::Missing : ReadFailure::System,
                    QString::fromLocal8Bit(std::strerror(error)));
    };
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return failSystem(ENOENT);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failSystem(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failSystem(error);
    }
    // Set before the type and size checks, so a refusal by either still tells the owner and mode.
    file.ownerId = info.st_uid;
    // The mask keeps the permission, set-user-ID, set-group-ID and sticky bits and drops the file
    // type.
    file.mode = info.st_mode & 07777;
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(ReadFailure::NotRegular, NotRegularFileText());
    }
    if (info.st_size > maxBytes) {
        ::close(fd);
        return fail(ReadFailure::TooLarge, TooLargeText(maxBytes));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The size may change while the file is read; one byte more than the limit tells.
    file.bytes.resize(static_cast<qsizetype>(std::min<qint64>(info.st_size + 1, maxBytes + 1)));
    qsizetype filled = 0;
    // For an unchanged file the spare byte leaves room for the read that returns 0, so the buffer
    // need not grow. With a limit of 100 and a size of 40 it starts at 41 bytes; if the file has
    // grown and fills them, it is enlarged to 101, and filling those too means the file is over
    // the limit.
    for (;;) {
        if (filled == file.bytes.size()) {
            if (filled > maxBytes) {
                ::close(fd);
                return fail(ReadFailure::TooLarge, TooLargeText(maxBytes));
            }
            file.bytes.resize(std::min<qsizetype>(filled + PieceBytes, maxBytes + 1));
        }
        const ssize_t got =
            ::read(fd, file.bytes.data() + filled, static_cast<size_t>(file.bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return failSystem(error);
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    if (filled > maxBytes)
        return fail(ReadFailure::TooLarge, TooLargeText(maxBytes));
    // Cuts off the part of the buffer that no read filled, at least the spare byte.
    file.bytes.truncate(filled);
    return file;
}

std::optional<QString> RegularFileDigest(const QString& path, QString* reason) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The callback never refuses a piece, so false here means that opening or reading failed and
    // the reason is already set.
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
