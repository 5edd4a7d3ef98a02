// The value box's tools in the window: formatting commands (menu, tool bar and keys), pictures
// brought into the site, and find and replace across values as one undo step.
#include "frmFindReplace.h"
#include "html_highlighter.h"
#include "item_grid_widget.h"
#include "main_window_fixture.h"
#include "spell_checker.h"
#include "table_builder.h"
#include "value_editor_panel.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Fixed ids let the tests name records directly instead of searching for them. SiteId hangs under
// record 1, which addSite does not create itself.
constexpr qint32 SiteId = 2, HomeId = 3, TitleId = 4, TextId = 5, EntryId = 6, FirstId = 7,
                 SecondId = 8, OtherPageId = 9, OtherTitleId = 10, OtherTypeId = 11,
                 OtherItemId = 12;

// A site whose static files are in staticFolder; its page Home goes to news/index.html.
void addSite(StructureTable& table, const QString& staticFolder) {
    // Each record is added after its parent, and its fields are set through findForEdit only once
    // it exists. Home gets two attributes and two items, About gets one of each.
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    table.findForEdit(SiteId)->Template = staticFolder;
    addWithId(table, HomeId, StructKind::Page, SiteId, "Home");
    table.findForEdit(HomeId)->FtpTarget = "news/index.html";
    addWithId(table, TitleId, StructKind::Attribute, HomeId, "Title");
    addWithId(table, TextId, StructKind::Attribute, HomeId, "Text");
    table.findForEdit(TitleId)->Tag = "title";
    table.findForEdit(TextId)->Tag = "text";
    addItemType(table, EntryId, HomeId, {TitleId, TextId}, "Entry");
    // The three items share the text "555 0101" on purpose. SecondId also holds "555 0102", a near
    // match that a replace must leave alone, and OtherItemId sits on another page, so only a
    // search wider than Home reaches it.
    addItem(table, FirstId, HomeId, EntryId, {"Bakery", "Call 555 0101"}, "New Item0");
    addItem(table, SecondId, HomeId, EntryId, {"Harbour", "Call 555 0101 or 555 0102"},
            "New Item1");
    addWithId(table, OtherPageId, StructKind::Page, SiteId, "About");
    addWithId(table, OtherTitleId, StructKind::Attribute, OtherPageId, "Title");
    table.findForEdit(OtherTitleId)->Tag = "title";
    addItemType(table, OtherTypeId, OtherPageId, {OtherTitleId}, "Entry");
    addItem(table, OtherItemId, OtherPageId, OtherTypeId, {"555 0101 all day"}, "New Item2");
    // Three items were added above, New Item0 to New Item2, so the counter is set to agree with
    // them.
    table.counters.Items = 3;
}

// "a [big] deal": the selection in brackets; "ab|c": the cursor at the bar.
void setMarked(QPlainTextEdit* box, QString marked) {
    // A separate cursor on the same document; moving it changes nothing in the box until
    // setTextCursor hands it over.
    QTextCursor cursor(box->document());
    // The text must hold either one bar or a pair of brackets. With a bar, start and end are equal
    // and the result is a plain cursor.
    const qsizetype bar = marked.indexOf(u'|');
    qsizetype start = bar, end = bar;
    if (bar >= 0) {
        marked.remove(bar, 1);
    } else {
        start = marked.indexOf(u'[');
        marked.remove(start, 1);
        // Searched after the opening bracket is gone, so the index already counts in the final
        // text. For "a [big] deal" start is 2, the text becomes "a big] deal" and end is 5, which
        // selects "big".
        end = marked.indexOf(u']');
        marked.remove(end, 1);
    }
    // Replaces the old text as an ordinary edit, so it lands on the box's undo stack; setPlainText
    // would reset that history.
    box->selectAll();
    box->insertPlainText(marked);
    cursor.setPosition(int(start));
    // KeepAnchor leaves the anchor at start and moves only the position, which makes the
    // selection.
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

// The reverse of setMarked: writes the box's cursor or selection back into its text, so one string
// comparison checks both the text and where the cursor ended up.
QString marked(const QPlainTextEdit* box) {
    QString text = box->toPlainText();
    const QTextCursor cursor = box->textCursor();
    if (!cursor.hasSelection())
        return text.insert(cursor.position(), u'|');
    // The closing bracket goes in first. Inserting at the start first would shift the end by one
    // and put the closing bracket a character too early.
    text.insert(cursor.selectionEnd(), u']');
    return text.insert(cursor.selectionStart(), u'[');
}

// Reads the stored value from the window's table, not what the box shows, so an edit appears here
// only after it has been stored.
QString value(const frmMain& window, qint32 item, qint32 attribute) {
    QString text;
    window.table().GetItemValue(item, attribute, text);
    return text;
}

} // namespace

