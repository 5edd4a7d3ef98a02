// The main window's life: start-up, closing, caption and status bar, the new compilation, and
// the Help menu.
#include "app_settings.h"
#include "compilation_file_lock.h"
#include "crash_recovery.h"
#include "frmAbout.h"
#include "frmmain.h"
#include "item_grid_controller.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "navigator_controller.h"
#include "pane_layout.h"
#include "product.h"
#include "publish_controller.h"
#include "recovery_controller.h"
#include "shell_open.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "value_preview.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QUrl>

namespace vellaro {

frmMain::frmMain(MainServices services, const QString& commandLineArgument, QWidget* parent)
    : QMainWindow(parent),
      document_(std::make_unique<CompilationDocument>(services.table, services.secrets)),
      fileLock_(std::make_unique<CompilationFileLock>()), panes_(new PaneLayout(*this)),
      valuePreview_(new ValuePreview(this)), CompilationPath(document_->compilationPath),
      RootId(document_->rootId), Modified(document_->modified), TopLeftPane(panes_->TopLeftPane),
      BottomLeftPane(panes_->BottomLeftPane), TopRightPane(panes_->TopRightPane),
      BottomRightPane(panes_->BottomRightPane), Dragging(panes_->Dragging),
      ReadOnly(fileLock_->readOnly), prev(valuePreview_->shownView),
      PreviewFile(valuePreview_->file), services_(services) {
    setObjectName(QStringLiteral("frmMain"));
    UndoStack = document_->undoStack();
    createControls();
    createControllers();
    createMenus();
    connectControls();
    FillRecentMenu();

    CodeViewShown = true;
    lv->gridModel()->clear();
    BindPanes();
    LoadWindowSettings();
    // The argument is one path, blanks included.
    if (commandLineArgument.isEmpty() || !OpenCompilationFile(commandLineArgument)) {
        NewCompilation();
        RefreshAll();
    }
    TabBlock_Click(0);
    TabBlock_Click(1);
    recovery_->start();
}

frmMain::~frmMain() {
    if (recovery_)
        recovery_->end();
    // The views go before the widgets they watch and the document they follow.
    delete navigator_;
    delete grid_;
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Work is never dropped without a question; No keeps the window open with all of it. A
    // running publish is stopped only after both answers, and before the program ends: its
    // window would otherwise refuse the application's quit and keep it running unseen.
    if (!publisher_->mayStopRunning() || !ConfirmDiscardChanges()) {
        event->ignore();
        return;
    }
    publisher_->stopRunning();
    SaveWindowSettings();
    recovery_->end();
    event->accept();
}

void frmMain::RefreshAll() {
    UpdateCaption();
    FillSiteList();
}

void frmMain::UpdateCaption() {
    caption_ =
        FormatText(QStringLiteral("%% v%%.%%.%% %%"),
                   {ProductName, VersionMajor, VersionMinor, VersionRevision, CompilationPath});
    // "[*]" would be taken as Qt's modified mark; doubled it shows as written. The mark itself
    // goes at the end and follows the unsaved changes (the undo stack's clean state).
    QString shown = caption_;
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // A file opened read-only says so where the user looks for the file's name.
    if (ReadOnly)
        shown += QStringLiteral(" (read-only)");
    setWindowTitle(shown + QStringLiteral("[*]"));
    setWindowModified(HasUnsavedChanges());
    setStatusPanelText(1, Modified ? QStringLiteral("Modified") : QString());
}

void frmMain::NewCompilation() {
    if (!ConfirmDiscardChanges())
        return;
    // The new compilation has no file yet, so that Save asks for a name instead of writing
    // over the file that was open before.
    fileLock_->release();
    document_->createNew();
}

QString frmMain::statusPanelText(int panel) const {
    if (panel < 1 || panel > static_cast<int>(sbPanel.size()))
        return QString();
    return sbPanel[panel - 1]->text();
}

void frmMain::setStatusPanelText(int panel, const QString& text) {
    if (panel < 1 || panel > static_cast<int>(sbPanel.size()))
        return;
    sbPanel[panel - 1]->setText(text);
    sbPanel[panel - 1]->setToolTip(text);
}

// ---- Help menu ----

void frmMain::mnuhAbout_Click() {
    ShowAboutBox();
}

void frmMain::ShowAboutBox() {
    frmAbout about(HomepageUrl(), this);
    about.exec();
}

void frmMain::mnuhVisit_Click() {
    // Read as the about box reads it, so that an address without a scheme is a web address and
    // not a file beside the program; a setting naming a local file or program opens nothing.
    const QUrl homepage = QUrl::fromUserInput(HomepageUrl());
    if (homepage.isValid() &&
        (homepage.scheme() == QLatin1String("https") || homepage.scheme() == QLatin1String("http")))
        ShellOpen(homepage.toString(QUrl::FullyEncoded));
}

void frmMain::mnuhDump_Click() {}

void frmMain::mnuhKillLog_Click() {
    const QString log = QDir::current().filePath(QStringLiteral("dump.log"));
    if (QFile::exists(log))
        QFile::remove(log);
}

void frmMain::mnuhImport_Click() {
    RefreshAll();
}

} // namespace vellaro
