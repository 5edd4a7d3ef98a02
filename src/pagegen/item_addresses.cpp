/*
 * Works out the upload names of a site's pages: the numbered list pages that show a page's items,
 * and a page for each item whose type asks for one. SiteAddressMapOf does this in two passes over
 * the pages. List pages claim their names first, then item pages are named around them, sharing
 * one set of taken names. The names therefore depend on the whole site and its order, which is why
 * AddressesOfPage builds the full map even for one page. RelativeLink then turns two such names
 * into a link.
 */
#include "item_addresses.h"

#include "feed_entries.h"
#include "item_page_settings.h"
#include "site_address.h"
#include "text_helpers.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace vellaro {

namespace {

// Letters that have no decomposition into a base letter and an accent.
QString spelledOut(QChar c) {
    // Both letter cases give lower-case text, so the caller need not lower it. An empty result
    // means there is no spelling, which ItemPageName treats as a word gap.
    switch (c.unicode()) {
    case 0x00DF:
        return QStringLiteral("ss");
    case 0x00E6:
    case 0x00C6:
        return QStringLiteral("ae");
    case 0x0153:
    case 0x0152:
        return QStringLiteral("oe");
    case 0x00F8:
    case 0x00D8:
        return QStringLiteral("o");
    case 0x0142:
    case 0x0141:
        return QStringLiteral("l");
    case 0x0111:
    case 0x0110:
    case 0x00F0:
    case 0x00D0:
        return QStringLiteral("d");
    case 0x00FE:
    case 0x00DE:
        return QStringLiteral("th");
    case 0x0131:
        return QStringLiteral("i");
    default:
        return QString();
    }
}

// "news", "news/2024": '\' read as '/', empty and "." parts dropped; empty with ok false when a
// part is "..", which would lead out of the page's folder.
QString cleanFolder(const QString& folder, bool& ok) {
    // For "/news\2024/ " the parts are "news", "2024" and a blank one that is dropped, giving
    // "news/2024/". A leading slash is lost as well, so the folder always stays below the page's
    // own.
    ok = true;
    QStringList parts;
    for (const QString& part :
         QString(folder).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String("."))
            continue;
        if (trimmed == QLatin1String("..")) {
            ok = false;
            return QString();
        }
        parts << trimmed;
    }
    return parts.isEmpty() ? QString() : parts.join(u'/') + u'/';
}

// ".html" of "news/index.html"; ".html" for a name without an extension.
QString extensionOf(const QString& remotePath) {
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    const qsizetype dot = remotePath.lastIndexOf(u'.');
    // The dot must lie in the last part and not start it: "a.b/index" and ".index" both count as
    // having no extension.
    return dot > slash + 1 ? remotePath.mid(dot) : QStringLiteral(".html");
}

// The items a page lists, as the builder takes them: an item that shares its Id with an earlier
// record cannot be told apart from it and is left out.
QList<qint32> listedItems(const StructureTable& table, qint32 pageId) {
    QList<qint32> ids;
    for (const qint32 itemId : table.ListChildren(StructKind::Item, pageId).ids) {
        const StructRecord* item = table.find(itemId);
        // The ids that pass are known to be found in the table, and SiteAddressMapOf relies on
        // this when it uses the records without a null check.
        if (item && item->Kind == StructKind::Item && item->ParentId == pageId)
            ids.append(itemId);
    }
    return ids;
}

// What naming the items of one type needs, worked out once per map.
struct TypeNaming {
    // Stays false both for a type that wants no item pages and for one whose folder was refused;
    // only the second also sets problem.
    bool on = false;
    QString folder;            // cleaned, with a '/' at its end unless empty
    qsizetype valueIndex = -1; // the naming attribute's place in the type's list
    QString problem;
};