// Drives the real window through its actions, keys and grid, then checks the box, the table and
// the disk. Each test gets a fresh temporary folder and window from init, fills the window with
// openHome and, where the box is needed, makes it writable with editFirstText.
class TestValueEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formattingCommands_data();
    void formattingCommands();
    void commandsNeedACellBeingEdited();
    void linkAsksForTheAddress();
    void pictureFromOutsideTheSiteIsCopiedIn();
    void pictureNeedsAStaticFolderFirst();
    void findAndReplaceIsOneUndoStep();
    void misspelledWordsAreUnderlined();

private:
    frmMain& openHome(const QString& staticFolder);
    frmMain& openHome() { return openHome(dir_->filePath("static")); }
    // Edits the Text value of the first item.
    void editFirstText(frmMain& window);

    // Declared before the fixture, so that the folder outlives the window even when the members
    // are destroyed without cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestValueEditor::initTestCase() {
    IsolateSettings();
}

// Qt Test runs this before every test function and every data row, so no row sees the settings,
// files or undo steps of the one before.
void TestValueEditor::init() {
    ClearSettings();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(dir_->path()).mkpath("static"));
    fixture_ = std::make_unique<MainWindowFixture>();
}

void TestValueEditor::cleanup() {
    // The window goes first, because its table refers to the static folder inside the directory
    // that is deleted next.
    fixture_.reset();
    dir_.reset();
}

// Shows the window, then fills its table behind its back, so the lists must be refreshed before an
// entry can be selected. An empty staticFolder gives a site that has none yet.
frmMain& TestValueEditor::openHome(const QString& staticFolder) {
    frmMain& window = fixture_->show();
    addSite(fixture_->table, staticFolder);
    // Filling the table is set-up and not a user's change; the tests for unsaved changes start
    // from here.
    window.Modified = false;
    window.RefreshAll();
    window.SelectListEntry(window.lb[2], 0);
    return window;
}

void TestValueEditor::editFirstText(frmMain& window) {
    // Row 1, column 2 is the Text value of the first item. The box follows the current cell and
    // can be written in only while that cell holds an editable value.
    window.lv->setCurrentCell(1, 2);
    QVERIFY(!window.tb->isReadOnly());
}

void TestValueEditor::formattingCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // An empty sequence marks the rows that trigger the action by its object name; the others send
    // their keys to the box.
    const QKeySequence menu;
    QTest::newRow("bold, menu") << "mnuFormatBold" << menu << "Call [555] 0101"
                                << "Call <strong>[555]</strong> 0101";
    QTest::newRow("bold, Ctrl+B in the box")
        << "mnuFormatBold" << QKeySequence(Qt::CTRL | Qt::Key_B) << "Call|"
        << "Call<strong>|</strong>";
    QTest::newRow("italic, Ctrl+E")
        << "mnuFormatItalic" << QKeySequence(Qt::CTRL | Qt::Key_E) << "[Call]"
        << "<em>[Call]</em>";
    QTest::newRow("paragraph") << "mnuFormatParagraph" << menu << "[Call 555]"
                               << "<p>[Call 555]</p>";
    // QPlainTextEdit has its own meaning for Shift+Return, a line separator, so this row also
    // shows that the command takes precedence over it.
    QTest::newRow("line break, Shift+Return")
        << "mnuFormatLineBreak" << QKeySequence(Qt::SHIFT | Qt::Key_Return) << "Call|555"
        << "Call<br>|555";
    // Each selected line becomes an item, and the selection grows to cover the whole list, tags
    // included.
    QTest::newRow("bulleted list") << "mnuFormatBulletList" << menu << "[one\ntwo]"
                                   << "[<ul>\n<li>one</li>\n<li>two</li>\n</ul>]";
    // Without a selection the list gets one empty item with the cursor inside it, ready for
    // typing.
    QTest::newRow("numbered list, cursor") << "mnuFormatNumberedList" << menu << "x|"
                                           << "x<ol>\n<li>|</li>\n</ol>";
    QTest::newRow("remove formatting")
        << "mnuFormatRemove" << menu << "[<p><strong>Call</strong> 555</p>]"
        << "[Call 555]";
    QTest::newRow("tool bar button") << "mnuFormatBoldTool" << menu << "[555]"
                                     << "<strong>[555]</strong>";
}

