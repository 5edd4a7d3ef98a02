// The File menu under its own names; the work is FileCommands'.
#include "compilation_file_lock.h"
#include "file_commands.h"
#include "frmNewFromStarter.h"
#include "frmmain.h"
#include "selection_list.h"
#include "starter_folders.h"
#include "tab_strip.h"

#include <QLabel>

namespace vellaro {

void frmMain::createFileCommands() {
    files_ = new FileCommands(*document_, *fileLock_, prompts(), this);
    connect(files_, &FileCommands::progress, this, &frmMain::showProgress);
    connect(files_, &FileCommands::notice, this,
            [this](const QString& text) { setStatusPanelText(2, text); });
    connect(files_, &FileCommands::fileUsed, this, &frmMain::RememberCompilation);
    connect(files_, &FileCommands::tableSettled, this, &frmMain::RefreshAll);
    connect(files_, &FileCommands::captionChanged, this, &frmMain::UpdateCaption);
}

bool frmMain::OpenCompilationFile(const QString& path) {
    return files_->open(path);
}

void frmMain::SaveCompilationFile() {
    files_->save();
}

bool frmMain::ConfirmDiscardChanges() {
    return files_->confirmDiscardChanges();
}

QString frmMain::AskCompilationToOpen(const QString& initialFolder, int& formatNumber) {
    return files_->askToOpen(initialFolder, formatNumber);
}

QString frmMain::AskCompilationToSave(const QString& initialFolder, const QString& proposedName) {
    return files_->askToSave(initialFolder, proposedName);
}

void frmMain::mnuFileNew_Click() {
    // NewCompilation asks the changes question and clears the path, so that Save asks for a
    // name instead of writing over the file that was open; the caption follows here.
    NewCompilation();
    UpdateCaption();
}

void frmMain::mnuFileOpen_Click() {
    // Asked before the dialog: after No nothing is chosen and nothing replaced.
    if (!ConfirmDiscardChanges())
        return;
    OpenCompilationFile(QString());
}

void frmMain::mnuFileNewFromStarter_Click() {
    if (!ConfirmDiscardChanges())
        return;
    frmNewFromStarter dialog(ListStarters(StarterFolders()), prompts(), this);
    if (dialog.exec() != QDialog::Accepted || !OpenCompilationFile(dialog.compilationPath()))
        return;
    // The site as it is built is what the user came for.
    if (lb[2]->count() > 0 && lb[2]->selectedItems().isEmpty())
        lb[2]->setCurrentRow(0);
    TabBlock[1]->selectTab(3);
    TabBlock_Click(1);
}

void frmMain::mnuFileSave_Click() {
    SaveCompilationFile();
}

void frmMain::mnuFileSaveAs_Click() {
    CompilationPath.clear();
    SaveCompilationFile();
}

void frmMain::showProgress(const QString& text) {
    setStatusPanelText(2, text);
    // The read or write blocks the event loop; paint the text now so that it is seen.
    if (sbPanel[1] && sbPanel[1]->isVisible())
        sbPanel[1]->repaint();
}

} // namespace vellaro
