// Item pages and split lists in the window: their settings in the properties of item types and
// pages (undoable as one step each), each item's address in the grid, and the warning when a
// change moves the page of an item that was already published.
#include "address_notice_bar.h"
#include "compilation_file.h"
#include "frmItemPageSettings.h"
#include "frmProperties.h"
#include "item_address_watch.h"
#include "item_grid_model.h"
#include "item_page_settings.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "modal_dialog_driver.h"
#include "publish_controller.h"
#include "publish_location.h"
#include "publish_memory.h"
#include "table_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Fixed ids, so that a test can name a row without looking it up. Id 1 is left free for the
// Compilation row, which the tests add before they call addSite.
constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, BodyId = 5, NewsId = 6, BreadId = 7,
                 HoursId = 8, NoteId = 9, RemarkId = 10;
// Location and User are used twice: addSite stores them on the site, and remember() builds the key
// of the publish memory from them. Both uses have to agree for the memory to belong to this site.
const QString Location = QStringLiteral("ftp://127.0.0.1:2121/www");
const QString User = QStringLiteral("anna");

// The site's home page lists news with pages of their own in "news/", named by their title,
// and a note without one.
void addSite(StructureTable& table) {
    // The site hangs under id 1, so the table must already hold that row when addSite is called.
    addWithId(table, SiteId, StructKind::Site, 1, "Bakery", 0);
    table.findForEdit(SiteId)->FtpTarget = Location;
    table.findForEdit(SiteId)->FtpUser = User;
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home", 0);
    table.findForEdit(HomeId)->FtpTarget = "index.html";
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title", 0);
    table.findForEdit(TitleId)->Tag = "TITLE";
    addWithId(table, BodyId, StructKind::Attribute, HomeId, "Body", 1);
    table.findForEdit(BodyId)->Tag = "BODY";
    addItemType(table, NewsId, HomeId, {TitleId, BodyId}, "News");
    // Only News gets settings. With the folder "news" and the name taken from Title, "Fresh bread"
    // has the address news/fresh-bread.html.
    ItemPageSettings pages;
    pages.templatePath = "news-item.htm";
    pages.nameAttributeId = TitleId;
    pages.folder = "news";
    StoreItemPageSettings(*table.findForEdit(NewsId), pages);
    addItemType(table, NoteId, HomeId, {BodyId}, "Note");
    // The values follow the order of the type's attributes: Title, then Body for News. Note has
    // Body alone, so its single text belongs to Body and not to Title.
    addItem(table, BreadId, HomeId, NewsId, {"Fresh bread", "Baked at dawn."}, "First");
    addItem(table, HoursId, HomeId, NewsId, {"Opening hours", "Seven to one."}, "Second");
    addItem(table, RemarkId, HomeId, NoteId, {"Closed on Monday."}, "Third");
    // The order 0, 1, 2 puts the items in grid rows 1, 2, 3, since row 0 is the header row. The
    // tests address the items by these row numbers.
    table.findForEdit(BreadId)->Order = 0;
    table.findForEdit(HoursId)->Order = 1;
    table.findForEdit(RemarkId)->Order = 2;
    table.counters = KindCounters{1, 1, 3, 2, 2};
}

// The bakery written to a file and opened, with a publish memory of its own in which the last
// publish sent the home page and the page of "Fresh bread".
struct ItemPagesWindow : MainWindowFixture {
    // Members of a derived struct are destroyed before those of its base. Without the reset in the
    // destructor, the folder would be removed while the base still held the window.
    QTemporaryDir dir;
    QString path;

    // The window lets go of its file's lock before the folder goes.
    ~ItemPagesWindow() { window.reset(); }

    // Builds the table, saves it, writes the publish memory and only then shows the window on the
    // saved file. The path is set on the way, and remember() and the tests that read the file
    // again rely on it.
    frmMain& open(const QStringList& published = {"index.html", "news/fresh-bread.html"}) {
        StructureTable source;
        addWithId(source, 1, StructKind::Compilation, 0, "Compilation");
        addSite(source);
        path = dir.filePath("bakery.vl");
        QString error;
        if (!SaveCompilation(source, path, nullptr, &error))
            qWarning("%s", qPrintable(error));
        // Has to follow the save: the key contains the file's canonical path, and QFileInfo gives
        // an empty one for a file that does not exist.
        remember(published);
        frmMain& shown = show(path);
        // Points the window at the folder remember() wrote to. This must happen before the first
        // edit, whose warning depends on what was published.
        shown.publishing().memoryFolder = memoryFolder();
        shown.activateWindow();
        // The window system activates a window in its own time, so this waits for it. A timeout is
        // only reported and the test goes on.
        if (!QTest::qWaitForWindowActive(&shown))
            qWarning("the main window did not become active");
        return shown;
    }

