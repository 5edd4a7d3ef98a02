#pragma once

#include "publish_file.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vellaro {

// The file in a static files folder that lists hidden entries to publish after all: one path a
// line, relative to the folder, '/' between folders; a listed folder brings everything in it.
// Blank lines and lines starting with '#' are ignored. The file itself is never published.
inline constexpr const char* StaticIncludeFileName = ".vellaro-include";

// Lists the files of a site's static files folder for publishing, sorted by path.
//  - Only regular files are published, read in pieces for their digest; a device, a FIFO or a
//    socket is listed as failed ("Not a regular file.").
//  - A symbolic link is followed only when its target lies inside the folder; a link that
//    leads outside is listed as failed, a link to a folder as skipped.
//  - Hidden entries (a name starting with ".") are skipped unless listed in .vellaro-include.
//  - A name that is not valid UTF-8 is skipped: no server could be given it.
//  - A folder that is the home folder, holds it, holds or lies in the program's data or
//    settings folders, or lies in a hidden folder of the home folder, is refused as a whole.
// pageNames are the built pages' upload names, which a static file never replaces.
QList<PublishFile> CollectStaticFiles(const QString& folder, const QSet<QString>& pageNames);

// The file that publishing the static files folder would send under relativePath ('/' between
// folders), by the rules above, links resolved; empty when it would send none there.
QString PublishedStaticFile(const QString& folder, const QString& relativePath);

// Why a static files folder (a canonical path) must not be published, or empty when it may.
// protectedFolders are the program's own data and settings folders.
QString StaticFolderRefusal(const QString& canonicalFolder, const QStringList& protectedFolders);

// The folders in which the program keeps its data and settings.
QStringList ProgramFolders();

} // namespace vellaro
