#include "compilation_write_guard.h"

#include "text_helpers.h"

#include <QLockFile>

namespace vellaro {

namespace {

// Another writer's check and write take moments; a window's save of a large file a few seconds.
constexpr int WriteLockWaitMs = 5000;

void setMessage(QString* message, const QString& text) {
    if (message)
        *message = text;
}

} // namespace

CompilationWriteGuard::CompilationWriteGuard(const QString& path) : path_(path) {}

bool CompilationWriteGuard::begin(QString* message) {
    lock_ = LockDocument(path_);
    if (lock_.state == DocumentLock::State::HeldElsewhere) {
        QString holder;
        if (lock_.holderPid > 0)
            holder = lock_.holderHost.isEmpty()
                         ? FormatText(QStringLiteral(" (process %%)"), {lock_.holderPid})
                         : FormatText(QStringLiteral(" (process %% on %%)"),
                                      {lock_.holderPid, lock_.holderHost});
        setMessage(message,
                   FormatText(QStringLiteral("%% is open in another Vellaro window or being "
                                             "written by another command%%. Nothing was written; "
                                             "try again once it is closed."),
                              {path_, holder}));
        return false;
    }
    // A folder where no lock can be made is one where the write will say why it fails.
    stamp_ = FileStamp::of(path_);
    return true;
}

bool CompilationWriteGuard::write(const std::function<bool()>& write, QString* message) {
    QLockFile writing(DocumentWriteLockPath(path_));
    writing.tryLock(WriteLockWaitMs);
    if (FileStamp::of(path_) != stamp_) {
        setMessage(message, FormatText(QStringLiteral("The file %% was changed by another "
                                                      "program while this command ran. Nothing "
                                                      "was written; run the command again."),
                                       {path_}));
        return false;
    }
    if (!write())
        return false;
    // The file is ours as now written, should the command write it once more.
    stamp_ = FileStamp::of(path_);
    return true;
}

} // namespace vellaro
