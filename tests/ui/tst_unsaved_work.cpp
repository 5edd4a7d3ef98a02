// Work is never dropped without a question: closing the window and File > Open ask about unsaved
// changes, and a value still being typed survives whatever refills the grid.
#include "compilation_file.h"
#include "main_window_fixture.h"
#include "main_window_views.h"
#include "table_builder.h"
#include "value_editor.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

using Answer = Prompts::Answer;
using Kind = ScriptedPrompts::Kind;

namespace {

// Site A with the pages Home and News, site B with the page Away. Home has the attributes
// Title and Body and one item of type Entry.
constexpr qint32 SiteA = 2, HomeId = 3, TitleId = 4, BodyId = 5, EntryId = 6, FirstId = 7,
                 NewsId = 8, SiteB = 9, AwayId = 10, SecondId = 11;

// Record 1 must already be in the table, since both sites take it as their parent; the callers add
// it first. Each parent goes in before its children. The fixed Ids 2 to 11 let a test name any
// record by constant, also after the table has been through a file.
void addSites(StructureTable& table) {
    addWithId(table, SiteA, StructKind::Site, 1, "A");
    addWithId(table, HomeId, StructKind::Page, SiteA, "Home");
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    addWithId(table, BodyId, StructKind::Attribute, HomeId, "Body");
    // The type lists Title and then Body, and the values of an item follow the same order: for
    // First, "t1" is the Title and "b1" the Body.
    addItemType(table, EntryId, HomeId, {TitleId, BodyId}, "Entry");
    addItem(table, FirstId, HomeId, EntryId, {"t1", "b1"}, "First");
    // Keypad minus moves First below it.
    addItem(table, SecondId, HomeId, EntryId, {"t2", "b2"}, "Second");
    // News comes after Home under site A, and the tests count on that order: row 0 is Home, row 1
    // is News.
    addWithId(table, NewsId, StructKind::Page, SiteA, "News");
    addWithId(table, SiteB, StructKind::Site, 1, "B");
    addWithId(table, AwayId, StructKind::Page, SiteB, "Away");
}

// Reads the table and not what the window displays, so a match proves that a typed text was really
// stored.
QString valueOf(StructureTable& table, qint32 item, qint32 attribute) {
    QString value;
    table.GetItemValue(item, attribute, value);
    return value;
}

// Compared letter for letter with the question the window asks, so the two must be changed
// together.
const QString QuestionText =
    QStringLiteral("You changes will be lost! Do you really want to do it?");

} // namespace

// Each data row starts from a file freshly written by init() and builds its own MainWindowFixture,
// so nothing carries over from one row to the next.
class TestUnsavedWork : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the settings are already isolated when init() clears
    // them.
    void initTestCase() { IsolateSettings(); }
    void init();

    void closeAsksOnlyAboutUnsavedChanges_data();
    void closeAsksOnlyAboutUnsavedChanges();
    void openAsksBeforeTheDialog_data();
    void openAsksBeforeTheDialog();
    void pendingEditKeptWhenTheGridRefills_data();
    void pendingEditKeptWhenTheGridRefills();
    void pendingEditNeverReachesTheNextCompilation();

private:
    // The two sites written to a file and opened, as a user would start.
    frmMain& openSites(MainWindowFixture& fixture);
    // Written anew by init() for each row. The tests open it but save elsewhere, to saved.vl.
    QString path_;
    // Giving it a new folder in init() destroys the previous one, which removes that folder with
    // its files.
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test calls this before each data row, and skips the row if a check in here fails.
void TestUnsavedWork::init() {
    ClearSettings();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(QStringLiteral("sites.vl"));
    // Local on purpose: the window gets its records from the file alone, so what a test later
    // finds in window.table() has passed through saving and opening.
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "Sites");
    addSites(table);
    QString error;
    QVERIFY2(SaveCompilation(table, path_, nullptr, &error), qPrintable(error));
}

// The returned window belongs to the fixture and must not be used after it. A failed open only
// warns, because QVERIFY contains a plain return, which a function returning a reference cannot
// have; the test's own comparisons then fail.
frmMain& TestUnsavedWork::openSites(MainWindowFixture& fixture) {
    frmMain& window = fixture.show();
    if (!window.OpenCompilationFile(path_))
        qWarning("cannot open %s", qPrintable(path_));
    return window;
}

