/*
 * Offers a list of attributes and two directions in a modal dialog. ShowSortChoice() refills the
 * combo box on each call, with the Id stored as item data, and writes to the caller's variables
 * only after OK with an entry chosen.
 */
#include "frmSortItems.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vellaro {

frmSortItems::frmSortItems(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sort items by"));
    cboAttribute = new QComboBox(this);
    cboAttribute->setObjectName(QStringLiteral("cboAttribute"));
    optAscending = new QRadioButton(QStringLiteral("&Ascending"), this);
    optAscending->setObjectName(QStringLiteral("optAscending"));
    // Set only here, so a dialog shown again starts with the direction last chosen. The two
    // buttons share a parent, which makes them exclude each other.
    optAscending->setChecked(true);
    optDescending = new QRadioButton(QStringLiteral("&Descending"), this);
    optDescending->setObjectName(QStringLiteral("optDescending"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Attribute:"), cboAttribute);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(optAscending);
    layout->addWidget(optDescending);
    layout->addWidget(buttons);
}

bool frmSortItems::ShowSortChoice(const QStringList& names, const QList<qint32>& ids,
                                  qint32 initialId, qint32& attributeId, bool& descending) {
    cboAttribute->clear();
    // Stops at the shorter list, so each entry has both a name and an Id.
    for (qsizetype k = 0; k < names.size() && k < ids.size(); ++k)
        cboAttribute->addItem(names.at(k), ids.at(k));
    // findData() gives -1 for an unknown Id; the first entry is then offered. In an empty box the
    // index stays -1, and even OK returns false below.
    const int initial = cboAttribute->findData(initialId);
    cboAttribute->setCurrentIndex(initial >= 0 ? initial : 0);
    if (exec() != QDialog::Accepted || cboAttribute->currentIndex() < 0)
        return false;
    attributeId = cboAttribute->currentData().toInt();
    descending = optDescending->isChecked();
    return true;
}

} // namespace vellaro
