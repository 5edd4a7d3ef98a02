// The filter box above the grid: only the rows where some value contains its text are shown.
// Rows are hidden, not removed, so every command and edit works on the shown rows as before.
#include "frmmain.h"
#include "item_grid_widget.h"
#include "item_order.h"
#include "structure_table.h"

#include <QLineEdit>

namespace vellaro {

void frmMain::ApplyFilter() {
    if (!txtFilter)
        return;
    const QString text = txtFilter->text();
    int firstShown = -1;
    for (int row = 1; row < lv->rowCount(); ++row) {
        const bool shown = ItemValuesContain(table(), GridRowId(row), text);
        lv->setRowHidden(row, !shown);
        if (shown && firstShown < 0)
            firstShown = row;
    }
    // A hidden current row would let the commands act on an item the user cannot see.
    const int current = lv->currentRow();
    if (current >= 1 && lv->isRowHidden(current))
        lv->setCurrentCell(std::max(firstShown, 0), std::max(lv->currentColumn(), 0));
}

void frmMain::mnuvFilter_Click() {
    if (!txtFilter)
        return;
    txtFilter->setFocus(Qt::ShortcutFocusReason);
    txtFilter->selectAll();
}

} // namespace vellaro