    // Lies inside the temporary folder, so each fixture starts with a memory of its own that goes
    // away with the folder.
    QString memoryFolder() const { return dir.filePath("memory"); }

    // Each path gets the same record, so tests differ only in which paths are present. An empty
    // list writes a state without files, which stands for a site with nothing published.
    void remember(const QStringList& published) {
        PublishMemory::State state;
        for (const QString& file : published)
            state.files.insert(file, PublishMemory::FileRecord{"digest", 10, {}, {}});
        const std::optional<PublishLocation> location = ParsePublishLocation(Location, 0, nullptr);
        QString reason;
        // The state is filed under the compilation's path, the site, the user and the parsed
        // location together. If Location cannot be parsed, the || stops before setState and the
        // warning has an empty reason.
        if (!location || !PublishMemory(memoryFolder())
                              .setState(PublishStateKey(QFileInfo(path).canonicalFilePath(), SiteId,
                                                        User, *location),
                                        state, &reason))
            qWarning("the publish memory was not written: %s", qPrintable(reason));
    }
};

// Types text over the value of a grid cell and stores it by going on to another cell.
void editCell(frmMain& window, int row, int column, const QString& text) {
    // Making the cell current loads its value into the value box, so the keys below go to the box
    // and not to the grid.
    window.lv->setCurrentCell(row, column);
    // Selects the whole old value, so that the first typed character replaces it instead of being
    // added to it.
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.tb, text);
    // The target is in a different row from the edited one: row 1 leaves for cell (2,1), rows 2
    // and 3 leave for (1,1). Staying on the same cell would not store the text.
    window.lv->setCurrentCell(row == 1 ? 2 : 1, 1);
}

// Asks the model directly, so no mouse has to hover. Without a tool tip the result is an empty
// string, which is what comparisons with QString() expect.
QString tipOf(const frmMain& window, int row, int column) {
    const ItemGridModel* model = window.lv->gridModel();
    return model->data(model->index(row, column), Qt::ToolTipRole).toString();
}

// Sections of the vertical header are numbered like the grid's rows, so section 2 belongs to the
// item in row 2.
QString rowHeaderTipOf(const frmMain& window, int row) {
    return window.lv->gridModel()->headerData(row, Qt::Vertical, Qt::ToolTipRole).toString();
}

// Finds the bar by its object name. It exists before there is anything to say and is hidden rather
// than deleted, so a test can keep the pointer across edits, undo and redo.
AddressNoticeBar* notice(const frmMain& window) {
    return window.findChild<AddressNoticeBar*>("addressNotice");
}

// Reads the stored value from the table, not the text in the grid or the value box. The text stays
// empty if GetItemValue writes nothing to it.
QString value(StructureTable& table, qint32 itemId, qint32 attributeId) {
    QString text;
    table.GetItemValue(itemId, attributeId, text);
    return text;
}

// Serves both kinds of dialog: those with a standard button box and those whose OK button is named
// "com_0". click() runs the handlers before it returns, so a caller can check at once whether the
// dialog closed or refused.
void clickOk(QDialog* dialog) {
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        buttons->button(QDialogButtonBox::Ok)->click();
    else
        dialog->findChild<QPushButton*>("com_0")->click();
}

} // namespace

// Qt Test runs initTestCase first and then the other slots, calling one with a _data partner once
// for each row. The tests build their own window or table, so none depends on what another left
// behind.
class TestItemPagesWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void addressInTheItemsToolTips();
    void addressesFollowEdits();
    void publishedAddressChangeWarnsAndUndoes();
    void noWarning_data();
    void noWarning();
    void laterChangeLeavesWarningWithoutUndo();
    void folderChangeWarnsOfEveryPublishedPage();
    void itemPagesTurnedOnIsOneUndoableStep();
    void itemPagesTurnedOffKeepsTheOtherSettings();
    void cancelledSettingsLeaveTheBoxOff();
    void itemPageFolderIsChecked_data();
    void itemPageFolderIsChecked();
    void itemsPerListPage_data();
    void itemsPerListPage();
};

