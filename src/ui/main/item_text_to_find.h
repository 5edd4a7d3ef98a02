#pragma once

#include <QString>

namespace vellaro {

class StructureTable;

// A piece of an item's text as a built page shows it, to find the item there: the first run of
// text between tags, in the first of its values that has one, with entities read. Empty when the
// item has no such text.
QString ItemTextToFind(const StructureTable& table, qint32 itemId);

} // namespace vellaro
