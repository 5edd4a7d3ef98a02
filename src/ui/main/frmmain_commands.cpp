// The commands that add, delete and move structure records. Each checks its own preconditions
// and does nothing, silently, when one is missing.
#include "frmSelection.h"
#include "frmmain.h"
#include "item_creation.h"
#include "item_grid_controller.h"
#include "item_grid_widget.h"
#include "product.h"
#include "prompts.h"
#include "selection_list.h"
#include "structure_table.h"
#include "table_change_command.h"
#include "text_helpers.h"

#include <QComboBox>

namespace vellaro {

namespace {

// Tells the user when the counter has no number left for a new record of that kind.
bool counterExhausted(frmMain& window, qint32 counter, const QString& kindName) {
    if (!CounterExhausted(counter))
        return false;
    window.prompts().message(&window, ProductName, CounterExhaustedMessage(kindName),
                             Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
    return true;
}

} // namespace

qint32 frmMain::CreateRecord(qint32 kind, qint32 parentId, const QString& namePattern,
                             qint32& counter, const QString& kindName) {
    if (counterExhausted(*this, counter, kindName))
        return 0;
    MarkChanged();
    return vellaro::CreateRecord(table(), kind, parentId, namePattern, counter);
}

namespace {

QString stepText(const QString& what, const StructureTable& table, qint32 id) {
    const StructRecord* record = table.find(id);
    return NamedStepText(what, record ? record->Name : QString());
}

} // namespace

void frmMain::AddSite() {
    RecordChange([&] {
        const qint32 site = CreateRecord(StructKind::Site, RootId, QStringLiteral("New Site%%"),
                                         table().counters.Sites, QStringLiteral("site"));
        if (site == 0)
            return QString();
        FillSiteList();
        if (lb[2]->selectedRow() >= 0)
            FillGrid(SelectedPageId());
        return stepText(QStringLiteral("Add Site"), table(), site);
    });
}

void frmMain::DeleteSite() {
    if (cb->currentIndex() < 0)
        return;
    const QString question =
        FormatText(QStringLiteral("Are you sure to delete %% site?"), {cb->currentText()});
    if (prompts().message(this, ProductName, question, Prompts::Icon::Question,
                          Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
        return;
    RecordChange([&] {
        const qint32 site = SelectedSiteId();
        const QString text = stepText(QStringLiteral("Delete Site"), table(), site);
        table().DeleteRecord(site);
        FillSiteList();
        MarkChanged();
        return text;
    });
}

void frmMain::AddPage() {
    if (cb->currentIndex() < 0)
        return;
    RecordChange([&] {
        const qint32 page =
            CreateRecord(StructKind::Page, SelectedSiteId(), QStringLiteral("New Page%%"),
                         table().counters.Pages, QStringLiteral("page"));
        if (page == 0)
            return QString();
        FillPageList();
        // Pages are listed in table order, so the new page is the last entry.
        SelectListEntry(lb[2], lb[2]->count() - 1);
        FillGrid(page);
        return stepText(QStringLiteral("Add Page"), table(), page);
    });
}

void frmMain::DeletePage() {
    if (lb[2]->selectedRow() < 0)
        return;
    const qint32 page = SelectedPageId();
    if (page <= 0)
        return;
    RecordChange([&] {
        const QString text = stepText(QStringLiteral("Delete Page"), table(), page);
        table().DeleteRecord(page);
        MarkChanged();
        UpdateCaption();
        FillPageList();
        return text;
    });
}

void frmMain::AddItem(qint32 itemTypeId) {
    if (lb[2]->selectedRow() < 0)
        return;
    const qint32 page = SelectedPageId();
    // Told before the item type is asked for, so that the user does not choose for nothing.
    if (counterExhausted(*this, table().counters.Items, QStringLiteral("item")))
        return;
    if (itemTypeId == 0) {
        const StructureTable::Children types = table().ListChildren(StructKind::ItemType, page);
        frmSelection selection(this);
        if (!selection.ShowSingleSelection(types.names, types.ids, itemTypeId,
                                           QStringLiteral("Selection"),
                                           QStringLiteral("Select item type")))
            return;
    }
    const StructRecord* type = table().find(itemTypeId);
    if (!type || type->Kind != StructKind::ItemType)
        return;
    const qsizetype attributeCount = type->AttributeIds.size();

    RecordChange([&] {
        const qint32 item = CreateRecord(StructKind::Item, page, QStringLiteral("New Item%%"),
                                         table().counters.Items, QStringLiteral("item"));
        if (item == 0)
            return QString();
        StructRecord& record = table().edit(table().FindRecord(item));
        record.TypeId = itemTypeId;
        record.Values = QStringList(attributeCount, QString());

        // The new item takes the place of the current row's item; without one it stays last.
        if (lv->rowCount() > 1) {
            const int here = table().FindRecord(GridRowId(lv->currentRow()));
            if (here > 0)
                table().MoveLastTo(here);
        }
        // Under a filter the new item is shown, though its empty values match nothing.
        grid_->keepShown(item);
        FillGrid(page);
        return stepText(QStringLiteral("Add Item"), table(), item);
    });
}

void frmMain::DeleteItem() {
    if (lv->rowCount() < 2)
        return;
    const qint32 item = GridRowId(lv->currentRow());
    if (item <= 0)
        return;
    RecordChange([&] {
        const QString text = stepText(QStringLiteral("Delete Item"), table(), item);
        table().DeleteRecord(item);
        MarkChanged();
        UpdateCaption();
        if (lb[2]->selectedRow() >= 0)
            FillGrid(SelectedPageId());
        return text;
    });
}

void frmMain::AddAttribute() {
    if (lb[2]->selectedRow() < 0)
        return;
    RecordChange([&] {
        const qint32 attribute =
            CreateRecord(StructKind::Attribute, SelectedPageId(), QStringLiteral("New Attribute%%"),
                         table().counters.Attributes, QStringLiteral("attribute"));
        if (attribute == 0)
            return QString();
        // The grid gets the new column at its next fill.
        FillAttributeList();
        return stepText(QStringLiteral("Add Attribute"), table(), attribute);
    });
}

void frmMain::DeleteAttribute() {
    if (lb[1]->selectedRow() < 0)
        return;
    const qint32 attribute = SelectedAttributeId();
    if (attribute <= 0)
        return;
    RecordChange([&] {
        const QString text = stepText(QStringLiteral("Delete Attribute"), table(), attribute);
        table().DeleteRecord(attribute);
        MarkChanged();
        FillAttributeList();
        if (lb[2]->selectedRow() >= 0)
            FillGrid(SelectedPageId());
        return text;
    });
}

void frmMain::AddItemType() {
    if (lb[2]->selectedRow() < 0)
        return;
    RecordChange([&] {
        const qint32 itemType =
            CreateRecord(StructKind::ItemType, SelectedPageId(), QStringLiteral("New Item Type%%"),
                         table().counters.ItemTypes, QStringLiteral("item type"));
        if (itemType == 0)
            return QString();
        FillItemTypeList();
        FillGrid(SelectedPageId());
        return stepText(QStringLiteral("Add Item type"), table(), itemType);
    });
}

void frmMain::DeleteItemType() {
    if (lb[0]->selectedRow() < 0)
        return;
    const qint32 itemType = SelectedItemTypeId();
    if (itemType <= 0)
        return;
    RecordChange([&] {
        const QString text = stepText(QStringLiteral("Delete Item type"), table(), itemType);
        table().DeleteRecord(itemType);
        MarkChanged();
        FillItemTypeList();
        if (lb[2]->selectedRow() >= 0)
            FillGrid(SelectedPageId());
        return text;
    });
}

void frmMain::MoveItemUp() {
    MoveItemBy(-1);
}

void frmMain::MoveItemDown() {
    MoveItemBy(1);
}

void frmMain::MoveItemBy(int step) {
    const int row = lv->currentRow();
    if (lb[2]->selectedRow() < 0 || row < 1 || row >= lv->rowCount())
        return;
    // The neighbour is the next row the user sees: under a filter, rows between are hidden.
    const int target = grid_->nextShownRow(row, step);
    if (target < 1)
        return;
    const int column = lv->currentColumn();
    const qint32 moved = GridRowId(row);
    const qint32 other = GridRowId(target);
    if (moved <= 0 || other <= 0)
        return;
    RecordChange([&] {
        table().SwapRecords(table().FindRecord(moved), table().FindRecord(other));
        // The page's order is saved with the compilation; the status bar mark follows at the
        // next caption update.
        MarkChanged();
        FillGrid(SelectedPageId());
        lv->setCurrentCell(target, column);
        return stepText(step < 0 ? QStringLiteral("Move Item Up")
                                 : QStringLiteral("Move Item Down"),
                        table(), moved);
    });
}

void frmMain::mnuSiteAdd_Click() {
    AddSite();
}

void frmMain::mnuSiteDel_Click() {
    DeleteSite();
}

void frmMain::mnuPageAdd_Click() {
    if (cb->currentIndex() >= 0)
        AddPage();
}

void frmMain::mnuPageDel_Click() {
    DeletePage();
}

void frmMain::mnuItemAdd_Click() {
    if (lb[2]->selectedRow() >= 0)
        AddItem(0);
}

void frmMain::mnuItemDel_Click() {
    DeleteItem();
}

void frmMain::mnuItemUp_Click() {
    MoveItemUp();
}

void frmMain::mnuItemDown_Click() {
    MoveItemDown();
}

void frmMain::mnupItemTypeAdd_Click() {
    AddItemType();
}

void frmMain::mnupItemTypeDel_Click() {
    DeleteItemType();
}

void frmMain::mnupItemTypeItemAdd_Click() {
    if (lb[0]->selectedRow() >= 0)
        AddItem(SelectedItemTypeId());
}

void frmMain::mnupAttributeAdd_Click() {
    if (lb[2]->selectedRow() >= 0)
        AddAttribute();
}

void frmMain::mnupAttributeDel_Click() {
    DeleteAttribute();
}

} // namespace vellaro
