#include "copy_file.h"

#include "regular_file.h"
#include "safe_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vellaro::cli {

namespace {
constexpr qsizetype PieceBytes = 256 * 1024;
} // namespace

bool CopyFileTo(const QString& from, const QString& to, QString& reason) {
    // Only a regular file is copied, in pieces: a device or a FIFO would never end.
    const int fd = OpenRegularFile(from, &reason);
    if (fd < 0)
        return false;
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder)) {
        ::close(fd);
        reason =
            QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    SafeFileWriter target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        ::close(fd);
        reason = target.errorString();
        return false;
    }
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), static_cast<size_t>(piece.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        if (target.write(piece.constData(), got) != got) {
            reason = target.errorString();
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    if (!target.commit()) {
        reason = target.errorString();
        return false;
    }
    return true;
}

} // namespace vellaro::cli
