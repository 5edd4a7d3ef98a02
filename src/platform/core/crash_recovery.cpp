#include "crash_recovery.h"

#include "app_settings.h"
#include "compilation_file.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QUuid>
#include <algorithm>

namespace vellaro {

namespace {

const QString Prefix = QStringLiteral("recovery-");

QString infoPath(const QString& recoveryPath) {
    return recoveryPath.chopped(3) + QStringLiteral(".ini");
}

QString lockPath(const QString& recoveryPath) {
    return recoveryPath.chopped(3) + QStringLiteral(".lock");
}

void configure(QLockFile& lock) {
    // A run may keep its file for hours; only a lock whose process has ended is stale.
    lock.setStaleLockTime(0);
}

} // namespace

CrashRecovery::CrashRecovery(const QString& folder)
    : folder_(folder.isEmpty() ? SettingsFolder() : folder),
      base_(QDir(folder_).filePath(Prefix + QUuid::createUuid().toString(QUuid::WithoutBraces))) {}

CrashRecovery::~CrashRecovery() = default;

QString CrashRecovery::path() const {
    return base_ + QStringLiteral(".vl");
}

bool CrashRecovery::save(const StructureTable& table, const QString& originalPath,
                         const FileStamp& originalStamp, QString* error) {
    if (!QDir().mkpath(folder_)) {
        if (error)
            *error = FormatText(QStringLiteral("Cannot save compilation file %%! Error:%%"),
                                {path(), QStringLiteral("Cannot create the folder")});
        return false;
    }
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(base_ + QStringLiteral(".lock"));
        configure(*lock_);
        lock_->tryLock(0);
    }
    // No secret store: the writer never puts a password into a file.
    if (!SaveCompilation(table, path(), nullptr, error))
        return false;
    QSettings info(infoPath(path()), QSettings::IniFormat);
    info.setValue(QStringLiteral("OriginalPath"), originalPath);
    info.setValue(QStringLiteral("OriginalExists"), originalStamp.exists);
    info.setValue(QStringLiteral("OriginalSize"), originalStamp.size);
    info.setValue(QStringLiteral("OriginalModified"), originalStamp.modifiedNs);
    info.setValue(QStringLiteral("OriginalIdentity"), originalStamp.identity);
    info.setValue(QStringLiteral("Saved"), QDateTime::currentDateTimeUtc());
    info.sync();
    saved_ = true;
    return true;
}

void CrashRecovery::discard() {
    if (saved_) {
        QFile::remove(path());
        QFile::remove(infoPath(path()));
        saved_ = false;
    }
    // Taken again by the next save; until then nothing of this run is left in the folder.
    lock_.reset();
}

QList<CrashRecovery::LeftBehind> CrashRecovery::leftBehind() const {
    QList<LeftBehind> found;
    const QStringList names =
        QDir(folder_).entryList({Prefix + QStringLiteral("*.vl")}, QDir::Files);
    for (const QString& name : names) {
        const QString recoveryPath = QDir(folder_).filePath(name);
        if (recoveryPath == path())
            continue;
        // A run that still lives holds its lock.
        QLockFile lock(lockPath(recoveryPath));
        configure(lock);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        const QSettings info(infoPath(recoveryPath), QSettings::IniFormat);
        LeftBehind entry;
        entry.recoveryPath = recoveryPath;
        entry.originalPath = info.value(QStringLiteral("OriginalPath")).toString();
        entry.originalStamp = {info.value(QStringLiteral("OriginalExists")).toBool(),
                               info.value(QStringLiteral("OriginalSize")).toLongLong(),
                               info.value(QStringLiteral("OriginalModified")).toLongLong(),
                               info.value(QStringLiteral("OriginalIdentity")).toULongLong()};
        entry.saved = info.value(QStringLiteral("Saved")).toDateTime();
        if (!entry.saved.isValid())
            entry.saved = QFileInfo(recoveryPath).lastModified();
        found.append(entry);
    }
    std::sort(found.begin(), found.end(),
              [](const LeftBehind& a, const LeftBehind& b) { return a.saved > b.saved; });
    return found;
}

void CrashRecovery::remove(const LeftBehind& found) {
    QFile::remove(found.recoveryPath);
    QFile::remove(infoPath(found.recoveryPath));
    QFile::remove(lockPath(found.recoveryPath));
}

} // namespace vellaro
