#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vellaro {

// A regular file as a server lists it.
struct ListedFile {
    qint64 size = -1;
    // When the file last changed, as the listing gives it: MLSD's modify fact ("20261217180000",
    // UTC, to the second or finer), or the date of a long listing, blanks made single ("Dec 17
    // 18:00", or "Jan 2 2025" for a file older than half a year); empty when not given.
    QString changed;

    bool operator==(const ListedFile&) const = default;
};

// Regular files of a folder listing by name. Folders, links and entries whose size cannot be
// read are left out.
// MLSD (RFC 3659): "type=file;size=3020;modify=...; name".
QHash<QString, ListedFile> ParseMlsdListing(const QByteArray& listing);
// The long form of LIST and of SFTP listings, as ls -l writes it:
// "-rw-r--r--    1 owner    group        3020 Dec 17 18:00 name".
QHash<QString, ListedFile> ParseLongListing(const QByteArray& listing);

// Whether the times two listings gave a file (ListedFile::changed) can be the same moment. A
// time not given, or given in forms that cannot be compared, does not tell them apart; a long
// listing that shows a year instead of the time of day for an older file is compared by day.
bool SameListedTime(const QString& earlier, const QString& later);

} // namespace vellaro
