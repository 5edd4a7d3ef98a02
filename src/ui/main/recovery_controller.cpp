#include "recovery_controller.h"

#include "compilation_document.h"
#include "compilation_file.h"
#include "crash_recovery.h"
#include "product.h"
#include "prompts.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QWidget>

namespace vellaro {

namespace {

const QString RestoreQuestion =
    QStringLiteral("Vellaro did not end normally. Unsaved changes to %% from %% were kept. "
                   "Do you want to restore them?");
const QString DamagedRecoveryQuestion =
    QStringLiteral("Vellaro did not end normally. Unsaved changes to %% from %% were kept, but "
                   "the recovery file %% is damaged (%%) and cannot be restored. Do you want to "
                   "delete it? Otherwise it is kept as %% and not offered again.");
const QString UntitledCompilation = QStringLiteral("a new compilation");
const QString UnplacedCompilation =
    QStringLiteral("%% (its folder is not known, so it is restored as a new compilation)");

QString describeOriginal(const CrashRecovery::LeftBehind& entry) {
    if (!entry.originalPath.isEmpty())
        return QDir::toNativeSeparators(entry.originalPath);
    if (!entry.unplacedName.isEmpty())
        return FormatText(UnplacedCompilation, {entry.unplacedName});
    return UntitledCompilation;
}

bool samePath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Passwords are keyed by the original file, so restored sites take theirs from the store.
void readPasswords(StructureTable& restored, const QString& originalPath, SecretStore& store) {
    if (originalPath.isEmpty() || !QFileInfo::exists(originalPath))
        return;
    const QString canonical = QFileInfo(originalPath).canonicalFilePath();
    for (int p = 1; p <= restored.StructureCount(); ++p) {
        StructRecord& site = restored.edit(p);
        if (site.Kind != StructKind::Site || !site.FtpPassword.isEmpty())
            continue;
        if (const std::optional<QString> password = store.read(PasswordKey(canonical, site.Id)))
            site.FtpPassword = *password;
    }
}

} // namespace

RecoveryController::RecoveryController(CompilationDocument& document, Prompts& prompts,
                                       QWidget* window, const QString& folder,
                                       std::chrono::milliseconds interval)
    : QObject(window), document_(document), prompts_(prompts), window_(window),
      recovery_(std::make_unique<CrashRecovery>(folder)), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("autosaveTimer"));
    timer_->setInterval(interval);
    connect(timer_, &QTimer::timeout, this, &RecoveryController::autosave);
    // Saved, or replaced by a new or opened compilation: nothing of it is left to recover.
    connect(&document_, &CompilationDocument::saved, this, &RecoveryController::forgetRecoveryFile);
    connect(&document_, &CompilationDocument::replaced, this,
            [this](CompilationDocument::Origin origin) {
                if (origin != CompilationDocument::Origin::Restored)
                    forgetRecoveryFile();
            });
}

RecoveryController::~RecoveryController() = default;

void RecoveryController::start() {
    timer_->start();
    offerRecovery();
}

void RecoveryController::end() {
    timer_->stop();
    recovery_->discard();
}

void RecoveryController::forgetRecoveryFile() {
    autosavedChanges_.reset();
    recovery_->discard();
}

void RecoveryController::autosave() {
    // A value being typed is work too.
    const StructureTable& table = document_.read();
    // Nothing changed since the last save, or every change was undone.
    if (!document_.hasUnsavedChanges()) {
        forgetRecoveryFile();
        return;
    }
    if (autosavedChanges_ == document_.changeCount() && recovery_->hasFile())
        return;
    QString error;
    const QString path = document_.compilationPath;
    const FileStamp stamp = samePath(document_.file(), path) ? document_.diskStamp() : FileStamp{};
    if (!recovery_->save(table, path, stamp, &error)) {
        qWarning("%s", qPrintable(error));
        failed_ = true;
        emit autosaveFailed(true);
        return;
    }
    if (failed_) {
        failed_ = false;
        emit autosaveFailed(false);
    }
    autosavedChanges_ = document_.changeCount();
}

bool RecoveryController::offerRecovery() {
    const QList<CrashRecovery::LeftBehind> found = recovery_->leftBehind();
    for (const CrashRecovery::LeftBehind& entry : found) {
        const QString savedAt = QLocale().toString(entry.saved.toLocalTime(), QLocale::ShortFormat);
        const QString original = describeOriginal(entry);
        // Checked before it is offered: damaged work restored as if whole would be saved over
        // the real file at the next save.
        StructureTable restored;
        if (const QString damage = CrashRecovery::check(entry, restored); !damage.isEmpty()) {
            const QFileInfo file(entry.recoveryPath);
            const QString aside =
                file.absoluteDir().filePath(QStringLiteral("damaged-") + file.fileName());
            const Prompts::Answer answer =
                prompts_.message(window_, QString::fromLatin1(ProductName),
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
            prompts_.message(window_, QString::fromLatin1(ProductName),
                             FormatText(RestoreQuestion, {original, savedAt}),
                             Prompts::Icon::Question, Prompts::Buttons::YesNo);
        if (answer == Prompts::Answer::No) {
            CrashRecovery::remove(entry);
            continue;
        }
        // Any other answer keeps the file for the next start.
        if (answer != Prompts::Answer::Yes)
            continue;
        readPasswords(restored, entry.originalPath, document_.passwordStore());
        // Save asks first when the file changed after the crashed run read or wrote it, and the
        // first save over the original asks as writing over any other file does.
        document_.adopt(std::move(restored), CompilationDocument::Origin::Restored,
                        entry.originalPath, entry.originalStamp);
        CrashRecovery::remove(entry);
        // This run keeps the restored work safe from now on.
        autosavedChanges_.reset();
        autosave();
        return true;
    }
    return false;
}

} // namespace vellaro
