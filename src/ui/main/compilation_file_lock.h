#pragma once

#include "document_lock.h"

#include <QString>
#include <memory>

class QLockFile;

namespace vellaro {

// One compilation file, one window to write it: the lock this window holds beside its open file,
// and whether the file was opened read-only because another Vellaro holds it.
class CompilationFileLock {
public:
    CompilationFileLock();
    ~CompilationFileLock();

    // Opened while another Vellaro has the file: Save does not write over it.
    bool readOnly = false;

    // Tries to lock path for opening; when this window holds it already, it keeps its lock.
    DocumentLock lockForOpening(const QString& path) const;
    // The file was opened: the window keeps its lock, or is read-only without one.
    void adopt(const QString& path, DocumentLock& lock);
    void release();
    // Another running Vellaro has the file open (its lock beside the file is alive).
    bool heldByAnother(const QString& path) const;
    // The file was written: the window now holds its lock.
    void lockSaved(const QString& path);

private:
    bool holds(const QString& path) const;

    std::unique_ptr<QLockFile> lock_;
    QString path_;
};

} // namespace vellaro
