// The everyday editing tools in the window: duplicate, sort, import, copy and paste of cells,
// the filter box, recent compilations and Exit, Check page and the live "Page" tab.
#include "compilation_file.h"
#include "file_bytes.h"
#include "frmCheckPage.h"
#include "frmImportItems.h"
#include "frmSortItems.h"
#include "html_view.h"
#include "item_grid_controller.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "modal_dialog_driver.h"
#include "structure_commands.h"
#include "tab_strip.h"
#include "table_builder.h"
#include "unencodable_texts.h"
#include "value_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

// The macro has to stand outside any namespace, which is why the type is written with its full
// name.
Q_DECLARE_METATYPE(vellaro::Prompts::Answer)

namespace {

// Id 1 is the parent of the site, so the fixed ids begin at 2. Tests that add records of their own
// use 20, 40 and 41 to keep clear of these.
constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, DateId = 5, EntryId = 6, FirstId = 7,
                 SecondId = 8, ThirdId = 9;

// Home: attributes Title ("title") and Date ("date"), the type Entry with both, and three
// items. Templates live in dir.
void addHome(StructureTable& table, const QString& dir) {
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    table.findForEdit(HomeId)->Template = dir + "/page.htm";
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    addWithId(table, DateId, StructKind::Attribute, HomeId, "Date");
    // The tags have to match the marker names in the item.htm that init writes. That is how the
    // values find their place on the page, and how the page check can tell a used attribute from
    // an unused one.
    table.findForEdit(TitleId)->Tag = "title";
    table.findForEdit(DateId)->Tag = "date";
    addItemType(table, EntryId, HomeId, {TitleId, DateId}, "Entry");
    table.findForEdit(EntryId)->Template = dir + "/item.htm";
    addItem(table, FirstId, HomeId, EntryId, {"Apples", "3 May"}, "New Item0");
    addItem(table, SecondId, HomeId, EntryId, {"Pears", "12 January"}, "New Item1");
    addItem(table, ThirdId, HomeId, EntryId, {"Plums", "28 Feb"}, "New Item2");
    // The items were put in without the commands, so the counter is moved past their names by
    // hand. The next item is then New Item3, which the tests for duplicate and paste expect.
    table.counters.Items = 3;
}

// Reads a column from row 1 on, leaving out the header. Rows hidden by the filter are included;
// shownTitles is the one that skips them.
QStringList column(const frmMain& window, int c) {
    QStringList texts;
    for (int row = 1; row < window.lv->rowCount(); ++row)
        texts.append(window.lv->cellText(row, c));
    return texts;
}

QStringList shownTitles(const frmMain& window) {
    QStringList texts;
    for (int row = 1; row < window.lv->rowCount(); ++row)
        if (!window.lv->isRowHidden(row))
            texts.append(window.lv->cellText(row, 1));
    return texts;
}

// A change the command made is unsaved work, and one Undo takes all of it back.
void undoRestoresTheHomePage(frmMain& window) {
    // A failed check in here returns from this helper only and the calling test goes on, so
    // callers use it at or near their end.
    QVERIFY(window.HasUnsavedChanges());
    QVERIFY(window.Modified);
    window.mnuEditUndo->trigger();
    QCOMPARE(column(window, 1), QStringList({"Apples", "Pears", "Plums"}));
    QCOMPARE(column(window, 2), QStringList({"3 May", "12 January", "28 Feb"}));
    // The unsaved state goes away with the single undo, so the command must have recorded its work
    // as one step, however many cells or items it touched.
    QVERIFY(!window.HasUnsavedChanges());
}

} // namespace

// The tests share the members below, which init builds anew each time. A test that needs the Home
// page calls openHome first, then works through the window's menus, grid and dialogs.
class TestEverydayEditing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void duplicateItem();
    void sortItems();
    void importShowsThePlanFirst();
    void importRefusesABadFile();
    void importPreviewChoices();
    void unencodableTextIsSettledBeforeItEntersTheTable_data();
    void unencodableTextIsSettledBeforeItEntersTheTable();
    void pasteAndCopyCells();
    void filterShowsMatchingRowsAndEditsThem();
    void recentCompilationsAndExit();
    void checkPageSelectsThePlace();
    void pageTabFollowsChanges();

