#include "navigator_controller.h"

#include "compilation_document.h"
#include "context_menu_keys.h"
#include "item_grid_controller.h"
#include "item_grid_widget.h"
#include "selection_list.h"
#include "structure_table.h"
#include "twips.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace vellaro {

namespace {

constexpr int IdRole = Qt::UserRole;

int selectedIndex(const QWidget* list) {
    if (const auto* combo = qobject_cast<const QComboBox*>(list))
        return combo->currentIndex();
    if (const auto* listBox = qobject_cast<const SelectionList*>(list))
        return listBox->selectedRow();
    return -1;
}

int entryCount(const QWidget* list) {
    if (const auto* combo = qobject_cast<const QComboBox*>(list))
        return combo->count();
    if (const auto* listBox = qobject_cast<const QListWidget*>(list))
        return listBox->count();
    return 0;
}

qint32 selectedId(const QWidget* list) {
    const int index = selectedIndex(list);
    if (index < 0)
        return 0;
    if (const auto* combo = qobject_cast<const QComboBox*>(list))
        return combo->itemData(index, IdRole).toInt();
    if (const auto* listBox = qobject_cast<const QListWidget*>(list))
        return listBox->item(index)->data(IdRole).toInt();
    return 0;
}

void emptyList(QListWidget* list) {
    const QSignalBlocker blocker(list);
    list->clear();
}

QPointF toTwips(const QPoint& pixels, const QWidget* list) {
    return QPointF(PixelsToTwipsX(pixels.x(), list), PixelsToTwipsY(pixels.y(), list));
}

} // namespace

NavigatorController::NavigatorController(CompilationDocument& document, ItemGridController& grid,
                                         QComboBox* sites,
                                         const std::array<SelectionList*, 3>& lists,
                                         QObject* parent)
    : QObject(parent), document_(document), grid_(grid), sites_(sites), lists_(lists) {
    connect(sites_, &QComboBox::currentIndexChanged, this, [this] { siteChosen(); });
    for (int i = 0; i < 3; ++i) {
        // The selection, not Qt's current row, is what the user chose.
        connect(lists_[i], &SelectionList::selectedRowChanged, this, [this, i] { listChosen(i); });
        viewports_[i] = lists_[i]->viewport();
        viewports_[i]->installEventFilter(this);
        // Enter and the context menu keys.
        lists_[i]->installEventFilter(this);
    }
    document_.setViewCapture([this] { return capture(); });
    connect(&document_, &CompilationDocument::viewRestoreRequested, this,
            &NavigatorController::restore);
}

qint32 NavigatorController::selectedSiteId() const {
    return selectedId(sites_);
}

qint32 NavigatorController::selectedPageId() const {
    return selectedId(lists_[2]);
}

qint32 NavigatorController::selectedItemTypeId() const {
    return selectedId(lists_[0]);
}

qint32 NavigatorController::selectedAttributeId() const {
    return selectedId(lists_[1]);
}

void NavigatorController::fill(QWidget* list, qint32 kind, qint32 parent) {
    auto* combo = qobject_cast<QComboBox*>(list);
    auto* listBox = qobject_cast<QListWidget*>(list);
    if (!combo && !listBox)
        return;
    // Emptying and filling is no choice of an entry, so no click behaviour runs.
    const QSignalBlocker blocker(list);
    const auto append = [&](const QString& name, qint32 id) {
        if (combo) {
            combo->addItem(name, id);
        } else {
            auto* entry = new QListWidgetItem(name);
            entry->setData(IdRole, id);
            listBox->addItem(entry);
        }
    };
    if (combo)
        combo->clear();
    else
        listBox->clear();

    const StructureTable& records = document_.table();
    if (parent > 0) {
        const StructureTable::Children children = records.ListChildren(kind, parent);
        for (qsizetype k = 0; k < children.ids.size(); ++k)
            append(children.names.at(k), children.ids.at(k));
    } else {
        for (int p = 1; p <= records.StructureCount(); ++p) {
            const StructRecord& r = records.record(p);
            if (r.Kind == kind)
                append(r.Name, r.Id);
        }
    }
    // A drop-down selects its first entry by itself; a fresh fill has no selection.
    if (combo)
        combo->setCurrentIndex(-1);
}

bool NavigatorController::refillKeepingSelection(QWidget* list, qint32 kind, qint32 parent) {
    const int remembered = selectedIndex(list);
    fill(list, kind, parent);
    selectQuietly(list, remembered == -1 ? 0 : remembered);
    return selectedIndex(list) >= 0;
}

void NavigatorController::selectQuietly(QWidget* list, int index) {
    const QSignalBlocker blocker(list);
    if (index >= entryCount(list))
        index = -1;
    if (auto* combo = qobject_cast<QComboBox*>(list))
        combo->setCurrentIndex(index);
    else if (auto* listBox = qobject_cast<QListWidget*>(list))
        listBox->setCurrentRow(index);
}

