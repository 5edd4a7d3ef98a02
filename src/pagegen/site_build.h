#pragma once

#include "site_feed_files.h"
#include "site_publisher.h"
#include "structure_table.h"

#include <QList>
#include <QString>
#include <QStringList>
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
    // What the user should know about the build as a whole.
    QStringList notes;
    // Every file the site has is listed (not one page alone): a file published earlier and
    // missing here is one the site no longer has.
    bool wholeSite = false;
};

// With onlyPageId, that page of the site alone, without static files, sitemap or feeds (F12 to
// a URL location).
SiteBuild BuildSite(StructureTable& table, qint32 siteId, qint32 onlyPageId = 0,
                    const SiteFilesOptions& options = {});

// A copy of the table that a site can be built from on another thread while the window goes
// on editing its own: every record's fields, without their loaded templates.
std::shared_ptr<StructureTable> CopyTableForBuilding(const StructureTable& table);
void RemoveSiteBuild(const SiteBuild& build);

// The Site's static files folder (kept in its Template field), where the table finds it.
QString StaticFilesFolder(const StructureTable& table, const StructRecord& site);

} // namespace vellaro
