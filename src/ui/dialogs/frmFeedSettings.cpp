/*
 * Lets the user edit a feed's file names, source attributes and entry limit in a modal dialog. The
 * constructor fills the attribute lists from the structure table once; ShowFeedSettings loads the
 * given settings into the controls, runs the dialog and writes back on acceptance. OK goes through
 * confirm, which keeps the dialog open until both file names pass fileNameProblem. The table and
 * the prompts are held by reference and must outlive the dialog.
 */
#include "frmFeedSettings.h"

#include "code_page.h"
#include "feed_entries.h"
#include "file_record.h"
#include "product.h"
#include "prompts.h"
#include "publish_file.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vellaro {

frmFeedSettings::frmFeedSettings(const StructureTable& table, qint32 pageId, Prompts& prompts,
                                 QWidget* parent)
    : QDialog(parent), table_(table), pageId_(pageId), prompts_(prompts) {
    setWindowTitle(tr("Feed entries"));
    // The lookup may give null; the lists are then built from a default FeedAttributes. Otherwise
    // the attributes are resolved with default settings rather than the page's stored ones, so the
    // labels do not depend on what was chosen before.
    const StructRecord* page = table_.find(pageId_);
    // What "found" would pick now, so the user sees it.
    const FeedAttributes found =
        page ? ResolveFeedAttributes(table_, *page, FeedSettings()) : FeedAttributes();

    txtRssFile = new QLineEdit(this);
    txtRssFile->setObjectName(QStringLiteral("txtRssFile"));
    txtRssFile->setPlaceholderText(QStringLiteral("feed.xml"));
    txtAtomFile = new QLineEdit(this);
    txtAtomFile->setObjectName(QStringLiteral("txtAtomFile"));
    txtAtomFile->setPlaceholderText(QStringLiteral("atom.xml"));
    cboTitle = attributeChoice("cboTitle", found.title);
    cboDate = attributeChoice("cboDate", found.date);
    cboText = attributeChoice("cboText", found.text);
    cboLink = attributeChoice("cboLink", found.link);
    spnEntries = new QSpinBox(this);
    spnEntries->setObjectName(QStringLiteral("spnEntries"));
    // setValue clamps to this range, so a stored limit of 0 would show as 1 and come back as 1 on
    // OK.
    spnEntries->setRange(1, MaxFeedEntries);

    auto* form = new QFormLayout;
    form->addRow(tr("&RSS file name:"), txtRssFile);
    form->addRow(tr("A&tom file name:"), txtAtomFile);
    form->addRow(tr("T&itle:"), cboTitle);
    form->addRow(tr("&Date:"), cboDate);
    form->addRow(tr("Te&xt (HTML):"), cboText);
    form->addRow(tr("&Link:"), cboLink);
    form->addRow(tr("&Most entries:"), spnEntries);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Connected to confirm instead of accept, so that a bad file name does not close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &frmFeedSettings::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Builds one list with the attribute id as each entry's data. The "found" entry has to stay first,
// because ShowFeedSettings falls back to index 0 when a stored id is not in the list.
QComboBox* frmFeedSettings::attributeChoice(const char* name, qint32 found) {
    auto* choice = new QComboBox(this);
    choice->setObjectName(QString::fromLatin1(name));
    const StructRecord* foundAttribute = found != 0 ? table_.find(found) : nullptr;
    choice->addItem(foundAttribute ? FormatText(tr("(found: %%)"), {foundAttribute->Name})
                                   : tr("(found: none)"),
                    FeedAttributeFound);
    choice->addItem(tr("(none)"), FeedAttributeNone);
    const StructureTable::Children attributes = table_.ListChildren(StructKind::Attribute, pageId_);
    // ids and names are parallel lists: position k in both belongs to the same attribute.
    for (qsizetype k = 0; k < attributes.ids.size(); ++k)
        choice->addItem(attributes.names.at(k), attributes.ids.at(k));
    return choice;
}

// On Cancel feed is left untouched. On OK its fields are assigned one by one rather than replaced
// as a whole, which is what preserves the members that have no control here.
bool frmFeedSettings::ShowFeedSettings(FeedSettings& feed) {
    txtRssFile->setText(feed.rssFile);
    txtAtomFile->setText(feed.atomFile);
    const auto select = [](QComboBox* choice, qint32 id) {
        const int at = choice->findData(id);
        // An attribute that is gone is found again.
        choice->setCurrentIndex(at >= 0 ? at : 0);
    };
    select(cboTitle, feed.title);
    select(cboDate, feed.date);
    select(cboText, feed.text);
    select(cboLink, feed.link);
    spnEntries->setValue(feed.maxEntries);
    if (exec() != QDialog::Accepted)
        return false;
    // Trimmed as in confirm, so the name stored is the one that was checked.
    feed.rssFile = txtRssFile->text().trimmed();
    feed.atomFile = txtAtomFile->text().trimmed();
    feed.title = cboTitle->currentData().toInt();
    feed.date = cboDate->currentData().toInt();
    feed.text = cboText->currentData().toInt();
    feed.link = cboLink->currentData().toInt();
    feed.maxEntries = spnEntries->value();
    return true;
}

// An empty name is accepted. The path is judged before length and script, so a name that fails on
// both counts gets the path message. A name of exactly FileTextSize characters still passes.
QString frmFeedSettings::fileNameProblem(const QString& name) {
    if (name.isEmpty())
        return {};
    if (!IsSafeRemotePath(name) || name.contains(QLatin1Char('\\')))
        return FormatText(tr("\"%%\" is not a name a feed can be uploaded under: use a relative "
                             "name without \"..\"."),
                          {name});
    if (name.size() > FileTextSize || !FitsWindows1252(name))
        return FormatText(tr("\"%%\" cannot be stored in the compilation: use at most %% "
                             "characters of Western European script."),
                          {name, FileTextSize});
    return {};
}

// Checks the RSS name before the Atom name and stops at the first problem, so one message appears
// per click and the focus lands on the field it is about.
void frmFeedSettings::confirm() {
    for (QLineEdit* field : {txtRssFile, txtAtomFile}) {
        const QString problem = fileNameProblem(field->text().trimmed());
        if (problem.isEmpty())
            continue;
        prompts_.message(this, QString::fromLatin1(ProductName), problem,
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        field->setFocus();
        field->selectAll();
        return;
    }
    accept();
}

} // namespace vellaro
