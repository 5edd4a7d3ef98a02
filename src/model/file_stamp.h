#pragma once

#include <QString>
#include <QtGlobal>

namespace vellaro {

// What a file looked like on disk when we last read or wrote it. A different size or
// modification time means another program wrote it since; a different file identity means it
// was replaced, as every save through a temporary file and a rename does, which tells two saves
// apart even when they fall into the same tick of the file system's clock.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch
    quint64 identity = 0;  // device and inode where the system has them

    static FileStamp of(const QString& path);
    bool operator==(const FileStamp&) const = default;
};

} // namespace vellaro
