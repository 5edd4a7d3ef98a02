// Keeping the user's work through a crash and through other programs: the recovery file
// written every minute while there are unsaved changes and offered at the next start, and the
// question before Save writes over a file that changed on disk since it was opened or saved.
#include "compilation_file.h"
#include "crash_recovery.h"
#include "frmmain.h"
#include "product.h"
#include "prompts.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QLockFile>
#include <QTimer>
#include <QUndoStack>

namespace vellaro {

namespace {

const QString ChangedOnDiskQuestion =
    QStringLiteral("The file %% was changed by another program since it was opened or saved. "
                   "Do you want to write over it?");
const QString RestoreQuestion =
    QStringLiteral("Vellaro did not end normally. Unsaved changes to %% from %% were kept. "
                   "Do you want to restore them?");
const QString DamagedRecoveryQuestion =
    QStringLiteral("Vellaro did not end normally. Unsaved changes to %% from %% were kept, but "
                   "the recovery file %% is damaged (%%) and cannot be restored. Do you want to "
                   "delete it? Otherwise it is kept as %% and not offered again.");
const QString ReplaceRestoredQuestion =
    QStringLiteral("%% already exists. Do you want to replace it with the restored work?");
const QString UntitledCompilation = QStringLiteral("a new compilation");
const QString AutosaveFailed = QStringLiteral("Autosave failed");

// Another instance saving the same file waits this long for our write to end.
constexpr int WriteLockWaitMs = 5000;

bool samePath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void frmMain::startRecovery() {
    recovery_ = std::make_unique<CrashRecovery>(services_.recoveryFolder);
    autosaveTimer_ = new QTimer(this);
    autosaveTimer_->setObjectName(QStringLiteral("autosaveTimer"));
    autosaveTimer_->setInterval(services_.autosaveInterval);
    connect(autosaveTimer_, &QTimer::timeout, this, &frmMain::Autosave);
    // Every change, undo and redo pass the stack; the count tells whether the recovery file
    // still holds the table as it is.
    connect(UndoStack, &QUndoStack::indexChanged, this, [this] { ++tableChanges_; });
    autosaveTimer_->start();
    OfferRecovery();
}

void frmMain::endRecovery() {
    if (recovery_)
        recovery_->discard();
}

void frmMain::rememberSavedState(const QString& path) {
    diskPath_ = path;
    diskStamp_ = path.isEmpty() ? FileStamp{} : FileStamp::of(path);
    restoredOverOriginal_ = false;
    autosavedChanges_.reset();
    if (recovery_)
        recovery_->discard();
}

void frmMain::Autosave() {
    // A value being typed is work too.
    FlushPendingEdit();
    // Nothing changed since the last save, or every change was undone.
    if (!HasUnsavedChanges()) {
        recovery_->discard();
        autosavedChanges_.reset();
        return;
    }
    if (autosavedChanges_ == tableChanges_ && recovery_->hasFile())
        return;
    QString error;
    const FileStamp stamp = samePath(diskPath_, CompilationPath) ? diskStamp_ : FileStamp{};
    if (!recovery_->save(table(), CompilationPath, stamp, &error)) {
        // Asking every minute would stand in the user's way; the status bar tells.
        setStatusPanelText(2, AutosaveFailed);
        qWarning("%s", qPrintable(error));
        return;
    }
    if (statusPanelText(2) == AutosaveFailed)
        setStatusPanelText(2, QString());
    autosavedChanges_ = tableChanges_;
}

bool frmMain::OfferRecovery() {
    const QList<CrashRecovery::LeftBehind> found = recovery_->leftBehind();
    for (const CrashRecovery::LeftBehind& entry : found) {
        const QString savedAt = QLocale().toString(entry.saved.toLocalTime(), QLocale::ShortFormat);
        const QString original =
            entry.originalPath.isEmpty() ? UntitledCompilation : entry.originalPath;
        // Checked before it is offered: damaged work restored as if whole would be saved over
        // the real file at the next save.
        StructureTable restored;
        if (const QString damage = CrashRecovery::check(entry, restored); !damage.isEmpty()) {
            const QFileInfo file(entry.recoveryPath);
            const QString aside =
                file.absoluteDir().filePath(QStringLiteral("damaged-") + file.fileName());
            const Prompts::Answer answer = prompts().message(
                this, QString::fromLatin1(ProductName),
                FormatText(DamagedRecoveryQuestion,
                           {original, savedAt, entry.recoveryPath, damage, aside}),
                Prompts::Icon::Exclamation, Prompts::Buttons::YesNo);
            if (answer == Prompts::Answer::Yes)
                CrashRecovery::remove(entry);
            else
                CrashRecovery::setAside(entry);
            continue;
        }
        const Prompts::Answer answer =
            prompts().message(this, QString::fromLatin1(ProductName),
                              FormatText(RestoreQuestion, {original, savedAt}),
                              Prompts::Icon::Question, Prompts::Buttons::YesNo);
        if (answer == Prompts::Answer::No) {
            CrashRecovery::remove(entry);
            continue;
        }
        // Any other answer keeps the file for the next start.
        if (answer != Prompts::Answer::Yes)
            continue;
        // Read without the secret store: the passwords are keyed by the original file.
        if (!entry.originalPath.isEmpty() && QFileInfo::exists(entry.originalPath)) {
            const QString canonical = QFileInfo(entry.originalPath).canonicalFilePath();
            for (int p = 1; p <= restored.StructureCount(); ++p) {
                StructRecord& site = restored.edit(p);
                if (site.Kind != StructKind::Site || !site.FtpPassword.isEmpty())
                    continue;
                if (const std::optional<QString> password =
                        passwordStore().read(PasswordKey(canonical, site.Id)))
                    site.FtpPassword = *password;
            }
        }
        table() = std::move(restored);
        const int root = table().FindRoot();
        RootId = root > 0 ? table().record(root).Id : 0;
        CompilationPath = entry.originalPath;
        compilationFile_ = entry.originalPath;
        // Save asks first when the file changed after the crashed run read or wrote it.
        diskPath_ = entry.originalPath;
        diskStamp_ = entry.originalStamp;
        // The first save over the original asks, as writing over any other file does.
        restoredOverOriginal_ = !entry.originalPath.isEmpty();
        autosavedChanges_.reset();
        // Restored work is unsaved work, with no step of this run to undo.
        MarkUnsaved();
        RefreshAll();
        CrashRecovery::remove(entry);
        // This run keeps the restored work safe from now on.
        Autosave();
        return true;
    }
    return false;
}

bool frmMain::ConfirmOverwriteChangedFile(const QString& path, FileStamp& agreed) {
    if (!samePath(path, diskPath_))
        return true;
    const FileStamp now = FileStamp::of(path);
    // A file that is gone loses nothing when it is written again.
    if (!now.exists)
        return true;
    if (now == agreed) {
        if (!restoredOverOriginal_)
            return true;
        const Prompts::Answer answer =
            prompts().message(this, QString::fromLatin1(ProductName),
                              FormatText(ReplaceRestoredQuestion, {QDir::toNativeSeparators(path)}),
                              Prompts::Icon::Exclamation, Prompts::Buttons::YesNo);
        if (answer != Prompts::Answer::Yes)
            return false;
        restoredOverOriginal_ = false;
        return true;
    }
    const Prompts::Answer answer = prompts().message(
        this, QString::fromLatin1(ProductName), FormatText(ChangedOnDiskQuestion, {path}),
        Prompts::Icon::Exclamation, Prompts::Buttons::YesNo);
    if (answer != Prompts::Answer::Yes)
        return false;
    agreed = now;
    return true;
}

bool frmMain::writeGuarded(const QString& path, const std::function<bool()>& write) {
    FileStamp agreed = diskStamp_;
    for (;;) {
        if (!ConfirmOverwriteChangedFile(path, agreed))
            return false;
        // Another instance saving the same file waits until this write has ended, so the check
        // and the write cannot interleave with its own. Without a lock (a folder we cannot
        // write to) the write goes on and reports its own failure.
        QLockFile lock(path + QStringLiteral(".lock"));
        lock.tryLock(WriteLockWaitMs);
        // Changed again while the user was answering: ask about the newer state.
        if (samePath(path, diskPath_)) {
            const FileStamp now = FileStamp::of(path);
            if (now.exists && now != agreed)
                continue;
        }
        if (!write())
            return false;
        rememberSavedState(path);
        return true;
    }
}

} // namespace vellaro