private:
    frmMain& openHome();
    // Valid once init has made the folder, so it must not be called from initTestCase.
    QString path(const QString& name) const { return dir_->filePath(name); }

    // The fixture is declared last and so is destroyed first: the window is gone before the
    // folders with its templates are removed.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTemporaryDir> temp_;
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestEverydayEditing::initTestCase() {
    IsolateSettings();
}

void TestEverydayEditing::init() {
    ClearSettings();
    // Assigning a new folder deletes the one from the previous test along with the files in it,
    // since QTemporaryDir removes itself.
    dir_ = std::make_unique<QTemporaryDir>();
    temp_ = std::make_unique<QTemporaryDir>();
    // Points temporary files at a folder of the test's own, and does so before the window exists.
    // pageTabFollowsChanges looks into that folder at its end to see that nothing was left there.
    qputenv("TMPDIR", temp_->path().toLocal8Bit());
    // The page template has a single marker and the item template one for each attribute tag, so
    // the text expected from an item is short: its title, a space and its date inside a paragraph.
    WriteFixture(path("page.htm"), "<html><body>\r\n<!--VLRO:BODY-->\r\n</body></html>\r\n");
    WriteFixture(path("item.htm"), "<p><!--VLRO:title--> <!--VLRO:date--></p>\r\n");
    fixture_ = std::make_unique<MainWindowFixture>();
}

void TestEverydayEditing::cleanup() {
    // The window is closed while TMPDIR still points to the test's folder, so whatever it does on
    // closing stays in there.
    fixture_.reset();
    qunsetenv("TMPDIR");
}

frmMain& TestEverydayEditing::openHome() {
    frmMain& window = fixture_->show();
    // The records go into the table directly, after the window is shown. The refresh makes them
    // visible, and selecting the first page brings Home's items into the grid.
    addHome(fixture_->table, dir_->path());
    window.Modified = false;
    window.RefreshAll();
    window.SelectListEntry(window.lb[2], 0);
    return window;
}

void TestEverydayEditing::duplicateItem() {
    frmMain& window = openHome();
    // Row 2 is Pears. Its copy goes directly below, into row 3, and becomes the current row.
    window.lv->setCurrentCell(2, 2);
    window.mnuItemDuplicate->trigger();
    QCOMPARE(column(window, 1), QStringList({"Apples", "Pears", "Pears", "Plums"}));
    QCOMPARE(window.lv->currentRow(), 3);
    // The id list leaves out the header, so index 2 is grid row 3, the copy.
    const qint32 copy = gridRowIds(window).at(2);
    QCOMPARE(window.table().find(copy)->Name, QStringLiteral("New Item3"));
    undoRestoresTheHomePage(window);
}

void TestEverydayEditing::sortItems() {
    frmMain& window = openHome();
    // Dates as the feeds read them, with years, so the order does not hang on today's date; and
    // an intro of a type without a date between the first and second item.
    StructureTable& table = fixture_->table;
    // Index 1 is Date, the second attribute of the type. The three spellings differ on purpose,
    // and sorting has to read them as dates.
    table.findForEdit(FirstId)->Values[1] = QStringLiteral("3 May 2026");
    table.findForEdit(SecondId)->Values[1] = QStringLiteral("12.01.2026");
    table.findForEdit(ThirdId)->Values[1] = QStringLiteral("28 Feb 2026");
    addItemType(table, 40, HomeId, {TitleId}, "Intro");
    addItem(table, 41, HomeId, 40, {"Welcome"}, "New Item3");
    // Welcome was just added at the end of the table; this moves it to the place where Second
    // stands, which pushes Second and Third back. The window knows nothing of these direct
    // changes, hence the refresh after it.
    table.MoveLastTo(table.FindRecord(SecondId));
    window.RefreshAll();
    window.SelectListEntry(window.lb[2], 0);
    QCOMPARE(column(window, 1), QStringList({"Apples", "Welcome", "Pears", "Plums"}));

    // The cell serves two checks: column 2 makes Date the attribute offered first, and row 1 makes
    // Apples the item that must still be current after sorting.
    window.lv->setCurrentCell(1, 2);
    auto ran = OnNextModal<frmSortItems>(this, [](frmSortItems* dialog) {
        // The current column's attribute is offered first.
        QCOMPARE(dialog->cboAttribute->currentText(), QStringLiteral("Date"));
        dialog->optDescending->setChecked(true);
        dialog->accept();
    });
    window.mnuItemSort->trigger();
    QVERIFY(*ran);
    // The intro keeps its row; the dated items take the others.
    QCOMPARE(column(window, 1), QStringList({"Apples", "Welcome", "Plums", "Pears"}));
    QCOMPARE(window.statusPanelText(2), QStringLiteral("Sorted by \"Date\" by date."));
    // The item that was current stays current.
    QCOMPARE(window.GridRowId(window.lv->currentRow()), FirstId);
    QVERIFY(window.HasUnsavedChanges());
    // The shared undo helper does not fit here, because this test has changed the dates and added
    // an item of its own.
    window.mnuEditUndo->trigger();
    QCOMPARE(column(window, 1), QStringList({"Apples", "Welcome", "Pears", "Plums"}));
}

