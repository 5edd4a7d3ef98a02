#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace vellaro::test {

// A stand-in for the console FTP client: it records its arguments beside itself, echoes its
// standard input (the script) as its output, and keeps running until the file named by
// $VELLARO_FAKE_FTP_RELEASE exists (at most about 20 s), so that tests can look at a run
// while it lasts. Returns the program's path, or an empty text when it could not be written.
inline QString WriteFakeFtpClient(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("fake-ftp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(
        "#!/bin/sh\n"
        "printf '%s\\n' \"$@\" > \"$0.$$.args\"\n"
        "cat\n"
        "n=0\n"
        "while [ -n \"$VELLARO_FAKE_FTP_RELEASE\" ] && [ ! -e \"$VELLARO_FAKE_FTP_RELEASE\" ] "
        "&& [ $n -lt 400 ]; do\n"
        "  sleep 0.05; n=$((n + 1))\n"
        "done\n");
    file.close();
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return path;
}

} // namespace vellaro::test
