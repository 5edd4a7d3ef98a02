#pragma once

#include "page_builder.h"

#include <QByteArray>

namespace vellaro {

// The page of one item of its own, written into a new temporary file as BuildPage writes a
// page, and opened when written. NoSuchPage, with the reason, when the item has no page of its
// own.
BuildResult BuildItemPageFile(StructureTable& table, qint32 itemId, const PageOpener& opener);

// A list page (index into the page's list pages) or an item's page, built in memory for the
// Page tab: not found when the page or the item has none.
PageText BuildListPageText(StructureTable& table, const PageAddresses& addresses, int listPage);
PageText BuildItemPageText(StructureTable& table, const PageAddresses& addresses, qint32 itemId);

// The text of built bytes: a page is written in UTF-8, or in Windows-1252 when its template is
// not UTF-8, which bytes of a page that are not valid UTF-8 tell.
QString BuiltPageText(const QByteArray& bytes);

} // namespace vellaro
