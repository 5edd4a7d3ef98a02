#include "copy_file.h"

#include "regular_file.h"
#include "safe_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace vellaro::cli {

bool CopyFileTo(const QString& from, const QString& to, QString& reason) {
    // Only a regular file is copied, in pieces: a device or a FIFO would never end. Checked
    // before anything is made at the target; the reader checks again on what it opens.
    const int fd = OpenRegularFile(from, &reason);
    if (fd < 0)
        return false;
    ::close(fd);
    const QString folder = QFileInfo(to).absolutePath();
    if (!QDir().mkpath(folder)) {
        reason =
            QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    SafeFileWriter target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        reason = target.errorString();
        return false;
    }
    const bool copied = ReadRegularFileInPieces(
        from,
        [&](QByteArrayView piece) {
            if (target.write(piece.data(), piece.size()) == piece.size())
                return true;
            reason = target.errorString();
            return false;
        },
        &reason);
    if (!copied)
        return false;
    if (!target.commit()) {
        reason = target.errorString();
        return false;
    }
    return true;
}

} // namespace vellaro::cli
