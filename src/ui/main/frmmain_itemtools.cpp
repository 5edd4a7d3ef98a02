// Item tools: duplicate the current item, sort the page's items, import items from a CSV file.
// The work is the model's; these handlers ask, call it and refresh.
#include "frmImportItems.h"
#include "frmSortItems.h"
#include "frmmain.h"
#include "item_creation.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "item_order.h"
#include "product.h"
#include "prompts.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

namespace vellaro {

namespace {

// Duplicates, sorts and imports items along one path: check that a page is selected, gather what
// is needed, change the table inside RecordChange, and refresh caption and grid only if the model
// reports a change. The current item is carried over a refresh by its record id, because its row
// can differ after FillGrid. SortItems and ImportItems ask the user and pass the answer to
// SortItemsBy and ImportItemsFrom, which check the page again because they can be called on their
// own.
const QString ImportTitle = QStringLiteral("Import items");
const QString ImportFilter =
    QStringLiteral("CSV files (*.csv)|*.csv|Text files (*.txt)|*.txt|All files (*)|*");

} // namespace

void frmMain::DuplicateItem() {
    const qint32 page = SelectedPageId();
    const qint32 item = GridRowId(lv->currentRow());
    if (page <= 0 || item <= 0)
        return;
    // Checked before RecordChange, so that a used-up item counter ends in a message and not in an
    // attempted change.
    if (ItemsLeftToNumber(document_->read()) <= 0) {
        prompts().message(this, ProductName, ItemCounterExhaustedMessage(),
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    const int column = lv->currentColumn();
    qint32 copy = 0;
    RecordChange([&] {
        // The qualifier is needed: inside the class the plain name means this method, which hides
        // the model's function. A result of 0 means that no copy was made.
        copy = vellaro::DuplicateItem(table(), item);
        return QStringLiteral("Duplicate item");
    });
    if (copy == 0)
        return;
    UpdateCaption();
    FillGrid(page);
    // The copy is current, in the column the original was edited in.
    if (const int row = lv->gridModel()->rowOf(copy); row > 0)
        lv->setCurrentCell(row, std::max(column, 0));
}

void frmMain::SortItems() {
    const qint32 page = SelectedPageId();
    if (page <= 0)
        return;
    QStringList names;
    QList<qint32> ids;
    // Column 0 is left out. The two lists grow in step, so one index finds both an attribute's
    // name and its id.
    for (int column = 1; column < lv->columnCount(); ++column) {
        ids.append(GridColumnId(column));
        names.append(lv->headerText(column));
    }
    if (ids.isEmpty())
        return;
    frmSortItems dialog(this);
    qint32 attribute = 0;
    bool descending = false;
    if (dialog.ShowSortChoice(names, ids, GridColumnId(lv->currentColumn()), attribute, descending))
        SortItemsBy(attribute, descending);
}

void frmMain::SortItemsBy(qint32 attributeId, bool descending) {
    const qint32 page = SelectedPageId();
    if (page <= 0)
        return;
    document_->read();
    // Kept as an id, since sorting changes rows: an item that goes from row 5 to row 2 is found
    // again by rowOf and stays current in the same column.
    const qint32 current = GridRowId(lv->currentRow());
    const int column = lv->currentColumn();
    bool moved = false;
    // Sorting moves records as the move commands do, and is saved with the compilation.
    RecordChange([&] {
        // The list that comes back is empty when no item moved; the grid and the caption are then
        // left as they are.
        moved = !SortPageItems(table(), page, attributeId, descending).isEmpty();
        return QStringLiteral("Sort items");
    });
    if (!moved)
        return;
    UpdateCaption();
    FillGrid(page);
    if (const int row = lv->gridModel()->rowOf(current); row > 0)
        lv->setCurrentCell(row, std::max(column, 0));
}

// Writes choice only after Yes or No. False means Cancel, and the caller has to stop before it
// changes anything. An empty title falls back to the import's title.
bool frmMain::AskUnencodableChoice(const QString& places, UnencodableChoice& choice,
                                   const QString& title) {
    const Prompts::Answer answer = prompts().message(
        this, title.isEmpty() ? ImportTitle : title,
        FormatText(QStringLiteral("These values hold characters that a compilation file cannot "
                                  "store: %%.\n\nYes stores them as HTML character references "
                                  "(&#x3B1;), which the built pages show as they are. No stores "
                                  "them as \"?\". Cancel changes nothing."),
                   {places}),
        Prompts::Icon::Question, Prompts::Buttons::YesNoCancel);
    if (answer == Prompts::Answer::Yes)
        choice = UnencodableChoice::References;
    else if (answer == Prompts::Answer::No)
        choice = UnencodableChoice::Replace;
    else
        return false;
    return true;
}

void frmMain::ImportItems() {
    // Checked before the file dialog, so that nobody chooses a file that no page could take.
    if (SelectedPageId() <= 0)
        return;
    const Prompts::OpenResult chosen = prompts().openFile(this, ImportTitle, ImportFilter, {});
    if (!chosen.path.isEmpty())
        ImportItemsFrom(chosen.path);
}

void frmMain::ImportItemsFrom(const QString& csvPath) {
    const qint32 page = SelectedPageId();
    if (page <= 0)
        return;
    if (table().ListChildren(StructKind::ItemType, page).ids.isEmpty()) {
        prompts().message(this, ImportTitle,
                          QStringLiteral("The page has no item type; add one before importing "
                                         "items."),
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    QByteArray bytes;
    QString error;
    if (!ReadImportFile(QDir::toNativeSeparators(csvPath), bytes, &error)) {
        prompts().message(this, ImportTitle, error, Prompts::Icon::Exclamation,
                          Prompts::Buttons::Ok);
        return;
    }
    // The record can be null, as when no item is current; the dialog then gets type 0 in place of
    // the current item's type.
    const StructRecord* currentItem = document_->read().find(GridRowId(lv->currentRow()));
    frmImportItems dialog(table(), page, bytes, QFileInfo(csvPath).fileName(), this);
    ItemImportPlan plan;
    if (!dialog.ShowImport(currentItem ? currentItem->TypeId : 0, plan))
        return;
    // Characters a compilation file cannot hold are settled before the text enters the table.
    UnencodableChoice choice = UnencodableChoice::Keep;
    // The choice stays Keep when every cell can be stored. Otherwise the user decides, and Cancel
    // returns before RecordChange, with the table untouched.
    if (!plan.unencodableCells.isEmpty() &&
        !AskUnencodableChoice(plan.describeUnencodableCells(5), choice))
        return;
    QList<qint32> added;
    RecordChange([&] {
        added = ApplyItemImport(table(), plan, choice);
        return QStringLiteral("Import items");
    });
    if (added.isEmpty())
        return;
    UpdateCaption();
    FillGrid(page);
    // One added item gives "1 item imported", three give "3 items imported".
    setStatusPanelText(2, FormatText(QStringLiteral("%% imported"),
                                     {added.size() == 1 ? QStringLiteral("1 item")
                                                        : FormatText(QStringLiteral("%% items"),
                                                                     {int(added.size())})}));
}

void frmMain::mnuItemDuplicate_Click() {
    DuplicateItem();
}

void frmMain::mnuItemSort_Click() {
    SortItems();
}

void frmMain::mnuItemImport_Click() {
    ImportItems();
}

} // namespace vellaro
