#include "site_feed_files.h"

#include "feed_entries.h"
#include "feed_writer.h"
#include "generator_banner.h"
#include "item_addresses.h"
#include "publish_digest.h"
#include "record_settings.h"
#include "site_address.h"
#include "site_build.h"
#include "site_dates_memory.h"
#include "sitemap_writer.h"
#include "text_helpers.h"

#include <QDir>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>

namespace vellaro {

namespace {

const QString SitemapName = QStringLiteral("sitemap.xml");
const QString RobotsName = QStringLiteral("robots.txt");

class ProducedFiles {
public:
    ProducedFiles(SiteBuild& build, const QList<BuiltPageRef>& pages) : build_(build) {
        for (qsizetype i = 0; i < build.files.size(); ++i)
            taken_.insert(build.files.at(i).remotePath, i);
        for (const BuiltPageRef& page : pages)
            pageFiles_.insert(page.fileIndex);
    }

    bool taken(const QString& remotePath) const { return taken_.contains(remotePath); }

    // A file made from the site itself: the sitemap or robots.txt. A static file of the user's
    // own of that name stands in for it.
    void add(const QString& remotePath, const QByteArray& bytes) {
        if (const qsizetype other = taken_.value(remotePath, -1); other >= 0) {
            PublishFile file;
            file.remotePath = remotePath;
            if (build_.files.at(other).digestOfBytes && isStaticFile(other))
                file.skipped = FormatText(
                    QStringLiteral("The static files folder has its own %%, which is published "
                                   "instead."),
                    {remotePath});
            else
                file.failure = FormatText(
                    QStringLiteral("Another file of the site is uploaded as '%%'."), {remotePath});
            build_.files << file;
            return;
        }
        write(remotePath, bytes);
    }

    // A feed of a page. The page links to it, so it takes its name from a static file, which is
    // then left out and says why; it never takes the name of a generated file or of a page.
    void addFeed(const QString& remotePath, const QString& pageName, const QByteArray& bytes) {
        PublishFile refused;
        refused.remotePath = remotePath;
        if (remotePath == SitemapName || remotePath == RobotsName) {
            refused.failure = FormatText(QStringLiteral("The feed of the page '%%' cannot be "
                                                        "published as '%%': the site makes its "
                                                        "own %% under that name."),
                                         {pageName, remotePath, remotePath});
            build_.files << refused;
            return;
        }
        const QList<qsizetype> others = taken_.values(remotePath);
        for (const qsizetype other : others) {
            if (!isStaticFile(other)) {
                refused.failure = FormatText(
                    QStringLiteral("Another file of the site is uploaded as '%%'."), {remotePath});
                build_.files << refused;
                return;
            }
        }
        for (const qsizetype other : others) {
            PublishFile& file = build_.files[other];
            if (file.failure.isEmpty() && file.skipped.isEmpty())
                file.skipped =
                    FormatText(QStringLiteral("The feed of the page '%%' is published as '%%' "
                                              "instead of this static file."),
                               {pageName, remotePath});
        }
        taken_.remove(remotePath);
        write(remotePath, bytes);
    }

private:
    bool isStaticFile(qsizetype index) const {
        return !pageFiles_.contains(index) &&
               !build_.producedFiles.contains(build_.files.at(index).remotePath);
    }

    void write(const QString& remotePath, const QByteArray& bytes) {
        PublishFile file;
        file.remotePath = remotePath;
        taken_.insert(remotePath, build_.files.size());
        build_.producedFiles << remotePath;
        file.digest = FileDigest(bytes);
        file.digestOfBytes = true;
        QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/vellaro-XXXXXX.tmp"));
        temporary.setAutoRemove(false);
        if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush()) {
            file.failure = FormatText(QStringLiteral("Cannot write a temporary file for %%: %%"),
                                      {remotePath, temporary.errorString()});
            if (!temporary.fileName().isEmpty())
                build_.temporaryFiles << temporary.fileName();
        } else {
            file.localPath = temporary.fileName();
            build_.temporaryFiles << file.localPath;
        }
        build_.files << file;
    }

    SiteBuild& build_;
    // A static folder may list a name more than once (one entry failed, say).
    QMultiHash<QString, qsizetype> taken_;
    QSet<qsizetype> pageFiles_;
};

// itemLink: where the item stands for a reader, when not on the page's own file (its own page,
// or the list page that holds it); empty: the page itself.
FeedItem feedItem(const FeedEntry& entry, const QString& pageUrl, const QString& memoryKey,
                  SiteDatesMemory& memory, const QDateTime& now, const QString& itemLink,
                  bool ownPage) {
    FeedItem item;
    // The page, the item's Id and the site's address make the id: editing the item keeps it.
    item.id = pageUrl + QStringLiteral("#item-") + QString::number(entry.itemId);
    item.title = entry.title;
    item.html = entry.html;
    // A link that leads nowhere a reader can follow (javascript:, a typing error) gives way to
    // the page's own.
    const QUrl link = QUrl(pageUrl).resolved(QUrl(entry.link));
    const bool web = link.isValid() && (link.scheme() == QLatin1String("http") ||
                                        link.scheme() == QLatin1String("https"));
    item.link = entry.link.isEmpty() || !web ? item.id : link.toString(QUrl::FullyEncoded);
    // An entry's own link to elsewhere goes before the list page, never before its own page.
    if (!itemLink.isEmpty() && (ownPage || item.link == item.id))
        item.link = itemLink;
    const QDateTime seen = memory.firstSeen(memoryKey, now);
    item.when = entry.date.isValid() ? QDateTime(entry.date, QTime(0, 0), Qt::UTC) : seen;
    return item;
}

} // namespace

