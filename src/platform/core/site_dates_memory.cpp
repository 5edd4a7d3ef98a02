/*
 * Carries dates from one build to the next through a JSON file named after a digest of the key.
 * The constructor loads the earlier build's records, and pageChanged and firstSeen answer from
 * those while collecting this run's answers in separate objects. save compares the two sets and
 * writes the new one, so it belongs after the last question of a run.
 */
#include "site_dates_memory.h"

#include "regular_file.h"
#include "safe_file_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace vellaro {

namespace {
const QString KeyField = QStringLiteral("key");
const QString PagesField = QStringLiteral("pages");
const QString EntriesField = QStringLiteral("entries");
const QString DigestField = QStringLiteral("digest");
const QString ChangedField = QStringLiteral("changed");
} // namespace

SiteDatesMemory::SiteDatesMemory(const QString& folder, const QString& key) : key_(key) {
    // The key holds paths and a URL; its digest makes a safe file name.
    const QByteArray name =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    path_ = folder + QStringLiteral("/site-dates/") + QString::fromLatin1(name) +
            QStringLiteral(".json");
    // One that cannot be read (not a file, too large) counts as none: the dates start again.
    const WholeFile file = ReadWholeRegularFile(path_, MaxBytes);
    if (!file.read())
        return;
    // Text that does not parse yields an empty object here, so damaged content falls out at the
    // key check below.
    const QJsonObject stored = QJsonDocument::fromJson(file.bytes).object();
    // A file of another key (a collision of the shortened name) counts as none.
    if (stored.value(KeyField).toString() != key)
        return;
    storedPages_ = stored.value(PagesField).toObject();
    storedEntries_ = stored.value(EntriesField).toObject();
}

QDate SiteDatesMemory::pageChanged(const QString& remotePath, const QString& digest,
                                   const QDate& today) {
    const QJsonObject stored = storedPages_.value(remotePath).toObject();
    QDate changed = QDate::fromString(stored.value(ChangedField).toString(), Qt::ISODate);
    // A stored day later than today is dropped too: with the 9th stored and the clock now at the
    // 8th, the page gets the 8th even if its digest matches.
    if (!changed.isValid() || stored.value(DigestField).toString() != digest || changed > today)
        changed = today;
    QJsonObject page;
    page.insert(DigestField, digest);
    page.insert(ChangedField, changed.toString(Qt::ISODate));
    pages_.insert(remotePath, page);
    return changed;
}

QDateTime SiteDatesMemory::firstSeen(const QString& entryKey, const QDateTime& now) {
    QDateTime seen =
        QDateTime::fromString(storedEntries_.value(entryKey).toString(), Qt::ISODate).toUTC();
    if (!seen.isValid() || seen > now)
        seen = now.toUTC();
    // Stored in UTC, so the text reads back as the same moment after a change of time zone.
    entries_.insert(entryKey, seen.toString(Qt::ISODate));
    return seen;
}

bool SiteDatesMemory::save(QString* reason) {
    // Forgotten items count as a change: with three pages stored and two asked about, the objects
    // differ and the file is rewritten with two.
    if (key_.isEmpty() || (pages_ == storedPages_ && entries_ == storedEntries_))
        return true;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (reason)
            *reason = QStringLiteral("Cannot create the folder %1.")
                          .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QJsonObject stored;
    stored.insert(KeyField, key_);
    stored.insert(PagesField, pages_);
    stored.insert(EntriesField, entries_);
    WriteOptions options;
    options.newFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QString why;
    if (!WriteFileSafely(path_, QJsonDocument(stored).toJson(), &why, options)) {
        if (reason)
            *reason =
                QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path_), why);
        return false;
    }
    // Reached only after a successful write, so a failed save can be tried again, while a repeated
    // one finds nothing to write.
    storedPages_ = pages_;
    storedEntries_ = entries_;
    return true;
}

} // namespace vellaro
