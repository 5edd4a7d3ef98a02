/*
 * Fills the Format menu and the tool bar of the value box, carries out their commands on its text,
 * and keeps the spell checker, the highlighter and the language menu in step. A picture from the
 * file dialog and one from a drop meet in insertPicture(), which places the file before its tag
 * goes into the text. A language picked in the menu passes through setSpellingLanguage(), which
 * stores it, to useSpellingLanguage(), where the constructor enters directly. Commands that change
 * the text first ask editable(), since the box is read-only while no cell is being edited.
 */
#include "value_editor_panel.h"

#include "app_settings.h"
#include "compilation_document.h"
#include "html_highlighter.h"
#include "image_placement.h"
#include "navigator_controller.h"
#include "product.h"
#include "prompts.h"
#include "site_build.h"
#include "spell_checker.h"
#include "spelling_menu.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "value_box.h"
#include "value_box_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardPaths>
#include <QToolBar>

namespace vellaro {

namespace {

// The stored value has three meanings: empty or missing stands for the system's default language,
// NoSpelling for no checking, and anything else is the name of a dictionary.
const QString SpellingLanguageKey = QStringLiteral("SpellingLanguage");
// Stored when the user chose no spelling at all, so that the system's default does not return.
const QString NoSpelling = QStringLiteral("-");
const QString ImageTitle = QStringLiteral("Insert image");
// Label and patterns alternate, parted by bars; the patterns of one entry are parted by
// semicolons.
const QString PictureFilter = QStringLiteral(
    "Pictures (*.png *.jpg *.jpeg *.gif *.webp *.svg)|*.png;*.jpg;*.jpeg;*.gif;*.webp;*.svg|"
    "All files (*)|*");

} // namespace

// The tool bar has no parent until setHeader() gives it to the box, while both menus belong to the
// window from the start. The menu and the tool bar are filled side by side, so the order of the
// addCommand() calls is the order the user sees in both.
ValueEditorPanel::ValueEditorPanel(ValueBox* box, CompilationDocument& document,
                                   NavigatorController& navigator, Prompts& prompts,
                                   QWidget* window)
    : QObject(window), box_(box), document_(document), navigator_(navigator), prompts_(prompts),
      window_(window), toolBar_(new QToolBar),
      formatMenu_(new QMenu(QStringLiteral("F&ormat"), window)),
      languageMenu_(new QMenu(QStringLiteral("Spelling &language"), window)),
      spelling_(std::make_unique<SpellChecker>()),
      highlighter_(new HtmlHighlighter(box->document(), box->palette())) {
    askText = [this](const QString& title, const QString& label,
                     const QString& text) -> std::optional<QString> {
        // ok tells an empty answer that was confirmed from a cancelled dialog: the first returns
        // an optional holding an empty string, the second an empty optional.
        bool ok = false;
        const QString answer =
            QInputDialog::getText(window_, title, label, QLineEdit::Normal, text, &ok);
        return ok ? std::optional<QString>(answer) : std::nullopt;
    };
    askFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(window_, title, start);
    };

