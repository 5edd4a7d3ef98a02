/*
 * Shows a page's findings as a list and turns the activation of a line into a call that selects
 * the matching place. ShowFindings keeps a copy of the findings and fills the list in the same
 * order, so a list row doubles as the index into findings_. SelectEntry relies on that match,
 * which sorting the list or adding lines elsewhere would break.
 */
#include "frmCheckPage.h"

#include "counted_words.h"
#include "text_helpers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellaro {

frmCheckPage::frmCheckPage(PlaceSelector selectPlace, QWidget* parent)
    : QDialog(parent), selectPlace_(std::move(selectPlace)) {
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setTextFormat(Qt::PlainText);
    lstFindings = new QListWidget(this);
    lstFindings->setObjectName(QStringLiteral("lstFindings"));
    lstFindings->setWordWrap(true);
    connect(lstFindings, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* entry) { SelectEntry(lstFindings->row(entry)); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(lstFindings, 1);
    layout->addWidget(buttons);
    resize(560, 320);
}

// May be called again while the dialog is open: title, summary, list and findings_ are replaced
// together, so no row points at an older finding.
void frmCheckPage::ShowFindings(const QString& pageName, const QList<PageFinding>& findings) {
    findings_ = findings;
    setWindowTitle(FormatText(QStringLiteral("Check page %%"), {pageName}));
    lblSummary->setText(findings.isEmpty()
                            ? QStringLiteral("No mistakes were found.")
                            : CountedWords(findings.size(), "finding", "findings") +
                                  QStringLiteral("; double-click one to go to its place."));
    lstFindings->clear();
    for (const PageFinding& finding : findings)
        lstFindings->addItem(finding.text);
}

// A row outside findings_, such as the -1 that row() gives for an unknown item, is ignored. The
// selector is tested too, because calling an empty std::function throws.
void frmCheckPage::SelectEntry(int row) {
    if (row < 0 || row >= findings_.size() || !selectPlace_)
        return;
    selectPlace_(findings_.at(row).recordId, findings_.at(row).attributeId);
}

} // namespace vellaro
