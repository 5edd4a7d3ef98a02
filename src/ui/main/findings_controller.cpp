/*
 * Connects two secondary windows with the main window's selection. Each command creates its window
 * once, then hands it the current selection and brings it forward again. A choice in either window
 * arrives at selectPlace as a record Id and an attribute Id. Replacements go through the
 * document's record function, after which the caption and grid are refreshed.
 */
#include "findings_controller.h"

#include "compilation_document.h"
#include "frmCheckPage.h"
#include "frmFindReplace.h"
#include "item_grid_controller.h"
#include "item_grid_widget.h"
#include "navigator_controller.h"
#include "page_check.h"
#include "selection_list.h"
#include "structure_table.h"

namespace vellaro {

FindingsController::FindingsController(CompilationDocument& document,
                                       NavigatorController& navigator, ItemGridController& grid,
                                       QWidget* window)
    : QObject(window), document_(document), navigator_(navigator), grid_(grid), window_(window) {}

void FindingsController::checkPage() {
    const qint32 page = navigator_.selectedPageId();
    if (page <= 0)
        return;
    // read() takes in what is still being typed, so the check covers it too; table() alone is not
    // enough here.
    StructureTable& table = document_.read();
    if (!checkPageWindow) {
        checkPageWindow = new frmCheckPage(
            [this](qint32 recordId, qint32 attributeId) { selectPlace(recordId, attributeId); },
            window_);
        checkPageWindow->setObjectName(QStringLiteral("frmCheckPage"));
    }
    checkPageWindow->ShowFindings(table.find(page)->Name, CheckPage(table, page));
    checkPageWindow->show();
    checkPageWindow->raise();
}

void FindingsController::selectPlace(qint32 recordId, qint32 attributeId) {
    const StructRecord* record = document_.table().find(recordId);
    // The windows stay open while the compilation changes, so a listed record may be gone;
    // choosing it then does nothing.
    if (!record)
        return;
    switch (record->Kind) {
    case StructKind::Page:
        navigator_.selectId(2, recordId);
        navigator_.list(2)->setFocus();
        break;
    case StructKind::ItemType:
    case StructKind::Attribute: {
        // Tabs count from 1 but the navigator's lists from 0: an attribute asks for tab 2 and is
        // selected in list 1.
        const int tab = record->Kind == StructKind::ItemType ? 1 : 2;
        emit listTabWanted(tab);
        navigator_.selectId(tab - 1, recordId);
        navigator_.list(tab - 1)->setFocus();
        break;
    }
    case StructKind::Item:
        // Only items use attributeId, as the column; the grid takes the focus only if showCell
        // succeeds.
        if (grid_.showCell(recordId, attributeId))
            grid_.view()->setFocus();
        break;
    default:
        break;
    }
    window_->activateWindow();
}

void FindingsController::findAndReplace() {
    if (!findReplaceWindow) {
        const auto record = [this](const std::function<QString()>& change) {
            return document_.record([&] {
                const QString text = change();
                // Save writes to the compilation's own path only while modified is set; otherwise
                // it asks for a name.
                document_.modified = true;
                return text;
            });
        };
        findReplaceWindow = new frmFindReplace(document_.table(), record, window_);
        findReplaceWindow->setObjectName(QStringLiteral("frmFindReplace"));
        connect(findReplaceWindow, &frmFindReplace::matchActivated, this,
                &FindingsController::selectPlace);
        connect(findReplaceWindow, &frmFindReplace::replaced, this, [this] {
            emit captionChanged();
            if (navigator_.selectedPageId() > 0)
                grid_.fill(navigator_.selectedPageId());
        });
    }
    // Passed on every call, since the window outlives the selection it was opened with.
    findReplaceWindow->SetSelection(navigator_.selectedPageId(), navigator_.selectedSiteId());
    findReplaceWindow->show();
    findReplaceWindow->raise();
    findReplaceWindow->activateWindow();
}

} // namespace vellaro
