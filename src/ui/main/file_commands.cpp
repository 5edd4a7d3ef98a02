#include "file_commands.h"

#include "compilation_file.h"
#include "compilation_file_lock.h"
#include "product.h"
#include "prompts.h"
#include "recent_files.h"
#include "save_file_name.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "unencodable_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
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
const QString WriteOverChoice = QStringLiteral("Write over it");
const QString ReloadChoice = QStringLiteral("Reload it (my changes are lost)");
const QString KeepBothChoice = QStringLiteral("Cancel");
const QString ReplaceRestoredQuestion =
    QStringLiteral("%% already exists. Do you want to replace it with the restored work?");

const QString PasswordsNotKeptNotice = QStringLiteral(
    "No secret service could be reached, so the FTP passwords were not stored. They are kept "
    "only until Vellaro is closed; after that, enter them again in the site properties.");

const QString PasswordsStayInFileNotice = QStringLiteral(
    "No secret service could be reached, so the FTP passwords of %% stay in the compilation "
    "file, where they were.");

const QString OpenElsewhereQuestion =
    QStringLiteral("%% is open in another Vellaro window. Changes saved there and here would "
                   "overwrite each other.\n\nDo you want to open it read-only?");
const QString ReloadedNotice = QStringLiteral("%% was read again as it is on disk.");
const QString NotOpenedNotice =
    QStringLiteral("%% was not opened: it is open in another Vellaro window.");
const QString SaveReadOnlyQuestion =
    QStringLiteral("%% is open in another Vellaro window, so it cannot be saved over here.\n\n"
                   "Do you want to save the compilation under another name?");

} // namespace

FileCommands::FileCommands(CompilationDocument& document, CompilationFileLock& lock,
                           Prompts& prompts, QWidget* window)
    : QObject(window), document_(document), lock_(lock), prompts_(prompts), window_(window) {}

