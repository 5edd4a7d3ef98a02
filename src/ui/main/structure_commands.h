#pragma once

#include "item_import.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace vellaro {

class CompilationDocument;
class ItemGridController;
class NavigatorController;
class Prompts;

// The commands that add, delete, move, duplicate, sort and import structure records. Each checks
// its own preconditions and does nothing, silently, when one is missing; otherwise it records one
// undo step through the document and refreshes the navigator and the grid as the step requires.
class StructureCommands : public QObject {
    Q_OBJECT

public:
    StructureCommands(CompilationDocument& document, NavigatorController& navigator,
                      ItemGridController& grid, Prompts& prompts, QWidget* window);

    void addSite();
    void deleteSite();
    void addPage();
    void deletePage();
    // itemTypeId 0: the user chooses the item type.
    void addItem(qint32 itemTypeId);
    void deleteItem();
    void addAttribute();
    void deleteAttribute();
    void addItemType();
    void deleteItemType();
    // Swaps the current row's item with the next shown row's above (-1) or below (+1).
    void moveItemBy(int step);

    // The properties window of the selected site, or of the selected entry of list index (0 item
    // types, 1 attributes, 2 pages); what it changes is one undo step.
    void editSiteProperties();
    void editProperties(int index);

    void duplicateItem();
    // Asks for an attribute and a direction, then sorts.
    void sortItems();
    void sortItemsBy(qint32 attributeId, bool descending);
    // Asks for a CSV file, then imports it.
    void importItems();
    // Imports the CSV file into new items of the page after showing what would be imported.
    void importItemsFrom(const QString& csvPath);

    // Asks what to do with characters a compilation file cannot hold (places: where they are);
    // false when the user cancels. The title defaults to the import's.
    bool askUnencodableChoice(const QString& places, UnencodableChoice& choice,
                              const QString& title = {});

    // Appends a record of that kind under parentId, named from namePattern and numbered with
    // counter, which then goes up by one. Returns its Id; 0, after telling the user, when the
    // counter has reached its limit (kindName names the kind in that message).
    qint32 createRecord(qint32 kind, qint32 parentId, const QString& namePattern, qint32& counter,
                        const QString& kindName);

signals:
    // The caption shows what changed (the unsaved mark, the item count).
    void captionChanged();
    void statusMessage(const QString& text);

private:
    bool counterExhausted(qint32 counter, const QString& kindName);
    // Selects a record just added to list (NavigatorController's list numbers) by its Id.
    void selectNew(int list, qint32 id);
    bool pageChosen() const;
    // Deletes an item type or an attribute of the page, then refills its list and the grid.
    void deleteListed(qint32 id, const QString& what, const std::function<void()>& refill);
    // Fills the grid with the page again and makes the item's row current, in column (at
    // least 1).
    void showItemAfterFill(qint32 page, qint32 itemId, int column);

    CompilationDocument& document_;
    NavigatorController& navigator_;
    ItemGridController& grid_;
    Prompts& prompts_;
    QWidget* window_;
};

} // namespace vellaro
