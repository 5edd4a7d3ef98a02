#pragma once

#include "document_lock.h"
#include "file_stamp.h"

#include <QString>
#include <functional>

namespace vellaro {

// A command that writes a compilation file without a window: it holds the lock a Vellaro window
// holds on its open file for as long as it runs, so that neither writes over the other, and it
// replaces the file only while the file is still as it was when the command began.
class CompilationWriteGuard {
public:
    explicit CompilationWriteGuard(const QString& path);

    // Takes the lock and notes how the file looks; call before reading it. False, with the
    // message to show, when another Vellaro holds the file.
    bool begin(QString* message);
    // Runs write while no other writer can, when the file is as begin found it. False, with the
    // message to show, when it changed since (write is not run), or when write fails (its own
    // message is left to it).
    bool write(const std::function<bool()>& write, QString* message);

private:
    QString path_;
    DocumentLock lock_;
    FileStamp stamp_;
};

} // namespace vellaro
