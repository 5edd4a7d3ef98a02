// The structure navigator: the site drop-down cb and the lists lb(0) to lb(2). A refill runs no
// click behaviour by itself; selecting an entry from the program does, as a user's choice would.
#include "frmProperties.h"
#include "frmmain.h"
#include "selection_list.h"
#include "structure_table.h"
#include "table_change_command.h"
#include "twips.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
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

// Sets the selection without running any click behaviour; -1 or an index the list does not
// have leaves it without a selection.
void setSelectedIndex(QWidget* list, int index) {
    const QSignalBlocker blocker(list);
    if (index >= entryCount(list))
        index = -1;
    if (auto* combo = qobject_cast<QComboBox*>(list))
        combo->setCurrentIndex(index);
    else if (auto* listBox = qobject_cast<QListWidget*>(list))
        listBox->setCurrentRow(index);
}

void emptyList(QListWidget* list) {
    const QSignalBlocker blocker(list);
    list->clear();
}

// The position as ShowContextMenu takes it: twips from the list's top-left corner.
QPointF listPositionTwips(QListWidget* list, const QMouseEvent* event) {
    const QPoint pixels = list->viewport()->mapTo(list, event->position().toPoint());
    return QPointF(PixelsToTwipsX(pixels.x(), list), PixelsToTwipsY(pixels.y(), list));
}

} // namespace

qint32 frmMain::SelectedSiteId() const {
    return selectedId(cb);
}

qint32 frmMain::SelectedPageId() const {
    return selectedId(lb[2]);
}

qint32 frmMain::SelectedItemTypeId() const {
    return selectedId(lb[0]);
}

qint32 frmMain::SelectedAttributeId() const {
    return selectedId(lb[1]);
}

void frmMain::FillStructureList(QWidget* list, qint32 kind, qint32 parent) {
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

    const StructureTable& records = table();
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

bool frmMain::RefillKeepingSelection(QWidget* list, qint32 kind, qint32 parent) {
    const int remembered = selectedIndex(list);
    FillStructureList(list, kind, parent);
    setSelectedIndex(list, remembered == -1 ? 0 : remembered);
    return selectedIndex(list) >= 0;
}

void frmMain::SelectEntryQuietly(QWidget* list, int index) {
    setSelectedIndex(list, index);
}

void frmMain::SelectListEntry(QWidget* list, int index) {
    setSelectedIndex(list, index);
    if (selectedIndex(list) < 0)
        return;
    if (list == cb)
        cb_Click();
    for (int i = 0; i < 3; ++i)
        if (list == lb[i])
            lb_Click(i);
}

void frmMain::FillSiteList() {
    // Selecting a site runs FillPageList already; running it again would only fill the grid of a
    // large page a second time.
    if (RefillKeepingSelection(cb, StructKind::Site, 0))
        cb_Click();
    else
        FillPageList();
}

void frmMain::FillPageList() {
    if (RefillKeepingSelection(lb[2], StructKind::Page, SelectedSiteId()))
        lb_Click(2);
    else
        FillGrid(0); // no page: the grid must not go on showing another page's items
    FillItemTypeList();
    FillAttributeList();
}

// Without a selected page lb(0) and lb(1) are emptied: left as they were, they would offer the
// records of another page, a deleted page or a replaced compilation.
void frmMain::FillItemTypeList() {
    const qint32 page = SelectedPageId();
    if (page <= 0) {
        emptyList(lb[0]);
        return;
    }
    RefillKeepingSelection(lb[0], StructKind::ItemType, page);
}

void frmMain::FillAttributeList() {
    const qint32 page = SelectedPageId();
    if (page <= 0) {
        emptyList(lb[1]);
        return;
    }
    RefillKeepingSelection(lb[1], StructKind::Attribute, page);
}

void frmMain::ShowContextMenu(QWidget* list, double x, double y) {
    QMenu* menu = nullptr;
    if (list == lb[2])
        menu = mnuPage;
    else if (list == lb[0])
        menu = mnupItemType;
    else if (list == lb[1])
        menu = mnupAttribute;
    if (!menu)
        return;
    menu->popup(list->mapToGlobal(QPoint(TwipsToPixelsX(x, list), TwipsToPixelsY(y, list))));
}

void frmMain::cb_Click() {
    FillPageList();
}

void frmMain::lb_Click(int index) {
    if (index != 2)
        return;
    // Without a chosen page the grid shows none, as after a refill that leaves none selected:
    // it must not go on offering a page the list no longer shows as chosen.
    FillGrid(SelectedPageId());
    FillItemTypeList();
    FillAttributeList();
}

void frmMain::lb_DblClick(int index) {
    if (index < 0 || index > 2 || lb[index]->selectedRow() < 0)
        return;
    if (index == 2 && cb->currentIndex() < 0)
        return;
    RecordChange([&] {
        frmProperties properties(table(), prompts(), this);
        QString what;
        bool confirmed = false;
        switch (index) {
        case 0:
            what = QStringLiteral("Item Type properties");
            confirmed = properties.OpenItemType(SelectedItemTypeId());
            break;
        case 1:
            what = QStringLiteral("Attribute properties");
            confirmed = properties.OpenAttribute(SelectedAttributeId());
            break;
        default:
            what = QStringLiteral("Page properties");
            confirmed = properties.OpenPage(SelectedPageId());
            break;
        }
        if (!confirmed)
            return QString();
        // A renamed record or a changed template is a change to save.
        MarkChanged();
        UpdateCaption();
        if (index == 0)
            FillItemTypeList();
        else if (index == 1)
            FillAttributeList();
        else
            FillPageList();
        return NamedStepText(what, properties.NameBefore());
    });
}

bool frmMain::lb_MouseDown(int index, QMouseEvent* event) {
    if (index < 0 || index > 2 || event->button() != Qt::RightButton)
        return false;
    // Consumed, so that the press does not select the entry under the mouse.
    const QPointF at = listPositionTwips(lb[index], event);
    ShowContextMenu(lb[index], at.x(), at.y());
    return true;
}

void frmMain::mnuSiteProp_Click() {
    if (cb->currentIndex() < 0)
        return;
    RecordChange([&] {
        frmProperties properties(table(), prompts(), this);
        if (!properties.OpenSite(SelectedSiteId()))
            return QString();
        MarkChanged();
        UpdateCaption();
        FillSiteList();
        return NamedStepText(QStringLiteral("Site properties"), properties.NameBefore());
    });
}

void frmMain::mnuPageProp_Click() {
    lb_DblClick(2);
}

void frmMain::mnupItemTypeProp_Click() {
    lb_DblClick(0);
}

void frmMain::mnupAttributeProp_Click() {
    lb_DblClick(1);
}

} // namespace vellaro