// "before" names the steps taken ahead of the close. "answer" is an int rather than an Answer so
// that -1 can stand for no question. Yes gives up the changes and closes; No keeps the window
// open.
void TestUnsavedWork::closeAsksOnlyAboutUnsavedChanges_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("answer"); // -1: no question expected
    QTest::addColumn<bool>("closes");

    QTest::newRow("untouched new compilation") << "new" << -1 << true;
    QTest::newRow("opened file, untouched") << "open" << -1 << true;
    QTest::newRow("added a site, answered No") << "add" << int(Answer::No) << false;
    QTest::newRow("added a site, answered Yes") << "add" << int(Answer::Yes) << true;
    QTest::newRow("added a site and saved") << "add+save" << -1 << true;
    QTest::newRow("value typed, not yet stored, No") << "type" << int(Answer::No) << false;
    // The counterpart of the typing rows: entering a cell and leaving it again, with no key
    // pressed, must not count as a change.
    QTest::newRow("cell passed through without typing") << "pass" << -1 << true;
    QTest::newRow("page properties confirmed, No") << "rename" << int(Answer::No) << false;
}

// Brings the window into the state named by "before", closes it, and then checks the question, the
// visibility, the settings and the kept work. Only "new" starts without a file.
void TestUnsavedWork::closeAsksOnlyAboutUnsavedChanges() {
    QFETCH(QString, before);
    QFETCH(int, answer);
    QFETCH(bool, closes);

    MainWindowFixture fixture;
    frmMain& window = before == QLatin1String("new") ? fixture.show() : openSites(fixture);
    // A prefix test, so it takes in "add" as well as "add+save".
    if (before.startsWith(QLatin1String("add")))
        window.mnuSiteAdd->trigger();
    if (before == QLatin1String("add+save")) {
        // Queued before the trigger, because the save dialog takes its answer while the action
        // runs.
        fixture.prompts.queueSave(dir_->filePath(QStringLiteral("saved.vl")));
        window.mnuFileSaveAs->trigger();
    }
    if (before == QLatin1String("type") || before == QLatin1String("pass")) {
        // Cell (1, 1) is the Title of First: item rows start at 1, not 0.
        window.lv->setCurrentCell(1, 1);
        if (before == QLatin1String("type")) {
            QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
            QTest::keyClicks(window.tb, "typed");
        } else
            window.lv->setCurrentCell(1, 2);
    }
    if (before == QLatin1String("rename")) {
        // What OK in the properties dialog does to the window: one recorded change.
        window.document().record([&] {
            window.table().findForEdit(HomeId)->Name = QStringLiteral("Start");
            window.Modified = true;
            return QStringLiteral("Page properties");
        });
    }
    // Taken after the preparation, so that the Save As prompt of "add+save" is left out and only
    // prompts of the close itself are looked at.
    const qsizetype askedBefore = fixture.prompts.asked.size();
    // Also taken after the preparation: in the "add" rows the new site is part of the list, and
    // must still be there after No.
    const QList<qint32> sitesBefore = comboIds(window.cb);
    if (answer >= 0)
        fixture.prompts.queueMessage(static_cast<Answer>(answer));
    // A mark to recognise later. A close that goes through overwrites it with the window's own
    // width; one that was called off leaves "1234" in place.
    StoreSetting(QStringLiteral("MainWidth"), QStringLiteral("1234"));

    // QWidget::close() returns false when the window refuses the close, which is what No must
    // bring about.
    QCOMPARE(window.close(), closes);

    const QList<ScriptedPrompts::Asked> asked = fixture.prompts.asked.mid(askedBefore);
    if (answer < 0) {
        QVERIFY(asked.isEmpty());
    } else {
        // Exactly one question, also for a value still being typed: storing it and then finding
        // the compilation changed must not ask twice.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("Changes confirmation"));
        QCOMPARE(asked.first().text, QuestionText);
        QCOMPARE(asked.first().buttons, Prompts::Buttons::YesNo);
    }
    QCOMPARE(window.isVisible(), !closes);
    // A close that was called off writes no settings; a close that happens does.
    QCOMPARE(StoredSetting(QStringLiteral("MainWidth")) == QLatin1String("1234"), !closes);
    if (!closes) {
        // Everything is still there, the typed text included.
        QCOMPARE(comboIds(window.cb), sitesBefore);
        // After No the typed text is expected in both places: stored in the table and still shown
        // to the user.
        if (before == QLatin1String("type")) {
            QCOMPARE(valueOf(window.table(), FirstId, TitleId), QStringLiteral("typed"));
            QCOMPARE(window.tb->toPlainText(), QStringLiteral("typed"));
        }
    }
}

