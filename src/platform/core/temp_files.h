#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <memory>

namespace vellaro {

// The program's own folder inside the user's temporary directory ("vellaro-<uid>"), readable by
// the user alone. Made when missing; a folder of that name that is not the user's own, or that
// is a link, is never used. Empty when there is none to be had.
QString ProgramTempFolder();

// Creates a new, unique, empty file "IMGxxxxxx.tmp" in the program's temporary folder and keeps
// it; returns its path with extension appended (".htm" gives "...tmp.htm"), the file to write.
// tempDir receives the folder (empty when there is no temporary directory at all). The empty
// text means no name could be had.
QString MakeTempFileName(QString& tempDir, const QString& extension);

// Marks this run as one that uses the program's temporary folder, for as long as the returned
// lock lives (empty when the folder cannot be had).
std::unique_ptr<QLockFile> ClaimTempFolder();

// Empties the program's temporary folder of what earlier runs built and showed: every file when
// no other run holds a claim, else only the files last changed before olderThan, since another
// run's browser may still read the newer ones. Claims are kept. Returns how many were removed.
int RemoveOldTempFiles(const QDateTime& olderThan);

} // namespace vellaro
