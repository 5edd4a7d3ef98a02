#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>

namespace vellaro::cli {

// Copies a built file to relativePath ('/' between folders) inside folder, creating missing
// folders; the previous file there survives a failed write. Nothing is followed out of folder:
// a symbolic link where the file goes is replaced by the file, and one among the folders below
// folder is refused. reason gets the words for a failure.
bool CopyFileInto(const QString& from, const QString& folder, const QString& relativePath,
                  QString& reason);

// Writes the files of a site build into an output folder as they are made. Each file is written
// under a hidden temporary name beside its place and renamed over it once whole, so the folder
// holds whole files only, old or new; a link where a file goes is replaced by the file, and none
// among the folders below folder is followed (as CopyFileInto). The disk is synced once, by
// sync(), rather than once a file: a build writes thousands of small files.
class OutputFolder {
public:
    explicit OutputFolder(const QString& folder) : folder_(folder) {}

    // False, with reason, when the file could not be put in place; the previous one then stays.
    bool write(const QString& relativePath, QByteArrayView bytes, QString& reason);
    // Waits until what was written is on the disk; false, with reason, when it cannot be.
    bool sync(QString& reason);

private:
    QString folder_;
    QSet<QString> foldersMade_; // below folder_, made or found to be real folders
    bool written_ = false;
};

// Whether relativePath inside folder is a regular file (not a link) that holds bytes of that
// SHA-256 digest already.
bool HoldsDigest(const QString& folder, const QString& relativePath, const QString& digest);

} // namespace vellaro::cli
