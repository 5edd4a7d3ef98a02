#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vellaro {

// Regular files of a folder listing, name -> size. Folders, links and entries whose size
// cannot be read are left out.
// MLSD (RFC 3659): "type=file;size=3020;modify=...; name".
QHash<QString, qint64> ParseMlsdListing(const QByteArray& listing);
// The long form of LIST and of SFTP listings, as ls -l writes it:
// "-rw-r--r--    1 owner    group        3020 Dec 17 18:00 name".
QHash<QString, qint64> ParseLongListing(const QByteArray& listing);

} // namespace vellaro