void TestItemPagesWindow::initTestCase() {
    // Done once and ahead of all tests, because the first window is already created inside the
    // first of them.
    IsolateSettings();
}

void TestItemPagesWindow::addressInTheItemsToolTips() {
    ItemPagesWindow f;
    frmMain& window = f.open();
    // Settles which item is in which row. The row numbers used in the rest of the tests rest on
    // this order.
    QCOMPARE(gridRowIds(window), (QList<qint32>{BreadId, HoursId, RemarkId}));
    // The address belongs to the item and not to a value, so the type column and both value
    // columns give the same tip.
    for (const int column : {0, 1, 2})
        QCOMPARE(tipOf(window, 1, column), QStringLiteral("Item page: news/fresh-bread.html"));
    // Also shows that an address does not depend on publishing: this page is missing from the
    // publish memory and has its tip all the same.
    QCOMPARE(rowHeaderTipOf(window, 2), QStringLiteral("Item page: news/opening-hours.html"));
    // A note has no page of its own, and the header row is no item.
    QCOMPARE(tipOf(window, 3, 0), QString());
    QCOMPARE(rowHeaderTipOf(window, 3), QString());
    QCOMPARE(tipOf(window, 0, 1), QString());
    // Opening a file whose published page is still at its old address is no change, so nothing is
    // said.
    QVERIFY(notice(window)->isHidden());
}

void TestItemPagesWindow::addressesFollowEdits() {
    ItemPagesWindow f;
    frmMain& window = f.open();
    // The same name twice: the later item gets "-2".
    editCell(window, 2, 1, "Fresh   Bread!");
    // The name is lower-cased, the run of spaces becomes one hyphen and the "!" is dropped, which
    // gives "fresh-bread". The first item already has that name, so this one becomes
    // news/fresh-bread-2.html.
    QCOMPARE(tipOf(window, 2, 1), QStringLiteral("Item page: news/fresh-bread-2.html"));
    // Undo and redo change the table without any typing, so the addresses have to be worked out
    // again after them as well.
    window.mnuEditUndo->trigger();
    QCOMPARE(tipOf(window, 2, 1), QStringLiteral("Item page: news/opening-hours.html"));
    window.mnuEditRedo->trigger();
    QCOMPARE(tipOf(window, 2, 1), QStringLiteral("Item page: news/fresh-bread-2.html"));
}

void TestItemPagesWindow::publishedAddressChangeWarnsAndUndoes() {
    ItemPagesWindow f;
    frmMain& window = f.open();
    // Title names the page, so this moves it from fresh-bread.html to rye-bread.html. The old
    // address is in the publish memory, which makes it worth a warning.
    editCell(window, 1, 1, "Rye bread");
    // Makes sure the edit reached the table before the bar is judged.
    QCOMPARE(value(f.table, BreadId, TitleId), QStringLiteral("Rye bread"));
    AddressNoticeBar* bar = notice(window);
    QVERIFY(!bar->isHidden());
    // The item is called by its new title, while both addresses are given in full.
    QCOMPARE(bar->textLabel()->text(),
             QStringLiteral("The page of \"Rye bread\" moves from news/fresh-bread.html to "
                            "news/rye-bread.html. The old address was published: links to it "
                            "from elsewhere stop working when the site is published again."));
    // Over the grid, which gives up the room.
    QVERIFY(bar->geometry().bottom() < window.lv->geometry().top());
    QVERIFY(bar->undoButton()->isEnabled());
    // Said, not asked: nothing waits for an answer.
    QVERIFY(f.prompts.askedOfKind(ScriptedPrompts::Kind::Message).isEmpty());

    // The bar's button takes the step back on the window's own undo stack, which is why Redo in
    // the Edit menu can bring the change back below.
    bar->undoButton()->click();
    QCOMPARE(value(f.table, BreadId, TitleId), QStringLiteral("Fresh bread"));
    QVERIFY(bar->isHidden());
    QCOMPARE(tipOf(window, 1, 1), QStringLiteral("Item page: news/fresh-bread.html"));
    // Done again, it warns again.
    window.mnuEditRedo->trigger();
    QVERIFY(!bar->isHidden());
    // Undone from the Edit menu, the warning goes too.
    window.mnuEditUndo->trigger();
    QVERIFY(bar->isHidden());
}