TypeNaming namingOf(const StructureTable& table, const StructRecord& type) {
    TypeNaming naming;
    const ItemPageSettings settings = ItemPageSettingsOf(type);
    if (!settings.on())
        return naming;
    bool ok = false;
    naming.folder = cleanFolder(settings.folder, ok);
    if (!ok) {
        naming.problem =
            FormatText(QStringLiteral("The item pages of the item type \"%%\" were not made: "
                                      "their folder \"%%\" leads out of the page's folder."),
                       {type.Name, settings.folder});
        return naming;
    }
    naming.on = true;
    // indexOf gives -1 for an attribute that is no longer in the type's list, the same as for none
    // chosen, so both cases go on to the search below.
    naming.valueIndex =
        settings.nameAttributeId > 0 ? type.AttributeIds.indexOf(settings.nameAttributeId) : -1;
    // Unset, or an attribute the type no longer has: the first one that exists.
    if (naming.valueIndex < 0)
        for (qsizetype j = 0; j < type.AttributeIds.size(); ++j)
            if (table.find(type.AttributeIds.at(j))) {
                // A position and not an id, because an item's values are read by the same
                // position.
                naming.valueIndex = j;
                break;
            }
    return naming;
}

} // namespace

QString ItemPageName(const QString& value) {
    // The second alternative lets a comment without an end run to the end of the text.
    static const QRegularExpression comment(QStringLiteral("<!--[\\s\\S]*?(-->|$)"));
    // Comments become a space so that the words around them stay apart. Decomposing splits an
    // accented letter into its base letter and marks, which the loop can then drop.
    const QString plain = PlainText(QString(value).replace(comment, QStringLiteral(" ")))
                              .normalized(QString::NormalizationForm_D);
    QString name;
    name.reserve(std::min<qsizetype>(plain.size(), MaxItemPageNameLength));
    bool gap = false;
    for (const QChar c : plain) {
        // Marks are skipped without setting gap, or an accent would break its word in two: "Café
        // Noir!" gives "cafe-noir".
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing ||
            c.category() == QChar::Mark_SpacingCombining)
            continue;
        QString letters;
        if (c.unicode() < 128 && c.isLetterOrNumber())
            letters = c.toLower();
        else
            letters = spelledOut(c);
        if (letters.isEmpty()) {
            // Only remembered here; the hyphen is written when the next letter comes. A run of
            // spaces and signs thus gives one hyphen, and none at the start or end.
            gap = true;
            continue;
        }
        if (gap && !name.isEmpty())
            name += u'-';
        gap = false;
        name += letters;
        if (name.size() >= MaxItemPageNameLength)
            break;
    }
    // The last step may add a hyphen and more than one letter, overshooting the limit. Cutting can
    // leave that hyphen at the end, hence the loop after it.
    name.truncate(MaxItemPageNameLength);
    while (name.endsWith(u'-'))
        name.chop(1);
    return name;
}

// The first page keeps its plain name, so "news/index.html" with 2 gives "news/index-2.html". A
// name without an extension gets the number at its very end.
QString ListPageName(const QString& remotePath, int number) {
    if (number <= 1)
        return remotePath;
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    const qsizetype dot = remotePath.lastIndexOf(u'.');
    const qsizetype at = dot > slash + 1 ? dot : remotePath.size();
    return remotePath.left(at) + u'-' + QString::number(number) + remotePath.mid(at);
}

