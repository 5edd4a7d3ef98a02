// The filter box above the grid: only the rows where some value contains its text are shown.
// Rows are hidden, not removed, so every command and edit works on the shown rows as before. An
// item added while the filter is on stays shown until the filter's text changes.
#include "frmmain.h"
#include "item_grid_widget.h"
#include "item_order.h"
#include "structure_table.h"

#include <QItemSelectionModel>
#include <QLineEdit>

namespace vellaro {

void frmMain::ApplyFilter() {
    if (!txtFilter)
        return;
    const QString text = txtFilter->text();
    if (text != filterText_) {
        filterText_ = text;
        filterPassed_.clear();
    }
    for (int row = 1; row < lv->rowCount(); ++row) {
        const qint32 item = GridRowId(row);
        lv->setRowHidden(row,
                         !filterPassed_.contains(item) && !ItemValuesContain(table(), item, text));
    }
    // A hidden current row would let the commands act on an item the user cannot see, and the
    // value box edit a value that is not shown. Its edit is stored and ended, and no cell is
    // current until the user chooses a shown one; the focus stays where the user types.
    const int current = lv->currentRow();
    if (current >= 1 && lv->isRowHidden(current)) {
        StorePendingEdit();
        const bool busy = GridBusy;
        GridBusy = true;
        lv->selectionModel()->clearCurrentIndex();
        GridBusy = busy;
        EditRow = 0;
        EditCol = 0;
    }
}

void frmMain::mnuvFilter_Click() {
    if (!txtFilter)
        return;
    txtFilter->setFocus(Qt::ShortcutFocusReason);
    txtFilter->selectAll();
}

} // namespace vellaro
