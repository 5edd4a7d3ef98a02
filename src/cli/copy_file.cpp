/*
 * Puts files into an output folder so that a reader finds either the old file or the whole new
 * one. Single copies go through SafeFileWriter, while OutputFolder writes a temporary file and
 * renames it, leaving the sync to one call at the end. Both make the missing folders with the same
 * helper, which refuses links below the output folder. HoldsDigest answers whether a file already
 * has the wanted content.
 */
#include "copy_file.h"

#include "regular_file.h"
#include "safe_file_writer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellaro::cli {

namespace {

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes the folders of relativePath below folder that are missing, one at a time and without
// following any link, so that nothing is written outside folder through a link placed in it.
bool makeFoldersWithin(const QString& folder, const QString& relativePath, QString& reason) {
    // The folder itself is the user's choice, links and all.
    if (!QDir().mkpath(folder)) {
        reason =
            QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QStringList parts = relativePath.split(u'/', Qt::SkipEmptyParts);
    QString path = folder;
    // The last part is the file's own name and is left out: a/b/c.html makes a and a/b, while
    // index.html makes nothing.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += u'/' + parts.at(i);
        const QByteArray name = QFile::encodeName(path);
        // lstat describes a link itself, where stat would describe the folder behind it and hide
        // the link from the check below.
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0) {
            // Only a missing entry is created; any other error, such as a denied search, ends the
            // call. The mode 0777 is narrowed by the process's umask.
            if (errno == ENOENT && ::mkdir(name.constData(), 0777) == 0)
                continue;
            reason = QStringLiteral("cannot create the folder %1: %2")
                         .arg(QDir::toNativeSeparators(path), systemText(errno));
            return false;
        }
        if (S_ISLNK(info.st_mode)) {
            reason = QStringLiteral("%1 is a symbolic link; links inside the output folder are "
                                    "not followed")
                         .arg(QDir::toNativeSeparators(path));
            return false;
        }
        if (!S_ISDIR(info.st_mode)) {
            reason = QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
}

} // namespace

bool CopyFileInto(const QString& from, const QString& folder, const QString& relativePath,
                  QString& reason) {
    // Only a regular file is copied, in pieces: a device or a FIFO would never end. Checked
    // before anything is made at the target; the reader checks again on what it opens.
    const int fd = OpenRegularFile(from, &reason);
    if (fd < 0)
        return false;
    ::close(fd);
    if (!makeFoldersWithin(folder, relativePath, reason))
        return false;
    WriteOptions options;
    options.replaceLinks = true;
    SafeFileWriter target(QDir(folder).filePath(relativePath), options);
    if (!target.open(QIODevice::WriteOnly)) {
        reason = target.errorString();
        return false;
    }
    // The callback returns false to stop the reading after a short write. A failed read or write
    // returns before commit(), so a partial copy is not put in place.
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

bool OutputFolder::write(const QString& relativePath, QByteArrayView bytes, QString& reason) {
    // Files of one folder come one after the other: its folders are looked at once.
    const QString subfolder =
        relativePath.left(std::max<qsizetype>(0, relativePath.lastIndexOf(u'/')));
    // For a/b/c.html the key is a/b; for index.html lastIndexOf gives -1, which is raised to 0,
    // and the key is empty. A folder is remembered only after success, so a failed one is tried
    // again with the next file.
    if (!foldersMade_.contains(subfolder)) {
        if (!makeFoldersWithin(folder_, relativePath, reason))
            return false;
        foldersMade_.insert(subfolder);
    }
    const QString target = QDir(folder_).filePath(relativePath);
    const qsizetype slash = target.lastIndexOf(u'/');
    const QByteArray targetName = QFile::encodeName(target);
    QByteArray temporaryName;
    int fd = -1;
    // For a.html the name looks like .a.html.k3f9.tmp, in the same folder because rename cannot
    // cross file systems. O_EXCL refuses a name that exists, and a new random one is then tried,
    // up to 17 in all; any other error ends the loop at once.
    for (int attempt = 0; fd < 0; ++attempt) {
        temporaryName = QFile::encodeName(
            target.left(slash + 1) + u'.' + target.mid(slash + 1) + u'.' +
            QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp"));
        fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd < 0 && (errno != EEXIST || attempt == 16)) {
            reason = systemText(errno);
            return false;
        }
    }
    // The error is passed in as a value because close and unlink may change errno before the
    // reason is made.
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporaryName.constData());
        reason = systemText(error);
        return false;
    };
    // write may take fewer bytes than asked: if 4096 of 10000 go out, the next round starts at
    // 4096 with 5904 left. An interrupted call is repeated. A result of 0 sets no errno, so EIO
    // stands in for it. Empty input skips the loop and still yields an empty file.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : EIO);
        done += written;
    }
    // A file written again keeps the access it was given.
    struct stat held {};
    // lstat keeps the mode of a link's target from being taken over. A new file keeps the 0666
    // less umask it was opened with. The result of fchmod is ignored, so a mode that cannot be set
    // does not fail the write.
    if (::lstat(targetName.constData(), &held) == 0 && S_ISREG(held.st_mode))
        (void)::fchmod(fd, held.st_mode & 07777);
    // Some file systems report a failed write only at close, so its result is checked before the
    // rename. fd is cleared first, or fail would close it a second time.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    // rename swaps the name in one step and replaces a link itself, not the file it points to.
    if (::rename(temporaryName.constData(), targetName.constData()) != 0)
        return fail(errno);
    written_ = true;
    return true;
}

bool OutputFolder::sync(QString& reason) {
    if (!written_)
        return true;
    const int fd =
        ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // syncfs flushes the whole file system that holds the folder, so one call covers all the files
    // written there, and their renames.
    if (fd < 0 || ::syncfs(fd) != 0) {
        // Taken before the close below, which may change errno.
        reason = systemText(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

bool HoldsDigest(const QString& folder, const QString& relativePath, const QString& digest) {
    const QString path = QDir(folder).filePath(relativePath);
    struct stat info {};
    // A link counts as not holding the content even if its target matches, so the caller will
    // still put a real file there.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // No reason is asked for: a file that cannot be read simply counts as different.
    const std::optional<QString> held = RegularFileDigest(path, nullptr);
    // The texts are compared exactly, so digest must be in the form RegularFileDigest returns,
    // letter case included.
    return held && *held == digest;
}

} // namespace vellaro::cli
