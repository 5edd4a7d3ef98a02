#pragma once

#include <QByteArray>
#include <QFile>

namespace vellaro::bench {

// Resident memory of this process in KiB (0 where /proc is not there).
inline qint64 ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace vellaro::bench
