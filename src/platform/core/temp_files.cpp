#include "temp_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vellaro {

namespace {

const QString ClaimSuffix = QStringLiteral(".lock");

QString folderName() {
    return QStringLiteral("vellaro-") + QString::number(::getuid());
}

// The temporary directory is shared: a folder of our name that someone else made, or a link
// put there, would let them read or replace what we write.
bool isPrivateFolder(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString ProgramTempFolder() {
    const QString base = QDir::tempPath();
    if (base.isEmpty())
        return {};
    const QString folder = QDir(base).filePath(folderName());
    const QByteArray native = QFile::encodeName(folder);
    // Made with its final permissions at once; the temporary directory itself must exist.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(native) ? folder : QString();
}

QString MakeTempFileName(QString& tempDir, const QString& extension) {
    tempDir = QDir::tempPath();
    if (tempDir.isEmpty())
        return {};
    const QString folder = ProgramTempFolder();
    if (folder.isEmpty())
        return {};
    tempDir = folder;
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("IMGXXXXXX.tmp")));
    // The empty file reserves the name; it stays behind, as earlier outputs do, until a later
    // start finds it old.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName() + extension;
}

std::unique_ptr<QLockFile> ClaimTempFolder() {
    const QString folder = ProgramTempFolder();
    if (folder.isEmpty())
        return nullptr;
    auto claim = std::make_unique<QLockFile>(QDir(folder).filePath(
        QStringLiteral("run-%1%2").arg(QCoreApplication::applicationPid()).arg(ClaimSuffix)));
    claim->setStaleLockTime(0);
    if (!claim->tryLock(0))
        return nullptr;
    return claim;
}

int RemoveOldTempFiles(const QDateTime& olderThan) {
    const QString base = QDir::tempPath();
    if (base.isEmpty())
        return 0;
    const QDir folder(QDir(base).filePath(folderName()));
    // Never made by us, or not ours: nothing in it is ours to remove.
    if (!isPrivateFolder(QFile::encodeName(folder.path())))
        return 0;
    const QString ownClaim =
        QStringLiteral("run-%1%2").arg(QCoreApplication::applicationPid()).arg(ClaimSuffix);
    bool othersRunning = false;
    for (const QString& name :
         folder.entryList({QStringLiteral("run-*") + ClaimSuffix}, QDir::Files | QDir::Hidden)) {
        if (name == ownClaim)
            continue;
        // A claim whose run has ended is stale: taking it over tells, and removes it.
        QLockFile claim(folder.filePath(name));
        // Only a run that has ended leaves a stale claim, however old a live one is.
        claim.setStaleLockTime(0);
        if (claim.tryLock(0))
            claim.unlock();
        else
            othersRunning = true;
    }
    int removed = 0;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().endsWith(ClaimSuffix))
            continue;
        if ((!othersRunning || entry.lastModified() < olderThan) && QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace vellaro