// Each row is an edit that must be stored without a warning, and each fails a different condition:
// published before, naming the page, changing the address, having a page at all.
void TestItemPagesWindow::noWarning_data() {
    QTest::addColumn<QStringList>("published");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    const QStringList both{"index.html", "news/fresh-bread.html"};
    // Row 2 does move, from opening-hours.html to summer-hours.html, but its old address is not
    // among the published files.
    QTest::newRow("a page never published") << both << 2 << 1 << "Summer hours";
    // Column 2 is Body, and the page's name comes from Title, so the address stays as it is.
    QTest::newRow("a value that does not name the page") << both << 1 << 2 << "Baked at six.";
    // Case and doubled spaces are lost on the way to the file name: "FRESH  bread" gives
    // fresh-bread.html again.
    QTest::newRow("the same name written otherwise") << both << 1 << 1 << "FRESH  bread";
    // The same edit that warns in the test above. Only the empty list of published files makes the
    // difference.
    QTest::newRow("nothing published") << QStringList() << 1 << 1 << "Rye bread";
    QTest::newRow("an item without a page") << both << 3 << 2 << "Open on Monday.";
}

void TestItemPagesWindow::noWarning() {
    QFETCH(QStringList, published);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    ItemPagesWindow f;
    frmMain& window = f.open(published);
    // Counted so that the test can tell a stored edit from one that never happened. Without this,
    // a hidden bar would also pass if the typing had gone astray.
    const int steps = window.UndoStack->count();
    editCell(window, row, column, text);
    QCOMPARE(window.UndoStack->count(), steps + 1);
    QVERIFY(notice(window)->isHidden());
}

void TestItemPagesWindow::laterChangeLeavesWarningWithoutUndo() {
    ItemPagesWindow f;
    frmMain& window = f.open();
    editCell(window, 1, 1, "Rye bread");
    AddressNoticeBar* bar = notice(window);
    QVERIFY(!bar->isHidden());
    // An edit of another item's Body moves no page, but it is now the newest step on the undo
    // stack.
    editCell(window, 2, 2, "Eight to one.");
    // Still said, but Undo there would now take back the other change.
    QVERIFY(!bar->isHidden());
    // The button is enabled only while the address change is the step that undo would take back
    // next.
    QVERIFY(!bar->undoButton()->isEnabled());
    // click() on a disabled button does nothing, so the later text must still be there.
    bar->undoButton()->click();
    QCOMPARE(value(f.table, HoursId, BodyId), QStringLiteral("Eight to one."));
    // Undoing the later change makes the bar's Undo the right one again.
    window.mnuEditUndo->trigger();
    QVERIFY(bar->undoButton()->isEnabled());
    // Closing only dismisses the message. The new title stays stored.
    bar->closeButton()->click();
    QVERIFY(bar->isHidden());
    QCOMPARE(value(f.table, BreadId, TitleId), QStringLiteral("Rye bread"));
}

void TestItemPagesWindow::folderChangeWarnsOfEveryPublishedPage() {
    ItemPagesWindow f;
    // Both news pages count as published here, so that a single change of folder moves two of
    // them.
    frmMain& window = f.open({"news/fresh-bread.html", "news/opening-hours.html"});
    window.lb[0]->setCurrentRow(0); // News
    // A modal dialog blocks the call that opens it, so the callback is set up before the menu is
    // triggered. The inner dialog is prepared in the same way inside the outer callback.
    const auto ran = OnNextModal<frmProperties>(&window, [](frmProperties* dialog) {
        const auto settings = OnNextModal<frmItemPageSettings>(dialog, [](frmItemPageSettings* s) {
            QCOMPARE(s->txtFolder->text(), QStringLiteral("news"));
            s->txtFolder->setText("posts");
            clickOk(s);
        });
        dialog->cmdItemPageSettings->click();
        // True only if the callback ran. Without this check, a dialog that never appeared would
        // skip the checks inside it unnoticed.
        QVERIFY(*settings);
        QVERIFY(dialog->chkItemPages->isChecked());
        // The folder chosen in the inner dialog reaches the table through the OK of the properties
        // dialog.
        clickOk(dialog);
    });
    window.mnupItemTypeProp->trigger();
    QVERIFY(*ran);
    AddressNoticeBar* bar = notice(window);
    QVERIFY(!bar->isHidden());
    // For several pages the bar gives their number and spells out just the first move, with "..."
    // for the rest.
    QCOMPARE(bar->textLabel()->text(),
             QStringLiteral("The pages of 2 published items move to new addresses "
                            "(news/fresh-bread.html to posts/fresh-bread.html, ...): links to "
                            "their old addresses from elsewhere stop working when the site is "
                            "published again."));
    // Both moves come from one change of the type's settings, so one undo puts both pages back.
    bar->undoButton()->click();
    QCOMPARE(ItemPageSettingsOf(*f.table.find(NewsId)).folder, QStringLiteral("news"));
}

