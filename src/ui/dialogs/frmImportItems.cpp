/*
 * Previews a CSV import and hands the finished plan to the caller without changing the table. The
 * constructor builds the controls; ShowImport selects the item type, plans once and runs the
 * dialog. Each change of type, separator, first-row option or column target goes through replan,
 * which rebuilds plan_, the summary, the OK button and the preview from the same bytes in csv_.
 * The column choices live only in the preview's combo boxes, so replan must read them before it
 * clears the table.
 */
#include "frmImportItems.h"

#include "text_helpers.h"

#include <QCheckBox>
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
// Listed first in each column chooser with data 0, the same value replan uses for a column without
// a target.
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
    // Connected after the list is filled: adding the first entry to an empty combo box changes its
    // current index, and replan would then run before cboSeparator and chkFirstRowIsData exist.
    // The separator list below is connected late for the same reason.
    connect(cboItemType, &QComboBox::currentIndexChanged, this, [this] { replan(); });
    cboSeparator = new QComboBox(this);
    cboSeparator->setObjectName(QStringLiteral("cboSeparator"));
    // Its data is empty, which replan takes as no explicit separator.
    cboSeparator->addItem(QStringLiteral("Detected from the first lines"), QString());
    cboSeparator->addItem(QStringLiteral("Comma"), QStringLiteral(","));
    cboSeparator->addItem(QStringLiteral("Semicolon"), QStringLiteral(";"));
    cboSeparator->addItem(QStringLiteral("Tab"), QStringLiteral("\t"));
    connect(cboSeparator, &QComboBox::currentIndexChanged, this, [this] { replan(); });
    chkFirstRowIsData = new QCheckBox(QStringLiteral("The first row is &data"), this);
    chkFirstRowIsData->setObjectName(QStringLiteral("chkFirstRowIsData"));
    connect(chkFirstRowIsData, &QCheckBox::toggled, this, [this] { replan(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Item &type:"), cboItemType);
    form->addRow(QStringLiteral("&Separator:"), cboSeparator);
    form->addRow(QString(), chkFirstRowIsData);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblSummary);
    layout->addWidget(tblPreview, 1);
    layout->addWidget(buttons);
    resize(640, 400);
}

// plan is written only when the dialog is accepted with a usable plan; otherwise the caller's
// object stays as it was. An unknown initialTypeId selects the first type.
bool frmImportItems::ShowImport(qint32 initialTypeId, ItemImportPlan& plan) {
    const int initial = cboItemType->findData(initialTypeId);
    {
        // Signals are blocked so that replan runs exactly once, through the call below. That call
        // is needed in any case, since choosing the index already current emits nothing.
        const QSignalBlocker quiet(cboItemType);
        cboItemType->setCurrentIndex(initial >= 0 ? initial : 0);
    }
    replan();
    if (exec() != QDialog::Accepted || !plan_.ok())
        return false;
    plan = plan_;
    return true;
}

// Null when the column has no chooser, for instance before the first plan.
QComboBox* frmImportItems::columnChooser(int column) const {
    return qobject_cast<QComboBox*>(tblPreview->cellWidget(0, column));
}

// Without chosenColumns the choosers are not read, so a new type, separator or first-row setting
// drops the user's column choices. This suits a new separator, which can change the number and
// meaning of the columns.
void frmImportItems::replan(bool chosenColumns) {
    ItemImportOptions options;
    const QString separator = cboSeparator->currentData().toString();
    if (!separator.isEmpty())
        options.separator = separator.at(0);
    options.firstRowIsData = chkFirstRowIsData->isChecked();
    const qint32 typeId = cboItemType->currentData().toInt();
    const StructRecord* type = table_.find(typeId);
    // Reads the choosers of the previous preview, still in place at this point. A column without a
    // chooser counts as 0, not imported.
    if (chosenColumns) {
        for (int j = 0; j < tblPreview->columnCount(); ++j)
            options.columnAttributeIds.append(
                columnChooser(j) ? columnChooser(j)->currentData().toInt() : 0);
    } else if (options.firstRowIsData && type) {
        // Without names, the columns go to the type's attributes in order.
        options.columnAttributeIds = type->AttributeIds;
    }
    plan_ = PlanItemImport(table_, pageId_, typeId, csv_, options);
    cmdOk->setEnabled(plan_.ok());
    const QString separatorName = SeparatorName(plan_.separator);
    if (!plan_.ok()) {
        lblSummary->setText(plan_.error);
    } else {
        const qsizetype count = plan_.rows.size();
        lblSummary->setText(FormatText(
            QStringLiteral("%% will become %% (read as %%, with %% as the separator). The first "
                           "row below chooses the attribute each column goes to; the first %% "
                           "rows follow."),
            {count == 1 ? QStringLiteral("1 row")
                        : FormatText(QStringLiteral("%% rows"), {int(count)}),
             count == 1 ? QStringLiteral("a new item") : QStringLiteral("new items"),
             plan_.encoding, separatorName, PreviewRows}));
    }
    // The preview is also rebuilt when the plan failed, from whatever headers and rows it carries.
    const int columns = int(plan_.headers.size());
    const int rows = int(std::min<qsizetype>(plan_.rows.size(), PreviewRows));
    const QSignalBlocker quiet(tblPreview);
    tblPreview->clear();
    tblPreview->setColumnCount(columns);
    // One extra row holds the choosers: 25 data rows give 10 preview rows and 11 table rows, 3
    // give 4. Without columns the table has no rows at all.
    tblPreview->setRowCount(columns > 0 ? rows + 1 : 0);
    tblPreview->setHorizontalHeaderLabels(plan_.headers);
    // Data row r lands in table row r + 1, below the chooser. at(j) does no bounds check in
    // release builds, so the plan must give each row at least as many fields as there are headers.
    for (int j = 0; j < columns; ++j) {
        auto* chooser = new QComboBox(tblPreview);
        chooser->setObjectName(QStringLiteral("cboColumn_%1").arg(j));
        chooser->addItem(NotImported, 0);
        if (type)
            for (const qint32 id : type->AttributeIds)
                if (const StructRecord* attribute = table_.find(id))
                    chooser->addItem(QStringLiteral("→ ") + attribute->Name, id);
        // The planned attribute is selected before the signal is connected. The other way round,
        // each rebuild would queue another replan, which would rebuild the choosers again without
        // end. value(j) gives 0 past the end of the list, which selects "(not imported)".
        const int at = chooser->findData(plan_.columnAttributeIds.value(j));
        chooser->setCurrentIndex(at >= 0 ? at : 0);
        connect(chooser, &QComboBox::currentIndexChanged, this, [this] {
            // Replanned after this signal has returned: replanning replaces the chooser.
            QMetaObject::invokeMethod(
                this, [this] { replan(true); }, Qt::QueuedConnection);
        });
        // The table takes ownership of the chooser.
        tblPreview->setCellWidget(0, j, chooser);
        for (int r = 0; r < rows; ++r)
            tblPreview->setItem(r + 1, j, new QTableWidgetItem(plan_.rows.at(r).at(j)));
    }
}

} // namespace vellaro
