/*
 * Holds the last known address and site of each item page, rebuilds both maps from the table
 * whenever the document changes or is replaced, and compares old with new to find moved pages.
 * Only a change is compared; after a replacement the maps are just refilled, because the old Ids
 * belong to another table. A move is reported if its old address is among the files the callback
 * names for the site.
 */
#include "item_address_watch.h"

#include "compilation_document.h"
#include "item_addresses.h"
#include "item_page_settings.h"
#include "structure_table.h"

#include <QMap>
#include <QSet>

namespace vellaro {

namespace {

// The sites with at least one item type whose items have pages, in table order.
QList<qint32> sitesWithItemPages(const StructureTable& table) {
    QList<qint32> sites;
    QSet<qint32> seen;
    for (int at = 1; at <= table.StructureCount(); ++at) {
        const StructRecord& type = table.record(at);
        if (type.Kind != StructKind::ItemType || !ItemPageSettingsOf(type).on())
            continue;
        const StructRecord* page = table.find(type.ParentId);
        const StructRecord* site = page ? table.find(page->ParentId) : nullptr;
        // Several item types can lead to the same site; the set keeps it to one entry, so its
        // address map is built once.
        if (site && site->Kind == StructKind::Site && !seen.contains(site->Id)) {
            seen.insert(site->Id);
            sites.append(site->Id);
        }
    }
    return sites;
}

} // namespace

ItemAddressWatch::ItemAddressWatch(CompilationDocument& document, PublishedFiles publishedFiles,
                                   QObject* parent)
    : QObject(parent), document_(document), publishedFiles_(std::move(publishedFiles)) {
    connect(&document_, &CompilationDocument::changed, this, [this] { recompute(true); });
    connect(&document_, &CompilationDocument::replaced, this, [this] { recompute(false); });
    // Fills the maps silently, so that the first change already has addresses to compare with.
    recompute(false);
}

void ItemAddressWatch::recompute(bool compare) {
    const StructureTable& table = document_.table();
    QHash<qint32, QString> addresses;
    QHash<qint32, qint32> sites;
    for (const qint32 siteId : sitesWithItemPages(table)) {
        const SiteAddressMap map = SiteAddressMapOf(table, siteId);
        for (const PageAddresses& page : map.pages)
            for (const ItemPageAddress& itemPage : page.itemPages) {
                addresses.insert(itemPage.itemId, itemPage.remotePath);
                sites.insert(itemPage.itemId, siteId);
            }
    }
    // Moved pages grouped by their site, each site's publish memory read once.
    QMap<qint32, QList<Move>> moved;
    if (compare)
        for (auto before = addressOfItem_.cbegin(); before != addressOfItem_.cend(); ++before) {
            // An item that is new, deleted or without a page now is in only one map and counts as
            // no move, nor does one that went to another site. Item 7 going from "news/a.html" to
            // "news/b.html" within its site does.
            const auto now = addresses.constFind(before.key());
            if (now != addresses.cend() && *now != before.value() &&
                sites.value(before.key()) == siteOfItem_.value(before.key()))
                moved[sites.value(before.key())].append(Move{before.key(), before.value(), *now});
        }
    // Stored before the early return and the signal: a slot calling addressOf gets the new
    // address, and the next change is compared with this state.
    addressOfItem_ = std::move(addresses);
    siteOfItem_ = std::move(sites);

    QList<Move> published;
    for (auto site = moved.cbegin(); site != moved.cend(); ++site) {
        // Calling an empty std::function would throw; without a callback nothing counts as
        // published.
        const QSet<QString> files = publishedFiles_ ? publishedFiles_(site.key()) : QSet<QString>();
        for (const Move& move : site.value())
            if (files.contains(move.from))
                published.append(move);
    }
    if (published.isEmpty())
        return;
    // In the order the items have in the table, as the grid shows them.
    std::sort(published.begin(), published.end(), [&table](const Move& a, const Move& b) {
        return table.FindRecord(a.itemId) < table.FindRecord(b.itemId);
    });
    emit publishedPagesMoved(published);
}

} // namespace vellaro
