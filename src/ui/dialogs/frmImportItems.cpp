#include "frmImportItems.h"

#include "text_helpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vellaro {

namespace {
const QString NotImported = QStringLiteral("(not imported)");
}

frmImportItems::frmImportItems(const StructureTable& table, qint32 pageId, const QByteArray& csv,
                               const QString& fileName, QWidget* parent)
    : QDialog(parent), table_(table), pageId_(pageId), csv_(csv) {
    setWindowTitle(FormatText(QStringLiteral("Import items from %%"), {fileName}));
    cboItemType = new QComboBox(this);
    cboItemType->setObjectName(QStringLiteral("cboItemType"));
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    lblSummary->setTextFormat(Qt::PlainText);
    tblPreview = new QTableWidget(this);
    tblPreview->setObjectName(QStringLiteral("tblPreview"));
    tblPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPreview->verticalHeader()->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    cmdOk = buttons->button(QDialogButtonBox::Ok);
    cmdOk->setText(QStringLiteral("&Import"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (const qint32 id : table.ListChildren(StructKind::ItemType, pageId).ids)
        cboItemType->addItem(table.find(id)->Name, id);
    connect(cboItemType, &QComboBox::currentIndexChanged, this, [this] { replan(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Item &type:"), cboItemType);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblSummary);
    layout->addWidget(tblPreview, 1);
    layout->addWidget(buttons);
    resize(640, 400);
}

bool frmImportItems::ShowImport(qint32 initialTypeId, ItemImportPlan& plan) {
    const int initial = cboItemType->findData(initialTypeId);
    {
        const QSignalBlocker quiet(cboItemType);
        cboItemType->setCurrentIndex(initial >= 0 ? initial : 0);
    }
    replan();
    if (exec() != QDialog::Accepted || !plan_.ok())
        return false;
    plan = plan_;
    return true;
}

void frmImportItems::replan() {
    plan_ = PlanItemImport(table_, pageId_, cboItemType->currentData().toInt(), csv_);
    cmdOk->setEnabled(plan_.ok());
    if (!plan_.ok()) {
        lblSummary->setText(plan_.error);
    } else {
        lblSummary->setText(FormatText(
            QStringLiteral("%% rows will become new items (read as %%). The first row below "
                           "names the attribute each column goes to; the first %% rows follow."),
            {int(plan_.rows.size()), plan_.encoding, PreviewRows}));
    }
    const int columns = int(plan_.headers.size());
    const int rows = int(std::min<qsizetype>(plan_.rows.size(), PreviewRows));
    tblPreview->clear();
    tblPreview->setColumnCount(columns);
    tblPreview->setRowCount(columns > 0 ? rows + 1 : 0);
    tblPreview->setHorizontalHeaderLabels(plan_.headers);
    QFont bold = tblPreview->font();
    bold.setBold(true);
    for (int j = 0; j < columns; ++j) {
        const QString target = plan_.attributeNameOf(table_, j);
        auto* cell =
            new QTableWidgetItem(target.isEmpty() ? NotImported : QStringLiteral("→ ") + target);
        cell->setFont(bold);
        tblPreview->setItem(0, j, cell);
        for (int r = 0; r < rows; ++r)
            tblPreview->setItem(r + 1, j, new QTableWidgetItem(plan_.rows.at(r).at(j)));
    }
}

} // namespace vellaro
