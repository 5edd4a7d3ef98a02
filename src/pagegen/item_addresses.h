#pragma once

// The addresses of a site's list pages and item pages, computed once per build from the table,
// so that the builder's link markers, the site build's files, the feeds, the sitemap, publishing
// and the window all take the same names. SiteAddressMapOf(table, siteId) walks the site's pages
// in table order: each page's list pages are its upload name and, when its list is split
// (ItemsPerListPage), the same name with "-2", "-3", ... before the extension; each item whose
// type has item pages on gets the path "<page's folder><type's folder>/<name><extension>", the
// name made by ItemPageName from the naming attribute's value and made unique across the site by
// "-2", "-3", ... in item order. Every path is relative to the site's root, '/' between folders,
// exactly as it is uploaded. AddressesOfPage(table, pageId) gives one page's part of its site's
// map. RelativeLink makes the href from one such file to another.

#include "structure_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

// The most characters of an item page's name, without its extension and its "-2".
inline constexpr int MaxItemPageNameLength = 80;

// The file name part a value gives: tags and markers removed, character references read, letters
// reduced to lower-case ASCII (accents to their base letter), every other run of characters one
// "-", none at either end, at most MaxItemPageNameLength characters. Empty when nothing is left.
QString ItemPageName(const QString& value);

struct ItemPageAddress {
    qint32 itemId = 0;
    qint32 typeId = 0;
    QString remotePath; // relative to the site's root
    int listPage = 0;   // the list page (index into PageAddresses::listPages) that holds the item
};

struct PageAddresses {
    qint32 pageId = 0;
    // The page's upload name, trimmed; empty when it has none (then it has no list or item pages).
    QString remotePath;
    int itemsPerListPage = 0; // 0: one list
    // The list pages, in order; the first is remotePath. One entry when the list is not split.
    QStringList listPages;
    // The items the page lists, in order, and the list page of each (index into listPages).
    QList<qint32> itemIds;
    QHash<qint32, int> listPageOfItem;
    // The items that have a page of their own, in item order.
    QList<ItemPageAddress> itemPages;
    QHash<qint32, qsizetype> itemPageIndex; // item Id -> index into itemPages
    // Why item pages of a type are not made (a folder that leaves the site), one line each.
    QStringList problems;

    bool split() const { return itemsPerListPage > 0; }
    // The item's page, or nullptr when it has none.
    const ItemPageAddress* itemPage(qint32 itemId) const {
        const qsizetype at = itemPageIndex.value(itemId, -1);
        return at < 0 ? nullptr : &itemPages.at(at);
    }
    // The list page that holds the item; the first one for an item the page does not list.
    QString listPageOf(qint32 itemId) const {
        return listPages.value(listPageOfItem.value(itemId, 0));
    }
};

struct SiteAddressMap {
    qint32 siteId = 0;
    QList<PageAddresses> pages; // the site's pages in table order
    QHash<qint32, qsizetype> pageIndex;

    const PageAddresses* page(qint32 pageId) const {
        const qsizetype at = pageIndex.value(pageId, -1);
        return at < 0 ? nullptr : &pages.at(at);
    }
};

SiteAddressMap SiteAddressMapOf(const StructureTable& table, qint32 siteId);
// The page's part of its site's map (names are unique across the site); an empty map with the
// page's Id when the Id names no page.
PageAddresses AddressesOfPage(const StructureTable& table, qint32 pageId);

// The list page name K (from 1) of a split list: "index.html", "index-2.html", ...
QString ListPageName(const QString& remotePath, int number);

// The address that leads from the file `from` to the file `to` (both relative to the site's
// root), each part percent-encoded, for an href.
QString RelativeLink(const QString& from, const QString& to);

} // namespace vellaro