void AddSitemapAndFeeds(const StructureTable& table, const StructRecord& site,
                        const QList<BuiltPageRef>& pages, SiteBuild& build,
                        const SiteFilesOptions& options, const SiteAddressMap* addresses) {
    const QString given = options.baseUrl.isEmpty() ? SiteAddress(site) : options.baseUrl;
    if (given.isEmpty())
        return;
    QString reason;
    const QString address = CheckedSiteAddress(given, &reason);
    if (address.isEmpty()) {
        build.notes << FormatText(QStringLiteral("No sitemap or feeds were made: %%"), {reason});
        return;
    }
    SiteDatesMemory memory = options.datesKey.isEmpty()
                                 ? SiteDatesMemory()
                                 : SiteDatesMemory(options.datesFolder, options.datesKey);
    const QDateTime now = (options.now.isValid() ? options.now : BuildMoment()).toUTC();
    const QDate today = now.date();
    ProducedFiles produced(build, pages);

    QList<SitemapEntry> sitemap;
    for (const BuiltPageRef& ref : pages) {
        const PublishFile& file = build.files.at(ref.fileIndex);
        const StructRecord* page = table.find(ref.pageId);
        if (!page || !file.failure.isEmpty() || !file.skipped.isEmpty())
            continue;
        // Asked even for a page left out, so its date survives being taken in again.
        const QDate changed = memory.pageChanged(file.remotePath, file.digest, today);
        if (!LeftOutOfSitemap(*page))
            sitemap << SitemapEntry{SiteFileUrl(address, file.remotePath), changed};
    }

    for (const BuiltPageRef& ref : pages) {
        if (!ref.pageItself)
            continue;
        const StructRecord* page = table.find(ref.pageId);
        const FeedSettings feed = page ? FeedSettingsOf(*page) : FeedSettings();
        if (!feed.any())
            continue;
        const PublishFile pageFile = build.files.at(ref.fileIndex);
        const QStringList paths = {RssRemotePath(*page, feed), AtomRemotePath(*page, feed)};
        if (!pageFile.failure.isEmpty()) {
            for (const QString& path : paths) {
                if (path.isEmpty())
                    continue;
                PublishFile failed;
                failed.remotePath = path;
                failed.failure = FormatText(
                    QStringLiteral("The page '%%' cannot be published, so neither can its feed."),
                    {page->Name});
                build.files << failed;
            }
            continue;
        }
        const QString pageUrl = SiteFileUrl(address, pageFile.remotePath);
        const PageAddresses* pageAddresses = addresses ? addresses->page(page->Id) : nullptr;
        // An item with a page of its own is read there; one on a later list page is found there.
        const auto itemLink = [&](qint32 itemId) {
            if (!pageAddresses)
                return QString();
            if (const ItemPageAddress* own = pageAddresses->itemPage(itemId))
                return SiteFileUrl(address, own->remotePath);
            const QString list = pageAddresses->listPageOf(itemId);
            if (!pageAddresses->split() || list.isEmpty() || list == pageFile.remotePath)
                return QString();
            return SiteFileUrl(address, list) + QStringLiteral("#item-") + QString::number(itemId);
        };
        QList<FeedItem> items;
        for (const FeedEntry& entry : CollectFeedEntries(table, *page, feed, today))
            items << feedItem(entry, pageUrl,
                              FormatText(QStringLiteral("page%%#item%%"), {page->Id, entry.itemId}),
                              memory, now, itemLink(entry.itemId),
                              pageAddresses && pageAddresses->itemPage(entry.itemId));
        FeedHead head;
        head.title = FormatText(QStringLiteral("%% - %%"), {site.Name, page->Name});
        head.pageUrl = pageUrl;
        head.author = site.Name;
        for (int format = 0; format < 2; ++format) {
            const QString& path = paths.at(format);
            if (path.isEmpty())
                continue;
            if (!IsSafeRemotePath(path)) {
                PublishFile failed;
                failed.remotePath = path;
                failed.failure = FormatText(
                    QStringLiteral("'%%' is not a name a feed can be uploaded under: use a "
                                   "relative name without '..'."),
                    {path});
                build.files << failed;
                continue;
            }
            head.feedUrl = SiteFileUrl(address, path);
            produced.addFeed(path, page->Name,
                             format == 0 ? RssFeed(head, items) : AtomFeed(head, items));
        }
    }

    // A sitemap must name at least one page; without one there is nothing to point robots to.
    if (!sitemap.isEmpty()) {
        produced.add(SitemapName, SitemapXml(sitemap));
        // A robots.txt of the user's own is theirs: it is published as it is.
        if (!produced.taken(RobotsName))
            produced.add(RobotsName, RobotsTxt(SiteFileUrl(address, SitemapName)));
    }

    if (options.remember && !memory.save(&reason))
        build.notes << FormatText(QStringLiteral("The dates of the sitemap and the feeds were "
                                                 "not remembered: %%"),
                                  {reason});
}

} // namespace vellaro