void TestUnsavedWork::openAsksBeforeTheDialog_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("dialogShown");

    QTest::newRow("untouched new compilation") << false << -1 << true;
    QTest::newRow("changes, answered No") << true << int(Answer::No) << false;
    QTest::newRow("changes, answered Yes") << true << int(Answer::Yes) << true;
}

// The question about changes has to come before the file dialog, so after No the dialog must not
// appear at all.
void TestUnsavedWork::openAsksBeforeTheDialog() {
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, dialogShown);

    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    if (changed)
        window.mnuSiteAdd->trigger();
    if (answer >= 0)
        fixture.prompts.queueMessage(static_cast<Answer>(answer));
    // Queued in the No row too, where it must stay unused; the count of Open prompts below tells
    // whether a dialog appeared.
    fixture.prompts.queueOpen(path_);

    window.mnuFileOpen->trigger();

    QCOMPARE(fixture.prompts.askedOfKind(Kind::Message).size(), answer >= 0 ? 1 : 0);
    QCOMPARE(fixture.prompts.askedOfKind(Kind::Open).size(), dialogShown ? 1 : 0);
    if (dialogShown) {
        QCOMPARE(window.CompilationPath, path_);
        QCOMPARE(comboNames(window.cb), QStringList({"A", "B"}));
        // What was just opened has nothing unsaved: closing asks nothing.
        QVERIFY(!window.HasUnsavedChanges());
        QVERIFY(window.close());
        // The same number as before the close, so closing has added no question to the one asked
        // on opening.
        QCOMPARE(fixture.prompts.askedOfKind(Kind::Message).size(), answer >= 0 ? 1 : 0);
    } else {
        // The added site, with the name the action gave it, is still the only one, and no path has
        // been taken over from the queued file.
        QCOMPARE(comboNames(window.cb), QStringList({"New Site0"}));
        QVERIFY(window.CompilationPath.isEmpty());
    }
}

// Each row is one way to make the grid fill again while an edit is pending. A new row needs a
// branch of its own in the test below; without one nothing would refill the grid.
void TestUnsavedWork::pendingEditKeptWhenTheGridRefills_data() {
    QTest::addColumn<QString>("refill");
    QTest::newRow("another page chosen") << "page";
    QTest::newRow("another site chosen") << "site";
    QTest::newRow("page list left without a choice") << "deselect";
    QTest::newRow("Add Item type") << "add type";
    QTest::newRow("Add Item to Page") << "add item";
    QTest::newRow("Delete Attribute of another column") << "delete attribute";
    QTest::newRow("keypad minus") << "keypad";
    QTest::newRow("page list refilled") << "refill pages";
}