    formatMenu_->setObjectName(QStringLiteral("mnuFormat"));
    languageMenu_->setObjectName(QStringLiteral("mnuFormatLanguage"));
    toolBar_->setObjectName(QStringLiteral("tbFormat"));
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Makes the function for one format. The format is captured by value, because the function is
    // called long after the constructor has returned.
    const auto formatting = [this](HtmlFormat f) { return [this, f] { format(f); }; };
    // Ctrl+I imports items and Ctrl+P previews, so italic and paragraph take other keys.
    addCommand("mnuFormatBold", QStringLiteral("&Bold"), QStringLiteral("<strong>"),
               QKeySequence(Qt::CTRL | Qt::Key_B), formatting(HtmlFormat::Bold));
    addCommand("mnuFormatItalic", QStringLiteral("&Italic"), QStringLiteral("<em>"),
               QKeySequence(Qt::CTRL | Qt::Key_E), formatting(HtmlFormat::Italic));
    addCommand("mnuFormatLink", QStringLiteral("&Link..."), QStringLiteral("<a href>"),
               QKeySequence(Qt::CTRL | Qt::Key_K), [this] { link(); });
    formatMenu_->addSeparator();
    toolBar_->addSeparator();
    addCommand("mnuFormatParagraph", QStringLiteral("&Paragraph"), QStringLiteral("<p>"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), formatting(HtmlFormat::Paragraph));
    addCommand("mnuFormatLineBreak", QStringLiteral("Line b&reak"), QStringLiteral("<br>"),
               QKeySequence(Qt::SHIFT | Qt::Key_Return), formatting(HtmlFormat::LineBreak));
    addCommand("mnuFormatBulletList", QStringLiteral("B&ulleted list"), QStringLiteral("<ul>"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8), formatting(HtmlFormat::BulletList));
    addCommand("mnuFormatNumberedList", QStringLiteral("&Numbered list"), QStringLiteral("<ol>"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7),
               formatting(HtmlFormat::NumberedList));
    addCommand("mnuFormatRemove", QStringLiteral("Re&move formatting"),
               QStringLiteral("Remove tags"), QKeySequence(Qt::CTRL | Qt::Key_Backslash),
               formatting(HtmlFormat::RemoveFormatting));
    formatMenu_->addSeparator();
    toolBar_->addSeparator();
    addCommand("mnuFormatImage", QStringLiteral("Insert i&mage..."), QStringLiteral("Image..."),
               QKeySequence(Qt::CTRL | Qt::Key_G), [this] { insertImage(); });
    formatMenu_->addSeparator();
    formatMenu_->addMenu(languageMenu_);
    // Comes after the commands because the box takes the height of its strip from the tool bar's
    // size hint, which depends on the buttons in it.
    box_->setHeader(toolBar_);

    // The words of a list that cannot be read do not count; adding a word says why.
    if (QString problem;
        !spelling_->setPersonalWordListPath(SpellChecker::defaultPersonalWordListPath(), &problem))
        qWarning("%s", qPrintable(problem));
    // An empty string passed on means no dictionary: a stored "-" becomes empty, a stored "en_US"
    // is passed as it is, and a missing setting is replaced by the system's language.
    const QString stored = GetSetting(SpellingLanguageKey, QString());
    // Read, not written: the setting is stored only when the user picks a language.
    useSpellingLanguage(stored.isEmpty()       ? SpellChecker::systemDefaultLanguage()
                        : stored == NoSpelling ? QString()
                                               : stored);

    // Several files are handled one after the other, each with its own questions. The first that
    // is not inserted ends the row: if the second of three is cancelled, the first stays in the
    // text and the third is not asked about.
    connect(box_, &ValueBox::picturesDropped, this, [this](const QStringList& files) {
        for (const QString& file : files)
            if (!insertPicture(file))
                break;
    });
    connect(box_, &ValueBox::contextMenuWanted, this, &ValueEditorPanel::addSpelling);
    box_->installEventFilter(this);
}

// Qt sends ShortcutOverride to the focused widget before it looks for a shortcut; a widget that
// accepts it gets the key as ordinary typing instead. For a key of the Format menu the filter
// keeps the event from the box and leaves it ignored, so the shortcut runs. Shift+Return thus
// reaches the line break command, while Return alone matches nothing and stays with the box.
bool ValueEditorPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_ || event->type() != QEvent::ShortcutOverride)
        return false;
    // The box would take some of these keys as its own (Shift+Return as a line separator);
    // the formatting commands come first.
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    // Separators and the language submenu are among these actions too; they have no shortcut and
    // are passed over.
    for (const QAction* command : formatMenu_->actions())
        if (!command->shortcut().isEmpty() && command->shortcut() == pressed) {
            event->ignore();
            return true;
        }
    return false;
}

ValueEditorPanel::~ValueEditorPanel() {
    // The highlighter reads the checker while it colours the box; it lets go of it first.
    if (highlighter_)
        highlighter_->setSpellChecker(nullptr);
}

// The menu's action holds the shortcut and the work; the tool bar's button only triggers it.
// Giving the button the shortcut as well would make the key ambiguous. name becomes the object
// name by which action() finds the command, so it has to be unique within the menu.
QAction* ValueEditorPanel::addCommand(const char* name, const QString& caption,
                                      const QString& toolTip, const QKeySequence& shortcut,
                                      const std::function<void()>& run) {
    QAction* action = formatMenu_->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // For the picture command this gives "Image... (Ctrl+G)", with the key written the way the
    // platform writes it.
    action->setToolTip(FormatText(QStringLiteral("%% (%%)"),
                                  {toolTip, shortcut.toString(QKeySequence::NativeText)}));
    connect(action, &QAction::triggered, this, run);
    // The tool bar shows the tag the command writes, the menu what it does.
    QAction* tool = toolBar_->addAction(toolTip);
    tool->setToolTip(action->toolTip());
    tool->setObjectName(QString::fromLatin1(name) + QStringLiteral("Tool"));
    connect(tool, &QAction::triggered, action, &QAction::trigger);
    return action;
}

