#pragma once

#include "item_addresses.h"

#include <QList>
#include <QString>
#include <utility>

namespace vellaro {

// Where a build stands in its page's address map: which list page it makes, or which item's
// page. The link markers of that file are filled from it, after the attribute substitutions.
struct PageLinks {
    const PageAddresses* addresses = nullptr;
    int listPage = 0;  // the list page being built (index into listPages)
    qint32 itemId = 0; // not 0: that item's page is being built
};

// The page template's markers of a list page and their texts: PAGELINKS, PREVPAGE and NEXTPAGE,
// for a split list only.
QList<std::pair<QString, QString>> ListPageMarkers(const PageLinks& links);

// Whether the markers of an item's text are filled at all: for an item whose type has item
// pages, or whose page is split.
bool FillsItemLinks(const PageLinks& links, qint32 itemId);

// Fills the link markers of an item's text, as it stands after its attribute substitutions, in
// the file the build makes: ITEMPAGE and ITEMID, and on the item's own page LISTPAGE, PREVITEM
// and NEXTITEM.
void FillItemLinks(QString& text, const PageLinks& links, qint32 itemId);

// The path (relative to the site's root) of the file the build makes.
QString BuiltFilePath(const PageLinks& links);

} // namespace vellaro
