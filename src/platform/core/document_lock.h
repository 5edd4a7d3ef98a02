#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace vellaro {

// A compilation open in one running Vellaro, or being written by vellaro-cli, is marked by a lock
// file beside it, ".NAME.lock", so that a second one can tell the user instead of letting two
// writers write over each other. A lock nobody holds any more is stale and taken over: its
// process has ended, or it was left by a program that crashed (empty or unreadable contents), or
// it came along with the file from another computer. A lock is never stale by its age, since a
// window may keep its file open for days.
struct DocumentLock {
    enum class State {
        Held,          // this run now holds the lock
        HeldElsewhere, // another running program holds it
        Unavailable,   // no lock can be made there (a folder we cannot write to): go on without
    };
    State state = State::Unavailable;
    std::unique_ptr<QLockFile> lock; // set when Held
    ~DocumentLock();
    DocumentLock();
    DocumentLock(DocumentLock&&) noexcept;
    DocumentLock& operator=(DocumentLock&&) noexcept;
    qint64 holderPid = 0; // when HeldElsewhere, if known
    QString holderHost;   // when HeldElsewhere, if known
};

QString DocumentLockPath(const QString& documentPath);
DocumentLock LockDocument(const QString& documentPath);

// The lock a write of the document takes for as long as it checks the file and replaces it, so
// that two writers' checks and writes cannot interleave.
QString DocumentWriteLockPath(const QString& documentPath);

} // namespace vellaro
