/*
 * Lets the user pick from named entries in a modal dialog that can be shown again and again. The
 * constructor lays two lists over the same spot, and each Show method clears the old results,
 * reveals its own list, fills it and blocks in exec(). Each entry carries its Id as item data,
 * which confirm() collects into the members before closing the dialog. Back from exec(), the Show
 * method copies them to the caller only if Confirmed is set, so cancelling leaves the caller's
 * variable alone.
 */
#include "frmSelection.h"

#include "fixed_dialog_frame.h"
#include "selection_list.h"
#include "twips.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace vellaro {

namespace {
constexpr int IdRole = Qt::UserRole;

QListWidget* makeList(QWidget* parent, const char* name, QAbstractItemView::SelectionMode mode) {
    // The first Down or Up key chooses the first entry, so F4, Down, Enter adds an item.
    auto* list = new SelectionList(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSortingEnabled(false);
    list->setSelectionMode(mode);
    // Both lists get the same rectangle, so just one of them may be visible at a time.
    PlaceInTwips(list, 120, 360, 4455, 1815);
    return list;
}
} // namespace

frmSelection::frmSelection(QWidget* parent) : QDialog(parent) {
    MakeFixedDialog(this, 4695, 2910);

    l_ = new QLabel(this);
    l_->setObjectName(QStringLiteral("l"));
    // Markup characters in a caller's prompt are shown as typed.
    l_->setTextFormat(Qt::PlainText);
    PlaceInTwips(l_, 120, 120, 4455, 255);

    singleList_ = makeList(this, "lb_0", QAbstractItemView::SingleSelection);
    multiList_ = makeList(this, "lb_1", QAbstractItemView::ExtendedSelection);

    okButton_ = new QPushButton(tr("&OK"), this);
    okButton_->setObjectName(QStringLiteral("com_0"));
    okButton_->setDefault(true);
    PlaceInTwips(okButton_, 120, 2400, 975, 375);
    connect(okButton_, &QPushButton::clicked, this, &frmSelection::confirm);

    // QDialog already rejects on Esc and on the close box; the button does the same.
    cancelButton_ = new QPushButton(tr("&Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("com_1"));
    PlaceInTwips(cancelButton_, 3600, 2400, 975, 375);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // The order in which entries were chosen, for callers that keep it.
    connect(multiList_, &QListWidget::itemSelectionChanged, this, [this] {
        // Ids picked earlier and still selected keep their order; newly selected ones follow in
        // list order. With rows 10, 20, 30, choosing 30 and then adding 10 gives 30, 10 here,
        // while SelectedIds becomes 10, 30. An Id that occurs in several selected rows is kept
        // once.
        QList<qint32> still;
        for (const qint32 id : std::as_const(pickOrder_))
            for (int row = 0; row < multiList_->count(); ++row)
                if (multiList_->item(row)->isSelected() &&
                    multiList_->item(row)->data(IdRole).toInt() == id && !still.contains(id)) {
                    still.append(id);
                    break;
                }
        for (int row = 0; row < multiList_->count(); ++row) {
            const qint32 id = multiList_->item(row)->data(IdRole).toInt();
            if (multiList_->item(row)->isSelected() && !still.contains(id))
                still.append(id);
        }
        pickOrder_ = still;
    });
}

void frmSelection::resetState() {
    Confirmed = false;
    SelectedId = 0;
    SelectedIds.clear();
    pickOrder_.clear();
}

bool frmSelection::ShowSingleSelection(const QStringList& names, const QList<qint32>& ids,
                                       qint32& resultId, const QString& caption,
                                       const QString& prompt, bool firstChosen) {
    resetState();
    singleList_->setVisible(true);
    multiList_->setVisible(false);
    FillSelectionList(singleList_, names, ids, caption, prompt);
    // Row 0 exists only in a filled list.
    if (firstChosen && singleList_->count() > 0)
        singleList_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    // Must be set before exec(), because confirm() decides by it which list to read.
    SingleMode = true;
    singleList_->setFocus();
    exec();
    if (Confirmed)
        resultId = SelectedId;
    return Confirmed;
}

bool frmSelection::ShowMultiSelection(const QStringList& names, const QList<qint32>& ids,
                                      QList<qint32>& resultIds, const QString& caption,
                                      const QString& prompt) {
    resetState();
    multiList_->setVisible(true);
    singleList_->setVisible(false);
    FillSelectionList(multiList_, names, ids, caption, prompt);
    SingleMode = false;
    multiList_->setFocus();
    exec();
    if (Confirmed)
        resultIds = SelectedIds;
    return Confirmed;
}

void frmSelection::FillSelectionList(QListWidget* list, const QStringList& names,
                                     const QList<qint32>& ids, const QString& caption,
                                     const QString& prompt) {
    list->clear();
    l_->setText(prompt);
    setWindowTitle(caption);
    // The names set the number of entries: surplus Ids are ignored, and with three names and two
    // Ids the third entry gets Id 0.
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* entry = new QListWidgetItem(names.at(i), list);
        // A name without an Id stands for no record.
        entry->setData(IdRole, ids.value(i, 0));
    }
}

void frmSelection::confirm() {
    if (SingleMode) {
        // With nothing selected, OK does nothing and the dialog stays open.
        const QList<QListWidgetItem*> selected = singleList_->selectedItems();
        if (selected.isEmpty())
            return;
        SelectedId = selected.first()->data(IdRole).toInt();
    } else {
        SelectedIds.clear();
        // Going by rows gives list order whatever the order of the clicks. Unlike single mode, an
        // empty choice is accepted.
        for (int row = 0; row < multiList_->count(); ++row) {
            const QListWidgetItem* entry = multiList_->item(row);
            if (entry->isSelected())
                SelectedIds.append(entry->data(IdRole).toInt());
        }
    }
    // The Show methods test this flag, not the return value of exec().
    Confirmed = true;
    accept();
}

} // namespace vellaro
