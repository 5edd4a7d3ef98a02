/*
 * Lists the starter folders with the installed one first, without checking that it exists.
 */
#include "starter_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vellaro {

QStringList StarterFolders() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList folders{
        QDir::cleanPath(programFolder + QStringLiteral("/../share/vellaro/starters"))};
    const QString buildTree = QFileInfo(QStringLiteral(VELLARO_BUILD_TREE)).canonicalFilePath();
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    // The added slash keeps /a/build-old from passing as inside /a/build. An empty path means the
    // build tree does not exist here.
    if (!buildTree.isEmpty() &&
        (program == buildTree || program.startsWith(buildTree + QLatin1Char('/'))))
        folders << QStringLiteral(VELLARO_SOURCE_STARTERS);
    return folders;
}

} // namespace vellaro
