// The File menu: new, open, save and save as, with their dialogs and the changes question.
#include "compilation_file.h"
#include "frmmain.h"
#include "product.h"
#include "prompts.h"
#include "save_file_name.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "unencodable_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <utility>

namespace vellaro {

namespace {

const QString OpenTitle = QStringLiteral("Open Compilation File");
const QString SaveTitle = QStringLiteral("Save Compilation File");
// Both formats share the extension; the entry chosen decides how the file is read.
const QString OpenFilter =
    QStringLiteral("Vellaro File v.1.2 (*.vl)|*.vl|Vellaro File v.1.1 (*.vl)|*.vl");
const QString SaveFilter = QStringLiteral("Vellaro File (*.vl)|*.vl");
const QString ReplaceQuestion = QStringLiteral("%% already exists. Do you want to replace it?");
const QString ChangedOnDiskQuestion =
    QStringLiteral("The file %% was changed by another program since it was opened or saved. "
                   "Do you want to write over it?");
const QString ReplaceRestoredQuestion =
    QStringLiteral("%% already exists. Do you want to replace it with the restored work?");

const QString PasswordsNotKeptNotice = QStringLiteral(
    "No secret service could be reached, so the FTP passwords were not stored. They are kept "
    "only until Vellaro is closed; after that, enter them again in the site properties.");

} // namespace

bool frmMain::OpenCompilationFile(const QString& path) {
    QString chosen = path;
    int format = FormatV12;
    if (chosen.isEmpty())
        chosen = AskCompilationToOpen(DialogFolder(), format);
    if (chosen.isEmpty())
        return false;
    // A file another Vellaro has open is opened read-only, if the user wants it at all.
    DocumentLock lock;
    if (!LockForOpening(chosen, lock))
        return false;

    showProgress(QStringLiteral("Opening..."));
    // A failed read must not leave a half-read table that a later Save would write over the
    // open file, so the file is read aside and taken over only when it was read whole.
    StructureTable loaded;
    QString error;
    const bool ok = LoadCompilation(loaded, chosen, format, &document_->passwordStore(), &error);
    if (ok) {
        // Taken before the views refill: the caption says whether the file is read-only.
        AdoptLock(chosen, lock);
        document_->adopt(std::move(loaded), CompilationDocument::Origin::Opened, chosen,
                         FileStamp::of(chosen));
        RememberCompilation(chosen);
    }
    showProgress(QString());
    if (!ok && !error.isEmpty())
        prompts().message(this, QString::fromLatin1(ProductName), error, Prompts::Icon::Exclamation,
                          Prompts::Buttons::Ok);
    return ok;
}

void frmMain::SaveCompilationFile() {
    // What is being typed counts as a change before Save decides where to write.
    document_->read();
    // Without changes Save asks where to write, proposing the compilation's name.
    QString target = Modified ? CompilationPath : QString();
    const StructRecord* root = table().find(RootId);
    const QString proposedName = root ? root->Name : QString();
    if (target.isEmpty())
        target = AskCompilationToSave(DialogFolder(), proposedName);
    target = RefuseLockedTarget(target, proposedName);
    // The path chosen in the dialog is not kept. Only a written file clears the mark: a
    // cancelled dialog or a failed write leaves the changes unsaved, and the mark says so.
    if (!target.isEmpty() && writeCompilationTo(target)) {
        Modified = false;
        MarkClean();
    }
    UpdateCaption();
}

bool frmMain::ConfirmDiscardChanges() {
    document_->read();
    // Asked when the user changed something, not whenever Modified is set: an untouched new
    // compilation counts as modified for Save, but has nothing to lose.
    if (!HasUnsavedChanges())
        return true;
    const Prompts::Answer answer =
        prompts().message(this, QStringLiteral("Changes confirmation"),
                          QStringLiteral("You changes will be lost! Do you really want to do it?"),
                          Prompts::Icon::Question, Prompts::Buttons::YesNo);
    return answer != Prompts::Answer::No;
}

QString frmMain::AskCompilationToOpen(const QString& initialFolder, int& formatNumber) {
    const Prompts::OpenResult result =
        prompts().openFile(this, OpenTitle, OpenFilter, initialFolder);
    formatNumber = result.filterIndex;
    return result.path;
}

QString frmMain::AskCompilationToSave(const QString& initialFolder, const QString& proposedName) {
    // The dialog itself neither asks nor adds the extension, so that the question comes once,
    // about the name that will really be written, and never about the compilation's own file.
    QString folder = initialFolder;
    QString name = proposedName;
    for (;;) {
        const QString chosen =
            WithCompilationExtension(prompts().saveFile(this, SaveTitle, SaveFilter, folder, name));
        if (chosen.isEmpty() || !ReplacesAnotherFile(chosen, document_->file()))
            return chosen;
        const Prompts::Answer answer = prompts().message(
            this, SaveTitle, FormatText(ReplaceQuestion, {QDir::toNativeSeparators(chosen)}),
            Prompts::Icon::Exclamation, Prompts::Buttons::YesNo);
        if (answer == Prompts::Answer::Yes)
            return chosen;
        // No: the user picks another name, starting from the one refused.
        const QFileInfo refused(chosen);
        folder = refused.absolutePath();
        name = refused.fileName();
    }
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

void frmMain::mnuFileSave_Click() {
    SaveCompilationFile();
}

void frmMain::mnuFileSaveAs_Click() {
    CompilationPath.clear();
    SaveCompilationFile();
}

bool frmMain::writeCompilationTo(const QString& path) {
    // A character that Windows-1252 lacks would be written as '?'; the user decides. Either
    // way the table is changed first to what the file will hold, so that the window shows what
    // was saved (and the change can be undone).
    const QList<UnencodableText> unencodable = FindUnencodableTexts(table());
    if (!unencodable.isEmpty()) {
        const Prompts::Answer answer = prompts().message(
            this, QString::fromLatin1(ProductName), UnencodableTextChoice(table(), unencodable),
            Prompts::Icon::Question, Prompts::Buttons::YesNoCancel);
        if (answer != Prompts::Answer::Yes && answer != Prompts::Answer::No)
            return false;
        const bool references = answer == Prompts::Answer::Yes;
        RecordChange([&] {
            SettleUnencodableTexts(table(), unencodable, references);
            return references ? QStringLiteral("Store characters as references")
                              : QStringLiteral("Store characters as \"?\"");
        });
        RefreshAll();
    }

    QString error;
    bool failed = false;
    const auto confirm = [this](const QString& target, CompilationDocument::Overwrite reason) {
        return ConfirmOverwrite(target, reason);
    };
    const bool written = document_->writeGuarded(path, confirm, [&] {
        showProgress(QStringLiteral("Saving..."));
        failed = !SaveCompilation(table(), path, &document_->passwordStore(), &error);
        showProgress(QString());
        return !failed;
    });
    if (failed) {
        prompts().message(this, QString::fromLatin1(ProductName), error, Prompts::Icon::Exclamation,
                          Prompts::Buttons::Ok);
        return false;
    }
    // The user chose not to write over a file another program had changed.
    if (!written)
        return false;
    LockSavedFile(path);
    tellIfPasswordsNotKept();
    RememberCompilation(path);
    return true;
}

bool frmMain::ConfirmOverwrite(const QString& path, CompilationDocument::Overwrite reason) {
    const QString question =
        reason == CompilationDocument::Overwrite::RestoredOriginal
            ? FormatText(ReplaceRestoredQuestion, {QDir::toNativeSeparators(path)})
            : FormatText(ChangedOnDiskQuestion, {path});
    return prompts().message(this, QString::fromLatin1(ProductName), question,
                             Prompts::Icon::Exclamation,
                             Prompts::Buttons::YesNo) == Prompts::Answer::Yes;
}

void frmMain::tellIfPasswordsNotKept() {
    // Asked only when a password was handed to the store, so the notice comes the first time
    // one could not be kept, and once per run.
    if (!HoldsSitePassword(table()) || !document_->passwordStore().takeUnavailableNotice())
        return;
    prompts().message(this, QString::fromLatin1(ProductName), PasswordsNotKeptNotice,
                      Prompts::Icon::Information, Prompts::Buttons::Ok);
}

void frmMain::showProgress(const QString& text) {
    setStatusPanelText(2, text);
    // The read or write blocks the event loop; paint the text now so that it is seen.
    if (sbPanel[1] && sbPanel[1]->isVisible())
        sbPanel[1]->repaint();
}

} // namespace vellaro