// Each command edits the box as one step of its own undo; leaving the cell stores the value as
// one step of the window's, which Undo takes back whole.
void TestValueEditor::formattingCommands() {
    QFETCH(QString, command);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, before);
    QFETCH(QString, after);
    frmMain& window = openHome();
    editFirstText(window);
    setMarked(window.tb, before);
    const QString typed = window.tb->toPlainText();
    // Drops the step that setMarked made, leaving the command as the only thing the undo below can
    // take back.
    window.tb->document()->clearUndoRedoStacks();

    if (keys.isEmpty()) {
        auto* action = window.findChild<QAction*>(command);
        QVERIFY(action);
        action->trigger();
    } else {
        window.activateWindow();
        // Shortcuts are delivered only to the active window, so the keys must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.tb->setFocus();
        QTest::keySequence(window.tb, keys);
    }
    QCOMPARE(marked(window.tb), after);

    window.tb->undo();
    QCOMPARE(window.tb->toPlainText(), typed);
    window.tb->redo();
    // Moving to another cell ends the edit and stores the value. The redo before it is needed, or
    // the unformatted text would be stored.
    window.lv->setCurrentCell(2, 1);
    QString stored = after;
    // The marks exist only in the test's notation, and stored values break lines with CR LF where
    // the box has a bare line feed: "<ul>\n<li>" is stored as "<ul>\r\n<li>".
    stored.remove(u'[').remove(u']').remove(u'|').replace("\n", "\r\n");
    QCOMPARE(value(window, FirstId, TextId), stored);
    window.mnuEditUndo->trigger();
    // The value goes back to what addSite stored, not to the text that setMarked put in the box.
    QCOMPARE(value(window, FirstId, TextId), QStringLiteral("Call 555 0101"));
}

void TestValueEditor::commandsNeedACellBeingEdited() {
    frmMain& window = openHome();
    // Column 0 holds no editable value, so the box is read-only and the command must change
    // neither the text nor the unsaved state.
    window.lv->setCurrentCell(1, 0);
    QVERIFY(window.tb->isReadOnly());
    const QString shown = window.tb->toPlainText();
    window.findChild<QAction*>("mnuFormatBold")->trigger();
    QCOMPARE(window.tb->toPlainText(), shown);
    QVERIFY(!window.HasUnsavedChanges());
    // The Format menu stands between Item and View, its tools above the box.
    const QList<QAction*> bar = window.menuBar()->actions();
    QCOMPARE(bar.indexOf(window.mnuFormat->menuAction()),
             bar.indexOf(window.mnuItem->menuAction()) + 1);
    QToolBar* tools = window.valueEditor().toolBar();
    QCOMPARE(tools->parentWidget(), window.tb);
    QVERIFY(tools->isVisibleTo(window.tb));
}

void TestValueEditor::linkAsksForTheAddress() {
    frmMain& window = openHome();
    editFirstText(window);
    QStringList asked;
    window.valueEditor().askText = [&](const QString&, const QString& label, const QString&) {
        asked << label;
        // The address contains an ampersand and quotes, which must be escaped inside the href
        // attribute; a raw quote would end it early.
        return std::optional<QString>(QStringLiteral("https://example.org/?a=1&b=\"2\""));
    };
    setMarked(window.tb, "see [our shop]");
    window.findChild<QAction*>("mnuFormatLink")->trigger();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(window.tb->toPlainText(),
             QStringLiteral("see <a href=\"https://example.org/?a=1&amp;b=&quot;2&quot;\">our "
                            "shop</a>"));
    // Cancelled: nothing changes.
    window.valueEditor().askText = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>();
    };
    const QString before = window.tb->toPlainText();
    window.findChild<QAction*>("mnuFormatLink")->trigger();
    QCOMPARE(window.tb->toPlainText(), before);
}

void TestValueEditor::pictureFromOutsideTheSiteIsCopiedIn() {
    frmMain& window = openHome();
    editFirstText(window);
    const QString picture = dir_->filePath("boat.png");
    // Width and height differ, so swapping them in the tag would be noticed.
    QImage image(7, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(picture));
    window.valueEditor().askText = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("Our \"Molly\" boat"));
    };
    setMarked(window.tb, "Call|");
    // Queued before the action runs, since the action asks for the file while it is being
    // triggered.
    fixture_->prompts.queueOpen(picture);
    window.findChild<QAction*>("mnuFormatImage")->trigger();

    const QString copy = dir_->filePath("static/images/boat.png");
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(QImage(copy).size(), QSize(7, 3));
    // The page goes to news/, so the picture is one folder up.
    QCOMPARE(window.tb->toPlainText(),
             QStringLiteral("Call<img src=\"../images/boat.png\" alt=\"Our &quot;Molly&quot; "
                            "boat\" width=\"7\" height=\"3\">"));

    // A different picture of the same name: No keeps both, under a new name.
    QImage other(2, 2, QImage::Format_RGB32);
    other.fill(Qt::red);
    const QString second = dir_->filePath("elsewhere/boat.png");
    QVERIFY(QDir(dir_->path()).mkpath("elsewhere"));
    QVERIFY(other.save(second));
    fixture_->prompts.queueMessage(Prompts::Answer::No);
    window.tb->clear();
    QVERIFY(window.valueEditor().insertPicture(second));
    QCOMPARE(QImage(copy).size(), QSize(7, 3));
    QVERIFY(QFileInfo::exists(dir_->filePath("static/images/boat-2.png")));
    QVERIFY(window.tb->toPlainText().contains("src=\"../images/boat-2.png\""));
}

