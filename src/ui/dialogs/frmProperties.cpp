/*
 * Edits one record of the structure table, a site, page, item type or attribute, each on its own
 * panel of a fixed-size dialog. An Open method goes through openRecord, which finds the record,
 * loads its fields and runs the dialog modally; confirm checks the input, writes it back by the
 * record's kind and sets Confirmed. Feed details and item page settings have dialogs of their own
 * and wait in feed_ and itemPages_ until OK, so Cancel drops them. A changed attribute list also
 * has the values of the type's items remapped on OK. Text boxes are found by fixed numbers in tb_,
 * shared by the building, loading and writing methods.
 */
#include "frmProperties.h"

#include "file_record.h"
#include "fixed_dialog_frame.h"
#include "frmFeedSettings.h"
#include "frmItemPageSettings.h"
#include "frmSelection.h"
#include "item_values_remap.h"
#include "port_text.h"
#include "product.h"
#include "program_folder_path.h"
#include "prompts.h"
#include "site_address.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace vellaro {

namespace {
// Entries of the attribute list carry the attribute's id under this role. The id identifies the
// attribute and the text is only for display, so two attributes of the same name stay distinct.
constexpr int IdRole = Qt::UserRole;
constexpr int FieldHeight = 285;
constexpr int LabelHeight = 240;
// In twips, like the other sizes here. Two fields side by side fill the same width: 2295, a gap of
// 225 and another 2295 make 4815.
constexpr int FullWidth = 4815;
} // namespace