HtmlHighlighter* ValueEditorPanel::highlighter() const {
    return highlighter_;
}

// Searches the menu's children only, so the buttons, named with "Tool" at the end and owned by the
// tool bar, are not found here. An unknown name gives null.
QAction* ValueEditorPanel::action(const QString& name) const {
    return formatMenu_->findChild<QAction*>(name);
}

bool ValueEditorPanel::editable() const {
    // The box takes typing only while a cell is being edited.
    return !box_->isReadOnly();
}

void ValueEditorPanel::format(HtmlFormat format) {
    if (!editable())
        return;
    FormatSelection(*box_, format);
    // A command may come from the menu or the tool bar; the focus goes back to the box so that
    // typing can go on.
    box_->setFocus();
}

void ValueEditorPanel::link() {
    if (!editable())
        return;
    const std::optional<QString> address =
        askText(QStringLiteral("Link"), QStringLiteral("Address:"), QStringLiteral("https://"));
    // Cancelling and a blank address both leave the text as it was.
    if (!address || address->trimmed().isEmpty())
        return;
    LinkSelection(*box_, address->trimmed());
    box_->setFocus();
}

void ValueEditorPanel::insertImage() {
    if (!editable())
        return;
    // Pictures come from the user's own folders, not from wherever the program was started.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The platform may name no pictures folder, or one that does not exist; the dialog then starts
    // in the home folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const Prompts::OpenResult chosen =
        prompts_.openFile(window_, ImageTitle, PictureFilter, folder);
    if (!chosen.path.isEmpty())
        insertPicture(chosen.path);
}

// A folder the site already has is returned without a question. Otherwise the user's choice is
// written to the site's record, so that it is kept with the document. An unknown site and a
// cancelled choice both give an empty string, which the caller takes as a reason to stop.
QString ValueEditorPanel::staticFolderFor(qint32 siteId) {
    StructureTable& table = document_.table();
    const StructRecord* site = table.find(siteId);
    if (!site)
        return QString();
    const QString folder = StaticFilesFolder(table, *site);
    if (!folder.isEmpty())
        return folder;
    const QString chosen =
        askFolder(QStringLiteral("Choose the site's static files folder"), QDir::homePath());
    if (chosen.isEmpty())
        return QString();
    // The change is made inside record(), which also gets the text that names it. The record is
    // looked up again for editing because find() gave read access only. The path is stored with
    // the platform's separators, while the caller gets it as the dialog returned it.
    document_.record([&] {
        table.edit(table.FindRecord(siteId)).Template = QDir::toNativeSeparators(chosen);
        document_.modified = true;
        return QStringLiteral("Static files folder");
    });
    return chosen;
}

