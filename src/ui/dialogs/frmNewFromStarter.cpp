/*
 * Lists the starter sites with their pictures, asks for a folder and has WriteStarter write the
 * chosen site there. The current list row is an index into starters_, from which chosen finds the
 * starter and targetPath builds the file name inside the folder typed. Changing the row, typing a
 * folder or choosing one ends in showTarget, which names the file to be written and enables OK
 * only while there is a target. Until the user gives a folder, selecting a starter also proposes
 * one. accept writes first and closes the dialog only on success, after which compilationPath
 * returns the file.
 */
#include "frmNewFromStarter.h"

#include "prompts.h"
#include "text_helpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellaro {

namespace {
const QString Title = QStringLiteral("New from starter site");
// The pictures are made at twice this size, so they stay sharp on high-density screens.
const QSize PictureSize(240, 150);
} // namespace

frmNewFromStarter::frmNewFromStarter(const QList<StarterSite>& starters, Prompts& prompts,
                                     QWidget* parent)
    : QDialog(parent), starters_(starters), prompts_(prompts) {
    setObjectName(QStringLiteral("frmNewFromStarter"));
    setWindowTitle(Title);
    // The function is looked up when the button is clicked, so a replacement assigned after
    // construction takes effect.
    askFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };

    auto* intro = new QLabel(
        QStringLiteral("Choose a site to start from. It is written into a folder of yours, with "
                       "its templates, style sheet and pictures, ready to make your own."),
        this);
    intro->setWordWrap(true);

    lstStarters = new QListWidget(this);
    lstStarters->setObjectName(QStringLiteral("lstStarters"));
    lstStarters->setIconSize(PictureSize);
    lstStarters->setWordWrap(true);
    lstStarters->setSpacing(4);
    // The height leaves room for about three entries: 3 * (150 + 16) = 498 pixels.
    lstStarters->setMinimumSize(640, 3 * (PictureSize.height() + 16));
    // Entries are appended in the order of starters_ and the list is not sorted, so row and index
    // agree. chosen depends on that.
    for (const StarterSite& starter : starters_) {
        auto* entry = new QListWidgetItem(
            FormatText(QStringLiteral("%%\n%%"), {starter.name, starter.description}), lstStarters);
        QPixmap picture(starter.picture);
        // A picture that cannot be loaded is replaced by a blank one of the usual size, so the
        // entry's text still lines up with the others.
        if (picture.isNull()) {
            picture = QPixmap(PictureSize);
            picture.fill(palette().color(QPalette::Base));
        }
        // The picture shows the site as it is, chosen or not (no selection tint).
        const QPixmap shown =
            picture.scaled(PictureSize * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QIcon icon(shown);
        icon.addPixmap(shown, QIcon::Selected);
        entry->setIcon(icon);
        entry->setToolTip(starter.description);
    }

    auto* folderLabel = new QLabel(QStringLiteral("&Folder:"), this);
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    folderLabel->setBuddy(txtFolder);
    cmdChoose = new QPushButton(QStringLiteral("&Choose..."), this);
    cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdChoose);

    lblWrites = new QLabel(this);
    lblWrites->setObjectName(QStringLiteral("lblWrites"));
    lblWrites->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    cmdOK = buttons->button(QDialogButtonBox::Ok);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(lstStarters, 1);
    layout->addLayout(folderRow);
    layout->addWidget(lblWrites);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &frmNewFromStarter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmNewFromStarter::reject);
    connect(lstStarters, &QListWidget::currentRowChanged, this, &frmNewFromStarter::starterChosen);
    // A double click takes the same way as OK and can arrive while OK is disabled, which is one
    // reason why accept tests the target again.
    connect(lstStarters, &QListWidget::itemDoubleClicked, this, &frmNewFromStarter::accept);
    // textEdited reports the user's typing but not setText. With textChanged, the first proposed
    // folder would itself end the proposals.
    connect(txtFolder, &QLineEdit::textEdited, this, [this] {
        folderProposed_ = false;
        showTarget();
    });
    connect(cmdChoose, &QPushButton::clicked, this, [this] {
        const QString folder =
            askFolder(QStringLiteral("Choose the folder for the new site"),
                      txtFolder->text().isEmpty() ? QDir::homePath() : txtFolder->text());
        // Cancelling keeps the folder in the field, and a proposal goes on following the selected
        // starter.
        if (folder.isEmpty())
            return;
        // setText does not emit textEdited, so the flag and the target line have to be brought up
        // to date here by hand.
        folderProposed_ = false;
        txtFolder->setText(QDir::toNativeSeparators(folder));
        showTarget();
    });

    // This comes after the connections, so that selecting the first row runs starterChosen and
    // fills in a first folder. The showTarget call below covers an empty list, where no row change
    // is reported.
    if (!starters_.isEmpty())
        lstStarters->setCurrentRow(0);
    showTarget();
}

// Null when no row is current (row -1). Otherwise the pointer refers into starters_ and must not
// outlive the dialog.
const StarterSite* frmNewFromStarter::chosen() const {
    const int row = lstStarters->currentRow();
    return row >= 0 && row < starters_.size() ? &starters_.at(row) : nullptr;
}

QString frmNewFromStarter::targetPath() const {
    const StarterSite* starter = chosen();
    const QString folder = txtFolder->text().trimmed();
    if (!starter || folder.isEmpty())
        return QString();
    // A starter named "Shop" in the folder "/sites/shop" gives "/sites/shop/Shop.vl". A relative
    // folder is resolved against the current directory of the process.
    return QDir(QDir::fromNativeSeparators(folder))
        .absoluteFilePath(starter->name + QStringLiteral(".vl"));
}

void frmNewFromStarter::starterChosen() {
    const StarterSite* starter = chosen();
    // The proposal is a folder named after the starter in the user's home, so the target for
    // "Shop" becomes Shop/Shop.vl below it.
    if (starter && folderProposed_)
        txtFolder->setText(QDir::toNativeSeparators(QDir::home().filePath(starter->name)));
    showTarget();
}

// An empty target disables OK. The empty starter list is tested first, because the target is empty
// then as well and asking for a folder would not help.
void frmNewFromStarter::showTarget() {
    const QString target = targetPath();
    cmdOK->setEnabled(!target.isEmpty());
    lblWrites->setText(
        starters_.isEmpty() ? QStringLiteral("No starter sites were found.")
        : target.isEmpty()
            ? QStringLiteral("Type or choose the folder for the new site.")
            : FormatText(QStringLiteral("Writes %% and the site's templates, style sheet and "
                                        "pictures beside it."),
                         {QDir::toNativeSeparators(target)}));
}

void frmNewFromStarter::accept() {
    const StarterSite* starter = chosen();
    const QString target = targetPath();
    if (!starter || target.isEmpty())
        return;
    QString error;
    QStringList inTheWay;
    // A failure comes in two forms: files in the way, which are listed by name, or an error text
    // when that list is empty. Either way the dialog stays open with its input and written_ keeps
    // its old value.
    if (!WriteStarter(*starter, target, &error, &inTheWay)) {
        prompts_.message(this, Title,
                         inTheWay.isEmpty()
                             ? error
                             : FormatText(QStringLiteral("Nothing was written: these files are "
                                                         "already there.\n\n%%\n\nChoose "
                                                         "another folder."),
                                          {QDir::toNativeSeparators(inTheWay.join(u'\n'))}),
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }
    // Set before the base class accepts, so code reacting to the accepted or finished signal
    // already finds the path.
    written_ = target;
    QDialog::accept();
}

} // namespace vellaro