void TestItemPagesWindow::itemPagesTurnedOnIsOneUndoableStep() {
    ItemPagesWindow f;
    frmMain& window = f.open();
    window.lb[0]->setCurrentRow(1); // Note
    QCOMPARE(window.lb[0]->currentItem()->text(), QStringLiteral("Note"));
    // A copy of the raw settings, so that after undo the test can compare the stored entries
    // themselves and not just what is read out of them.
    const auto settingsBefore = f.table.find(NoteId)->Settings;
    const auto ran = OnNextModal<frmProperties>(&window, [](frmProperties* dialog) {
        QVERIFY(!dialog->chkItemPages->isChecked());
        // Turned on without a template, the box asks for one.
        const auto settings = OnNextModal<frmItemPageSettings>(dialog, [](frmItemPageSettings* s) {
            QCOMPARE(s->txtTemplate->text(), QString());
            // The first entry is the default and tells which attribute it falls on. Body is the
            // only attribute of Note, so it appears both there and as a choice of its own.
            QCOMPARE(comboNames(s->cboNameAttribute),
                     (QStringList{"(the first attribute: Body)", "Body"}));
            s->txtTemplate->setText("note-page.htm");
            // Chooses Body by name rather than the default entry, so the stored id is expected to
            // be BodyId.
            s->cboNameAttribute->setCurrentIndex(1);
            // The text typed is \notes\. It is stored as "notes", without the separators at its
            // ends.
            s->txtFolder->setText("\\notes\\");
            clickOk(s);
        });
        // click() returns only after the settings dialog it opens has been closed, so the state of
        // the box can be checked right after it.
        dialog->chkItemPages->click();
        QVERIFY(*settings);
        QVERIFY(dialog->chkItemPages->isChecked());
        clickOk(dialog);
    });
    window.mnupItemTypeProp->trigger();
    QVERIFY(*ran);
    ItemPageSettings expected;
    expected.templatePath = "note-page.htm";
    expected.nameAttributeId = BodyId;
    expected.folder = "notes";
    QCOMPARE(ItemPageSettingsOf(*f.table.find(NoteId)), expected);
    QCOMPARE(window.mnuEditUndo->text(), QStringLiteral("&Undo Item Type properties 'Note'"));
    // The name comes from the Body text: "Closed on Monday." loses its full stop and becomes
    // closed-on-monday.
    QCOMPARE(tipOf(window, 3, 0), QStringLiteral("Item page: notes/closed-on-monday.html"));

    // QUndoStack::count() includes steps that are undone, so undo and redo must leave this number
    // alone. A step pushed on the way would show up in the comparison below.
    const int steps = window.UndoStack->count();
    window.mnuEditUndo->trigger();
    QCOMPARE(ItemPageSettingsOf(*f.table.find(NoteId)), ItemPageSettings());
    // A single undo restores the settings exactly, which shows that template, attribute and folder
    // were stored as one step.
    QCOMPARE(f.table.find(NoteId)->Settings, settingsBefore);
    QCOMPARE(tipOf(window, 3, 0), QString());
    window.mnuEditRedo->trigger();
    QCOMPARE(ItemPageSettingsOf(*f.table.find(NoteId)), expected);
    QCOMPARE(window.UndoStack->count(), steps);

    // Saved and read again, the settings are the same.
    window.SaveCompilationFile();
    // Loaded into a table of its own, so that the comparison sees what is in the file and not what
    // the window still holds.
    StructureTable reread;
    QString error;
    QVERIFY2(LoadCompilation(reread, f.path, 1, nullptr, &error), qPrintable(error));
    QCOMPARE(ItemPageSettingsOf(*reread.find(NoteId)), expected);
}