void TestEverydayEditing::importShowsThePlanFirst() {
    frmMain& window = openHome();
    // The quoted field holds a comma and must stay one field. The byte E4 followed by a plain
    // letter is not valid UTF-8, so the file has to be read in a single-byte encoding to give the
    // ä expected in the preview.
    WriteFixture(path("items.csv"), "Date,Title,Price\r\n\"1 Jun\",\"Figs, dried\",3\r\n"
                                    "2 Jun,K\xE4se,4\r\n");
    // The answer to the file chooser has to be waiting before the menu command asks for a file.
    fixture_->prompts.queueOpen(path("items.csv"));
    auto ran = OnNextModal<frmImportItems>(this, [&](frmImportItems* dialog) {
        QCOMPARE(dialog->cboItemType->currentText(), QStringLiteral("Entry"));
        QVERIFY(dialog->cmdOk->isEnabled());
        // Columns are matched by name and not by position: Date comes first in the file but second
        // in the type. Price matches no attribute and is left out, which does not stop the import.
        QCOMPARE(dialog->columnChooser(0)->currentText(), QStringLiteral("→ Date"));
        QCOMPARE(dialog->columnChooser(2)->currentText(), QStringLiteral("(not imported)"));
        QCOMPARE(dialog->tblPreview->item(2, 1)->text(), QString::fromUtf8("Käse"));
        // Nothing has changed while the dialog shows the plan.
        QCOMPARE(window.table().ListChildren(StructKind::Item, HomeId).ids.size(), 3);
        dialog->cmdOk->click();
    });
    window.mnuItemImport->trigger();
    QVERIFY(*ran);
    QCOMPARE(fixture_->prompts.askedOfKind(ScriptedPrompts::Kind::Open).size(), 1);
    QCOMPARE(column(window, 1),
             QStringList({"Apples", "Pears", "Plums", "Figs, dried", QString::fromUtf8("Käse")}));
    // The new items follow the existing ones, and their dates landed in the Date column although
    // the file has its columns the other way round.
    QCOMPARE(column(window, 2), QStringList({"3 May", "12 January", "28 Feb", "1 Jun", "2 Jun"}));
    undoRestoresTheHomePage(window);
}

void TestEverydayEditing::importRefusesABadFile() {
    frmMain& window = openHome();
    // The header has two fields and the third line has three. The row before it is well formed,
    // yet nothing of the file is imported.
    WriteFixture(path("bad.csv"), "Title,Date\r\nA,1\r\nB,2,3\r\n");
    auto ran = OnNextModal<frmImportItems>(this, [](frmImportItems* dialog) {
        QVERIFY(!dialog->cmdOk->isEnabled());
        QCOMPARE(dialog->lblSummary->text(),
                 QStringLiteral("Line 3: the row has 3 fields, the first row 2. The file was "
                                "read with a comma as the separator."));
        dialog->reject();
    });
    // Goes in with the path directly, so no file chooser is involved and no answer needs to be
    // queued.
    window.commands().importItemsFrom(path("bad.csv"));
    QVERIFY(*ran);
    QCOMPARE(column(window, 1), QStringList({"Apples", "Pears", "Plums"}));
    QVERIFY(!window.Modified);
}

