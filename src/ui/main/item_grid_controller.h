#pragma once

#include "item_import.h"

#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <functional>

class QEvent;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QPlainTextEdit;

namespace vellaro {

class CompilationDocument;
class FilterBar;
class ItemGridWidget;
class Prompts;

// The item grid, its value box and the filter above it: filling the grid with a page's items,
// entering a cell into the value box, storing what was typed there as an undo step, moving from
// cell to cell from the keyboard, hiding the rows the filter does not match, and copying and
// pasting cells. It keeps an edit in progress stored whenever the document is read or changed,
// so nothing the user typed is lost to a save, a build or an undo.
class ItemGridController : public QObject {
    Q_OBJECT

public:
    // selectedPage tells which page the window has chosen (0: none); it is the page pasted into
    // and the one whose items move.
    ItemGridController(CompilationDocument& document, Prompts& prompts, ItemGridWidget* grid,
                       QPlainTextEdit* valueBox, FilterBar* filter,
                       std::function<qint32()> selectedPage, QWidget* window);

    ItemGridWidget* view() const { return grid_; }

    // The cell last entered (0, 0 after a fill), and true while a fill or a store moves the
    // current cell itself, so that those moves enter nothing.
    qint32 EditRow = 0;
    qint32 EditCol = 0;
    bool GridBusy = false;

    // Another page than the one shown clears the filter: its text was meant for that page.
    void fill(qint32 pageId);
    // Fills the grid with its page again (names or an item type's attributes changed), the
    // same item and attribute current where the grid still has them.
    void refill();
    // The current cell changed.
    void enterCell();
    void commitCell(QPlainTextEdit* editor);
    // Stores a pending edit's text without ending the edit, so that saving, building and the
    // changes question see what the user typed.
    void flushPendingEdit();
    // Stores a pending edit as entering another cell would, and ends it; run before anything
    // refills or clears the grid or replaces the compilation.
    void storePendingEdit();
    // Drops the edit without storing it: its text belongs to a state undo or redo left.
    void dropPendingEdit();
    // The value box shows the stored value again, the edit still open.
    void revertPendingEdit();
    // Tab (+1) and Shift+Tab (-1): along the row, then on to the next shown row. On the last
    // cell the edit is stored in place.
    void moveToNextCell(int direction);
    // Ctrl+Enter: the same column of the next shown row. Both pass over cells whose item type
    // lacks the attribute.
    void moveToCellBelow();
    // Makes the item's first value cell current, with the focus where typing goes into it: the
    // value box (brought to the front), or the grid for an item without values.
    void enterFirstValue(qint32 itemId);
    // The next item row from row on, going by step, that the filter shows; -1 when none.
    int nextShownRow(int row, int step) const;
    // More than one cell is chosen (Shift with a click or the arrows).
    bool rangeChosen() const;
    // The Id a grid row (an Item) or column (an Attribute) carries; 0 for the header row,
    // column 0 and anything outside the grid.
    qint32 rowId(int row) const;
    qint32 columnId(int column) const;
    // Makes the item's cell of that attribute current (its first value without one), showing a
    // row the filter hides; false when the grid does not hold the item.
    bool showCell(qint32 itemId, qint32 attributeId);

    // Shows only the rows where some value contains the filter's text, and counts them.
    void applyFilter();
    // An item added while the filter is on stays shown until the filter's text changes.
    void keepShown(qint32 itemId) { filterPassed_.insert(itemId); }

    // Copies the chosen cells, or the current one, as tab-separated text, marked as cells.
    void copyCells();
    // The clipboard holds several cells: copied here, or a range of a spreadsheet (an HTML
    // table, or text with tabs), not a text that merely has lines.
    static bool clipboardHoldsCells();
    // Ctrl+V in the value box pastes cells: a range is chosen, or the clipboard holds cells.
    bool pasteTakesCells() const { return rangeChosen() || clipboardHoldsCells(); }
    static const QString CellsMimeType;
    // Pastes tab-separated rows from the current cell on (the top-left of a chosen range).
    void pasteCells(const QString& text);
    void pasteClipboard();

    // Grid keys; true when consumed.
    bool gridKey(QKeyEvent* event);
    // The value box's keys as a spreadsheet's cell editor has them: Tab and Shift+Tab store and
    // move to the next or previous cell, Ctrl+Enter stores and moves down, Escape takes the
    // typed text back, Ctrl+Tab types a tab. True when consumed.
    bool valueBoxKey(QKeyEvent* event);

    // Asks what to do with characters a compilation file cannot hold; false when the user
    // cancels. Set by the window, which asks the same for an import.
    std::function<bool(const QString& places, UnencodableChoice& choice)> askUnencodable;

signals:
    // The grid shows another page or other values of it.
    void pageShown();
    // A value was stored: the caption's mark may change.
    void valueStored();
    // The user means to type: the value box must come to the front.
    void valueBoxWanted();
    // Keypad + (-1) or - (+1) in the grid or the value box: the current item moves.
    void itemMoveRequested(int step);
    // The item menu, at a place on the screen; fromKeyboard: it starts on its first entry.
    void itemMenuRequested(const QPoint& globalPosition, bool fromKeyboard);
    void statusMessage(const QString& text);
    // The status text, or (text empty) the status cleared while it still shows replacing.
    void statusChanged(const QString& text, const QString& replacing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stores the value box's text in its item when it differs; true when it did.
    bool storeEditorValue();
    // Stores an item value as an undoable "Edit value" step that shows the edited cell.
    bool storeItemValue(qint32 itemId, qint32 attributeId, const QString& value);
    // The next cell from (row, column) on, going by direction along the rows, that the filter
    // shows and that holds a value (x the column, y the row); (-1, -1) when there is none.
    QPoint nextValueCell(int row, int column, int direction) const;
    // Copy or paste that acts on cells while the value box has the focus.
    bool takesCellKey(const QKeyEvent* event) const;
    // Keys the value box handles itself, before any shortcut sees them.
    bool valueBoxKeyIsItsOwn(const QKeyEvent* event) const;
    // The value box's own undo comes first; without any, Ctrl+Z undoes the last change.
    bool valueBoxShortcutOverride(QKeyEvent* event);
    bool gridMousePress(QMouseEvent* event);
    bool pageChosen() const { return selectedPage_() > 0; }

    CompilationDocument& document_;
    Prompts& prompts_;
    ItemGridWidget* grid_;
    QPlainTextEdit* valueBox_;
    FilterBar* filterBar_;
    QLineEdit* filter_; // the bar's text box
    // Kept, so that events of widgets being destroyed are told apart without asking the grid.
    QObject* gridViewport_ = nullptr;
    std::function<qint32()> selectedPage_;
    QWidget* window_;
    qint32 gridPageId_ = 0; // the page the grid shows, so a refill of it keeps the scroll place
    // The filter's text when last applied, and the items it lets through until it changes.
    QString filterText_;
    QSet<qint32> filterPassed_;
    QString missingCellMessage_; // shown when a cell without a value was last entered
};

} // namespace vellaro