void TestItemPagesWindow::itemPagesTurnedOffKeepsTheOtherSettings() {
    ItemPagesWindow f;
    frmMain& window = f.open();
    window.lb[0]->setCurrentRow(0); // News
    const auto ran = OnNextModal<frmProperties>(&window, [](frmProperties* dialog) {
        QVERIFY(dialog->chkItemPages->isChecked());
        // Turning the box off opens no dialog, so no callback is prepared for this click.
        dialog->chkItemPages->click();
        QVERIFY(!dialog->chkItemPages->isChecked());
        // The settings still show the template; their OK does not turn the pages on again.
        const auto settings = OnNextModal<frmItemPageSettings>(dialog, [](frmItemPageSettings* s) {
            QCOMPARE(s->txtTemplate->text(), QStringLiteral("news-item.htm"));
            QCOMPARE(s->cboNameAttribute->currentData().toInt(), TitleId);
            clickOk(s);
        });
        dialog->cmdItemPageSettings->click();
        QVERIFY(*settings);
        QVERIFY(!dialog->chkItemPages->isChecked());
        clickOk(dialog);
    });
    window.mnupItemTypeProp->trigger();
    QVERIFY(*ran);
    const ItemPageSettings stored = ItemPageSettingsOf(*f.table.find(NewsId));
    // The template is what turns item pages on. It is stored empty, while the attribute and folder
    // are kept for the next time the pages are turned on.
    QVERIFY(!stored.on());
    QCOMPARE(stored.templatePath, QString());
    QCOMPARE(stored.nameAttributeId, TitleId);
    QCOMPARE(stored.folder, QStringLiteral("news"));
    QCOMPARE(tipOf(window, 1, 0), QString());
    // Off, a published page is not moved but left: that is no address change.
    QVERIFY(notice(window)->isHidden());
}

void TestItemPagesWindow::cancelledSettingsLeaveTheBoxOff() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "Compilation");
    addSite(table);
    ScriptedPrompts prompts;
    // The dialog works on a plain table and scripted prompts, without a main window, so this test
    // needs no file and no publish memory.
    frmProperties dialog(table, prompts);
    const auto ran = OnNextModal<frmProperties>(&dialog, [](frmProperties* d) {
        const auto cancelled =
            OnNextModal<frmItemPageSettings>(d, [](frmItemPageSettings* s) { s->reject(); });
        d->chkItemPages->click();
        QVERIFY(*cancelled);
        QVERIFY(!d->chkItemPages->isChecked());
        // An empty template is no item pages either.
        const auto empty = OnNextModal<frmItemPageSettings>(d, [](frmItemPageSettings* s) {
            // Spaces alone count as no template, so the OK is accepted and the box still goes back
            // to off.
            s->txtTemplate->setText("   ");
            clickOk(s);
        });
        d->chkItemPages->click();
        QVERIFY(*empty);
        QVERIFY(!d->chkItemPages->isChecked());
        clickOk(d);
    });
    // Blocks until the dialog closes, so the callback that drives it has to be prepared before
    // this call.
    QVERIFY(dialog.OpenItemType(NoteId));
    QVERIFY(*ran);
    QVERIFY(!ItemPageSettingsOf(*table.find(NoteId)).on());
    // Nothing is left behind under the key either, not even an empty template.
    QVERIFY(!table.find(NoteId)->Settings.contains(SettingItemPageTemplate));
}

// For refused rows the "stored" column is not used: the test expects the folder "news" from
// addSite to remain.
void TestItemPagesWindow::itemPageFolderIsChecked_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "news"
                           << "news" << false;
    QTest::newRow("nested, slashes at the ends") << "/news/2024/"
                                                 << "news/2024" << false;
    QTest::newRow("backslashes") << "news\\2024"
                                 << "news/2024" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("up") << "../news"
                        << "" << true;
    // Steps down once and up twice, so it ends above the starting folder although it does not
    // begin with "..".
    QTest::newRow("up inside") << "news/../../x"
                               << "" << true;
    QTest::newRow("too long") << QString(201, u'n') << "" << true;
    QTest::newRow("not Western European") << QStringLiteral("новости") << "" << true;
}

