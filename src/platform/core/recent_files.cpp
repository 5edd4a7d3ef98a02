/*
 * Keeps the recent list in the settings by reading it whole, changing it in memory and writing
 * each slot back. Adding goes through RecentCompilations, WithRecentFirst and store; forgetting
 * removes entries between the same read and write.
 */
#include "recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace vellaro {

namespace {

constexpr const char* Application = "Vellaro";

QString keyOf(int index) {
    return QStringLiteral("Recent/File%1").arg(index + 1);
}

// Slots past the end of the list are removed, so a shorter list leaves no old entry behind: three
// paths set File1 to File3 and clear File4 to File8.
void store(const QStringList& paths) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, Application, Application);
    for (int k = 0; k < RecentCompilationCount; ++k) {
        if (k < paths.size())
            settings.setValue(keyOf(k), paths.at(k));
        else
            settings.remove(keyOf(k));
    }
}

QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QStringList RecentCompilations() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, Application,
                             Application);
    QStringList paths;
    for (int k = 0; k < RecentCompilationCount; ++k) {
        const QString path = settings.value(keyOf(k)).toString();
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

QStringList WithRecentFirst(const QStringList& list, const QString& path) {
    QStringList paths = list;
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > RecentCompilationCount)
        paths.removeLast();
    return paths;
}

void AddRecentCompilation(const QString& path) {
    if (!path.isEmpty())
        store(WithRecentFirst(RecentCompilations(), absolute(path)));
}

void ForgetRecentCompilation(const QString& path) {
    QStringList paths = RecentCompilations();
    paths.removeAll(path);
    // Added paths are stored absolute, so a relative one matches only after conversion.
    paths.removeAll(absolute(path));
    store(paths);
}

} // namespace vellaro
