#pragma once

#include "structure_table.h"

#include <QHash>
#include <QString>

namespace vellaro {

// Items have no name that the window shows: the grid shows each as a row of its page. Messages
// and lists name an item the same way, by its row and its first value.
class ItemCaptions {
public:
    explicit ItemCaptions(const StructureTable& table) : table_(table) {}

    // The item's row in its page's grid, from 1; 0 when itemId names no item.
    int row(qint32 itemId);
    // "row 3 ("Rye bread")": the row and the item's first value that holds any text, as plain
    // text (tags left out) cut to 30 characters; "row 3" when no value holds any.
    QString caption(qint32 itemId);

private:
    const StructureTable& table_;
    // Per page, its items' rows; filled when a page is first asked about.
    QHash<qint32, QHash<qint32, int>> rowsByPage_;
};

} // namespace vellaro
