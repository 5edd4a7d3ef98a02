// The window's names for the item grid's work, which the grid controller does.
#include "context_menu_keys.h"
#include "filter_bar.h"
#include "frmmain.h"
#include "item_grid_controller.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "structure_commands.h"
#include "tab_strip.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace vellaro {

// Wires the item grid's controller to the rest of the window, and passes the window's own grid
// calls on to it or to the grid's model. Calls go down directly; what the controller has to tell
// comes back as signals, which end in the caption, the status panel, the value box or the Item
// menu. createGridController has to run before FillGrid and CommitCell, which go through grid_;
// commands_ and the page id are looked up only when a callback runs.
void frmMain::createGridController() {
    grid_ = new ItemGridController(
        *document_, prompts(), lv, tb, filterBar, [this] { return SelectedPageId(); }, this);
    grid_->askUnencodable = [this](const QString& places, UnencodableChoice& choice) {
        return commands_->askUnencodableChoice(places, choice, QStringLiteral("Paste cells"));
    };
    connect(grid_, &ItemGridController::pageShown, this, &frmMain::PageChanged);
    connect(grid_, &ItemGridController::valueStored, this, &frmMain::UpdateCaption);
    connect(grid_, &ItemGridController::valueBoxWanted, this, &frmMain::ShowValueBox);
    connect(grid_, &ItemGridController::itemMoveRequested, this,
            [this](int step) { commands_->moveItemBy(step); });
    connect(grid_, &ItemGridController::statusMessage, this,
            [this](const QString& text) { setStatusPanelText(2, text); });
    connect(grid_, &ItemGridController::statusChanged, this, &frmMain::replaceStatus);
    connect(grid_, &ItemGridController::itemMenuRequested, this,
            [this](const QPoint& at, bool fromKeyboard) {
                // The menu key pressed again while the menu is open must not pop it up a second
                // time; a mouse request does, at its new point.
                if (fromKeyboard && mnuItem->isVisible())
                    return;
                mnuItem->popup(at);
                if (fromKeyboard)
                    ActivateFirstEntry(mnuItem);
            });
}

qint32 frmMain::GridRowId(int row) const {
    return lv->gridModel()->itemId(row);
}

qint32 frmMain::GridColumnId(int column) const {
    return lv->gridModel()->attributeId(column);
}

void frmMain::FillGrid(qint32 pageId) {
    grid_->fill(pageId);
}

void frmMain::CommitCell(QPlainTextEdit* editor) {
    grid_->commitCell(editor);
}

void frmMain::ShowValueBox() {
    // With tab 1 already selected there is nothing to switch, and its click handler is not run
    // again.
    if (TabBlock[1]->selectedTab() == 1)
        return;
    CodeViewShown = true;
    TabBlock[1]->selectTab(1);
    TabBlock_Click(1);
}

void frmMain::mnuvFilter_Click() {
    filterBar->open();
}

} // namespace vellaro
