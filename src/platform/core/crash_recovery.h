#pragma once

#include "file_stamp.h"
#include "structure_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QLockFile;

namespace vellaro {

// The recovery file of this run, written while there are unsaved changes so that a crash costs
// at most a minute of work, and the ones that runs which did not end normally left behind.
// Each run's file is locked while the run lives, so running instances never take each other's.
// Recovery files never hold passwords.
class CrashRecovery {
public:
    // folder: where recovery files live; empty means beside the per-user settings.
    explicit CrashRecovery(const QString& folder = {});
    // Keeps the file, which the next start then offers: only discard() removes it.
    ~CrashRecovery();
    CrashRecovery(const CrashRecovery&) = delete;
    CrashRecovery& operator=(const CrashRecovery&) = delete;

    QString folder() const { return folder_; }
    // This run's recovery file; it exists only between save() and discard().
    QString path() const;

    // Writes the compilation aside with the file it came from and how that file looked on disk
    // then. On failure *error names the path and the reason.
    bool save(const StructureTable& table, const QString& originalPath,
              const FileStamp& originalStamp, QString* error);
    bool hasFile() const { return saved_; }
    void discard();

    struct LeftBehind {
        QString recoveryPath;
        QString originalPath; // empty for a compilation that was never saved
        FileStamp originalStamp;
        QDateTime saved;
    };
    // Left by runs that have ended, newest first.
    QList<LeftBehind> leftBehind() const;
    static void remove(const LeftBehind& found);

private:
    QString folder_;
    QString base_; // this run's files are base_ + ".vl", ".ini", ".lock"
    std::unique_ptr<QLockFile> lock_;
    bool saved_ = false;
};

} // namespace vellaro
