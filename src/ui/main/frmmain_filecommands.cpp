// The File menu: new, open, save and save as, with their dialogs and the changes question.
#include "frmmain.h"
#include "prompts.h"

namespace vellaro {

bool frmMain::OpenCompilationFile(const QString&) {
    // Filled in by the file commands code.
    return false;
}

void frmMain::SaveCompilationFile() {
    // Filled in by the file commands code.
}

bool frmMain::ConfirmDiscardChanges() {
    if (!Modified)
        return true;
    const Prompts::Answer answer =
        prompts().message(this, QStringLiteral("Changes confirmation"),
                          QStringLiteral("You changes will be lost! Do you really want to do it?"),
                          Prompts::Icon::Question, Prompts::Buttons::YesNo);
    return answer != Prompts::Answer::No;
}

QString frmMain::AskCompilationToOpen(const QString&, int&) {
    // Filled in by the file commands code.
    return QString();
}

QString frmMain::AskCompilationToSave(const QString&, const QString&) {
    // Filled in by the file commands code.
    return QString();
}

void frmMain::mnuFileNew_Click() {
    // Filled in by the file commands code.
}

void frmMain::mnuFileOpen_Click() {
    // Filled in by the file commands code.
}

void frmMain::mnuFileSave_Click() {
    // Filled in by the file commands code.
}

void frmMain::mnuFileSaveAs_Click() {
    // Filled in by the file commands code.
}

} // namespace vellaro