void TestValueEditor::pictureNeedsAStaticFolderFirst() {
    frmMain& window = openHome(QString());
    editFirstText(window);
    const QString picture = dir_->filePath("dot.png");
    QImage image(1, 1, QImage::Format_RGB32);
    QVERIFY(image.save(picture));
    window.valueEditor().askText = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("dot"));
    };
    // Giving up on the folder inserts nothing and changes nothing.
    window.valueEditor().askFolder = [](const QString&, const QString&) { return QString(); };
    QVERIFY(!window.valueEditor().insertPicture(picture));
    QVERIFY(window.table().find(SiteId)->Template.isEmpty());

    const QString folder = dir_->filePath("static");
    window.valueEditor().askFolder = [&](const QString&, const QString&) { return folder; };
    QVERIFY(window.valueEditor().insertPicture(picture));
    // The stored path may use the platform's separators, so it is converted before being compared
    // with Qt's forward slashes.
    QCOMPARE(QDir::fromNativeSeparators(window.table().find(SiteId)->Template), folder);
    QVERIFY(QFileInfo::exists(folder + "/images/dot.png"));
}

void TestValueEditor::findAndReplaceIsOneUndoStep() {
    frmMain& window = openHome();
    window.lv->setCurrentCell(1, 1);
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_H));
    frmFindReplace* replace = window.findReplaceWindow();
    // Falls back to the menu action when the key press did not open the window.
    if (!replace) {
        window.mnuEditReplace->trigger();
        replace = window.findReplaceWindow();
    }
    QVERIFY(replace);
    QVERIFY(replace->isVisible());
    replace->txtFind->setText("555 0101");
    replace->txtReplace->setText("555 0199");
    // Widens the search from the current page to the whole site, which brings in the item on
    // About.
    replace->optSite->setChecked(true);
    QVERIFY(replace->ReplaceAll());

    QCOMPARE(value(window, FirstId, TextId), QStringLiteral("Call 555 0199"));
    QCOMPARE(value(window, SecondId, TextId), QStringLiteral("Call 555 0199 or 555 0102"));
    QString other;
    window.table().GetItemValue(OtherItemId, OtherTitleId, other);
    QCOMPARE(other, QStringLiteral("555 0199 all day"));
    // The grid shows the new values at once.
    QCOMPARE(window.lv->cellText(1, 2), QStringLiteral("Call 555 0199"));
    QVERIFY(window.HasUnsavedChanges());

    window.mnuEditUndo->trigger();
    QCOMPARE(value(window, FirstId, TextId), QStringLiteral("Call 555 0101"));
    QCOMPARE(value(window, SecondId, TextId), QStringLiteral("Call 555 0101 or 555 0102"));
    window.table().GetItemValue(OtherItemId, OtherTitleId, other);
    QCOMPARE(other, QStringLiteral("555 0101 all day"));
    QCOMPARE(window.lv->cellText(1, 2), QStringLiteral("Call 555 0101"));
    // Undoing the single step restores all three values and also takes back the unsaved mark.
    QVERIFY(!window.HasUnsavedChanges());
}

void TestValueEditor::misspelledWordsAreUnderlined() {
    frmMain& window = openHome();
    ValueEditorPanel& panel = window.valueEditor();
    QVERIFY(panel.spelling().loadLanguage("en_ZZ", QStringLiteral(VELLARO_TEST_DATA "/spelling")));
    panel.highlighter()->setSpellChecker(&panel.spelling());
    editFirstText(window);
    window.tb->setPlainText("<p>news qwzx</p>");
    // Runs the highlighter at once, so the formats can be read on the next line.
    panel.highlighter()->rehighlight();
    // A syntax highlighter keeps its formats in the block's layout and not in the document's
    // character formats, so they are read from there.
    const QList<QTextLayout::FormatRange> formats =
        window.tb->document()->firstBlock().layout()->formats();
    bool underlined = false, tagUnderlined = false;
    for (const QTextLayout::FormatRange& range : formats) {
        if (range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline)
            continue;
        // In "<p>news qwzx</p>" the tag takes positions 0 to 2, "news" 3 to 6 and the space 7, so
        // the unknown word starts at 8 and is 4 long. An underline starting below 3 would lie in
        // the tag.
        underlined = underlined || (range.start == 8 && range.length == 4);
        tagUnderlined = tagUnderlined || range.start < 3;
    }
    QVERIFY(underlined);
    QVERIFY(!tagUnderlined);
}

QTEST_MAIN(TestValueEditor)
#include "tst_value_editor.moc"
