#pragma once

#include "file_stamp.h"
#include "structure_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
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

    // Writes the compilation aside with the file it came from (kept absolute, so that a run
    // started in another folder finds the same file) and how that file looked on disk then. On
    // failure *error names the path and the reason.
    bool save(const StructureTable& table, const QString& originalPath,
              const FileStamp& originalStamp, QString* error);
    bool hasFile() const { return saved_; }
    void discard();

    struct LeftBehind {
        QString recoveryPath;
        // Absolute; empty for a compilation that was never saved, or whose folder is not known.
        QString originalPath;
        // The name an older version kept without its folder; the work is restored as new.
        QString unplacedName;
        FileStamp originalStamp;
        QDateTime saved;
        // What the file must hold: the digest of its last write, and of the one before (a run
        // that ended between describing and writing left that one).
        QStringList digests;
        int records = -1; // in the last write
        bool described = false;
    };
    // Left by runs that have ended, newest first.
    QList<LeftBehind> leftBehind() const;
    // Reads the file into restored and checks it against its description: empty when it is
    // whole, otherwise what is wrong with it.
    static QString check(const LeftBehind& found, StructureTable& restored);
    static void remove(const LeftBehind& found);
    // Renames a damaged file so that it is kept but never offered again; its new path, or
    // empty when it could not be renamed.
    static QString setAside(const LeftBehind& found);

private:
    QString folder_;
    QString base_; // this run's files are base_ + ".vl", ".ini", ".lock"
    std::unique_ptr<QLockFile> lock_;
    bool saved_ = false;
};

} // namespace vellaro
