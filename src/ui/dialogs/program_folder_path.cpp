/*
 * Strips the program folder from the front of a path.
 */
#include "program_folder_path.h"

namespace vellaro {

QString PathRelativeToProgramFolder(const QString& path, const QString& programFolder) {
    if (programFolder.isEmpty())
        return path;
    // The closing slash keeps "/opt/app2/x" from matching "/opt/app".
    const QString prefix =
        programFolder.endsWith(u'/') ? programFolder : programFolder + QLatin1Char('/');
    if (path.startsWith(prefix, Qt::CaseSensitive))
        return path.mid(prefix.size());
    return path;
}

} // namespace vellaro