// A semicolon file as a European spreadsheet writes it: detected; the separator, the first row
// and each column's attribute can be changed in the preview before anything is imported.
void TestEverydayEditing::importPreviewChoices() {
    frmMain& window = openHome();
    WriteFixture(path("items.csv"), "Date;Title\r\n1 Jun;Figs\r\n");
    auto ran = OnNextModal<frmImportItems>(this, [&](frmImportItems* dialog) {
        QVERIFY(dialog->cmdOk->isEnabled());
        QVERIFY2(dialog->lblSummary->text().startsWith(QStringLiteral("1 row will become a new "
                                                                      "item")),
                 qPrintable(dialog->lblSummary->text()));
        QVERIFY(dialog->lblSummary->text().contains(QStringLiteral("a semicolon")));
        QVERIFY(!dialog->lblSummary->text().contains(QStringLiteral("imported")));
        QCOMPARE(dialog->columnChooser(1)->currentText(), QStringLiteral("→ Title"));
        // Read with a comma, the file is one column that names nothing.
        dialog->cboSeparator->setCurrentIndex(dialog->cboSeparator->findData(QStringLiteral(",")));
        // With no column going to an attribute there is nothing to import, so OK is disabled until
        // the separator is put back.
        QVERIFY(!dialog->cmdOk->isEnabled());
        QVERIFY2(dialog->lblSummary->text().contains(QStringLiteral("a comma as the separator")),
                 qPrintable(dialog->lblSummary->text()));
        dialog->cboSeparator->setCurrentIndex(dialog->cboSeparator->findData(QStringLiteral(";")));
        // The first row as data: two rows; the columns go to the type's attributes in order,
        // and the user sends the second column to no attribute.
        dialog->chkFirstRowIsData->setChecked(true);
        // The former header line now counts as data: Date;Title and 1 Jun;Figs make two rows.
        QVERIFY(
            dialog->lblSummary->text().startsWith(QStringLiteral("2 rows will become new items")));
        // Entry 0 of the chooser is the one for no attribute. The check after it waits for the
        // text, running the event loop meanwhile, because the choice may not show at once.
        dialog->columnChooser(1)->setCurrentIndex(0);
        QTRY_COMPARE(dialog->columnChooser(1)->currentText(), QStringLiteral("(not imported)"));
        QVERIFY(dialog->cmdOk->isEnabled());
        dialog->cmdOk->click();
    });
    window.commands().importItemsFrom(path("items.csv"));
    QVERIFY(*ran);
    // Three items were there and two came in, the former header line among them.
    QCOMPARE(window.table().ListChildren(StructKind::Item, HomeId).ids.size(), 5);
    QVERIFY2(window.statusPanelText(2) == QStringLiteral("2 items imported"),
             qPrintable(window.statusPanelText(2)));
}

void TestEverydayEditing::unencodableTextIsSettledBeforeItEntersTheTable_data() {
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("stored");
    // Two ways in and three answers give six rows, so paste and import are held to the same
    // question and the same outcomes.
    for (const bool paste : {true, false}) {
        const char* how = paste ? "paste" : "import";
        // Kept as characters: the file holds them as references, the window shows them.
        QTest::addRow("%s, references", how)
            << paste << QStringLiteral("Store as character references")
            << QStringLiteral("\u03B1\u03B2 caf\u00e9");
        // Only the two Greek letters become question marks; the é can be encoded and stays.
        QTest::addRow("%s, question marks", how)
            << paste << QStringLiteral("Replace with ?") << QStringLiteral("?? caf\u00e9");
        // An empty expected text means that nothing may be stored; the test branches on that
        // further down.
        QTest::addRow("%s, cancelled", how) << paste << QStringLiteral("Cancel") << QString();
    }
}

