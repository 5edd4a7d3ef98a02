#include "safe_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vellaro {

namespace {

// As the system resolves paths; a longer chain of links is a loop.
constexpr int MaxLinkHops = 40;
constexpr int TemporaryNameAttempts = 64;
// Written bytes are sent on to the disk in steps of this size while the rest is still being
// written, so that the sync at the end finds little left to wait for.
constexpr qint64 WriteBackStep = qint64(8) << 20;

mode_t modeOf(QFileDevice::Permissions permissions) {
    static const std::pair<QFileDevice::Permission, mode_t> Bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto& [permission, bit] : Bits)
        if (permissions & permission)
            mode |= bit;
    return mode;
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The path a symbolic link names, made absolute against the link's folder.
bool readLink(const QString& link, QString& target, int& error) {
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(encoded(link).constData(), buffer.data(), buffer.size());
    if (size < 0 || size >= buffer.size()) {
        error = size < 0 ? errno : ENAMETOOLONG;
        return false;
    }
    buffer.truncate(size);
    const QString text = QFile::decodeName(buffer);
    target = QDir::cleanPath(
        QDir::isAbsolutePath(text) ? text : QFileInfo(link).absoluteDir().filePath(text));
    return true;
}

const char TemporaryLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int TemporarySuffixSize = 6;

// A hidden name beside the target, so that a crash leaves nothing in the user's file lists.
QString temporaryNameFor(const QString& target) {
    const QFileInfo info(target);
    QString suffix;
    for (int i = 0; i < TemporarySuffixSize; ++i)
        suffix += QLatin1Char(TemporaryLetters[QRandomGenerator::global()->bounded(36)]);
    return info.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp").arg(info.fileName(), suffix));
}

// Whether name is one of the temporary names temporaryNameFor gives for a target of fileName.
bool isTemporaryNameOf(const QString& name, const QString& fileName) {
    const QString prefix = u'.' + fileName + u'.';
    const QLatin1String extension(".tmp");
    if (name.size() != prefix.size() + TemporarySuffixSize + extension.size() ||
        !name.startsWith(prefix) || !name.endsWith(extension))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + TemporarySuffixSize; ++i) {
        const QChar c = name.at(i);
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// A writer holds a lock on its temporary file from creation to rename. A temporary of ours
// whose lock can be taken belongs to no running writer: one killed while saving left it behind.
// Only regular files of our own user are removed, and only while the name still names the
// locked file.
void removeStaleTemporaries(const QString& target, const QString& ownTemporary) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList({u'.' + info.fileName() + QStringLiteral(".*.tmp")},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (!isTemporaryNameOf(name, info.fileName()) || path == ownTemporary)
            continue;
        const QByteArray encodedPath = encoded(path);
        const int fd =
            ::open(encodedPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(encodedPath.constData(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(encodedPath.constData());
        ::close(fd);
    }
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& path, const WriteOptions& options)
    : path_(path), options_(options) {}

SafeFileWriter::~SafeFileWriter() {
    if (isOpen())
        discard();
}

bool SafeFileWriter::open(OpenMode mode) {
    if (isOpen())
        return false;
    if ((mode & (ReadOnly | WriteOnly)) != WriteOnly || (mode & (Append | Text))) {
        setErrorString(QStringLiteral("Unsupported open mode"));
        return false;
    }
    failed_ = false;
    written_ = writtenBackUpTo_ = 0;
    finalPath_.clear();
    writePath_.clear();
    if (path_.isEmpty()) {
        setErrorString(QStringLiteral("No file name specified"));
        return false;
    }
    const QString target = QDir::cleanPath(QFileInfo(path_).absoluteFilePath());
    const mode_t newMode = modeOf(options_.newFilePermissions);

    if (options_.mode == WriteMode::CreateNew) {
        // O_EXCL with O_NOFOLLOW: whatever someone placed under the name is left alone.
        const int fd = ::open(encoded(target).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newMode);
        if (fd < 0)
            return fail(errno);
        fd_ = fd;
        finalPath_ = writePath_ = target;
        return QIODevice::open(WriteOnly | Unbuffered);
    }

    // Follow links to the file they name, so that the link itself stays.
    QString resolved = target;
    struct stat status {};
    bool exists = false;
    for (int hops = 0;; ++hops) {
        if (::lstat(encoded(resolved).constData(), &status) != 0) {
            if (errno != ENOENT)
                return fail(errno);
            break;
        }
        // The link goes with the rename; the new file is made as any new file is.
        if (S_ISLNK(status.st_mode) && options_.replaceLinks)
            break;
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            break;
        }
        int error = 0;
        if (hops == MaxLinkHops)
            return fail(ELOOP);
        if (!readLink(resolved, resolved, error))
            return fail(error);
    }
    if (exists) {
        if (S_ISDIR(status.st_mode))
            return fail(EISDIR);
        if (!S_ISREG(status.st_mode)) {
            setErrorString(QStringLiteral("Not a regular file"));
            return false;
        }
        // A read-only file stays read-only, although the folder would allow replacing it.
        if (::access(encoded(resolved).constData(), W_OK) != 0)
            return fail(errno);
    }

    for (int attempt = 0;; ++attempt) {
        const QString temporary = temporaryNameFor(resolved);
        const int fd = ::open(encoded(temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              exists ? S_IRUSR | S_IWUSR : newMode);
        if (fd >= 0) {
            // Locked at once: another writer's clean-up that took the lock first is removing
            // the file, so this one takes a new name.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                fd_ = fd;
                writePath_ = temporary;
                break;
            }
            ::close(fd);
            if (attempt + 1 == TemporaryNameAttempts)
                return fail(EEXIST);
            continue;
        }
        if (errno != EEXIST || attempt + 1 == TemporaryNameAttempts)
            return fail(errno);
    }
    removeStaleTemporaries(resolved, writePath_);
    if (exists) {
        // The replaced file keeps its access and, where allowed, its owner.
        if (status.st_uid != ::geteuid() || status.st_gid != ::getegid())
            (void)::fchown(fd_, status.st_uid, status.st_gid);
        (void)::fchmod(fd_, status.st_mode & 07777);
    }
    finalPath_ = resolved;
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 SafeFileWriter::readData(char*, qint64) {
    return -1;
}

qint64 SafeFileWriter::writeData(const char* data, qint64 size) {
    if (failed_ || fd_ < 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd_, data + done, static_cast<size_t>(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? errno : EIO);
            return -1;
        }
        done += written;
    }
    written_ += done;
    if (written_ - writtenBackUpTo_ >= WriteBackStep)
        startWriteBack();
    return done;
}

void SafeFileWriter::startWriteBack() {
#ifdef __linux__
    // Only starts the disk writes; whether they succeed is still learnt from fsync in commit().
    (void)::sync_file_range(fd_, writtenBackUpTo_, written_ - writtenBackUpTo_,
                            SYNC_FILE_RANGE_WRITE);
#endif
    writtenBackUpTo_ = written_;
}

bool SafeFileWriter::commit() {
    if (!isOpen())
        return false;
    if (!failed_) {
        // Data still in the system's cache can fail to reach the disk; only a sync tells.
        // Filesystems that cannot sync say EINVAL.
        if (::fsync(fd_) != 0 && errno != EINVAL)
            fail(errno);
    }
    // The lock lives as long as any descriptor of the file: a copy keeps it until the rename,
    // so that no clean-up takes the finished temporary for a stale one.
    const int lockHolder = failed_ ? -1 : ::dup(fd_);
    if (!failed_) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            fail(errno);
    }
    if (!failed_ && writePath_ != finalPath_ &&
        ::rename(encoded(writePath_).constData(), encoded(finalPath_).constData()) != 0)
        fail(errno);
    if (lockHolder >= 0)
        ::close(lockHolder);
    if (failed_) {
        const QString reason = errorString();
        discard();
        setErrorString(reason);
        return false;
    }
    // The new name must survive a crash as well as the bytes; a failure here leaves a complete
    // file in place, so it is not reported.
    const int folder = ::open(encoded(QFileInfo(finalPath_).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    writePath_.clear();
    QIODevice::close();
    return true;
}

void SafeFileWriter::discard() {
    removeWritten();
    if (isOpen())
        QIODevice::close();
}

bool SafeFileWriter::fail(int error) {
    failed_ = true;
    setErrorString(qt_error_string(error));
    return false;
}

void SafeFileWriter::removeWritten() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!writePath_.isEmpty())
        ::unlink(encoded(writePath_).constData());
    writePath_.clear();
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* reason,
                     const WriteOptions& options) {
    SafeFileWriter file(path, options);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

} // namespace vellaro
