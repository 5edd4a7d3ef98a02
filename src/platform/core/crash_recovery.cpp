#include "crash_recovery.h"

#include "app_settings.h"
#include "compilation_file.h"
#include "compilation_writer.h"
#include "safe_file_writer.h"
#include "text_helpers.h"

#include <QBuffer>
#include <QCryptographicHash>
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

// The original as it is found from any folder: a later run may start elsewhere, where the same
// name names another compilation.
QString placedPath(const QString& path) {
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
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
    const auto failed = [&](const QString& reason) {
        if (error)
            *error = FormatText(QStringLiteral("Cannot save compilation file %%! Error:%%"),
                                {path(), reason});
        return false;
    };
    // A folder made here is the user's alone, as the files in it are.
    if (!QDir(folder_).exists()) {
        if (!QDir().mkpath(folder_))
            return failed(QStringLiteral("Cannot create the folder"));
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    }
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(base_ + QStringLiteral(".lock"));
        configure(*lock_);
        lock_->tryLock(0);
    }
    // No secret store: the writer never puts a password into a file. The bytes are made first,
    // so that their digest is in the description before they are on disk: a run that ends
    // between the two writes leaves a file that matches the description's previous digest.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QString reason;
    if (!WriteCompilation(table, bytes, &reason))
        return failed(reason);
    const QByteArray digest =
        QCryptographicHash::hash(bytes.data(), QCryptographicHash::Sha256).toHex();
    {
        // Made owner-only before anything is in it; the settings writer keeps an existing
        // file's access when it replaces it.
        if (!QFileInfo::exists(infoPath(path()))) {
            QFile made(infoPath(path()));
            if (made.open(QIODevice::WriteOnly))
                made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QSettings info(infoPath(path()), QSettings::IniFormat);
        const QString previous = info.value(QStringLiteral("Digest")).toString();
        info.setValue(QStringLiteral("OriginalPath"), placedPath(originalPath));
        info.setValue(QStringLiteral("OriginalExists"), originalStamp.exists);
        info.setValue(QStringLiteral("OriginalSize"), originalStamp.size);
        info.setValue(QStringLiteral("OriginalModified"), originalStamp.modifiedNs);
        info.setValue(QStringLiteral("OriginalIdentity"), originalStamp.identity);
        info.setValue(QStringLiteral("Saved"), QDateTime::currentDateTimeUtc());
        info.setValue(QStringLiteral("PreviousDigest"), saved_ ? previous : QString());
        info.setValue(QStringLiteral("Digest"), QString::fromLatin1(digest));
        info.setValue(QStringLiteral("Records"), table.StructureCount());
        info.sync();
        if (info.status() != QSettings::NoError)
            return failed(QStringLiteral("Cannot write %1").arg(infoPath(path())));
    }
    QFile::setPermissions(infoPath(path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    WriteOptions ownerOnly;
    ownerOnly.newFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!WriteFileSafely(path(), bytes.data(), &reason, ownerOnly))
        return failed(reason);
    // A file left by an earlier save of this run keeps its access when replaced.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
        // A relative name (kept by an older version) says nothing of the folder it was in:
        // restored under it, the work could go over another compilation of that name.
        if (!entry.originalPath.isEmpty() && QDir::isRelativePath(entry.originalPath)) {
            entry.unplacedName = entry.originalPath;
            entry.originalPath.clear();
        }
        entry.originalStamp = {info.value(QStringLiteral("OriginalExists")).toBool(),
                               info.value(QStringLiteral("OriginalSize")).toLongLong(),
                               info.value(QStringLiteral("OriginalModified")).toLongLong(),
                               info.value(QStringLiteral("OriginalIdentity")).toULongLong()};
        entry.saved = info.value(QStringLiteral("Saved")).toDateTime();
        entry.digests = {info.value(QStringLiteral("Digest")).toString(),
                         info.value(QStringLiteral("PreviousDigest")).toString()};
        entry.digests.removeAll(QString());
        entry.records = info.value(QStringLiteral("Records"), -1).toInt();
        entry.described = info.status() == QSettings::NoError && !entry.digests.isEmpty();
        if (!entry.saved.isValid())
            entry.saved = QFileInfo(recoveryPath).lastModified();
        found.append(entry);
    }
    std::sort(found.begin(), found.end(),
              [](const LeftBehind& a, const LeftBehind& b) { return a.saved > b.saved; });
    return found;
}

QString CrashRecovery::check(const LeftBehind& found, StructureTable& restored) {
    QFile file(found.recoveryPath);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (!found.described)
        return QStringLiteral("its description is missing or unreadable");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return file.errorString();
    const QString digest = QString::fromLatin1(hash.result().toHex());
    if (!found.digests.contains(digest))
        return QStringLiteral("its content is not what was written (cut short or changed)");
    QString message;
    if (!LoadCompilation(restored, found.recoveryPath, FormatV12, nullptr, &message))
        return message;
    // The records counted when the current digest was written; the previous one has no count.
    if (digest == found.digests.first() && found.records >= 0 &&
        restored.StructureCount() != found.records)
        return QStringLiteral("it holds %1 records instead of %2")
            .arg(restored.StructureCount())
            .arg(found.records);
    if (restored.FindRoot() <= 0)
        return QStringLiteral("it holds no compilation");
    return {};
}

QString CrashRecovery::setAside(const LeftBehind& found) {
    const QFileInfo info(found.recoveryPath);
    const QString aside = info.absoluteDir().filePath(QStringLiteral("damaged-") + info.fileName());
    QFile::remove(aside);
    if (!QFile::rename(found.recoveryPath, aside))
        return {};
    QFile::remove(infoPath(found.recoveryPath));
    QFile::remove(lockPath(found.recoveryPath));
    return aside;
}

void CrashRecovery::remove(const LeftBehind& found) {
    QFile::remove(found.recoveryPath);
    QFile::remove(infoPath(found.recoveryPath));
    QFile::remove(lockPath(found.recoveryPath));
}

} // namespace vellaro
