// Reaching the panes from the keyboard. The value box keeps Tab for moving between cells, so
// the lists and the grid are reached with shortcuts of their own.
#include "frmmain.h"
#include "item_grid_widget.h"
#include "selection_list.h"
#include "tab_strip.h"

namespace vellaro {

void frmMain::GoToPages() {
    lb[2]->setFocus(Qt::ShortcutFocusReason);
}

void frmMain::GoToItemTypes() {
    if (TabBlock[0]->selectedTab() != 1) {
        TabBlock[0]->selectTab(1);
        TabBlock_Click(0);
    }
    lb[0]->setFocus(Qt::ShortcutFocusReason);
}

void frmMain::GoToAttributes() {
    if (TabBlock[0]->selectedTab() != 2) {
        TabBlock[0]->selectTab(2);
        TabBlock_Click(0);
    }
    lb[1]->setFocus(Qt::ShortcutFocusReason);
}

void frmMain::GoToGrid() {
    lv->setFocus(Qt::ShortcutFocusReason);
}

} // namespace vellaro