bool FileCommands::open(const QString& path) {
    QString chosen = path;
    int format = FormatV12;
    if (chosen.isEmpty())
        chosen = askToOpen(dialogFolder(), format);
    if (chosen.isEmpty())
        return false;
    // A file another Vellaro has open is opened read-only, if the user wants it at all.
    DocumentLock lock = lock_.lockForOpening(chosen);
    if (lock.state == DocumentLock::State::HeldElsewhere &&
        prompts_.message(window_, QString::fromLatin1(ProductName),
                         FormatText(OpenElsewhereQuestion, {QDir::toNativeSeparators(chosen)}),
                         Prompts::Icon::Question,
                         Prompts::Buttons::YesNo) != Prompts::Answer::Yes) {
        // Whatever the window shows next (the compilation open before, or a new one at start),
        // it must not pass for the file.
        emit notice(FormatText(NotOpenedNotice, {QDir::toNativeSeparators(chosen)}));
        return false;
    }

    emit progress(QStringLiteral("Opening..."));
    // A failed read must not leave a half-read table that a later Save would write over the
    // open file, so the file is read aside and taken over only when it was read whole.
    StructureTable loaded;
    QString error;
    QSet<qint32> passwordsInFile;
    bool heldReferences = false;
    const bool ok = LoadCompilation(loaded, chosen, format, &document_.passwordStore(), &error,
                                    &passwordsInFile, &heldReferences);
    if (ok) {
        // Taken before the views refill: the caption says whether the file is read-only.
        lock_.adopt(chosen, lock);
        document_.adopt(std::move(loaded), CompilationDocument::Origin::Opened, chosen,
                        FileStamp::of(chosen));
        document_.passwordsInFile = passwordsInFile;
        document_.referencesAccepted = heldReferences;
        emit fileUsed(chosen);
    }
    emit progress(QString());
    if (!ok && !error.isEmpty())
        prompts_.message(window_, QString::fromLatin1(ProductName), error,
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
    return ok;
}

void FileCommands::save() {
    // What is being typed counts as a change before Save decides where to write.
    document_.read();
    // Without changes Save asks where to write, proposing the compilation's name.
    QString target = document_.modified ? document_.compilationPath : QString();
    const StructRecord* root = document_.table().find(document_.rootId);
    const QString proposedName = root ? root->Name : QString();
    if (target.isEmpty())
        target = askToSave(dialogFolder(), proposedName);
    target = refuseLockedTarget(target, proposedName);
    // The path chosen in the dialog is not kept. Only a written file clears the mark: a
    // cancelled dialog or a failed write leaves the changes unsaved, and the mark says so.
    reloadAsked_ = false;
    if (!target.isEmpty() && writeTo(target)) {
        document_.modified = false;
        document_.markClean();
    } else if (reloadAsked_) {
        // The user chose the file as the other program left it over the changes made here.
        reloadAsked_ = false;
        if (open(target)) {
            document_.modified = false;
            emit notice(FormatText(ReloadedNotice, {QDir::toNativeSeparators(target)}));
        }
    }
    emit captionChanged();
}

bool FileCommands::confirmDiscardChanges() {
    document_.read();
    // Asked when the user changed something, not whenever Modified is set: an untouched new
    // compilation counts as modified for Save, but has nothing to lose.
    if (!document_.hasUnsavedChanges())
        return true;
    const Prompts::Answer answer =
        prompts_.message(window_, QStringLiteral("Changes confirmation"),
                         QStringLiteral("You changes will be lost! Do you really want to do it?"),
                         Prompts::Icon::Question, Prompts::Buttons::YesNo);
    return answer != Prompts::Answer::No;
}

QString FileCommands::askToOpen(const QString& initialFolder, int& formatNumber) {
    const Prompts::OpenResult result =
        prompts_.openFile(window_, OpenTitle, OpenFilter, initialFolder);
    formatNumber = result.filterIndex;
    return result.path;
}

QString FileCommands::askToSave(const QString& initialFolder, const QString& proposedName) {
    // The dialog itself neither asks nor adds the extension, so that the question comes once,
    // about the name that will really be written, and never about the compilation's own file.
    QString folder = initialFolder;
    QString name = proposedName;
    for (;;) {
        const QString chosen = WithCompilationExtension(
            prompts_.saveFile(window_, SaveTitle, SaveFilter, folder, name));
        if (chosen.isEmpty() || !ReplacesAnotherFile(chosen, document_.file()))
            return chosen;
        const Prompts::Answer answer = prompts_.message(
            window_, SaveTitle, FormatText(ReplaceQuestion, {QDir::toNativeSeparators(chosen)}),
            Prompts::Icon::Exclamation, Prompts::Buttons::YesNo);
        if (answer == Prompts::Answer::Yes)
            return chosen;
        // No: the user picks another name, starting from the one refused.
        const QFileInfo refused(chosen);
        folder = refused.absolutePath();
        name = refused.fileName();
    }
}

bool FileCommands::writeTo(const QString& path) {
    if (!settleUnencodableTexts())
        return false;

    // The passwords find their place before the file is written, so that the user hears first
    // where they stay. Handing them to the store is part of saving, and may take as long.
    emit progress(QStringLiteral("Saving..."));
    const QSet<qint32> keptInFile = PlacePasswords(
        document_.table(), path, &document_.passwordStore(), document_.passwordsInFile);
    emit progress(QString());
    if (!keptInFile.isEmpty() && !toldPasswordsStayInFile_) {
        toldPasswordsStayInFile_ = true;
        prompts_.message(
            window_, QString::fromLatin1(ProductName),
            FormatText(PasswordsStayInFileNotice, {SitesNamed(document_.table(), keptInFile)}),
            Prompts::Icon::Information, Prompts::Buttons::Ok);
    }
    QString error;
    bool failed = false;
    const auto confirm = [this](const QString& target, CompilationDocument::Overwrite reason) {
        return confirmOverwrite(target, reason);
    };
    const bool written = document_.writeGuarded(path, confirm, [&] {
        emit progress(QStringLiteral("Saving..."));
        failed = !SaveCompilation(document_.table(), path, &document_.passwordStore(), &error,
                                  &keptInFile);
        emit progress(QString());
        return !failed;
    });
    if (failed) {
        prompts_.message(window_, QString::fromLatin1(ProductName), error,
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return false;
    }
    // The user chose not to write over a file another program had changed.
    if (!written)
        return false;
    lock_.lockSaved(path);
    document_.passwordsInFile = keptInFile;
    tellIfPasswordsNotKept();
    emit fileUsed(path);
    return true;
}

bool FileCommands::settleUnencodableTexts() {
    // Item values keep such characters as character references once the user agreed to that;
    // names, file names and tags can only hold "?", which the user decides on every time.
    QList<UnencodableText> unencodable = FindUnencodableTexts(document_.table());
    if (document_.referencesAccepted)
        unencodable.removeIf(
            [](const UnencodableText& text) { return text.Field == QLatin1String("Values"); });
    if (unencodable.isEmpty())
        return true;
    QStringList buttons{QString::fromLatin1(ReplaceWithQuestionMarkButton),
                        QString::fromLatin1(CancelButton)};
    const bool offersReferences = HoldsUnencodableValue(unencodable);
    if (offersReferences)
        buttons.prepend(QString::fromLatin1(StoreAsReferencesButton));
    const int chosen = prompts_.choose(window_, QString::fromLatin1(ProductName),
                                       UnencodableTextChoice(document_.table(), unencodable),
                                       Prompts::Icon::Question, buttons);
    if (chosen < 0 || chosen >= buttons.size() - 1)
        return false;
    const bool references = offersReferences && chosen == 0;
    if (references)
        document_.referencesAccepted = true;
    // What becomes "?" is changed in the table before the write, so that the window shows what
    // was saved (and the change can be undone).
    const bool changed = document_.record([&] {
        SettleUnencodableTexts(document_.table(), unencodable, references);
        return QStringLiteral("Store characters as \"?\"");
    });
    if (changed)
        emit tableSettled();
    return true;
}

bool FileCommands::confirmOverwrite(const QString& path, CompilationDocument::Overwrite reason) {
    if (reason == CompilationDocument::Overwrite::RestoredOriginal)
        return prompts_.message(
                   window_, QString::fromLatin1(ProductName),
                   FormatText(ReplaceRestoredQuestion, {QDir::toNativeSeparators(path)}),
                   Prompts::Icon::Exclamation, Prompts::Buttons::YesNo) == Prompts::Answer::Yes;
    // The user may want the other program's state rather than either keeping both apart or
    // writing over it.
    const int choice = prompts_.choose(
        window_, QString::fromLatin1(ProductName), FormatText(ChangedOnDiskQuestion, {path}),
        Prompts::Icon::Exclamation, {WriteOverChoice, ReloadChoice, KeepBothChoice});
    reloadAsked_ = choice == 1;
    return choice == 0;
}

void FileCommands::tellIfPasswordsNotKept() {
    // Asked only when a password was handed to the store, so the notice comes the first time
    // one could not be kept, and once per run. Those that stayed in the file are kept.
    bool handedToStore = false;
    const StructureTable& table = document_.table();
    for (int p = 1; p <= table.StructureCount() && !handedToStore; ++p) {
        const StructRecord& site = table.record(p);
        handedToStore = site.Kind == StructKind::Site && !site.FtpPassword.isEmpty() &&
                        !document_.passwordsInFile.contains(site.Id);
    }
    if (!handedToStore || !document_.passwordStore().takeUnavailableNotice())
        return;
    prompts_.message(window_, QString::fromLatin1(ProductName), PasswordsNotKeptNotice,
                     Prompts::Icon::Information, Prompts::Buttons::Ok);
}

QString FileCommands::dialogFolder() const {
    // The compilation's own folder first, then the folder used last, then the documents folder:
    // never the folder the program happened to be started in.
    for (const QString& file : {document_.file(), document_.compilationPath}) {
        if (file.isEmpty())
            continue;
        const QDir folder = QFileInfo(file).absoluteDir();
        if (folder.exists())
            return folder.absolutePath();
    }
    for (const QString& recent : RecentCompilations()) {
        const QDir folder = QFileInfo(recent).absoluteDir();
        if (folder.exists())
            return folder.absolutePath();
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

QString FileCommands::refuseLockedTarget(QString target, const QString& proposedName) {
    while (!target.isEmpty() && lock_.heldByAnother(target)) {
        const Prompts::Answer answer =
            prompts_.message(window_, QString::fromLatin1(ProductName),
                             FormatText(SaveReadOnlyQuestion, {QDir::toNativeSeparators(target)}),
                             Prompts::Icon::Exclamation, Prompts::Buttons::YesNo);
        if (answer != Prompts::Answer::Yes)
            return QString();
        target = askToSave(dialogFolder(), proposedName);
    }
    return target;
}

} // namespace vellaro