void TestEverydayEditing::unencodableTextIsSettledBeforeItEntersTheTable() {
    QFETCH(bool, paste);
    QFETCH(QString, choice);
    QFETCH(QString, stored);
    frmMain& window = openHome();
    const QString greek = QStringLiteral("\u03B1\u03B2 caf\u00e9");
    fixture_->prompts.queueChoice(choice);
    if (paste) {
        window.lv->setCurrentCell(2, 1);
        // The line end closes the one pasted row and does not start a second, so no item is added.
        window.grid().pasteCells(greek + QStringLiteral("\r\n"));
    } else {
        // The file itself is UTF-8 and can hold the Greek letters. The question is about storing
        // them in the compilation, not about reading them.
        WriteFixture(path("greek.csv"), "Title\r\n" + greek.toUtf8() + "\r\n");
        auto ran = OnNextModal<frmImportItems>(
            this, [](frmImportItems* dialog) { dialog->cmdOk->click(); });
        window.commands().importItemsFrom(path("greek.csv"));
        QVERIFY(*ran);
    }
    const auto asked = fixture_->prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().choices,
             QStringList({"Store as character references", "Replace with ?", "Cancel"}));
    QVERIFY2(asked.first().text.contains(QStringLiteral("HTML character references")),
             qPrintable(asked.first().text));
    // Both ways end in the same check of the Title column: a paste replaces Pears in row 2, while
    // an import adds a fourth item at the end.
    QStringList titles = column(window, 1);
    if (stored.isEmpty()) {
        QCOMPARE(titles, QStringList({"Apples", "Pears", "Plums"}));
        return;
    }
    if (paste)
        QCOMPARE(titles, QStringList({"Apples", stored, "Plums"}));
    else
        QCOMPARE(titles, QStringList({"Apples", "Pears", "Plums", stored}));
    // What was chosen is not asked again when the compilation is saved.
    QCOMPARE(window.document().referencesAccepted, choice.startsWith(QStringLiteral("Store")));
}

