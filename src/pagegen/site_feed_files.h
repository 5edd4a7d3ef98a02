#pragma once

#include "site_publisher.h"
#include "structure_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

struct SiteBuild;
struct SiteAddressMap;

// How a site build makes its sitemap, robots.txt and feeds.
struct SiteFilesOptions {
    // Takes the place of the site's own address (a staging copy); empty: the site's own.
    QString baseUrl;
    // Where the dates of pages and entries are remembered (SiteDatesMemory); with an empty key
    // nothing is remembered, so every page counts as changed today.
    QString datesFolder;
    QString datesKey;
    // False for a dry run: what is remembered stays as it was.
    bool remember = true;
    // The moment of the build; invalid: BuildMoment().
    QDateTime now;
};

// One built page of the build, for the sitemap and the feeds.
struct BuiltPageRef {
    qint32 pageId = 0;
    qsizetype fileIndex = 0; // in SiteBuild::files
    // The page's own file; false for its further list pages and its item pages, which are in the
    // sitemap but have no feeds of their own.
    bool pageItself = true;
};

// Adds sitemap.xml, robots.txt (unless the static files folder has one) and the pages' feeds to
// the build, when the site has an address. With addresses, a feed entry links to its item's page
// where it has one, else to the list page that holds it. A name that a page or a static file
// already takes is never replaced: the produced file is listed as skipped (a static file of its
// own) or failed.
void AddSitemapAndFeeds(const StructureTable& table, const StructRecord& site,
                        const QList<BuiltPageRef>& pages, SiteBuild& build,
                        const SiteFilesOptions& options, const SiteAddressMap* addresses = nullptr);

} // namespace vellaro
