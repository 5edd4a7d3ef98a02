/*
 * Searches attribute values within a chosen scope, lists the matches and replaces them as one
 * recorded change. Scope and Search read the controls at the moment of each call, so FindAll and
 * ReplaceAll work with the options as they then stand. FindAll fills matches_ and the list in
 * step, and SelectMatch turns a list row back into a match by its index. ReplaceAll changes the
 * table only inside the callback it hands to the recorder, then searches again to refresh the
 * list. The table is held by reference and must outlive the dialog.
 */
#include "frmFindReplace.h"

#include "counted_words.h"
#include "item_caption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vellaro {

frmFindReplace::frmFindReplace(StructureTable& table, ChangeRecorder record, QWidget* parent)
    : QDialog(parent), table_(table), record_(std::move(record)) {
    // ReplaceAll calls the recorder without testing it, so an empty one is a caller's mistake.
    Q_ASSERT(record_);
    setObjectName(QStringLiteral("frmFindReplace"));
    setWindowTitle(QStringLiteral("Find and replace"));

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtReplace = new QLineEdit(this);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    cboMode = new QComboBox(this);
    cboMode->setObjectName(QStringLiteral("cboMode"));
    // The mode travels as an int in the entry's data and Search casts it back, so the order of the
    // entries can change without affecting the search.
    cboMode->addItem(QStringLiteral("Plain text"), int(MatchMode::PlainText));
    cboMode->addItem(QStringLiteral("Whole words"), int(MatchMode::WholeWords));
    cboMode->addItem(QStringLiteral("Regular expression (\\1 in the replacement: group 1)"),
                     int(MatchMode::RegularExpression));
    chkMatchCase = new QCheckBox(QStringLiteral("&Match case"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));

    auto* scopeBox = new QGroupBox(QStringLiteral("Look in"), this);
    // The three buttons share scopeBox as parent, which makes them mutually exclusive: checking
    // one unchecks the others.
    optPage = new QRadioButton(QStringLiteral("The selected &page"), scopeBox);
    optPage->setObjectName(QStringLiteral("optPage"));
    optSite = new QRadioButton(QStringLiteral("The selected &site"), scopeBox);
    optSite->setObjectName(QStringLiteral("optSite"));
    optCompilation = new QRadioButton(QStringLiteral("The whole &compilation"), scopeBox);
    optCompilation->setObjectName(QStringLiteral("optCompilation"));
    optCompilation->setChecked(true);
    auto* scopeLayout = new QHBoxLayout(scopeBox);
    scopeLayout->addWidget(optPage);
    scopeLayout->addWidget(optSite);
    scopeLayout->addWidget(optCompilation);

    lstMatches = new QTreeWidget(this);
    lstMatches->setObjectName(QStringLiteral("lstMatches"));
    lstMatches->setHeaderLabels({QStringLiteral("Page"), QStringLiteral("Item"),
                                 QStringLiteral("Attribute"), QStringLiteral("Text")});
    lstMatches->setRootIsDecorated(false);
    lstMatches->setUniformRowHeights(true);
    lstMatches->header()->setStretchLastSection(true);
    connect(lstMatches, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* entry) {
        SelectMatch(lstMatches->indexOfTopLevelItem(entry));
    });

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);

    cmdFind = new QPushButton(QStringLiteral("&Find"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    // Enter in a text field therefore starts a search, not a replacement.
    cmdFind->setDefault(true);
    cmdReplaceAll = new QPushButton(QStringLiteral("Replace &all"), this);
    cmdReplaceAll->setObjectName(QStringLiteral("cmdReplaceAll"));
    connect(cmdFind, &QPushButton::clicked, this, &frmFindReplace::FindAll);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &frmFindReplace::ReplaceAll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role leaves the dialog open on a click; accept and reject roles would raise the
    // box's accepted or rejected signal.
    buttons->addButton(cmdFind, QDialogButtonBox::ActionRole);
    buttons->addButton(cmdReplaceAll, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Fi&nd:"), txtFind);
    form->addRow(QStringLiteral("&Replace with:"), txtReplace);
    form->addRow(QStringLiteral("M&ode:"), cboMode);
    form->addRow(QString(), chkMatchCase);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(scopeBox);
    layout->addWidget(lstMatches, 1);
    layout->addWidget(lblStatus);
    layout->addWidget(buttons);
    resize(640, 420);
    // Starts with page and site disabled until the caller reports a selection. The radio buttons
    // must exist by now.
    SetSelection(0, 0);
}

// When the checked scope loses its id, the choice moves to the whole compilation. With "page"
// checked, SetSelection(0, 5) disables page, enables site and checks compilation; it does not move
// to site 5. The list of matches is not refreshed.
void frmFindReplace::SetSelection(qint32 pageId, qint32 siteId) {
    pageId_ = pageId;
    siteId_ = siteId;
    optPage->setEnabled(pageId != 0);
    optSite->setEnabled(siteId != 0);
    if ((optPage->isChecked() && pageId == 0) || (optSite->isChecked() && siteId == 0))
        optCompilation->setChecked(true);
}

// The ids are tested again here, so a checked page or site button without an id yields the whole
// compilation rather than a scope with id 0.
ValueScope frmFindReplace::Scope() const {
    if (optPage->isChecked() && pageId_ != 0)
        return ValueScope::page(pageId_);
    if (optSite->isChecked() && siteId_ != 0)
        return ValueScope::site(siteId_);
    return ValueScope::compilation();
}

ValueSearch frmFindReplace::Search() const {
    ValueSearch search;
    search.find = txtFind->text();
    search.mode = MatchMode(cboMode->currentData().toInt());
    search.caseSensitive = chkMatchCase->isChecked();
    return search;
}

// Gives an empty name for an id the table does not have, so a match can still be listed.
QString frmFindReplace::nameOf(qint32 id) const {
    const StructRecord* record = table_.find(id);
    return record ? record->Name : QString();
}

// Old results go first, so a search that fails leaves an empty list beside its error and not the
// matches of an earlier search. Finding nothing counts as success and returns true.
bool frmFindReplace::FindAll() {
    lstMatches->clear();
    matches_.clear();
    const ValueMatches found = FindValueMatches(table_, Scope(), Search());
    if (!found.ok()) {
        lblStatus->setText(found.error);
        return false;
    }
    matches_ = found.matches;
    // By position: a type that lists an attribute twice gives an item two values of it.
    QSet<QPair<qint32, int>> values;
    // Items by their rows, as the grid shows them; they have no name the user sees.
    ItemCaptions items(table_);
    // Each match adds one line, while values keeps distinct pairs of item and value index. Two
    // matches in value 0 of item 7 and one in its value 1 make three lines but two values.
    for (const ValueMatch& m : matches_) {
        values.insert({m.where.itemId, m.where.valueIndex});
        auto* entry =
            new QTreeWidgetItem(lstMatches, {nameOf(m.where.pageId), items.caption(m.where.itemId),
                                             nameOf(m.where.attributeId), m.context});
        entry->setToolTip(3, m.context);
    }
    // Page, item and attribute in full: the text takes what is left.
    for (int column = 0; column < 3; ++column)
        lstMatches->resizeColumnToContents(column);
    lblStatus->setText(matches_.isEmpty()
                           ? QStringLiteral("Nothing matched.")
                           : CountedWords(int(matches_.size()), "match", "matches") +
                                 QStringLiteral(" in ") +
                                 CountedWords(int(values.size()), "value", "values") +
                                 QStringLiteral("; double-click one to go to its value."));
    return true;
}

// Returns false only when the replacement reports an error; the list then stays as it was. A run
// that matches nothing returns true.
bool frmFindReplace::ReplaceAll() {
    const ValueScope scope = Scope();
    const ValueSearch search = Search();
    const QString replacement = txtReplace->text();
    QString error;
    int replacements = 0;
    int values = 0;
    // The callback captures locals by reference and leaves its results in them, so the recorder
    // has to run it before returning and must not keep it for later.
    const auto change = [&]() {
        const ValueReplaceOutcome outcome = ReplaceAllValues(table_, scope, search, replacement);
        error = outcome.error;
        replacements = outcome.replacements;
        values = int(outcome.changedValues.size());
        return QStringLiteral("Replace all");
    };
    record_(change);
    if (!error.isEmpty()) {
        lblStatus->setText(error);
        return false;
    }
    // The listed matches describe the values before the change. The new search can still find
    // some: replacing "cat" with "cats" as plain text leaves "cat" in each result. It also writes
    // its own status, so the replacement count has to be set after it.
    FindAll();
    lblStatus->setText(values == 0 ? QStringLiteral("Nothing matched; nothing was replaced.")
                                   : CountedWords(replacements, "replacement", "replacements") +
                                         QStringLiteral(" in ") +
                                         CountedWords(values, "value", "values") + u'.');
    // Listeners are told only when at least one value changed.
    if (values > 0)
        emit replaced(replacements, values);
    return true;
}

// Rows outside matches_ are ignored, including the -1 that indexOfTopLevelItem gives for an
// unknown entry.
void frmFindReplace::SelectMatch(int row) {
    if (row < 0 || row >= matches_.size())
        return;
    emit matchActivated(matches_.at(row).where.itemId, matches_.at(row).where.attributeId);
}

} // namespace vellaro