void TestEverydayEditing::pasteAndCopyCells() {
    frmMain& window = openHome();
    // The key sequences below go to the focused grid of an active window, so the test waits for
    // that first.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.lv->setFocus();
    window.lv->setCurrentCell(2, 1);
    // Three rows pasted at row 2: Kiwis and the quoted text replace Pears and Plums, and Limes has
    // no row left and becomes a new item. The quotes keep the line break inside one cell, and it
    // is stored as a carriage return and a line feed.
    QApplication::clipboard()->setText("Kiwis\t1 Jul\r\n\"Two\nlines\"\t2 Jul\r\nLimes\t3 Jul\r\n");
    QTest::keySequence(window.lv, QKeySequence::Paste);
    QCOMPARE(column(window, 1), QStringList({"Apples", "Kiwis", "Two\r\nlines", "Limes"}));
    QCOMPARE(column(window, 2), QStringList({"3 May", "1 Jul", "2 Jul", "3 Jul"}));
    // Index 3 is grid row 4, the item the paste added. Its id is kept so that the end of the test
    // can see that undo removed the record too.
    const qint32 added = gridRowIds(window).at(3);
    QCOMPARE(window.table().find(added)->TypeId, EntryId);
    QCOMPARE(window.table().find(added)->Name, QStringLiteral("New Item3"));
    QVERIFY(window.HasUnsavedChanges());

    window.lv->setCurrentCell(1, 1);
    // The range is given as top, left, bottom, right, so it covers two rows by two columns. The
    // copied text has a tab between cells and a line feed after each row, the last one included.
    window.lv->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
    QTest::keySequence(window.lv, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Apples\t3 May\nKiwis\t1 Jul\n"));
    undoRestoresTheHomePage(window);
    QVERIFY(!window.table().find(added));
}

void TestEverydayEditing::filterShowsMatchingRowsAndEditsThem() {
    frmMain& window = openHome();
    // Typed in capitals to show that the filter ignores case.
    QTest::keyClicks(window.txtFilter, "PL");
    // "Apples" and "Plums" hold "pl"; "Pears" does not.
    QCOMPARE(shownTitles(window), QStringList({"Apples", "Plums"}));
    // Hidden rows keep their numbers, so Plums is still row 3 although it is the second row to be
    // seen.
    window.lv->setCurrentCell(3, 1);
    window.tb->setPlainText("Greengages");
    // Leaving the cell stores the typed text in the table; the check after it reads the table and
    // not the grid.
    window.lv->setCurrentCell(1, 1);
    QString value;
    window.table().GetItemValue(ThirdId, TitleId, value);
    QCOMPARE(value, QStringLiteral("Greengages"));
    // The refill after a command keeps the filter.
    window.mnuItemDuplicate->trigger();
    // Duplicating refilled the grid, and the filter was applied to the new values: Greengages does
    // not hold "pl" and is hidden, while the copy of Apples is shown.
    QCOMPARE(shownTitles(window), QStringList({"Apples", "Apples"}));
    window.txtFilter->clear();
    QCOMPARE(shownTitles(window), QStringList({"Apples", "Apples", "Pears", "Greengages"}));
}

void TestEverydayEditing::recentCompilationsAndExit() {
    frmMain& window = openHome();
    // Nine files for a list of eight. The newest stands first, so the entries run from c8 down to
    // c1 and c0 has dropped out.
    for (int k = 0; k < 9; ++k) {
        StructureTable table;
        // The root record is the one thing these files hold, with id 1 and parent 0.
        addWithId(table, 1, StructKind::Compilation, 0, "C");
        QString error;
        QVERIFY(SaveCompilation(table, path(QStringLiteral("c%1.vl").arg(k)), nullptr, &error));
        QVERIFY(window.OpenCompilationFile(path(QStringLiteral("c%1.vl").arg(k))));
    }
    QCOMPARE(window.mnuFileRecent.size(), 8);
    QCOMPARE(window.mnuFileRecent.first()->text(),
             QStringLiteral("&1 ") + QDir::toNativeSeparators(path("c8.vl")));
    QCOMPARE(window.mnuFileRecent.last()->text(),
             QStringLiteral("&8 ") + QDir::toNativeSeparators(path("c1.vl")));
    // Kept in the settings for the next start.
    QCOMPARE(SettingsStore().value("Recent/File1").toString(), path("c8.vl"));
    // The entries are c8, c7, c6, c5 and so on, so index 3 opens c5. Opening it moves c5 to the
    // front of the list.
    window.mnuFileRecent.at(3)->trigger();
    QCOMPARE(window.CompilationPath, path("c5.vl"));
    QCOMPARE(window.mnuFileRecent.first()->text(),
             QStringLiteral("&1 ") + QDir::toNativeSeparators(path("c5.vl")));

    QCOMPARE(window.mnuFileExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Adding a site gives the window unsaved changes, without which Exit would have nothing to ask
    // about.
    window.mnuSiteAdd->trigger();
    QVERIFY(window.HasUnsavedChanges());
    // Counted beforehand, so that questions asked earlier in the test do not matter.
    const qsizetype askedBefore = fixture_->prompts.asked.size();
    fixture_->prompts.queueMessage(Prompts::Answer::No);
    window.mnuFileExit->trigger();
    QVERIFY(window.isVisible());
    // Asked once, not once by Exit and again by the closing window.
    QCOMPARE(fixture_->prompts.asked.size(), askedBefore + 1);
    QCOMPARE(fixture_->prompts.asked.last().text,
             QStringLiteral("You changes will be lost! Do you really want to do it?"));
    fixture_->prompts.queueMessage(Prompts::Answer::Yes);
    window.mnuFileExit->trigger();
    QVERIFY(!window.isVisible());
}

void TestEverydayEditing::checkPageSelectsThePlace() {
    frmMain& window = openHome();
    addWithId(window.table(), 20, StructKind::Attribute, HomeId, "Unused");
    // No marker in item.htm has this name, which gives the first finding. The marker stored as the
    // title of Plums gives the second.
    window.table().findForEdit(20)->Tag = "nowhere";
    window.table().findForEdit(ThirdId)->Values[0] = "<!--VLRO:x-->";
    window.FillAttributeList();
    window.mnuPageCheck->trigger();
    // The menu command has returned and the window is still visible, so it is not modal. The
    // pointer stays in use below, since a second check fills the same window again.
    auto* check = window.findChild<frmCheckPage*>("frmCheckPage");
    QVERIFY(check && check->isVisible());
    QCOMPARE(check->lstFindings->count(), 2);
    QCOMPARE(check->lblSummary->text(),
             QStringLiteral("2 findings; double-click one to go to its place."));
    // The item is named by its row, as the grid shows it, not by its internal name.
    QCOMPARE(check->lstFindings->item(1)->text(),
             QStringLiteral("The value of Title in row 3 (\"28 Feb\") holds a marker."));
    QCOMPARE(check->lstFindings->item(0)->text(),
             QStringLiteral("The tag nowhere of the attribute Unused is used by no item template "
                            "of its item types."));
    // Goes to the attribute's place: the tab with the attribute list comes to the front and the
    // attribute is selected there.
    check->SelectEntry(0);
    QCOMPARE(window.TabBlock[0]->selectedTab(), 2);
    QVERIFY(window.lb[1]->isVisible());
    QCOMPARE(window.SelectedAttributeId(), 20);
    // Goes to the cell with the marker, which also loads that value into the value box. The next
    // step relies on this when it types over it.
    check->SelectEntry(1);
    QCOMPARE(window.GridRowId(window.lv->currentRow()), ThirdId);
    QCOMPARE(window.GridColumnId(window.lv->currentColumn()), TitleId);

    // One finding is one, not "1 findings".
    // Typed over the marker in the value box, which holds the value being edited.
    window.tb->setPlainText(QStringLiteral("Plums"));
    // The new text is still in the value box and no other cell was entered, so the check has to
    // take the pending value into account to arrive at one finding.
    window.mnuPageCheck->trigger();
    QCOMPARE(check->lstFindings->count(), 1);
    QCOMPARE(check->lblSummary->text(),
             QStringLiteral("1 finding; double-click one to go to its place."));
}

void TestEverydayEditing::pageTabFollowsChanges() {
    frmMain& window = openHome();
    // The view does not exist until the tab is opened for the first time, so code using pageView()
    // has to expect null.
    QVERIFY(!window.pageView());
    window.TabBlock[1]->selectTab(3);
    // Selecting the tab on the strip and telling the window about it are two calls here, and the
    // test makes both at each change of tab.
    window.TabBlock_Click(1);
    QVERIFY(window.pageView() && window.pageView()->isVisible());
    QVERIFY(!window.tb->isVisible());
    QVERIFY(window.PageViewText().contains("<p>Apples 3 May</p>"));

    // A stored value.
    window.lv->setCurrentCell(1, 1);
    window.tb->setPlainText("Cherries");
    // Entering another cell stores Cherries. The page follows a moment later, so the check waits
    // for it and does not read the text at once.
    window.lv->setCurrentCell(2, 1);
    QTRY_VERIFY(window.PageViewText().contains("<p>Cherries 3 May</p>"));
    // A deleted item.
    window.lv->setCurrentCell(2, 1);
    // Row 2 is Pears, made current just before; the delete command works on the current row.
    window.mnuItemDel->trigger();
    QTRY_VERIFY(!window.PageViewText().contains("Pears"));
    // Undone, the item is back on the page.
    window.mnuEditUndo->trigger();
    QTRY_VERIFY(window.PageViewText().contains("<p>Pears 12 January</p>"));
    // A value typed and not yet stored is shown when the page is shown again.
    window.TabBlock[1]->selectTab(0);
    window.TabBlock_Click(1);
    window.lv->setCurrentCell(2, 1);
    // No other cell is entered after this, so showing the page tab again is what has to bring the
    // typed text onto the page.
    window.tb->setPlainText("Quinces");
    window.TabBlock[1]->selectTab(3);
    window.TabBlock_Click(1);
    QTRY_VERIFY(window.PageViewText().contains("<p>Quinces 12 January</p>"));
    // Takes back one step only: Cherries, stored earlier, is still expected on the page below.
    window.mnuEditUndo->trigger();
    // The template changed on disk.
    WriteFixture(path("item.htm"), "<li><!--VLRO:title--></li>\r\n");
    // Nothing in the window was touched, so the page can change only if the template file is
    // noticed on disk. That may take longer than the default wait of five seconds, hence ten.
    QTRY_VERIFY_WITH_TIMEOUT(window.PageViewText().contains("<li>Cherries</li>"), 10000);
    // Built in memory: no temporary file is left.
    QCOMPARE(QDir(temp_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// As the class with Q_OBJECT is defined in this .cpp, the .moc include has to follow it.
QTEST_MAIN(TestEverydayEditing)
#include "tst_everyday_editing.moc"
