#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace vellaro {

// What a site's sitemap and feeds remember between builds, so that they keep their bytes while
// nothing changes: the day each page's built content last changed (with the digest it had), and
// the moment each feed entry without a readable date first appeared. Kept per key (a publish
// location, or a build's output folder) in the program's data folder, never in a compilation
// file. Losing it only means that those dates start again from today.
class SiteDatesMemory {
public:
    // Remembers nothing: every page changed today, every entry appears now.
    SiteDatesMemory() = default;
    SiteDatesMemory(const QString& folder, const QString& key);

    // The day the page's content last changed: the remembered one while its digest stays,
    // otherwise today.
    QDate pageChanged(const QString& remotePath, const QString& digest, const QDate& today);
    // When the entry was first seen, or now for a new one.
    QDateTime firstSeen(const QString& entryKey, const QDateTime& now);

    // Writes what this run asked about; what it did not ask about is forgotten. Nothing is
    // written when nothing changed, or for a memory without a key.
    bool save(QString* reason);

    QString filePath() const { return path_; }

    // The most the file may hold; no real site comes near.
    static constexpr qint64 MaxBytes = qint64(64) << 20;

private:
    QString path_;
    QString key_;
    QJsonObject storedPages_;
    QJsonObject storedEntries_;
    QJsonObject pages_;
    QJsonObject entries_;
};

} // namespace vellaro
