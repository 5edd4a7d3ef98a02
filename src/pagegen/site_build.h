#pragma once

#include "publish_file.h"
#include "site_feed_files.h"
#include "structure_table.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vellaro {

// Every file of one site, ready to publish: its pages, built as Ctrl+P and F12 build them, in
// table order, then the files of its static files folder, sorted by path, then, when the site
// has an address, the pages' feeds, sitemap.xml and robots.txt. A page that cannot be
// published (no upload name, an unreadable template, a failed build) is listed with its failure
// and is never sent.
struct SiteBuild {
    QList<PublishFile> files;
    // Built pages and the files that reserved their names; RemoveSiteBuild deletes them.
    QStringList temporaryFiles;
    // The upload names of the files made from the site itself: feeds, sitemap, robots.txt.
    QStringList producedFiles;
    // The upload names of the pages a BuiltPageWriter took: they have no localPath.
    QSet<QString> writtenFiles;
    // What the user should know about the build as a whole.
    QStringList notes;
    // Every file the site has is listed (not one page alone): a file published earlier and
    // missing here is one the site no longer has.
    bool wholeSite = false;
};

// Takes a built page to its place as soon as it is made (the command line's output folder):
// bytes are the page as built, remotePath its upload name. False, with reason set, when the page
// could not be written there.
using BuiltPageWriter =
    std::function<bool(const QString& remotePath, const QByteArray& bytes, QString& reason)>;

// With onlyPageId, that page of the site alone, without static files, sitemap or feeds (F12 to
// a URL location). With writePage, each page goes to it instead of into a temporary file, and
// the page's OutputFile stays as it was.
SiteBuild BuildSite(StructureTable& table, qint32 siteId, qint32 onlyPageId = 0,
                    const SiteFilesOptions& options = {}, const BuiltPageWriter& writePage = {});

// A copy of the table that a site can be built from on another thread while the window goes
// on editing its own: every record's fields, without their loaded templates.
std::shared_ptr<StructureTable> CopyTableForBuilding(const StructureTable& table);
void RemoveSiteBuild(const SiteBuild& build);

// The Site's static files folder (kept in its Template field), where the table finds it.
QString StaticFilesFolder(const StructureTable& table, const StructRecord& site);

} // namespace vellaro