// Types into the Title of First without leaving the cell, refills the grid in the way the row
// names, and then follows the text into the table, the edit box and the grid.
void TestUnsavedWork::pendingEditKeptWhenTheGridRefills() {
    QFETCH(QString, refill);
    MainWindowFixture fixture;
    frmMain& window = openSites(fixture);
    // Home has to be the page on show, or cell (1, 1) would not be the Title of First.
    QCOMPARE(window.SelectedPageId(), HomeId);
    window.lv->setCurrentCell(1, 1);
    QTest::keyClick(window.tb, Qt::Key_A, Qt::ControlModifier); // chosen to type over
    QTest::keyClicks(window.tb, "kept");
    // A tag that is not empty marks a pending edit. Checked here so that the empty tag expected
    // after the refill means something.
    QVERIFY(!EditorTag(window.tb).isEmpty());

    if (refill == QLatin1String("page")) {
        window.lb[2]->setCurrentRow(1);
        QCOMPARE(window.SelectedPageId(), NewsId);
    } else if (refill == QLatin1String("site")) {
        // Site B has Away as its only page, and choosing the site is expected to choose that page
        // with it.
        window.cb->setCurrentIndex(1);
        QCOMPARE(window.SelectedPageId(), AwayId);
    } else if (refill == QLatin1String("deselect")) {
        window.lb[2]->clearSelection();
        QCOMPARE(window.SelectedPageId(), 0);
    } else if (refill == QLatin1String("add type")) {
        window.lb[0]->setCurrentRow(0);
        window.mnupItemTypeAdd->trigger();
    } else if (refill == QLatin1String("add item")) {
        window.lb[0]->setCurrentRow(0);
        window.mnupItemTypeItemAdd->trigger();
    } else if (refill == QLatin1String("delete attribute")) {
        // Body is the column next to the one being edited. The check that follows matters:
        // deleting Title instead would take the typed value away with its attribute.
        window.lb[1]->setCurrentRow(1);
        QCOMPARE(window.SelectedAttributeId(), BodyId);
        window.mnupAttributeDel->trigger();
    } else if (refill == QLatin1String("keypad")) {
        window.lv->setFocus();
        QTest::keyClick(window.lv, Qt::Key_Minus, Qt::KeypadModifier);
    } else if (refill == QLatin1String("refill pages")) {
        window.FillPageList();
    }

    // Stored as entering another cell would store it, and no longer pending. A new item and a
    // moved one are entered afresh: the box then shows what the table holds for that cell.
    QCOMPARE(valueOf(window.table(), FirstId, TitleId), QStringLiteral("kept"));
    const QString tag = EditorTag(window.tb);
    if (refill == QLatin1String("add item") || refill == QLatin1String("keypad")) {
        const int row = window.lv->currentRow();
        const int column = window.lv->currentColumn();
        // The tag is the item's Id, a comma and the attribute's Id; for the Title of First it
        // would be "7,4".
        QCOMPARE(
            tag,
            QStringLiteral("%1,%2").arg(window.GridRowId(row)).arg(window.GridColumnId(column)));
        QCOMPARE(EditorValue(window.tb),
                 valueOf(window.table(), window.GridRowId(row), window.GridColumnId(column)));
        // After keypad minus the current row has followed First to its new place. A new item must
        // be current in row 1, which pushes First down.
        QCOMPARE(window.GridRowId(row),
                 refill == QLatin1String("keypad") ? FirstId : window.GridRowId(1));
    } else {
        QVERIFY(tag.isEmpty());
    }
    QVERIFY(window.HasUnsavedChanges());
    QVERIFY(window.Modified);
    // Coming back shows it.
    window.cb->setCurrentIndex(0);
    // Chosen explicitly, since several of the refills have left another page, or none, selected.
    window.lb[2]->setCurrentRow(0);
    QCOMPARE(window.SelectedPageId(), HomeId);
    // Shown in the row of the item it belongs to.
    const int row = static_cast<int>(gridRowIds(window).indexOf(FirstId)) + 1;
    // An item missing from the grid gives index -1 and so row 0, which this check stops. After
    // keypad minus First is in row 2, not 1.
    QVERIFY(row >= 1);
    QCOMPARE(window.lv->cellText(row, 1), QStringLiteral("kept"));
}

// A pending edit is known by its Ids alone, such as 7 and 4. Stored after the table had been
// exchanged, it would land in a record of the new file, so it has to be dropped or stored before
// that.
void TestUnsavedWork::pendingEditNeverReachesTheNextCompilation() {
    // The other file has records with the very Ids of the edit.
    const QString other = dir_->filePath(QStringLiteral("other.vl"));
    {
        StructureTable table;
        addWithId(table, 1, StructKind::Compilation, 0, "Other");
        addSites(table);
        table.findForEdit(FirstId)->Values = QStringList({"other title", "other body"});
        QString error;
        QVERIFY2(SaveCompilation(table, other, nullptr, &error), qPrintable(error));
    }
    MainWindowFixture fixture;
    frmMain& window = openSites(fixture);
    window.lv->setCurrentCell(1, 1);
    QTest::keyClicks(window.tb, "typed here");
    // Yes answers the question about changes, the path answers the dialog after it. Both must be
    // waiting before the trigger, which goes through the two prompts before it returns.
    fixture.prompts.queueMessage(Answer::Yes);
    fixture.prompts.queueOpen(other);
    window.mnuFileOpen->trigger();

    QCOMPARE(window.CompilationPath, other);
    QCOMPARE(valueOf(window.table(), FirstId, TitleId), QStringLiteral("other title"));
    QVERIFY(EditorTag(window.tb).isEmpty());
    QVERIFY(!window.HasUnsavedChanges());

    // The same for a new compilation started over a pending edit.
    window.lv->setCurrentCell(1, 1);
    QTest::keyClicks(window.tb, "typed again");
    fixture.prompts.queueMessage(Answer::Yes);
    window.mnuFileNew->trigger();
    // One record is the compilation itself: no site, page or item is left over.
    QCOMPARE(window.table().StructureCount(), 1);
    QVERIFY(EditorTag(window.tb).isEmpty());
    QVERIFY(window.tb->toPlainText().isEmpty());
    QVERIFY(!window.HasUnsavedChanges());
}

// The moc file included next holds the meta-object code of the class. As the class is declared in
// this .cpp, the program would not link without it.
QTEST_MAIN(TestUnsavedWork)
#include "tst_unsaved_work.moc"
