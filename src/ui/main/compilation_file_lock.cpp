#include "compilation_file_lock.h"

#include <QFileInfo>
#include <QLockFile>

namespace vellaro {

namespace {

bool sameFile(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

CompilationFileLock::CompilationFileLock() = default;
CompilationFileLock::~CompilationFileLock() = default;

bool CompilationFileLock::holds(const QString& path) const {
    return lock_ && sameFile(path, path_);
}

DocumentLock CompilationFileLock::lockForOpening(const QString& path) const {
    if (holds(path)) {
        // Opened again: this window keeps the lock it has.
        DocumentLock kept;
        kept.state = DocumentLock::State::Held;
        return kept;
    }
    return LockDocument(path);
}

void CompilationFileLock::adopt(const QString& path, DocumentLock& lock) {
    if (lock.state == DocumentLock::State::Held && lock.lock) {
        lock_ = std::move(lock.lock);
        path_ = path;
    } else if (lock.state != DocumentLock::State::Held) {
        release();
    }
    readOnly = lock.state == DocumentLock::State::HeldElsewhere;
}

void CompilationFileLock::release() {
    lock_.reset();
    path_.clear();
    readOnly = false;
}

bool CompilationFileLock::heldByAnother(const QString& path) const {
    if (holds(path))
        return false;
    // Taken and let go at once: a lock nobody holds any more is cleared on the way.
    return LockDocument(path).state == DocumentLock::State::HeldElsewhere;
}

void CompilationFileLock::lockSaved(const QString& path) {
    if (holds(path)) {
        readOnly = false;
        return;
    }
    DocumentLock lock = LockDocument(path);
    // The file was just written here, so no other window holds it; without a lock (a folder
    // we cannot write to) the window goes on as before.
    if (lock.state == DocumentLock::State::Held)
        adopt(path, lock);
    else
        release();
}

} // namespace vellaro