frmProperties::frmProperties(StructureTable& table, Prompts& prompts, QWidget* parent)
    : QDialog(parent), table_(table), prompts_(prompts),
      programFolder_(QCoreApplication::applicationDirPath()) {
    MakeFixedDialog(this, 5130, 4125);

    // The panels must exist before the build methods run, because these create their controls as
    // children of pic_.
    for (int panel = 0; panel < 4; ++panel) {
        pic_[panel] = new QWidget(this);
        pic_[panel]->setObjectName(QStringLiteral("pic_%1").arg(panel));
        // All panels share the place of the first one; each Open shows exactly one.
        PlaceInTwips(pic_[panel], 120, 120, 4935, 3375);
        pic_[panel]->hide();
    }
    buildSitePanel();
    buildPagePanel();
    buildItemTypePanel();
    buildAttributePanel();

    okButton_ = new QPushButton(tr("&OK"), this);
    okButton_->setObjectName(QStringLiteral("com_0"));
    okButton_->setDefault(true);
    PlaceInTwips(okButton_, 120, 3600, 1215, 375);
    connect(okButton_, &QPushButton::clicked, this, &frmProperties::confirm);

    // Esc and the close box reject through QDialog itself.
    cancelButton_ = new QPushButton(tr("&Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("com_1"));
    PlaceInTwips(cancelButton_, 3840, 3600, 1215, 375);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Replaces the application's directory, which the constructor sets as a default. Browsed paths are
// made relative to this folder, and the item page dialog receives it when it is opened.
void frmProperties::SetProgramFolder(const QString& folder) {
    programFolder_ = folder;
}

// The top given is that of the text box; the label goes LabelHeight above it, so a field at 840
// has its label at 600. The index is the place in both l_ and tb_, which all panels share, so it
// must be unique across the whole dialog: a second use would replace the pointers to the first
// field.
QLineEdit* frmProperties::addField(Panel panel, int index, const QString& caption, int left,
                                   int top, int width) {
    auto* label = new QLabel(caption, pic_[panel]);
    label->setObjectName(QStringLiteral("l_%1").arg(index));
    PlaceInTwips(label, left, top - LabelHeight, width, LabelHeight);
    l_[index] = label;

    auto* field = new QLineEdit(pic_[panel]);
    field->setObjectName(QStringLiteral("tb_%1").arg(index));
    PlaceInTwips(field, left, top, width, FieldHeight);
    label->setBuddy(field);
    tb_[index] = field;
    return field;
}

// The position is fixed and suits a field at top 840 that is 4455 wide, as both callers have: the
// button starts at 4560, just right of it. The index must be that of this field, since browse uses
// it to find the title and the text box.
QToolButton* frmProperties::addBrowseButton(Panel panel, int index) {
    auto* button = new QToolButton(pic_[panel]);
    button->setObjectName(QStringLiteral("fcom_%1").arg(index));
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(tr("Upload"));
    button->setAutoRaise(false);
    PlaceInTwips(button, 4560, 840, 255, 255);
    // Taken from the button's size in pixels, so it has to follow the placing.
    button->setIconSize(button->size() - QSize(4, 4));
    connect(button, &QToolButton::clicked, this, [this, index] { browse(index); });
    return button;
}

void frmProperties::buildSitePanel() {
    addField(SitePanel, 0, tr("Site name"), 0, 240, FullWidth);
    addField(SitePanel, 1, tr("FTP Location"), 0, 840, FullWidth);
    addField(SitePanel, 2, tr("User name"), 0, 1440, 2295);
    QLineEdit* password = addField(SitePanel, 3, tr("Password"), 2520, 1440, 2295);
    password->setEchoMode(QLineEdit::Password);
    // Every character shows as "*" (code 42), whatever mask the style would choose.
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    addField(SitePanel, 4, tr("Port"), 0, 2160, 855);
    // Where the site is seen on the web; the sitemap and the feeds give their addresses below it.
    auto* addressLabel = new QLabel(tr("Site address"), pic_[SitePanel]);
    addressLabel->setObjectName(QStringLiteral("lblSiteAddress"));
    PlaceInTwips(addressLabel, 1080, 2160 - LabelHeight, 3735, LabelHeight);
    txtSiteAddress = new QLineEdit(pic_[SitePanel]);
    txtSiteAddress->setObjectName(QStringLiteral("txtSiteAddress"));
    txtSiteAddress->setPlaceholderText(QStringLiteral("https://example.org/"));
    PlaceInTwips(txtSiteAddress, 1080, 2160, 3735, FieldHeight);
    addressLabel->setBuddy(txtSiteAddress);
    // The site's static files, uploaded with its pages by Publish site.
    addField(SitePanel, StaticFolderField, tr("Static files folder"), 0, 2760, FullWidth);
}

void frmProperties::buildPagePanel() {
    // An index identifies a field and says nothing about its position: on this panel 9, 8 and 7
    // run from top to bottom. loadFields and writePage use the same numbers.
    addField(PagePanel, 9, tr("Page name"), 0, 240, FullWidth);
    addField(PagePanel, 8, tr("Page template filename"), 0, 840, 4455);
    addBrowseButton(PagePanel, 8);
    addField(PagePanel, 7, tr("FTP upload filename"), 0, 1440, FullWidth);

    chkLeaveOutOfSitemap = new QCheckBox(tr("Leave out of the sitemap"), pic_[PagePanel]);
    chkLeaveOutOfSitemap->setObjectName(QStringLiteral("chkLeaveOutOfSitemap"));
    PlaceInTwips(chkLeaveOutOfSitemap, 0, 1860, FullWidth, FieldHeight);

    auto* feedLabel = new QLabel(tr("Feed"), pic_[PagePanel]);
    feedLabel->setObjectName(QStringLiteral("lblFeed"));
    PlaceInTwips(feedLabel, 0, 2520 - LabelHeight, 2895, LabelHeight);
    cboFeed = new QComboBox(pic_[PagePanel]);
    cboFeed->setObjectName(QStringLiteral("cboFeed"));
    // The order of the entries carries meaning: the index is 1 for RSS plus 2 for Atom, so 3 is
    // both. loadFields and writePage convert by it, and a reordered or inserted entry would need
    // both changed.
    cboFeed->addItems({tr("None"), tr("RSS 2.0"), tr("Atom 1.0"), tr("RSS 2.0 and Atom 1.0")});
    PlaceInTwips(cboFeed, 0, 2520, 2895, 315);
    feedLabel->setBuddy(cboFeed);
    cmdFeedDetails = new QPushButton(tr("Feed &entries..."), pic_[PagePanel]);
    cmdFeedDetails->setObjectName(QStringLiteral("cmdFeedDetails"));
    // Without this the button would become the default one while it has the focus, and Enter would
    // open the feed dialog instead of confirming.
    cmdFeedDetails->setAutoDefault(false);
    PlaceInTwips(cmdFeedDetails, 3015, 2490, 1800, 375);
    connect(cmdFeedDetails, &QPushButton::clicked, this, &frmProperties::editFeedDetails);

    // A long list is built as several list pages of this many items each.
    auto* perPageLabel = new QLabel(tr("Items per list page"), pic_[PagePanel]);
    perPageLabel->setObjectName(QStringLiteral("lblItemsPerListPage"));
    PlaceInTwips(perPageLabel, 0, 3045, 2055, FieldHeight);
    txtItemsPerListPage = new QLineEdit(pic_[PagePanel]);
    txtItemsPerListPage->setObjectName(QStringLiteral("txtItemsPerListPage"));
    txtItemsPerListPage->setPlaceholderText(tr("all"));
    txtItemsPerListPage->setToolTip(tr("Empty or 0: the page lists all its items."));
    PlaceInTwips(txtItemsPerListPage, 2160, 3045, 855, FieldHeight);
    perPageLabel->setBuddy(txtItemsPerListPage);
}

// Works on feed_, which is stored in the page by writePage. Which formats the page offers is
// decided there by the combo box, whatever feed_ holds.
void frmProperties::editFeedDetails() {
    frmFeedSettings details(table_, table_.record(RecordIndex).Id, prompts_, this);
    details.setObjectName(QStringLiteral("frmFeedSettings"));
    details.ShowFeedSettings(feed_);
}

void frmProperties::buildItemTypePanel() {
    addField(ItemTypePanel, 5, tr("Item type name"), 0, 240, FullWidth);
    addField(ItemTypePanel, 6, tr("Item type template filename"), 0, 840, 4455);
    addBrowseButton(ItemTypePanel, 6);

    // The list's label takes the first index after the text boxes.
    auto* label = new QLabel(tr("Attributes"), pic_[ItemTypePanel]);
    label->setObjectName(QStringLiteral("l_12"));
    PlaceInTwips(label, 0, 1440 - LabelHeight, 4335, LabelHeight);
    l_[12] = label;

    attributeList_ = new QListWidget(pic_[ItemTypePanel]);
    attributeList_->setObjectName(QStringLiteral("lb_0"));
    // Sorting must stay off: writeItemType reads the rows from top to bottom as the attribute
    // order, so a sorted list would change that order.
    attributeList_->setSortingEnabled(false);
    // Several rows can be selected at once; removing and moving both act on the whole selection.
    attributeList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PlaceInTwips(attributeList_, 0, 1440, 4335, 1620);
    label->setBuddy(attributeList_);

    addAttributeButton_ = new QPushButton(QStringLiteral("+"), pic_[ItemTypePanel]);
    addAttributeButton_->setObjectName(QStringLiteral("comb_0"));
    PlaceInTwips(addAttributeButton_, 4440, 1440, 375, 375);
    connect(addAttributeButton_, &QPushButton::clicked, this, &frmProperties::addAttributes);

    removeAttributeButton_ = new QPushButton(QStringLiteral("-"), pic_[ItemTypePanel]);
    removeAttributeButton_->setObjectName(QStringLiteral("comb_1"));
    PlaceInTwips(removeAttributeButton_, 4440, 1920, 375, 375);
    connect(removeAttributeButton_, &QPushButton::clicked, this,
            &frmProperties::removeSelectedAttributes);

    // The order of the list is the order of the attributes in the grid and of their values.
    upAttributeButton_ = new QPushButton(QStringLiteral("\u25B2"), pic_[ItemTypePanel]);
    upAttributeButton_->setObjectName(QStringLiteral("comb_2"));
    upAttributeButton_->setToolTip(tr("Move up (Ctrl+Up)"));
    upAttributeButton_->setAccessibleName(tr("Move up"));
    PlaceInTwips(upAttributeButton_, 4440, 2280, 375, 375);
    connect(upAttributeButton_, &QPushButton::clicked, this,
            [this] { moveSelectedAttributes(-1); });

    downAttributeButton_ = new QPushButton(QStringLiteral("\u25BC"), pic_[ItemTypePanel]);
    downAttributeButton_->setObjectName(QStringLiteral("comb_3"));
    downAttributeButton_->setToolTip(tr("Move down (Ctrl+Down)"));
    downAttributeButton_->setAccessibleName(tr("Move down"));
    PlaceInTwips(downAttributeButton_, 4440, 2685, 375, 375);
    connect(downAttributeButton_, &QPushButton::clicked, this,
            [this] { moveSelectedAttributes(1); });

    // Below the list: whether each item also gets a page of its own, and how.
    chkItemPages = new QCheckBox(tr("Item pages"), pic_[ItemTypePanel]);
    chkItemPages->setObjectName(QStringLiteral("chkItemPages"));
    chkItemPages->setToolTip(tr("Each item of this type also gets a page of its own, built from "
                                "the item page template."));
    PlaceInTwips(chkItemPages, 0, 3090, 2055, FieldHeight);
    // clicked is emitted for the user's action but not for setChecked. That keeps loadFields from
    // opening the settings dialog, and lets itemPagesToggled correct the box without calling
    // itself.
    connect(chkItemPages, &QCheckBox::clicked, this, &frmProperties::itemPagesToggled);
    cmdItemPageSettings = new QPushButton(tr("Item &page settings..."), pic_[ItemTypePanel]);
    cmdItemPageSettings->setObjectName(QStringLiteral("cmdItemPageSettings"));
    PlaceInTwips(cmdItemPageSettings, 2160, 3075, 2175, 300);
    connect(cmdItemPageSettings, &QPushButton::clicked, this, &frmProperties::editItemPageSettings);

    // Ctrl+Up and Ctrl+Down in the list do the same; the list would only move its current entry.
    attributeList_->installEventFilter(this);

    // Enter after one of these buttons confirms the dialog: it must not press the button again.
    for (QPushButton* button : {addAttributeButton_, removeAttributeButton_, upAttributeButton_,
                                downAttributeButton_, cmdItemPageSettings}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void frmProperties::buildAttributePanel() {
    addField(AttributePanel, 11, tr("Attribute name"), 0, 240, FullWidth);
    addField(AttributePanel, 10, tr("Tag"), 0, 840, FullWidth);
}

bool frmProperties::OpenSite(qint32 id) {
    return openRecord(id, StructKind::Site, SitePanel, tr("Site properties"));
}

bool frmProperties::OpenPage(qint32 id) {
    return openRecord(id, StructKind::Page, PagePanel, tr("Page properties"));
}

bool frmProperties::OpenItemType(qint32 id) {
    return openRecord(id, StructKind::ItemType, ItemTypePanel, tr("Item Type properties"));
}

bool frmProperties::OpenAttribute(qint32 id) {
    return openRecord(id, StructKind::Attribute, AttributePanel, tr("Attribute properties"));
}

// Shows one record modally and returns true only when OK got through its checks.
bool frmProperties::openRecord(qint32 id, StructKind kind, Panel panel, const QString& caption) {
    // Reset before anything can fail, so an earlier confirmed call on the same dialog does not
    // leak into this result.
    Confirmed = false;
    // An index of 0 stands for a record that was not found. The index stays in RecordIndex for
    // confirm and for the dialogs opened from here.
    RecordIndex = table_.FindRecord(id);
    // OK writes back by the record's kind, so a panel must never be shown for another kind:
    // its untouched fields would overwrite the record.
    if (RecordIndex == 0 || table_.record(RecordIndex).Kind != kind)
        return false;

    setWindowTitle(caption);
    nameBefore_ = table_.record(RecordIndex).Name;
    loadFields(table_.record(RecordIndex));
    // Exactly one panel is shown. The others keep whatever an earlier call loaded, which does no
    // harm because confirm writes only the fields of the record's kind.
    for (int p = 0; p < 4; ++p)
        pic_[p]->setVisible(p == panel);
    // The topmost text box of each panel, indexed by Panel: site 0, page 9, item type 5, attribute
    // 11. The numbers have to follow the order of the Panel values.
    static constexpr int firstField[] = {0, 9, 5, 11};
    tb_[firstField[panel]]->setFocus();
    exec();
    return Confirmed;
}

void frmProperties::loadFields(const StructRecord& record) {
    switch (record.Kind) {
    case StructKind::Site:
        tb_[0]->setText(record.Name);
        tb_[1]->setText(record.FtpTarget);
        tb_[2]->setText(record.FtpUser);
        tb_[3]->setText(record.FtpPassword);
        tb_[4]->setText(QString::number(record.FtpPort));
        // For a site, Template holds the static files folder; for a page or an item type it holds
        // a template file.
        tb_[StaticFolderField]->setText(record.Template);
        txtSiteAddress->setText(SiteAddress(record));
        break;
    case StructKind::Page:
        tb_[9]->setText(record.Name);
        tb_[8]->setText(record.Template);
        tb_[7]->setText(record.FtpTarget);
        chkLeaveOutOfSitemap->setChecked(LeftOutOfSitemap(record));
        // The whole settings object is kept, not just the two formats shown in the combo box, so
        // that writePage can store the details again even if the feed dialog was never opened.
        feed_ = FeedSettingsOf(record);
        // RSS alone gives 1, Atom alone 2, both 3 and neither 0. writePage turns the index back.
        cboFeed->setCurrentIndex((feed_.rss ? 1 : 0) + (feed_.atom ? 2 : 0));
        // A count of 0 is shown as an empty field, which lets the placeholder "all" appear.
        txtItemsPerListPage->setText(
            ItemsPerListPage(record) > 0 ? QString::number(ItemsPerListPage(record)) : QString());
        break;
    case StructKind::ItemType:
        tb_[5]->setText(record.Name);
        tb_[6]->setText(record.Template);
        // Emptied first because the dialog can be opened for several records in turn, and entries
        // left over would be written into this item type.
        attributeList_->clear();
        for (const qint32 attributeId : record.AttributeIds)
            appendAttributeEntry(attributeId);
        // A working copy: the item page dialog changes it, and only writeItemType puts it into the
        // record.
        itemPages_ = ItemPageSettingsOf(record);
        chkItemPages->setChecked(itemPages_.on());
        break;
    case StructKind::Attribute:
        tb_[11]->setText(record.Name);
        tb_[10]->setText(record.Tag);
        break;
    default:
        break;
    }
}

void frmProperties::appendAttributeEntry(qint32 attributeId) {
    // An attribute that is not in the table still gets an entry, with empty text but its id.
    // Otherwise OK would drop the id from the item type merely because the list could not show it.
    const StructRecord* attribute = table_.find(attributeId);
    auto* entry = new QListWidgetItem(attribute ? attribute->Name : QString(), attributeList_);
    entry->setData(IdRole, attributeId);
}

bool frmProperties::listsAttribute(qint32 attributeId) const {
    for (int row = 0; row < attributeList_->count(); ++row)
        if (attributeList_->item(row)->data(IdRole).toInt() == attributeId)
            return true;
    return false;
}

// Input is checked before the first field is written, so a refusal leaves the record's fields as
// they were and the dialog open. Item types and attributes have no checks of their own here.
void frmProperties::confirm() {
    StructRecord& record = table_.edit(RecordIndex);
    switch (record.Kind) {
    case StructKind::Site:
        if (!writeSite(record))
            return;
        break;
    case StructKind::Page:
        if (!checkItemsPerListPage())
            return;
        writePage(record);
        break;
    case StructKind::ItemType:
        writeItemType(record);
        break;
    case StructKind::Attribute:
        record.Name = tb_[11]->text();
        record.Tag = tb_[10]->text();
        break;
    default:
        break;
    }
    // Reached only after the writing, and returned by openRecord once exec() ends. Esc, Cancel and
    // the close box leave it false.
    Confirmed = true;
    accept();
}

void frmProperties::writePage(StructRecord& page) {
    page.Name = tb_[9]->text();
    page.Template = tb_[8]->text();
    page.FtpTarget = tb_[7]->text();
    // An unchecked box is stored as an empty text, not as "0".
    SetSetting(page, SettingLeaveOutOfSitemap,
               chkLeaveOutOfSitemap->isChecked() ? QStringLiteral("1") : QString());
    // The entry details come from feed_, the two formats from the combo box. Index 3 sets both
    // flags, index 0 neither.
    FeedSettings feed = feed_;
    feed.rss = cboFeed->currentIndex() == 1 || cboFeed->currentIndex() == 3;
    feed.atom = cboFeed->currentIndex() == 2 || cboFeed->currentIndex() == 3;
    StoreFeedSettings(page, feed);
    // Relies on checkItemsPerListPage having passed. Empty text converts to 0, which stands for
    // all items on one page.
    SetItemsPerListPage(page, txtItemsPerListPage->text().trimmed().toInt());
}

// Returns true when the field can be stored; otherwise it shows the reason and selects the text
// for retyping.
bool frmProperties::checkItemsPerListPage() {
    const QString typed = txtItemsPerListPage->text().trimmed();
    bool ok = typed.isEmpty();
    if (!ok) {
        // toInt clears ok for text such as "12a" and for numbers too large for an int. A text such
        // as "-1" does convert, so the range has to be tested as well; both ends of it are
        // allowed.
        const int items = typed.toInt(&ok);
        ok = ok && items >= 0 && items <= MaxItemsPerListPage;
    }
    if (ok)
        return true;
    prompts_.message(this, QString::fromLatin1(ProductName),
                     FormatText(tr("Items per list page must be a whole number from 0 to %% "
                                   "(empty or 0: the page lists all its items)."),
                                {MaxItemsPerListPage}),
                     Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
    txtItemsPerListPage->setFocus();
    txtItemsPerListPage->selectAll();
    return false;
}

// Checks the address and the port first and writes all fields only when both pass, so a wrong port
// does not leave a new address behind in the record.
bool frmProperties::writeSite(StructRecord& site) {
    QString address;
    // An empty field skips the checks and leaves address empty, and that is what gets stored.
    // Clearing the field thus removes the site address.
    if (const QString typed = txtSiteAddress->text().trimmed(); !typed.isEmpty()) {
        QString reason;
        // For typed text an empty result means refusal, with the cause in reason. The length is
        // tested on the result and not on the typed text, because the result is what gets stored.
        address = CheckedSiteAddress(typed, &reason);
        // The file keeps 200 characters of a setting; a longer address would come back cut.
        if (!address.isEmpty() && address.size() > FileTextSize)
            reason =
                FormatText(tr("The site address is longer than %% characters."), {FileTextSize});
        if (address.isEmpty() || address.size() > FileTextSize) {
            prompts_.message(this, QString::fromLatin1(ProductName), reason,
                             Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
            txtSiteAddress->setFocus();
            txtSiteAddress->selectAll();
            return false;
        }
    }
    // No value means the text is not an acceptable port, which keeps a refusal apart from port 0,
    // a valid entry.
    const std::optional<qint32> port = ParsePortText(tb_[4]->text());
    if (!port) {
        prompts_.message(
            this, QString::fromLatin1(ProductName),
            FormatText(tr("The port must be a whole number from 0 to %%."), {HighestPort}),
            Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        tb_[4]->setFocus();
        tb_[4]->selectAll();
        return false;
    }
    site.Name = tb_[0]->text();
    site.FtpTarget = tb_[1]->text();
    site.FtpUser = tb_[2]->text();
    // Kept in memory only; the file writer hands passwords to the secret store.
    site.FtpPassword = tb_[3]->text();
    site.FtpPort = *port;
    site.Template = tb_[StaticFolderField]->text().trimmed();
    SetSetting(site, SettingSiteAddress, address);
    return true;
}

// Stores the item type and then adapts every item of that type, because items keep their values by
// position and not by attribute id.
void frmProperties::writeItemType(StructRecord& itemType) {
    QList<qint32> attributeIds;
    for (int row = 0; row < attributeList_->count(); ++row)
        attributeIds.append(attributeList_->item(row)->data(IdRole).toInt());

    // Copied before AttributeIds is replaced, since the remapping needs both orders. If ids 3, 5
    // become 5, 3, values left in the old order would appear under the wrong attributes.
    const QList<qint32> previousIds = itemType.AttributeIds;
    itemType.Name = tb_[5]->text();
    itemType.Template = tb_[6]->text();
    itemType.AttributeIds = attributeIds;
    ItemPageSettings itemPages = itemPages_;
    // Item pages are switched off by storing no template. The attribute for the name and the
    // folder are passed on unchanged, and only the local copy is altered.
    if (!chkItemPages->isChecked())
        itemPages.templatePath.clear();
    StoreItemPageSettings(itemType, itemPages);

    for (const qint32 itemId : table_.ListItemsOfType(itemType.Id)) {
        // The lookup can come back null, and such an item is passed over.
        StructRecord* item = table_.findForEdit(itemId);
        if (item)
            item->Values = RemapItemValues(previousIds, item->Values, attributeIds);
    }
}

// The argument is the state after the click. Unchecking leaves itemPages_ alone, so checking the
// box again before OK brings the same template back without asking.
void frmProperties::itemPagesToggled(bool on) {
    // Item pages need their template; without one the box goes back off.
    if (on && !itemPages_.on())
        editItemPageSettings();
    // Decided only after the settings dialog has closed: if it was cancelled or left without a
    // template, on() is still false and the tick the click has set is taken away.
    chkItemPages->setChecked(on && itemPages_.on());
}

bool frmProperties::editItemPageSettings() {
    QList<qint32> attributeIds;
    QStringList attributeNames;
    // Read from the list and not from the record, so attributes added, removed or moved since the
    // dialog opened are offered as they stand now.
    for (int row = 0; row < attributeList_->count(); ++row) {
        attributeIds.append(attributeList_->item(row)->data(IdRole).toInt());
        attributeNames.append(attributeList_->item(row)->text());
    }
    frmItemPageSettings settings(prompts_, programFolder_, this);
    settings.setObjectName(QStringLiteral("frmItemPageSettings"));
    // Must be read before the call below, which overwrites itemPages_ on OK. Afterwards a first
    // template could not be told from a changed one.
    const bool hadTemplate = itemPages_.on();
    if (!settings.ShowItemPageSettings(itemPages_, attributeIds, attributeNames))
        return false;
    // The first template given turns item pages on, none turns them off; a box the user turned
    // off stays off.
    chkItemPages->setChecked(itemPages_.on() && (chkItemPages->isChecked() || !hadTemplate));
    return true;
}

void frmProperties::addAttributes() {
    // The attributes offered are the children of the item type's own parent, so an item type can
    // take only attributes that sit beside it in the structure.
    const StructRecord& itemType = table_.record(RecordIndex);
    const StructureTable::Children attributes =
        table_.ListChildren(StructKind::Attribute, itemType.ParentId);

    frmSelection selection(this);
    QList<qint32> chosen;
    if (!selection.ShowMultiSelection(attributes.names, attributes.ids, chosen, tr("Selections"),
                                      tr("Add Attributes")))
        return;
    // Added in the order the user picked them, which is the order the type will have.
    chosen = selection.PickOrder();
    // Attributes already listed are skipped and keep their place, so choosing one again neither
    // doubles nor moves it.
    for (const qint32 attributeId : chosen)
        if (!listsAttribute(attributeId))
            appendAttributeEntry(attributeId);
}

void frmProperties::removeSelectedAttributes() {
    // Goes from the bottom up because taking a row shifts the rows below it; going down would skip
    // the entry after each removed one. takeItem hands the entry over to the caller, hence the
    // delete.
    for (int row = attributeList_->count() - 1; row >= 0; --row)
        if (attributeList_->item(row)->isSelected())
            delete attributeList_->takeItem(row);
}

bool frmProperties::eventFilter(QObject* watched, QEvent* event) {
    if (watched == attributeList_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // On macOS the arrow keys carry the keypad modifier, which would make the exact comparison
        // with Ctrl fail. Other modifiers still count, so Ctrl+Shift+Up goes on to the list.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ControlModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            moveSelectedAttributes(key->key() == Qt::Key_Up ? -1 : 1);
            // The key is used up here; passed on, the list would react to it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Moves the selected entries by one row, up for a negative step and down otherwise. Entries
// already at the edge stay there, and selected ones directly behind them wait too, so their order
// is kept.
void frmProperties::moveSelectedAttributes(int step) {
    const int count = attributeList_->count();
    // Each chosen entry passes the unchosen neighbour on that side; a block moves as one.
    const auto chosen = [this](int row) { return attributeList_->item(row)->isSelected(); };
    // Remembered before the first move, because taking an entry out can make the list choose
    // another current row.
    const int current = attributeList_->currentRow();
    int newCurrent = current;
    const auto move = [&](int from, int to) {
        // An entry loses its selection when it is taken out. It is selected again at once, since
        // the next turn of the loop tests its neighbour's selection and the user may want to move
        // it further.
        QListWidgetItem* entry = attributeList_->takeItem(from);
        attributeList_->insertItem(to, entry);
        entry->setSelected(true);
        if (from == current)
            newCurrent = to;
    };
    if (step < 0) {
        // Runs downwards so that each move frees the place for the next entry. With B and C
        // selected in A B C D, row 1 gives B A C D and row 2 gives B C A D. Row 0 has no neighbour
        // above and is left out.
        for (int row = 1; row < count; ++row)
            if (chosen(row) && !chosen(row - 1))
                move(row, row - 1);
    } else {
        // The mirror image, from the last row but one upwards: with B and C selected, A B C D
        // becomes A B D C and then A D B C.
        for (int row = count - 2; row >= 0; --row)
            if (chosen(row) && !chosen(row + 1))
                move(row, row + 1);
    }
    // The keyboard goes on from the entry it moved.
    if (newCurrent >= 0 && newCurrent < count)
        attributeList_->setCurrentRow(newCurrent, QItemSelectionModel::NoUpdate);
}

void frmProperties::browse(int index) {
    // The title is made from the caption of the field, so index 8 gives "Page template filename
    // open".
    const QString title = FormatText(QStringLiteral("%% open"), {l_[index]->text()});
    const QString path =
        PathRelativeToProgramFolder(ShowOpenDialog(title, QString(), QString()), programFolder_);
    if (!TrimSpaces(path).isEmpty())
        tb_[index]->setText(path);
}

QString frmProperties::ShowOpenDialog(const QString& title, const QString& filter,
                                      const QString& initialFolder) {
    const QString chosen = prompts_.openFile(this, title, filter, initialFolder).path;
    if (!chosen.isEmpty())
        lastOpenedPath_ = chosen;
    return lastOpenedPath_;
}

} // namespace vellaro