void NavigatorController::select(QWidget* list, int index) {
    selectQuietly(list, index);
    if (selectedIndex(list) < 0)
        return;
    if (list == sites_)
        siteChosen();
    for (int i = 0; i < 3; ++i)
        if (list == lists_[i])
            listChosen(i);
}

void NavigatorController::fillSites() {
    // Selecting a site fills the page list already; filling it again would only fill the grid
    // of a large page a second time.
    if (refillKeepingSelection(sites_, StructKind::Site, 0))
        siteChosen();
    else
        fillPages();
}

void NavigatorController::fillPages() {
    if (refillKeepingSelection(lists_[2], StructKind::Page, selectedSiteId()))
        listChosen(2);
    else
        grid_.fill(0); // no page: the grid must not go on showing another page's items
    fillItemTypes();
    fillAttributes();
}

// Without a selected page the item type and attribute lists are emptied: left as they were,
// they would offer the records of another page, a deleted page or a replaced compilation.
void NavigatorController::fillItemTypes() {
    const qint32 page = selectedPageId();
    if (page <= 0) {
        emptyList(lists_[0]);
        return;
    }
    refillKeepingSelection(lists_[0], StructKind::ItemType, page);
}

void NavigatorController::fillAttributes() {
    const qint32 page = selectedPageId();
    if (page <= 0) {
        emptyList(lists_[1]);
        return;
    }
    refillKeepingSelection(lists_[1], StructKind::Attribute, page);
}

void NavigatorController::siteChosen() {
    fillPages();
}

void NavigatorController::listChosen(int index) {
    if (index != 2)
        return;
    // Without a chosen page the grid shows none, as after a refill that leaves none selected:
    // it must not go on offering a page the list no longer shows as chosen.
    grid_.fill(selectedPageId());
    fillItemTypes();
    fillAttributes();
}

ViewState NavigatorController::capture() const {
    ViewState state;
    state.site = sites_->currentIndex();
    state.page = lists_[2]->currentRow();
    state.itemType = lists_[0]->currentRow();
    state.attribute = lists_[1]->currentRow();
    state.gridRow = grid_.view()->currentRow();
    state.gridColumn = grid_.view()->currentColumn();
    return state;
}

void NavigatorController::selectId(int index, qint32 id) {
    QListWidget* list = lists_[index];
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(IdRole).toInt() == id)
            list->setCurrentRow(row);
}

void NavigatorController::restore(const ViewState& state) {
    // The value box's text was stored before the undo or redo began; what it still shows belongs
    // to the state being left, so the refill must not store it over the restored value.
    grid_.dropPendingEdit();
    fill(sites_, StructKind::Site, 0);
    selectQuietly(sites_, state.site);
    fill(lists_[2], StructKind::Page, selectedSiteId());
    selectQuietly(lists_[2], state.page);
    const qint32 page = selectedPageId();
    grid_.fill(page > 0 ? page : 0);
    fillItemTypes();
    fillAttributes();
    if (page > 0) {
        selectQuietly(lists_[0], state.itemType);
        selectQuietly(lists_[1], state.attribute);
    }
    ItemGridWidget* grid = grid_.view();
    if (state.gridRow >= 0 && state.gridRow < grid->rowCount() && state.gridColumn >= 0 &&
        state.gridColumn < grid->columnCount())
        grid->setCurrentCell(state.gridRow, state.gridColumn);
    emit restored();
}

bool NavigatorController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    for (int i = 0; i < 3; ++i) {
        if (watched == lists_[i])
            return listKey(i, event);
        if (watched != viewports_[i] ||
            (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick))
            continue;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the left button double-clicks; a quick second press of another button is a
        // press, so two right clicks show the menu twice and open no dialog.
        if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            emit propertiesRequested(i);
            return false;
        }
        if (mouse->button() != Qt::RightButton)
            return false;
        // Consumed, so that the press does not select the entry under the mouse.
        SelectionList* list = lists_[i];
        emit menuRequested(
            list, toTwips(list->viewport()->mapTo(list, mouse->position().toPoint()), list), false);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool NavigatorController::listKey(int index, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
            return false;
        menuFromKeyboard(index);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (isContextMenuKey(key)) {
        menuFromKeyboard(index);
        return true;
    }
    // Enter opens the chosen entry's properties, as a double click does.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        emit propertiesRequested(index);
        return true;
    }
    return false;
}

void NavigatorController::menuFromKeyboard(int index) {
    SelectionList* list = lists_[index];
    // The menu opens beside the chosen entry, or at the list's corner when none is chosen.
    const int row = list->selectedRow();
    const QRect entry = row >= 0 ? list->visualItemRect(list->item(row)) : QRect();
    const QPoint at = entry.isValid()
                          ? list->viewport()->mapTo(list, entry.center())
                          : QPoint(TwipsToPixelsX(120, list), TwipsToPixelsY(120, list));
    emit menuRequested(list, toTwips(at, list), true);
}

} // namespace vellaro
