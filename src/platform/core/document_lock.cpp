#include "document_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace vellaro {

DocumentLock::DocumentLock() = default;
DocumentLock::~DocumentLock() = default;
DocumentLock::DocumentLock(DocumentLock&&) noexcept = default;
DocumentLock& DocumentLock::operator=(DocumentLock&&) noexcept = default;

QString DocumentLockPath(const QString& documentPath) {
    const QFileInfo document(documentPath);
    return document.absoluteDir().filePath(QLatin1Char('.') + document.fileName() +
                                           QStringLiteral(".lock"));
}

DocumentLock LockDocument(const QString& documentPath) {
    DocumentLock result;
    auto lock = std::make_unique<QLockFile>(DocumentLockPath(documentPath));
    // Only a lock whose process has ended is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        result.state = DocumentLock::State::Held;
        result.lock = std::move(lock);
        return result;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        result.state = DocumentLock::State::HeldElsewhere;
        QString hostname;
        QString application;
        lock->getLockInfo(&result.holderPid, &hostname, &application);
        return result;
    }
    result.state = DocumentLock::State::Unavailable;
    return result;
}

} // namespace vellaro
