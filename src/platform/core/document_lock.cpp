#include "document_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vellaro {

namespace {

// A lock file is made empty and filled at once, so an empty one younger than this may still be
// on its way.
constexpr qint64 FillingGraceMs = 2000;

// Removes a lock file that no process holds. Every lock file's maker holds a native lock on it
// for as long as it keeps the lock (QLockFile does, on local and network file systems); one that
// can be had now was left behind. It is removed while held, so that no one else can take it up
// in between.
bool removeAbandonedLock(const QString& lockPath) {
    const QFileInfo info(lockPath);
    if (!info.isFile())
        return false;
    if (info.size() == 0 &&
        info.lastModified().msecsTo(QDateTime::currentDateTime()) < FillingGraceMs)
        return false;
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

DocumentLock::DocumentLock() = default;
DocumentLock::~DocumentLock() = default;
DocumentLock::DocumentLock(DocumentLock&&) noexcept = default;
DocumentLock& DocumentLock::operator=(DocumentLock&&) noexcept = default;

QString DocumentLockPath(const QString& documentPath) {
    const QFileInfo document(documentPath);
    return document.absoluteDir().filePath(QLatin1Char('.') + document.fileName() +
                                           QStringLiteral(".lock"));
}

QString DocumentWriteLockPath(const QString& documentPath) {
    return documentPath + QStringLiteral(".lock");
}

DocumentLock LockDocument(const QString& documentPath) {
    DocumentLock result;
    const QString lockPath = DocumentLockPath(documentPath);
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process has ended is stale.
    lock->setStaleLockTime(0);
    bool locked = lock->tryLock(0);
    // QLockFile takes over a lock of a process of this computer that has ended; one it cannot
    // read, or of another computer, it leaves alone, though nobody may hold it.
    if (!locked && lock->error() == QLockFile::LockFailedError && removeAbandonedLock(lockPath))
        locked = lock->tryLock(0);
    if (locked) {
        result.state = DocumentLock::State::Held;
        result.lock = std::move(lock);
        return result;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        result.state = DocumentLock::State::HeldElsewhere;
        QString application;
        lock->getLockInfo(&result.holderPid, &result.holderHost, &application);
        return result;
    }
    result.state = DocumentLock::State::Unavailable;
    return result;
}

} // namespace vellaro
