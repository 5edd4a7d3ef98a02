// File menu: the compilations opened or saved last, and Exit.
#include "frmmain.h"
#include "recent_files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace vellaro {

void frmMain::RememberCompilation(const QString& path) {
    if (path.isEmpty())
        return;
    AddRecentCompilation(path);
    FillRecentMenu();
}

void frmMain::FillRecentMenu() {
    if (!mnuFileExit)
        return;
    for (QAction* action : mnuFileRecent) {
        mnuFile->removeAction(action);
        action->deleteLater();
    }
    mnuFileRecent.clear();
    const QStringList paths = RecentCompilations();
    for (qsizetype k = 0; k < paths.size(); ++k) {
        // "&1 path": the digit is the entry's key; an ampersand in the path stays a character.
        QString shown = QDir::toNativeSeparators(paths.at(k));
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(k + 1).arg(shown), mnuFile);
        action->setObjectName(QStringLiteral("mnuFileRecent_%1").arg(k + 1));
        const QString path = paths.at(k);
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentCompilation(path); });
        mnuFile->insertAction(mnuFileRecentEnd, action);
        mnuFileRecent.append(action);
    }
    mnuFileRecentEnd->setVisible(!paths.isEmpty());
}

void frmMain::OpenRecentCompilation(const QString& path) {
    // As Open: the changes question first, then the file read aside.
    if (!ConfirmDiscardChanges())
        return;
    if (!OpenCompilationFile(path) && !QFileInfo::exists(path)) {
        ForgetRecentCompilation(path);
        FillRecentMenu();
    }
}

void frmMain::mnuFileExit_Click() {
    // Closing asks about unsaved changes, once, whichever way the window is closed.
    close();
}

} // namespace vellaro
