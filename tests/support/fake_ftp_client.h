#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>

namespace vellaro::test {

// A stand-in for the console FTP client: it records its session and then its arguments beside
// itself (see FakeFtpRuns), echoes its standard input (the script) as its output, and keeps running
// until the file named by $VELLARO_FAKE_FTP_RELEASE exists (at most about 20 s), so that tests can
// look at a run while it lasts. Returns the program's path, or an empty text when it could not be
// written.
inline QString WriteFakeFtpClient(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("fake-ftp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(
        "#!/bin/sh\n"
        "awk '{print $6}' /proc/$$/stat > \"$0.$$.session\"\n"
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

// One start of the stand-in: its process, the session it ran in and its arguments.
struct FakeFtpRun {
    qint64 pid = 0;
    qint64 session = 0;
    QStringList arguments;
};

inline QList<FakeFtpRun> FakeFtpRuns(const QString& folder) {
    QList<FakeFtpRun> runs;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("fake-ftp.*.args")}, QDir::Files)) {
        FakeFtpRun run;
        run.pid = name.section(u'.', 1, 1).toLongLong();
        QFile session(dir.filePath(QStringLiteral("fake-ftp.%1.session").arg(run.pid)));
        if (session.open(QIODevice::ReadOnly))
            run.session = session.readAll().trimmed().toLongLong();
        QFile arguments(dir.filePath(name));
        if (arguments.open(QIODevice::ReadOnly))
            run.arguments = QString::fromUtf8(arguments.readAll()).split(u'\n', Qt::SkipEmptyParts);
        runs.append(run);
    }
    return runs;
}

inline bool ProcessIsRunning(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The files under folder whose bytes contain text.
inline QStringList FilesHolding(const QString& folder, const QByteArray& text) {
    QStringList holding;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            holding.append(file.fileName());
    }
    return holding;
}

} // namespace vellaro::test
