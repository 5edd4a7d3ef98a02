#pragma once

#include "view_state.h"

#include <QObject>
#include <QPointF>
#include <array>

class QComboBox;
class QEvent;
class QWidget;

namespace vellaro {

class CompilationDocument;
class ItemGridController;
class SelectionList;

// The structure navigator: the site drop-down and the lists of item types (0), attributes (1)
// and pages (2). It fills them from the document, keeps the user's choice across refills, shows
// the chosen page in the grid, and brings back what the window showed when undo or redo asks.
// A refill runs no click behaviour by itself; selecting an entry from the program does, as a
// user's choice would.
class NavigatorController : public QObject {
    Q_OBJECT

public:
    NavigatorController(CompilationDocument& document, ItemGridController& grid, QComboBox* sites,
                        const std::array<SelectionList*, 3>& lists, QObject* parent);

    enum List { ItemTypes = 0, Attributes = 1, Pages = 2 };
    SelectionList* list(int index) const { return lists_[index]; }
    QComboBox* sites() const { return sites_; }

    // The Id attached to the selected entry of the drop-down or a list; 0 when none is.
    qint32 selectedSiteId() const;
    qint32 selectedPageId() const;
    qint32 selectedItemTypeId() const;
    qint32 selectedAttributeId() const;

    // Refills the drop-down or a list with the records of that kind under parent (all of them
    // for parent 0), with nothing selected.
    void fill(QWidget* list, qint32 kind, qint32 parent);
    // Refills and selects the entry with the index selected before (entry 0 when none was).
    // Returns whether an entry is selected; the click behaviour is not run.
    bool refillKeepingSelection(QWidget* list, qint32 kind, qint32 parent);
    // Selects entry index (-1: none) without running its click behaviour.
    void selectQuietly(QWidget* list, int index);
    // Selects entry index as the user's choice would, so the list's click behaviour runs; an
    // index the list does not have leaves it without a selection.
    void select(QWidget* list, int index);
    // Makes the entry of list index (0 to 2) that carries id the current one, if there is one.
    void selectId(int index, qint32 id);

    void fillSites();
    void fillPages();
    void fillItemTypes();
    void fillAttributes();

    ViewState capture() const;
    // Refills the lists and the grid and selects what the state names.
    void restore(const ViewState& state);

signals:
    // A list's pop-up menu, at a place in twips from the list's top-left corner; fromKeyboard:
    // it starts on its first entry.
    void menuRequested(QWidget* list, const QPointF& twips, bool fromKeyboard);
    // Double click or Enter on a list's entry.
    void propertiesRequested(int list);
    // Undo or redo brought back what the window showed.
    void restored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void siteChosen();
    void listChosen(int index);
    bool listKey(int index, QEvent* event);
    void menuFromKeyboard(int index);

    CompilationDocument& document_;
    ItemGridController& grid_;
    QComboBox* sites_;
    std::array<SelectionList*, 3> lists_;
    // Kept, so that events of widgets being destroyed are told apart without asking the lists.
    std::array<QObject*, 3> viewports_{};
};

} // namespace vellaro
