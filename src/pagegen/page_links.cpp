/*
 * Fills the link markers of list pages and item pages with relative links, worked out from the
 * page's address map and the place the build holds in it. ListPageMarkers serves the page template
 * and FillItemLinks an item's text; both measure their links from the file being made. Without an
 * address map there is nothing to fill.
 */
#include "page_links.h"

#include "clselement.h"
#include "text_helpers.h"

namespace vellaro {

namespace {

// The name takes the place of %%, so "ITEMID" gives <!--VLRO:ITEMID-->.
QString markerOf(const char* name) {
    return FormatText(QStringLiteral("<!--VLRO:%%-->"), {QString::fromLatin1(name)});
}

// The navigation between the list pages: the previous one, every one by its number, the next.
QString pageNavigation(const PageAddresses& addresses, int current) {
    const QStringList& pages = addresses.listPages;
    // A list of one page has nothing to move to, so its navigation is empty.
    if (pages.size() < 2)
        return QString();
    const QString& from = pages.at(current);
    QString nav = QStringLiteral("<nav class=\"pages\">");
    if (current > 0)
        nav += QStringLiteral("<a href=\"%1\" rel=\"prev\">&laquo;</a> ")
                   .arg(RelativeLink(from, pages.at(current - 1)));
    for (qsizetype k = 0; k < pages.size(); ++k) {
        if (k > 0)
            nav += u' ';
        // The index counts from 0 and the reader from 1: k = 0 is shown as 1. Giving the three
        // texts in one arg call keeps a % inside a link from being read as a placeholder.
        nav += QStringLiteral("<a href=\"%1\"%2>%3</a>")
                   .arg(RelativeLink(from, pages.at(k)),
                        k == current ? QStringLiteral(" aria-current=\"page\"") : QString(),
                        QString::number(k + 1));
    }
    if (current + 1 < pages.size())
        nav += QStringLiteral(" <a href=\"%1\" rel=\"next\">&raquo;</a>")
                   .arg(RelativeLink(from, pages.at(current + 1)));
    return nav + QStringLiteral("</nav>");
}

} // namespace

QString BuiltFilePath(const PageLinks& links) {
    if (!links.addresses)
        return QString();
    // An item without a page of its own falls through to the list page.
    if (links.itemId != 0)
        if (const ItemPageAddress* page = links.addresses->itemPage(links.itemId))
            return page->remotePath;
    return links.addresses->listPages.value(links.listPage);
}

QList<std::pair<QString, QString>> ListPageMarkers(const PageLinks& links) {
    const PageAddresses* addresses = links.addresses;
    if (!addresses || !addresses->split() || addresses->listPages.isEmpty())
        return {};
    const int current = links.listPage;
    // listPage must be a valid index here, as at() does not allow for one out of range.
    const QString& from = addresses->listPages.at(current);
    // Past either end the link is empty: with three pages and current 0, PREVPAGE becomes empty
    // and NEXTPAGE leads to index 1.
    const auto link = [&](int k) {
        return k >= 0 && k < addresses->listPages.size()
                   ? RelativeLink(from, addresses->listPages.at(k))
                   : QString();
    };
    return {{markerOf("PAGELINKS"), pageNavigation(*addresses, current)},
            {markerOf("PREVPAGE"), link(current - 1)},
            {markerOf("NEXTPAGE"), link(current + 1)}};
}

bool FillsItemLinks(const PageLinks& links, qint32 itemId) {
    return links.addresses && (links.addresses->split() || links.addresses->itemPage(itemId));
}

void FillItemLinks(QString& text, const PageLinks& links, qint32 itemId) {
    if (!FillsItemLinks(links, itemId))
        return;
    const PageAddresses& addresses = *links.addresses;
    const QString from = BuiltFilePath(links);
    static const QString itemPageMarker = markerOf("ITEMPAGE");
    static const QString itemIdMarker = markerOf("ITEMID");
    const ItemPageAddress* own = addresses.itemPage(itemId);
    if (own)
        ReplaceMarker(text, itemPageMarker, RelativeLink(from, own->remotePath));
    // Item 42 gets "item-42", the anchor that the feeds' links to a list page end in.
    ReplaceMarker(text, itemIdMarker, QStringLiteral("item-") + QString::number(itemId));
    // The remaining markers belong to the item's own page; in any other text they are left
    // untouched.
    if (links.itemId != itemId || !own)
        return;
    static const QString listPageMarker = markerOf("LISTPAGE");
    static const QString previousMarker = markerOf("PREVITEM");
    static const QString nextMarker = markerOf("NEXTITEM");
    // Previous and next follow the order of itemPages, and the first and last item get an empty
    // text on their open side.
    const qsizetype at = addresses.itemPageIndex.value(itemId);
    const auto neighbour = [&](qsizetype k) {
        return k >= 0 && k < addresses.itemPages.size()
                   ? RelativeLink(from, addresses.itemPages.at(k).remotePath)
                   : QString();
    };
    ReplaceMarker(text, listPageMarker, RelativeLink(from, addresses.listPageOf(itemId)));
    ReplaceMarker(text, previousMarker, neighbour(at - 1));
    ReplaceMarker(text, nextMarker, neighbour(at + 1));
}

} // namespace vellaro