SiteAddressMap SiteAddressMapOf(const StructureTable& table, qint32 siteId) {
    SiteAddressMap map;
    map.siteId = siteId;
    // Names compare without case: many servers find a file by a name in any case.
    QSet<QString> taken;
    const QList<qint32> pageIds = table.ListChildren(StructKind::Page, siteId).ids;
    for (const qint32 pageId : pageIds) {
        const StructRecord* page = table.find(pageId);
        // A page id met a second time is skipped, so that pageIndex keeps pointing at the first
        // entry.
        if (!page || page->Kind != StructKind::Page || map.pageIndex.contains(pageId))
            continue;
        PageAddresses addresses;
        addresses.pageId = pageId;
        addresses.remotePath = page->FtpTarget.trimmed();
        addresses.itemsPerListPage = ItemsPerListPage(*page);
        addresses.itemIds = listedItems(table, pageId);
        if (!addresses.remotePath.isEmpty()) {
            // Unsplit pages take a size one above the item count, which puts all items on one list
            // page and is never zero, even without items.
            const qsizetype perPage =
                addresses.split() ? addresses.itemsPerListPage : addresses.itemIds.size() + 1;
            // Rounds up: 7 items at 3 a page give (7 + 2) / 3 = 3 list pages. A page without items
            // still gets one.
            const qsizetype count = std::max<qsizetype>(
                1, (addresses.itemIds.size() + perPage - 1) / std::max<qsizetype>(perPage, 1));
            for (qsizetype k = 1; k <= count; ++k)
                addresses.listPages << ListPageName(addresses.remotePath, int(k));
            // The stored index counts from 0, while the numbers in the names count from 1: at 3 a
            // page, the item at index 3 goes to index 1, the page ending in "-2".
            for (qsizetype i = 0; i < addresses.itemIds.size(); ++i)
                addresses.listPageOfItem.insert(addresses.itemIds.at(i), int(i / perPage));
            for (const QString& name : std::as_const(addresses.listPages))
                taken.insert(name.toLower());
        }
        // Also done for a page without an upload name, which can then be looked up but has no list
        // or item pages. The index is the size before the append below.
        map.pageIndex.insert(pageId, map.pages.size());
        map.pages << addresses;
    }

    // Item pages take the names that no list page has, in page and item order.
    for (PageAddresses& addresses : map.pages) {
        if (addresses.remotePath.isEmpty())
            continue;
        const QString folder = RemoteFolderOf(addresses.remotePath);
        const QString extension = extensionOf(addresses.remotePath);
        // Kept per page and filled for types without item pages too, so a refused folder is
        // reported once for the page, not once for each item.
        QHash<qint32, TypeNaming> namings;
        for (const qint32 itemId : std::as_const(addresses.itemIds)) {
            const StructRecord* item = table.find(itemId);
            auto naming = namings.constFind(item->TypeId);
            if (naming == namings.cend()) {
                const StructRecord* type = table.find(item->TypeId);
                TypeNaming made;
                if (type && type->Kind == StructKind::ItemType)
                    made = namingOf(table, *type);
                if (!made.problem.isEmpty())
                    addresses.problems << made.problem;
                naming = namings.insert(item->TypeId, made);
            }
            if (!naming->on)
                continue;
            // With no usable attribute the index is -1 and the value comes back empty, so the item
            // falls through to the name made from its id.
            QString name = ItemPageName(item->Values.value(naming->valueIndex));
            if (name.isEmpty())
                name = QStringLiteral("item-") + QString::number(itemId);
            const QString stem = folder + naming->folder + name;
            QString path = stem + extension;
            // If "news/a.html" is taken, "news/a-2.html" is tried, then "-3" and so on. Since the
            // set spans the site, adding or moving an item can change the number another one gets.
            for (int number = 2; taken.contains(path.toLower()); ++number)
                path = stem + u'-' + QString::number(number) + extension;
            taken.insert(path.toLower());
            addresses.itemPageIndex.insert(itemId, addresses.itemPages.size());
            addresses.itemPages << ItemPageAddress{itemId, item->TypeId, path,
                                                   addresses.listPageOfItem.value(itemId)};
        }
    }
    return map;
}

PageAddresses AddressesOfPage(const StructureTable& table, qint32 pageId) {
    const StructRecord* page = table.find(pageId);
    if (page && page->Kind == StructKind::Page) {
        // The map is local, so the entry can be moved out of it instead of copied.
        SiteAddressMap map = SiteAddressMapOf(table, page->ParentId);
        if (const qsizetype at = map.pageIndex.value(pageId, -1); at >= 0)
            return std::move(map.pages[at]);
    }
    // An unknown id, or one that is not a page, gives an entry with nothing but the id set.
    PageAddresses none;
    none.pageId = pageId;
    return none;
}

QString RelativeLink(const QString& from, const QString& to) {
    const QStringList fromParts = from.split(u'/');
    const QStringList toParts = to.split(u'/');
    qsizetype common = 0;
    // Stops before the last part of either path, which is the file name. A page linking to itself
    // therefore gets its own name and not an empty link.
    while (common + 1 < fromParts.size() && common + 1 < toParts.size() &&
           fromParts.at(common) == toParts.at(common))
        ++common;
    QStringList link;
    // One step up for each folder of from that is not shared: "news/2024/a.html" to "index.html"
    // gives "../../index.html".
    for (qsizetype k = common; k + 1 < fromParts.size(); ++k)
        link << QStringLiteral("..");
    // Encoded part by part so that the slashes between them stay: "a b.html" becomes "a%20b.html".
    for (qsizetype k = common; k < toParts.size(); ++k)
        link << QString::fromLatin1(QUrl::toPercentEncoding(toParts.at(k)));
    return link.join(u'/');
}

} // namespace vellaro
