/*
 * Edits the item page settings of one item type: a template file, the attribute that names each
 * page, and a folder. ShowItemPageSettings fills the controls from the caller's settings and runs
 * the dialog modally. OK goes through confirm, which keeps the dialog open until the template and
 * the folder can be stored; only then are the controls read back into the caller's settings.
 * CheckedFolder serves both steps: confirm takes the reason for a refusal from it,
 * ShowItemPageSettings the normalized text. On Cancel the caller's settings stay as they were.
 */
#include "frmItemPageSettings.h"

#include "code_page.h"
#include "file_record.h"
#include "product.h"
#include "program_folder_path.h"
#include "prompts.h"
#include "text_helpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellaro {

namespace {

// The file keeps this many characters of a setting; a longer text would come back cut.
QString storageProblem(const QString& what, const QString& text) {
    // An empty result means the text can be stored. Length and character set must both pass, so a
    // short text fails too when it does not fit Windows-1252.
    if (text.size() <= FileTextSize && FitsWindows1252(text))
        return {};
    return FormatText(QObject::tr("%% \"%%\" cannot be stored in the compilation: use at most %% "
                                  "characters of Western European script."),
                      {what, text, FileTextSize});
}

} // namespace

frmItemPageSettings::frmItemPageSettings(Prompts& prompts, const QString& programFolder,
                                         QWidget* parent)
    : QDialog(parent), prompts_(prompts), programFolder_(programFolder) {
    setWindowTitle(tr("Item pages"));

    txtTemplate = new QLineEdit(this);
    txtTemplate->setObjectName(QStringLiteral("txtItemPageTemplate"));
    txtTemplate->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    cmdBrowseTemplate = new QToolButton(this);
    cmdBrowseTemplate->setObjectName(QStringLiteral("cmdBrowseItemPageTemplate"));
    cmdBrowseTemplate->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdBrowseTemplate->setToolTip(tr("Browse..."));
    cmdBrowseTemplate->setAccessibleName(tr("Browse..."));
    connect(cmdBrowseTemplate, &QToolButton::clicked, this, &frmItemPageSettings::browse);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(txtTemplate, 1);
    templateRow->addWidget(cmdBrowseTemplate);

    cboNameAttribute = new QComboBox(this);
    cboNameAttribute->setObjectName(QStringLiteral("cboItemPageName"));
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtItemPageFolder"));
    txtFolder->setPlaceholderText(QStringLiteral("news"));
    txtFolder->setToolTip(tr("Below the folder of the page's upload file name; empty: beside "
                             "the page."));

    auto* form = new QFormLayout;
    // A row of two controls: the label needs its buddy named to give the box its key.
    auto* templateLabel = new QLabel(tr("Item page &template:"), this);
    templateLabel->setBuddy(txtTemplate);
    form->addRow(templateLabel, templateRow);
    form->addRow(tr("Page &name from:"), cboNameAttribute);
    form->addRow(tr("&Folder:"), txtFolder);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK leads to confirm and not straight to accept, so exec() returns Accepted only for input
    // that passed the checks. ShowItemPageSettings relies on that when it reads the folder without
    // asking for a problem.
    connect(buttons, &QDialogButtonBox::accepted, this, &frmItemPageSettings::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool frmItemPageSettings::ShowItemPageSettings(ItemPageSettings& settings,
                                               const QList<qint32>& attributeIds,
                                               const QStringList& attributeNames) {
    txtTemplate->setText(settings.templatePath);
    txtFolder->setText(settings.folder);
    // The box is refilled on each call, so one dialog object can be shown again with another
    // attribute list.
    cboNameAttribute->clear();
    // Unset, the first attribute names the pages, whichever it is after a reordering.
    cboNameAttribute->addItem(attributeNames.isEmpty() ? tr("(the first attribute)")
                                                       : FormatText(tr("(the first attribute: %%)"),
                                                                    {attributeNames.first()}),
                              0);
    // The id travels as the entry's data, with 0 kept for the entry above. A name list shorter
    // than the id list gives entries without text, since value(k) returns an empty string past the
    // end.
    for (qsizetype k = 0; k < attributeIds.size(); ++k)
        cboNameAttribute->addItem(attributeNames.value(k), attributeIds.at(k));
    // An attribute the type no longer lists names no page: the first one does.
    const int at = cboNameAttribute->findData(settings.nameAttributeId);
    cboNameAttribute->setCurrentIndex(at >= 0 ? at : 0);
    txtTemplate->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    settings.templatePath = txtTemplate->text().trimmed();
    // A stored id that was not found above becomes 0 here on OK, because the selection fell back
    // to the first entry.
    settings.nameAttributeId = cboNameAttribute->currentData().toInt();
    settings.folder = CheckedFolder(txtFolder->text(), nullptr);
    return true;
}

QString frmItemPageSettings::CheckedFolder(const QString& typed, QString* problem) {
    QString folder = typed.trimmed();
    // Separators are unified before the trimming and the split, which look for '/' alone. A typed
    // "\news\2024\" turns into "/news/2024/" and then "news/2024". Text made of slashes alone ends
    // up empty, which is accepted like an empty field.
    folder.replace(u'\\', u'/');
    while (folder.startsWith(u'/'))
        folder.remove(0, 1);
    while (folder.endsWith(u'/'))
        folder.chop(1);
    QString why;
    if (!folder.isEmpty()) {
        const QStringList parts = folder.split(u'/');
        // Whole parts are compared, so "news/../x" is refused for its middle part while "a..b"
        // passes. The message quotes the text as typed, not the normalized one.
        for (const QString& part : parts)
            if (part == QLatin1String("..") || part.contains(u'\n') || part.contains(u'\r')) {
                why = FormatText(tr("The item pages cannot go into \"%%\": the folder must lie "
                                    "below the page's folder, without \"..\"."),
                                 {typed.trimmed()});
                break;
            }
        // The length is measured on the normalized folder, so slashes removed at the ends do not
        // count towards the limit.
        if (why.isEmpty())
            why = storageProblem(tr("The folder"), folder);
    }
    // The caller may pass null when it needs only the folder. Otherwise the text is written on
    // success too, which clears an older reason in the caller's variable.
    if (problem)
        *problem = why;
    return why.isEmpty() ? folder : QString();
}

void frmItemPageSettings::browse() {
    const QString chosen =
        prompts_.openFile(this, tr("Item page template filename open"), QString(), QString()).path;
    // A blank path leaves the template field as it was.
    if (!TrimSpaces(chosen).isEmpty())
        txtTemplate->setText(PathRelativeToProgramFolder(chosen, programFolder_));
}

void frmItemPageSettings::confirm() {
    // Selecting the whole text lets the user's next keystroke replace the refused entry.
    const auto refuse = [this](QLineEdit* field, const QString& problem) {
        prompts_.message(this, QString::fromLatin1(ProductName), problem,
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        field->setFocus();
        field->selectAll();
    };
    if (const QString problem = storageProblem(tr("The template"), txtTemplate->text().trimmed());
        !problem.isEmpty()) {
        refuse(txtTemplate, problem);
        return;
    }
    QString problem;
    // The returned folder is ignored here: it is empty both for a refusal and for an empty field,
    // so only the problem text tells the two apart.
    CheckedFolder(txtFolder->text(), &problem);
    if (!problem.isEmpty()) {
        refuse(txtFolder, problem);
        return;
    }
    accept();
}

} // namespace vellaro
