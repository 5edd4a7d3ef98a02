// The program's entry: one structure table for the process, the main window, the event loop.
#include "frmmain.h"
#include "keychain_secret_store.h"
#include "product.h"
#include "structure_table.h"
#include "temp_files.h"
#include "widget_prompts.h"

#include <QApplication>
#include <QDateTime>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(vellaro::ProductName));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(vellaro::VersionMajor)
                                            .arg(vellaro::VersionMinor)
                                            .arg(vellaro::VersionRevision));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vellaro"));

    // Pages built for the browser and previews stay after they were shown; what earlier runs
    // left goes now. Files of another running Vellaro stay for a day.
    const auto tempFolderClaim = vellaro::ClaimTempFolder();
    vellaro::RemoveOldTempFiles(QDateTime::currentDateTime().addDays(-1));

    vellaro::StructureTable table;
    table.ClearStructures();
    vellaro::WidgetPrompts prompts;
    vellaro::KeychainSecretStore secrets;

    // At most one argument: the path of a compilation to open, taken whole.
    vellaro::frmMain window({table, prompts, &secrets}, QApplication::arguments().value(1));
    window.show();
    return QApplication::exec();
}
