// Page > Check page and Edit > Find and replace: findings and matches in windows of their own;
// double-clicking one selects its place here.
#include "frmCheckPage.h"
#include "frmFindReplace.h"
#include "frmmain.h"
#include "item_grid_controller.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "page_check.h"
#include "structure_table.h"
#include "tab_strip.h"

#include <QLineEdit>
#include <QListWidget>

namespace vellaro {

namespace {

void selectById(QListWidget* list, qint32 id) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toInt() == id)
            list->setCurrentRow(row);
}

} // namespace

void frmMain::CheckPage() {
    const qint32 page = SelectedPageId();
    if (page <= 0)
        return;
    document_->read();
    if (!checkPageWindow) {
        checkPageWindow = new frmCheckPage(
            [this](qint32 recordId, qint32 attributeId) {
                SelectFindingPlace(recordId, attributeId);
            },
            this);
        checkPageWindow->setObjectName(QStringLiteral("frmCheckPage"));
    }
    checkPageWindow->ShowFindings(table().find(page)->Name, vellaro::CheckPage(table(), page));
    checkPageWindow->show();
    checkPageWindow->raise();
}

void frmMain::SelectFindingPlace(qint32 recordId, qint32 attributeId) {
    const StructRecord* record = table().find(recordId);
    if (!record)
        return;
    switch (record->Kind) {
    case StructKind::Page:
        selectById(lb[2], recordId);
        lb[2]->setFocus();
        break;
    case StructKind::ItemType:
    case StructKind::Attribute: {
        const int tab = record->Kind == StructKind::ItemType ? 1 : 2;
        TabBlock[0]->selectTab(tab);
        TabBlock_Click(0);
        QListWidget* list = lb[tab - 1];
        selectById(list, recordId);
        list->setFocus();
        break;
    }
    case StructKind::Item:
        if (grid_->showCell(recordId, attributeId))
            lv->setFocus();
        break;
    default:
        break;
    }
    activateWindow();
}

void frmMain::mnuPageCheck_Click() {
    CheckPage();
}

void frmMain::mnuEditReplace_Click() {
    if (!findReplaceWindow) {
        const auto record = [this](const std::function<QString()>& change) {
            return document_->record([&] {
                const QString text = change();
                Modified = true;
                return text;
            });
        };
        findReplaceWindow = new frmFindReplace(table(), record, this);
        findReplaceWindow->setObjectName(QStringLiteral("frmFindReplace"));
        connect(findReplaceWindow, &frmFindReplace::matchActivated, this,
                &frmMain::SelectFindingPlace);
        connect(findReplaceWindow, &frmFindReplace::replaced, this, [this] {
            UpdateCaption();
            if (SelectedPageId() > 0)
                FillGrid(SelectedPageId());
        });
    }
    findReplaceWindow->SetSelection(SelectedPageId(), SelectedSiteId());
    findReplaceWindow->show();
    findReplaceWindow->raise();
    findReplaceWindow->activateWindow();
}

} // namespace vellaro