void TestItemPagesWindow::itemPageFolderIsChecked() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "Compilation");
    addSite(table);
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    bool stayedOpen = false;
    const auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        const auto settings = OnNextModal<frmItemPageSettings>(d, [&](frmItemPageSettings* s) {
            s->txtFolder->setText(typed);
            clickOk(s);
            // Taken right after the OK, since a refusal shows itself by the dialog staying open.
            stayedOpen = s->isVisible();
            if (stayedOpen) {
                // The refusal puts the focus back on the field at fault. The cast gives both sides
                // the same type, which QCOMPARE needs.
                QCOMPARE(s->focusWidget(), static_cast<QWidget*>(s->txtFolder));
                // A refused dialog has to be closed here, or its modal loop would keep the click
                // that opened it from returning.
                s->reject();
            }
        });
        d->cmdItemPageSettings->click();
        QVERIFY(*settings);
        // The properties are confirmed in both cases, so a refused folder is shown to be discarded
        // even though the outer dialog was accepted.
        clickOk(d);
    });
    QVERIFY(dialog.OpenItemType(NewsId));
    QVERIFY(*ran);
    QCOMPARE(stayedOpen, refused);
    QCOMPARE(prompts.askedOfKind(ScriptedPrompts::Kind::Message).size(), refused ? 1 : 0);
    QCOMPARE(ItemPageSettingsOf(*table.find(NewsId)).folder,
             refused ? QStringLiteral("news") : stored);
}

void TestItemPagesWindow::itemsPerListPage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("refused");
    // The spaces around the number are ignored.
    QTest::newRow("five") << " 5 " << 5 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("zero") << "0" << 0 << false;
    // Together with the next row this marks the edge: 100000 is the last number accepted, 100001
    // the first refused.
    QTest::newRow("most") << "100000" << 100000 << false;
    QTest::newRow("more than most") << "100001" << 0 << true;
    QTest::newRow("negative") << "-1" << 0 << true;
    QTest::newRow("not a number") << "ten" << 0 << true;
    QTest::newRow("fraction") << "2.5" << 0 << true;
}

void TestItemPagesWindow::itemsPerListPage() {
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(bool, refused);
    ItemPagesWindow f;
    frmMain& window = f.open();
    const int steps = window.UndoStack->count();
    QString message;
    const auto ran = OnNextModal<frmProperties>(&window, [&](frmProperties* dialog) {
        // A page without the setting shows an empty field and not "0".
        QCOMPARE(dialog->txtItemsPerListPage->text(), QString());
        dialog->txtItemsPerListPage->setText(typed);
        clickOk(dialog);
        // Still visible means refused. The dialog must then be rejected, or the trigger below
        // would not return.
        if (dialog->isVisible()) {
            QCOMPARE(dialog->focusWidget(), static_cast<QWidget*>(dialog->txtItemsPerListPage));
            dialog->reject();
        }
    });
    window.mnuPageProp->trigger();
    QVERIFY(*ran);
    const auto messages = f.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(messages[0].text,
                 QStringLiteral("Items per list page must be a whole number from 0 to 100000 "
                                "(empty or 0: the page lists all its items)."));
    QCOMPARE(ItemsPerListPage(*f.table.find(HomeId)), stored);
    // Zero is the same as no setting, so the key is present only for a positive number.
    QCOMPARE(f.table.find(HomeId)->Settings.contains(SettingItemsPerListPage), stored > 0);
    // Typing nothing or "0" is accepted but changes nothing, so it adds no step. Only a positive
    // number does.
    QCOMPARE(window.UndoStack->count(), steps + (stored > 0 ? 1 : 0));
    // Where nothing was stored there is no step to undo, so the rest applies to accepted positive
    // numbers only.
    if (stored == 0)
        return;
    window.mnuEditUndo->trigger();
    QCOMPARE(ItemsPerListPage(*f.table.find(HomeId)), 0);
    window.mnuEditRedo->trigger();
    QCOMPARE(ItemsPerListPage(*f.table.find(HomeId)), stored);
    // The dialog shows the number stored.
    const auto again = OnNextModal<frmProperties>(&window, [&](frmProperties* dialog) {
        // The number is shown in its plain form: what was typed as " 5 " comes back as "5".
        QCOMPARE(dialog->txtItemsPerListPage->text(), QString::number(stored));
        dialog->reject();
    });
    window.mnuPageProp->trigger();
    QVERIFY(*again);
}

// The class is declared in a source file, so the code moc generates for it has to be included at
// the end of this same file.
QTEST_MAIN(TestItemPagesWindow)
#include "tst_item_pages_window.moc"
