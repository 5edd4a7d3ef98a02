#pragma once

#include "item_import.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vellaro {

// Shows what importing a CSV file would do (the item type chosen, which column goes to which
// attribute, the first rows) before anything changes. OK is offered only for a file that can be
// imported whole.
class frmImportItems : public QDialog {
    Q_OBJECT
public:
    frmImportItems(const StructureTable& table, qint32 pageId, const QByteArray& csv,
                   const QString& fileName, QWidget* parent = nullptr);

    // True on OK; plan then holds what to import.
    bool ShowImport(qint32 initialTypeId, ItemImportPlan& plan);

    static constexpr int PreviewRows = 10;

    QComboBox* cboItemType = nullptr;
    QComboBox* cboSeparator = nullptr; // detected, comma, semicolon, tab
    QCheckBox* chkFirstRowIsData = nullptr;
    QLabel* lblSummary = nullptr;
    // Header row: the CSV's; first row: a choice of the attribute each column goes to.
    QTableWidget* tblPreview = nullptr;
    QPushButton* cmdOk = nullptr;

    // The attribute chooser of column j in the preview's first row.
    QComboBox* columnChooser(int column) const;

private:
    // Plans anew; chosenColumns keeps the user's choices of attributes per column.
    void replan(bool chosenColumns = false);

    const StructureTable& table_;
    qint32 pageId_;
    QByteArray csv_;
    ItemImportPlan plan_;
};

} // namespace vellaro
