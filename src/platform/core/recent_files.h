#pragma once

#include <QString>
#include <QStringList>

namespace vellaro {

// The compilations opened or saved last, newest first, kept in the per-user settings (section
// "Recent", keys "File1" to "File8").
inline constexpr int RecentCompilationCount = 8;

QStringList RecentCompilations();
// Puts the path first (as an absolute path), dropping an older entry for the same file and any
// beyond the eighth.
void AddRecentCompilation(const QString& path);
void ForgetRecentCompilation(const QString& path);

// The list logic alone: path first, no duplicates, at most RecentCompilationCount entries.
QStringList WithRecentFirst(const QStringList& list, const QString& path);

} // namespace vellaro
