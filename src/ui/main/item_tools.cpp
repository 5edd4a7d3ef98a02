// Item tools: duplicate the current item, sort the page's items, import items from a CSV file.
// The work is the model's; these commands ask, call it and refresh.
#include "compilation_document.h"
#include "counted_words.h"
#include "frmImportItems.h"
#include "frmSortItems.h"
#include "item_creation.h"
#include "item_grid_controller.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "item_import.h"
#include "item_order.h"
#include "navigator_controller.h"
#include "product.h"
#include "prompts.h"
#include "structure_commands.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "unencodable_texts.h"

#include <QDir>
#include <QFileInfo>

namespace vellaro {

namespace {

const QString ImportTitle = QStringLiteral("Import items");
const QString ImportFilter =
    QStringLiteral("CSV files (*.csv)|*.csv|Text files (*.txt)|*.txt|All files (*)|*");

} // namespace

// Refills the grid and makes the item's cell current again. The row is looked up after the fill,
// since the item may have moved; rowOf gives -1 for an item the grid lacks, and then no cell is
// set. A column of -1, meaning there was no current cell, becomes the type column 0.
void StructureCommands::showItemAfterFill(qint32 page, qint32 itemId, int column) {
    grid_.fill(page);
    ItemGridWidget* grid = grid_.view();
    if (const int row = grid->gridModel()->rowOf(itemId); row > 0)
        grid->setCurrentCell(row, std::max(column, 0));
}

// Copies the current item through the document's record call, then shows the copy. Without a
// selected page or an item in the current row it does nothing.
void StructureCommands::duplicateItem() {
    ItemGridWidget* grid = grid_.view();
    const qint32 page = navigator_.selectedPageId();
    const qint32 item = grid_.rowId(grid->currentRow());
    if (page <= 0 || item <= 0)
        return;
    // Checked before anything is recorded: with no item numbers left the user gets a message and
    // the table stays as it was.
    if (ItemsLeftToNumber(document_.read()) <= 0) {
        prompts_.message(window_, ProductName, ItemCounterExhaustedMessage(),
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    // Read before the refill, which rebuilds the grid the current cell belongs to.
    const int column = grid->currentColumn();
    qint32 copy = 0;
    document_.record([&] {
        copy = DuplicateItem(document_.table(), item);
        return QStringLiteral("Duplicate item");
    });
    // An Id of 0 means no copy was made, so neither the caption nor the grid is touched.
    if (copy == 0)
        return;
    emit captionChanged();
    // The copy is current, in the column the original was edited in.
    showItemAfterFill(page, copy, column);
}

// Offers the grid's attribute columns as sort keys and passes the user's choice to sortItemsBy.
// Leaving the dialog without a choice sorts nothing.
void StructureCommands::sortItems() {
    if (navigator_.selectedPageId() <= 0)
        return;
    ItemGridWidget* grid = grid_.view();
    QStringList names;
    QList<qint32> ids;
    // Column 0 holds the type names, so attributes start at 1. Both lists grow together: entry 0
    // of each belongs to column 1, and the dialog needs them in step.
    for (int column = 1; column < grid->columnCount(); ++column) {
        ids.append(grid_.columnId(column));
        names.append(grid->headerText(column));
    }
    if (ids.isEmpty())
        return;
    frmSortItems dialog(window_);
    qint32 attribute = 0;
    bool descending = false;
    if (dialog.ShowSortChoice(names, ids, grid_.columnId(grid->currentColumn()), attribute,
                              descending))
        sortItemsBy(attribute, descending);
}

// Sorts the selected page's items by one attribute, keeps the same item current and reports how
// the values were compared.
void StructureCommands::sortItemsBy(qint32 attributeId, bool descending) {
    const qint32 page = navigator_.selectedPageId();
    if (page <= 0)
        return;
    document_.read();
    ItemGridWidget* grid = grid_.view();
    // The item is remembered by Id because its row can change: if the item in row 4 sorts to row
    // 1, the current cell follows it there, in the same column.
    const qint32 current = grid_.rowId(grid->currentRow());
    const int column = grid->currentColumn();
    bool moved = false;
    SortReport report;
    // Sorting moves records as the move commands do, and is saved with the compilation.
    document_.record([&] {
        // A non-empty answer means the order changed; only then are the caption and the grid
        // refreshed.
        moved = !SortPageItems(document_.table(), page, attributeId, descending, &report).isEmpty();
        return QStringLiteral("Sort items");
    });
    if (moved) {
        emit captionChanged();
        showItemAfterFill(page, current, column);
    }
    // Said also when the items were in order already: the user learns how they were compared.
    const StructRecord* attribute = document_.table().find(attributeId);
    // The attribute is looked up again after the sort, and a missing one gives the report an empty
    // name.
    emit statusMessage(SortReportText(report, attribute ? attribute->Name : QString()));
}

// Returns false when the user picks neither way of storing the characters; choice is then left as
// the caller set it, and the caller must stop. An empty title falls back to the import title.
bool StructureCommands::askUnencodableChoice(const QString& places, UnencodableChoice& choice,
                                             const QString& title) {
    const QString references = QString::fromLatin1(StoreAsReferencesButton);
    const QString replace = QString::fromLatin1(ReplaceWithQuestionMarkButton);
    // The answer is an index into the button list passed below, so the order of those buttons and
    // the tests on 0 and 1 must change together.
    const int chosen = prompts_.choose(
        window_, title.isEmpty() ? ImportTitle : title,
        FormatText(QStringLiteral("These values hold characters that a compilation file cannot "
                                  "store as they are: %%.\n\n\"%%\" keeps them; the file holds "
                                  "them as HTML character references (&#x3B1;), and the window "
                                  "and the built pages show the characters. \"%%\" stores \"?\" "
                                  "for each of them. Cancel changes nothing."),
                   {places, references, replace}),
        Prompts::Icon::Question, {references, replace, QString::fromLatin1(CancelButton)});
    if (chosen == 0) {
        choice = UnencodableChoice::References;
        // Asked here, so a save does not ask again.
        document_.referencesAccepted = true;
    } else if (chosen == 1) {
        choice = UnencodableChoice::Replace;
    } else {
        return false;
    }
    return true;
}

void StructureCommands::importItems() {
    if (navigator_.selectedPageId() <= 0)
        return;
    const Prompts::OpenResult chosen = prompts_.openFile(window_, ImportTitle, ImportFilter, {});
    if (!chosen.path.isEmpty())
        importItemsFrom(chosen.path);
}

// Each step that can stop the import comes before the record call: the page, its item types,
// reading the file, the dialog and the question about characters. Until then this method has added
// no items, so returning early needs no clean-up.
void StructureCommands::importItemsFrom(const QString& csvPath) {
    const qint32 page = navigator_.selectedPageId();
    if (page <= 0)
        return;
    StructureTable& table = document_.table();
    // Every imported item needs a type of this page, so a page without one is turned away before
    // the file is read.
    if (table.ListChildren(StructKind::ItemType, page).ids.isEmpty()) {
        prompts_.message(window_, ImportTitle,
                         QStringLiteral("The page has no item type; add one before importing "
                                        "items."),
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    QByteArray bytes;
    QString error;
    if (!ReadImportFile(QDir::toNativeSeparators(csvPath), bytes, &error)) {
        prompts_.message(window_, ImportTitle, error, Prompts::Icon::Exclamation,
                         Prompts::Buttons::Ok);
        return;
    }
    const StructRecord* currentItem =
        document_.read().find(grid_.rowId(grid_.view()->currentRow()));
    frmImportItems dialog(table, page, bytes, QFileInfo(csvPath).fileName(), window_);
    ItemImportPlan plan;
    // The current item's type is handed to the dialog, or 0 when no item is current; the dialog
    // fills the plan that is applied below.
    if (!dialog.ShowImport(currentItem ? currentItem->TypeId : 0, plan))
        return;
    // Characters a compilation file cannot hold are settled before the text enters the table.
    UnencodableChoice choice = UnencodableChoice::Keep;
    // The question is asked only when the plan lists such cells; otherwise choice stays Keep.
    if (!plan.unencodableCells.isEmpty() &&
        !askUnencodableChoice(plan.describeUnencodableCells(5), choice))
        return;
    QList<qint32> added;
    document_.record([&] {
        added = ApplyItemImport(table, plan, choice);
        return QStringLiteral("Import items");
    });
    // With nothing added, the caption, the grid and the status line stay as they are.
    if (added.isEmpty())
        return;
    emit captionChanged();
    grid_.fill(page);
    emit statusMessage(CountedWords(added.size(), "item", "items") + QStringLiteral(" imported"));
}

} // namespace vellaro