// The questions come in a fixed order: the alternative text, the static folder if the site has
// none, and what to do about a file of the same name. The text of the box changes only after all
// of them, so cancelling at any point leaves it alone; a static folder chosen on the way stays
// recorded, though.
bool ValueEditorPanel::insertPicture(const QString& path) {
    if (!editable())
        return false;
    const StructRecord* page = document_.table().find(navigator_.selectedPageId());
    if (!page)
        return false;
    // The suggestion is the file name without its last extension: "team.photo.jpg" offers
    // "team.photo". An empty text is accepted as an answer; only cancelling stops the insertion.
    const std::optional<QString> alt =
        askText(ImageTitle,
                FormatText(QStringLiteral("Text for readers who cannot see %%:"),
                           {QFileInfo(path).fileName()}),
                QFileInfo(path).completeBaseName());
    if (!alt)
        return false;
    // Read before staticFolderFor(), which may edit the table; page is not used after that call.
    const QString uploadName = page->FtpTarget.trimmed();
    const qint32 siteId = navigator_.selectedSiteId();
    const QString folder = staticFolderFor(siteId);
    if (folder.isEmpty())
        return false;
    // The first attempt names no way to settle a conflict, so a different picture under the same
    // name comes back as SameNameDiffers. The user's answer then selects how the second attempt is
    // made.
    ImagePlacement placed = PlaceImage(path, folder, uploadName, *alt);
    if (placed.status == ImagePlacement::SameNameDiffers) {
        const Prompts::Answer answer = prompts_.message(
            window_, ImageTitle,
            FormatText(QStringLiteral("%% already holds a different picture of that name. Do you "
                                      "want to replace it? No copies the picture under a new "
                                      "name."),
                       {QDir::toNativeSeparators(placed.targetPath)}),
            Prompts::Icon::Question, Prompts::Buttons::YesNoCancel);
        if (answer == Prompts::Answer::Yes)
            placed = PlaceImage(path, folder, uploadName, *alt, NameConflict::Replace);
        else if (answer == Prompts::Answer::No)
            placed = PlaceImage(path, folder, uploadName, *alt, NameConflict::NewName);
        else
            return false;
    }
    // Judges whichever attempt came last, so a replacement or a renamed copy that fails is
    // reported here too. The general text stands in when the placement gives no reason of its own.
    if (placed.status != ImagePlacement::Placed) {
        prompts_.message(window_, ImageTitle,
                         placed.error.isEmpty()
                             ? FormatText(QStringLiteral("%% cannot be inserted."),
                                          {QDir::toNativeSeparators(path)})
                             : placed.error,
                         Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return false;
    }
    // The tag goes in only once the picture is placed, so a failed copy leaves no tag behind.
    InsertAtCursor(*box_, placed.tag);
    if (placed.copied)
        emit statusMessage(FormatText(QStringLiteral("Copied to %%"),
                                      {QDir::toNativeSeparators(placed.targetPath)}));
    box_->setFocus();
    return true;
}

// The language is put to use first and stored only if it loaded, so a dictionary that cannot be
// loaded does not replace the stored choice. The empty language is stored whatever the load
// returns, as NoSpelling: saved as an empty string it would bring back the system's default at the
// next start.
void ValueEditorPanel::setSpellingLanguage(const QString& language) {
    if (useSpellingLanguage(language) || language.isEmpty())
        SaveSetting(SpellingLanguageKey, language.isEmpty() ? NoSpelling : language);
}

bool ValueEditorPanel::useSpellingLanguage(const QString& language) {
    // The highlighter lets go of the checker while its dictionary is exchanged. It gets the
    // checker back only if there is a dictionary afterwards; with null it does no spelling.
    highlighter_->setSpellChecker(nullptr);
    const bool loaded = spelling_->loadLanguage(language);
    highlighter_->setSpellChecker(spelling_->hasDictionary() ? spelling_.get() : nullptr);
    fillLanguageMenu();
    return loaded;
}

void ValueEditorPanel::fillLanguageMenu() {
    languageMenu_->clear();
    auto* group = new QActionGroup(languageMenu_);
    const auto add = [&](const QString& caption, const QString& language) {
        QAction* entry = languageMenu_->addAction(caption);
        entry->setCheckable(true);
        // The mark follows the language the checker reports and not the one that was asked for,
        // which is why the menu is filled after the load, even a failed one.
        entry->setChecked(spelling_->language() == language);
        group->addAction(entry);
        connect(entry, &QAction::triggered, this,
                [this, language] { setSpellingLanguage(language); });
    };
    // Added apart from the installed dictionaries, so that this entry is there even when the list
    // is empty.
    add(QStringLiteral("No spelling"), QString());
    for (const QString& language : SpellChecker::availableLanguages())
        add(language, language);
}

// Runs while the box is still preparing its context menu, so the entries added here appear in it.
// With a read-only box or no dictionary the standard menu stays as it is.
void ValueEditorPanel::addSpelling(QMenu* menu, int position) {
    if (!editable() || !spelling_->hasDictionary())
        return;
    AddSpellingActions(*menu, *box_, position, *spelling_, [this](const QString& error) {
        // A change to the accepted words can alter the marks anywhere in the text, so all of it is
        // coloured again. An empty error means there is nothing to report.
        highlighter_->rehighlight();
        if (!error.isEmpty())
            emit statusMessage(error);
    });
}

} // namespace vellaro
