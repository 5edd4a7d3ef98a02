/*
 * Adds, deletes and reorders the records of the structure table on the user's command. A command
 * first reads what it needs from the navigator's selection or the grid's current row and returns
 * if that is missing. It then hands document_.record a function that changes the table, sets the
 * modified mark, refills the affected lists or grid and returns the step's text, or an empty text
 * when no record could be added. Additions go through createRecord, and deleting attributes and
 * item types goes through deleteListed. Ids of 0 or below mean that nothing is selected.
 */
#include "structure_commands.h"

#include "compilation_document.h"
#include "frmSelection.h"
#include "item_creation.h"
#include "item_grid_controller.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "navigator_controller.h"
#include "product.h"
#include "prompts.h"
#include "selection_list.h"
#include "structure_table.h"
#include "table_change_command.h"
#include "text_helpers.h"

#include <QWidget>

namespace vellaro {

namespace {

// The name is read from the table at the time of the call, so a delete command has to call this
// before DeleteRecord; afterwards the record is not found and the step would read "Delete Page
// ''".
QString stepText(const QString& what, const StructureTable& table, qint32 id) {
    const StructRecord* record = table.find(id);
    return NamedStepText(what, record ? record->Name : QString());
}

} // namespace

StructureCommands::StructureCommands(CompilationDocument& document, NavigatorController& navigator,
                                     ItemGridController& grid, Prompts& prompts, QWidget* window)
    : QObject(window), document_(document), navigator_(navigator), grid_(grid), prompts_(prompts),
      window_(window) {}

// True means the limit is reached and the user has already been told, so callers just stop without
// a message of their own.
bool StructureCommands::counterExhausted(qint32 counter, const QString& kindName) {
    if (!CounterExhausted(counter))
        return false;
    prompts_.message(window_, ProductName, CounterExhaustedMessage(kindName),
                     Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
    return true;
}

bool StructureCommands::pageChosen() const {
    return navigator_.selectedPageId() > 0;
}

// counter is a reference to one of the table's own counters, so it must be the one that belongs to
// kind. A result of 0 leaves both the table and the modified mark untouched, and callers test for
// it before using the Id.
qint32 StructureCommands::createRecord(qint32 kind, qint32 parentId, const QString& namePattern,
                                       qint32& counter, const QString& kindName) {
    if (counterExhausted(counter, kindName))
        return 0;
    document_.modified = true;
    return CreateRecord(document_.table(), kind, parentId, namePattern, counter);
}

void StructureCommands::addSite() {
    StructureTable& table = document_.table();
    document_.record([&] {
        const qint32 site =
            createRecord(StructKind::Site, document_.rootId, QStringLiteral("New Site%%"),
                         table.counters.Sites, QStringLiteral("site"));
        if (site == 0)
            return QString();
        navigator_.fillSites();
        // Asked only after the sites are refilled, so the grid shows the page that is selected by
        // then.
        if (pageChosen())
            grid_.fill(navigator_.selectedPageId());
        return stepText(QStringLiteral("Add Site"), table, site);
    });
}

void StructureCommands::deleteSite() {
    const qint32 site = navigator_.selectedSiteId();
    // The selected Id is looked up rather than trusted, which covers both no selection and an Id
    // the table does not hold; the name is also needed for the question.
    const StructRecord* record = document_.table().find(site);
    if (!record)
        return;
    const QString question =
        FormatText(QStringLiteral("Are you sure to delete %% site?"), {record->Name});
    // The question comes before document_.record, so answering No leaves no trace in the table or
    // among the undo steps. Of the delete commands here, this alone asks first.
    if (prompts_.message(window_, ProductName, question, Prompts::Icon::Question,
                         Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return;
    StructureTable& table = document_.table();
    document_.record([&] {
        // Taken while the record still exists, since its name goes into the text.
        const QString text = stepText(QStringLiteral("Delete Site"), table, site);
        table.DeleteRecord(site);
        navigator_.fillSites();
        document_.modified = true;
        return text;
    });
}

void StructureCommands::addPage() {
    const qint32 site = navigator_.selectedSiteId();
    if (site <= 0)
        return;
    StructureTable& table = document_.table();
    document_.record([&] {
        const qint32 page = createRecord(StructKind::Page, site, QStringLiteral("New Page%%"),
                                         table.counters.Pages, QStringLiteral("page"));
        if (page == 0)
            return QString();
        navigator_.fillPages();
        // Pages are listed in table order, so the new page is the last entry.
        SelectionList* pages = navigator_.list(NavigatorController::Pages);
        // Selecting by position relies on fillPages having just run: with four pages after the
        // addition, the new one is entry 3.
        navigator_.select(pages, pages->count() - 1);
        grid_.fill(page);
        return stepText(QStringLiteral("Add Page"), table, page);
    });
}

void StructureCommands::deletePage() {
    const qint32 page = navigator_.selectedPageId();
    if (page <= 0)
        return;
    StructureTable& table = document_.table();
    document_.record([&] {
        const QString text = stepText(QStringLiteral("Delete Page"), table, page);
        table.DeleteRecord(page);
        // Set before captionChanged is emitted, because a directly connected slot runs during the
        // emit and has to find the mark already set.
        document_.modified = true;
        emit captionChanged();
        navigator_.fillPages();
        return text;
    });
}

// The type is settled and checked before anything is recorded, so cancelling the selection or
// passing an unsuitable Id changes nothing.
void StructureCommands::addItem(qint32 itemTypeId) {
    const qint32 page = navigator_.selectedPageId();
    if (page <= 0)
        return;
    StructureTable& table = document_.table();
    // Told before the item type is asked for, so that the user does not choose for nothing.
    if (counterExhausted(table.counters.Items, QStringLiteral("item")))
        return;
    // itemTypeId also receives the user's choice, so the check below covers a chosen type and one
    // passed by the caller alike.
    if (itemTypeId == 0) {
        const StructureTable::Children types = table.ListChildren(StructKind::ItemType, page);
        frmSelection selection(window_);
        if (!selection.ShowSingleSelection(types.names, types.ids, itemTypeId,
                                           QStringLiteral("Selection"),
                                           QStringLiteral("Select item type"), true))
            return;
    }
    const StructRecord* type = table.find(itemTypeId);
    if (!type || type->Kind != StructKind::ItemType)
        return;
    // Copied out now, so that the pointer into the table is not needed once createRecord has
    // appended a record.
    const qsizetype attributeCount = type->AttributeIds.size();

    ItemGridWidget* grid = grid_.view();
    document_.record([&] {
        const qint32 item = createRecord(StructKind::Item, page, QStringLiteral("New Item%%"),
                                         table.counters.Items, QStringLiteral("item"));
        if (item == 0)
            return QString();
        StructRecord& record = table.edit(table.FindRecord(item));
        record.TypeId = itemTypeId;
        // One empty value for each attribute of the type: a type with three attributes gives the
        // item three empty strings.
        record.Values = QStringList(attributeCount, QString());

        // The new item takes the place of the current row's item; without one it stays last.
        if (grid->rowCount() > 1) {
            // The grid's row is turned into a table position through its Id, because the table
            // also holds records of other kinds and the two numberings differ.
            const int here = table.FindRecord(grid_.rowId(grid->currentRow()));
            if (here > 0)
                table.MoveLastTo(here);
        }
        // Under a filter the new item is shown, though its empty values match nothing.
        grid_.keepShown(item);
        // Filled only after the move and keepShown, as these decide where the new row stands and
        // whether it is visible.
        grid_.fill(page);
        // Typing goes into the new item, wherever the fill left the current cell.
        grid_.enterFirstValue(item);
        return stepText(QStringLiteral("Add Item"), table, item);
    });
}

void StructureCommands::deleteItem() {
    ItemGridWidget* grid = grid_.view();
    // Row 0 is not an item row, so a grid with fewer than two rows has nothing to delete.
    if (grid->rowCount() < 2)
        return;
    const qint32 item = grid_.rowId(grid->currentRow());
    if (item <= 0)
        return;
    StructureTable& table = document_.table();
    document_.record([&] {
        const QString text = stepText(QStringLiteral("Delete Item"), table, item);
        table.DeleteRecord(item);
        document_.modified = true;
        emit captionChanged();
        if (pageChosen())
            grid_.fill(navigator_.selectedPageId());
        return text;
    });
}

void StructureCommands::addAttribute() {
    const qint32 page = navigator_.selectedPageId();
    if (page <= 0)
        return;
    StructureTable& table = document_.table();
    document_.record([&] {
        const qint32 attribute =
            createRecord(StructKind::Attribute, page, QStringLiteral("New Attribute%%"),
                         table.counters.Attributes, QStringLiteral("attribute"));
        if (attribute == 0)
            return QString();
        // The grid gets the new column at its next fill.
        navigator_.fillAttributes();
        // Has to follow fillAttributes, since the list has no entry with the new Id before that.
        selectNew(NavigatorController::Attributes, attribute);
        return stepText(QStringLiteral("Add Attribute"), table, attribute);
    });
}

void StructureCommands::selectNew(int list, qint32 id) {
    // Selected with the focus on its list, Enter opens the new entry's properties.
    navigator_.selectId(list, id);
    navigator_.list(list)->setFocus(Qt::OtherFocusReason);
}

// No check for a selection is needed here, as deleteListed ignores Ids of 0 or below.
void StructureCommands::deleteAttribute() {
    deleteListed(navigator_.selectedAttributeId(), QStringLiteral("Delete Attribute"),
                 [this] { navigator_.fillAttributes(); });
}

void StructureCommands::addItemType() {
    const qint32 page = navigator_.selectedPageId();
    if (page <= 0)
        return;
    StructureTable& table = document_.table();
    document_.record([&] {
        const qint32 itemType =
            createRecord(StructKind::ItemType, page, QStringLiteral("New Item Type%%"),
                         table.counters.ItemTypes, QStringLiteral("item type"));
        if (itemType == 0)
            return QString();
        navigator_.fillItemTypes();
        grid_.fill(navigator_.selectedPageId());
        selectNew(NavigatorController::ItemTypes, itemType);
        return stepText(QStringLiteral("Add Item type"), table, itemType);
    });
}

void StructureCommands::deleteItemType() {
    deleteListed(navigator_.selectedItemTypeId(), QStringLiteral("Delete Item type"),
                 [this] { navigator_.fillItemTypes(); });
}

// refill runs after the deletion and inside the recorded step, and before the grid is filled, so
// list and grid both show the table without the record.
void StructureCommands::deleteListed(qint32 id, const QString& what,
                                     const std::function<void()>& refill) {
    if (id <= 0)
        return;
    StructureTable& table = document_.table();
    document_.record([&] {
        const QString text = stepText(what, table, id);
        table.DeleteRecord(id);
        document_.modified = true;
        refill();
        // The page's columns or rows went with it.
        if (pageChosen())
            grid_.fill(navigator_.selectedPageId());
        return text;
    });
}

// Only the two records trade places; rows hidden between them stay where they are. With row 3
// current, step -1 and row 2 hidden, the target is row 1, and the items of rows 1 and 3 change
// places.
void StructureCommands::moveItemBy(int step) {
    ItemGridWidget* grid = grid_.view();
    const int row = grid->currentRow();
    if (!pageChosen() || row < 1 || row >= grid->rowCount())
        return;
    // The neighbour is the next row the user sees: under a filter, rows between are hidden.
    const int target = grid_.nextShownRow(row, step);
    // A target below 1 means no shown item row lies in that direction, so the first or last shown
    // item stays put.
    if (target < 1)
        return;
    const int column = grid->currentColumn();
    // Both Ids and the column are read before the swap and the refill, while the row numbers still
    // match the grid's contents.
    const qint32 moved = grid_.rowId(row);
    const qint32 other = grid_.rowId(target);
    if (moved <= 0 || other <= 0)
        return;
    StructureTable& table = document_.table();
    document_.record([&] {
        table.SwapRecords(table.FindRecord(moved), table.FindRecord(other));
        // The page's order is saved with the compilation; the status bar mark follows at the
        // next caption update.
        document_.modified = true;
        grid_.fill(navigator_.selectedPageId());
        // The swap put the moved item at the target row, so the current cell goes with it and
        // repeating the command moves the same item further.
        grid->setCurrentCell(target, column);
        return stepText(step < 0 ? QStringLiteral("Move Item Up")
                                 : QStringLiteral("Move Item Down"),
                        table, moved);
    });
}

} // namespace vellaro
