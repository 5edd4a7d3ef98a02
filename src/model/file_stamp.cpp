/*
 * Asks the system for a file's size, modification time and identity; a failed query gives the
 * default stamp, with exists false.
 */
#include "file_stamp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vellaro {

FileStamp FileStamp::of(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // The device number is shifted above the inode's low 40 bits, then both are combined.
    return {true, static_cast<qint64>(status.st_size),
            static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            (static_cast<quint64>(status.st_dev) << 40) ^ static_cast<quint64>(status.st_ino)};
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Milliseconds scaled to nanoseconds; identity stays 0.
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch() * 1000000, 0};
#endif
}

} // namespace vellaro
