// The formatting commands and the spelling menu on a real value box: each command with a
// selection and without, one Ctrl+Z taking a command back whole, suggestions replacing the
// word, and "Add to dictionary" kept in the personal list.
#include "html_highlighter.h"
#include "spell_checker.h"
#include "spelling_menu.h"
#include "value_box_commands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;

namespace {

// Each test fills a QPlainTextEdit, places the cursor or a selection, runs one command and then
// checks the text, the new selection and the cursor. Undo is called on the box itself, so a
// command that made several undo steps would be caught. The spelling test adds actions to a menu
// and triggers them, and ends with a second SpellChecker reading the personal list that the first
// one wrote.
const QString Dictionaries = QStringLiteral(VELLARO_TEST_DATA "/spelling");

// An anchor behind position gives a backwards selection, and equal values give a bare cursor. The
// cursor is a copy, so it has to be set on the box again to count.
void select(QPlainTextEdit& box, int anchor, int position) {
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

// Separators become "--", so that one list comparison covers their place as well as the actions'
// order.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

} // namespace

class TestValueBoxCommands : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void linkAndImage();
    void spellingMenu();
};

// The cursor column is the position after the command. For bold on "two" it is 4 + 8 for
// "<strong>" + 3 = 15, the end of the word that stays selected.
void TestValueBoxCommands::commands_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("cursor");

    // The box holds "one two\nthree".
    QTest::newRow("bold on a selection")
        << int(HtmlFormat::Bold) << 4 << 7 << "one <strong>two</strong>\nthree"
        << "two" << 15;
    // The selection was made from 3 back to 0, yet the cursor ends at 7, behind "one": the new
    // selection runs forwards.
    QTest::newRow("italic, selected backwards")
        << int(HtmlFormat::Italic) << 3 << 0 << "<em>one</em> two\nthree"
        << "one" << 7;
    // With nothing selected the cursor goes between the two tags, 3 + 8 = 11, ready for typing.
    QTest::newRow("bold without a selection")
        << int(HtmlFormat::Bold) << 3 << 3 << "one<strong></strong> two\nthree"
        << "" << 11;
    QTest::newRow("paragraph without a selection")
        << int(HtmlFormat::Paragraph) << 0 << 0 << "<p></p>one two\nthree"
        << "" << 3;
    QTest::newRow("line break") << int(HtmlFormat::LineBreak) << 7 << 7 << "one two<br>\nthree"
                                << "" << 11;
    // Here the whole list stays selected, its tags included. selectedText() gives line breaks as
    // U+2029, so the expected selection differs from the expected text.
    QTest::newRow("list of the selected lines")
        << int(HtmlFormat::BulletList) << 0 << 13 << "<ul>\n<li>one two</li>\n<li>three</li>\n</ul>"
        << "<ul>\u2029<li>one two</li>\u2029<li>three</li>\u2029</ul>" << 42;
    // The cursor lands inside the empty item: 13 + 5 for "<ol>" and its break + 4 for "<li>" = 22.
    QTest::newRow("numbered list without a selection")
        << int(HtmlFormat::NumberedList) << 13 << 13 << "one two\nthree<ol>\n<li></li>\n</ol>"
        << "" << 22;
    QTest::newRow("remove formatting without a selection changes nothing")
        << int(HtmlFormat::RemoveFormatting) << 2 << 2 << "one two\nthree"
        << "" << 2;
}

void TestValueBoxCommands::commands() {
    QFETCH(int, format);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, after);
    QFETCH(QString, selected);
    QFETCH(int, cursor);
    QPlainTextEdit box;
    box.setPlainText("one two\nthree");
    select(box, anchor, position);
    FormatSelection(box, HtmlFormat(format));
    QCOMPARE(box.toPlainText(), after);
    QCOMPARE(box.textCursor().selectedText(), selected);
    QCOMPARE(box.textCursor().position(), cursor);
    // One undo of the box takes the whole command back.
    if (after != QStringLiteral("one two\nthree")) {
        // An opening and a closing tag inserted as separate undo steps would leave one of them
        // behind here.
        box.undo();
        QCOMPARE(box.toPlainText(), QStringLiteral("one two\nthree"));
    }
}

void TestValueBoxCommands::linkAndImage() {
    QPlainTextEdit box;
    box.setPlainText("see shop");
    select(box, 4, 8);
    LinkSelection(box, "https://x.example/?a=1&b=2");
    // The address is escaped for the attribute, so its & turns into &amp;.
    QCOMPARE(box.toPlainText(),
             QStringLiteral("see <a href=\"https://x.example/?a=1&amp;b=2\">shop</a>"));
    QCOMPARE(box.textCursor().selectedText(), QStringLiteral("shop"));

    select(box, 0, 3);
    // The selected "see" is replaced, not kept beside the picture, and the cursor ends behind the
    // 24 characters put in.
    InsertAtCursor(box, "<img src=\"x.png\" alt=\"\">");
    QVERIFY(box.toPlainText().startsWith("<img src=\"x.png\" alt=\"\"> <a"));
    QCOMPARE(box.textCursor().position(), 24);
    QVERIFY(!box.textCursor().hasSelection());
    // Takes back the picture alone; the link made before it is a step of its own and stays.
    box.undo();
    QVERIFY(box.toPlainText().startsWith("see <a"));
}

void TestValueBoxCommands::spellingMenu() {
    QTemporaryDir dir;
    SpellChecker checker;
    checker.setPersonalWordListPath(dir.filePath("personal-words.txt"));
    QVERIFY(checker.loadLanguage("en_ZZ", Dictionaries));
    QPlainTextEdit box;
    HtmlHighlighter highlighter(box.document());
    highlighter.setSpellChecker(&checker);
    box.setPlainText("<p title=\"wrold\">Hello wrold xyzzy</p>");

    // Inside a tag, or on a known word: nothing to offer.
    QMenu menu;
    menu.addAction("Copy");
    // Position 12 is inside the title's "wrold", which is misspelled but part of a tag; 19 is
    // inside "Hello". Both must return false and leave the menu as it was.
    QVERIFY(!AddSpellingActions(menu, box, 12, checker));
    QVERIFY(!AddSpellingActions(menu, box, 19, checker));
    QCOMPARE(actionTexts(menu), QStringList{"Copy"});

    // The longer search text skips the "wrold" in the title, which is followed by a quote.
    const int wrold = int(box.toPlainText().indexOf("wrold xyzzy"));
    QVERIFY(AddSpellingActions(menu, box, wrold + 2, checker));
    const QStringList texts = actionTexts(menu);
    QVERIFY2(texts.contains("world"), qPrintable(texts.join(',')));
    // The spelling actions go above what the menu already held: "Copy" was added first and now
    // comes last, behind a separator.
    QCOMPARE(texts.mid(texts.size() - 3), (QStringList{"Add to dictionary", "--", "Copy"}));
    for (QAction* action : menu.actions())
        if (action->text() == QLatin1String("world"))
            action->trigger();
    QCOMPARE(box.toPlainText(), QStringLiteral("<p title=\"wrold\">Hello world xyzzy</p>"));
    box.undo();
    QCOMPARE(box.toPlainText(), QStringLiteral("<p title=\"wrold\">Hello wrold xyzzy</p>"));

    QMenu second;
    const int xyzzy = int(box.toPlainText().indexOf("xyzzy"));
    // The starting text tells a callback that never ran from one that ran with an empty error.
    QString reported = "not called";
    // Five past the start is just behind the last letter, so a cursor touching the end of a word
    // still counts as on it.
    QVERIFY(AddSpellingActions(second, box, xyzzy + 5, checker,
                               [&](const QString& error) { reported = error; }));
    bool added = false;
    for (QAction* action : second.actions())
        if (action->objectName() == QLatin1String("actAddToDictionary")) {
            added = true;
            action->trigger();
        }
    QVERIFY(added);
    QCOMPARE(reported, QString());
    QVERIFY(checker.isCorrect("xyzzy"));
    // A word just added is known at once, so nothing is offered for it any more.
    QVERIFY(!AddSpellingActions(second, box, xyzzy + 1, checker));
    // A new checker on the same path knows the word only if it reached the file, not just the
    // first checker's memory.
    SpellChecker later;
    later.setPersonalWordListPath(dir.filePath("personal-words.txt"));
    QVERIFY(later.loadLanguage("en_ZZ", Dictionaries));
    QVERIFY(later.isCorrect("xyzzy"));
}

QTEST_MAIN(TestValueBoxCommands)
#include "tst_value_box_commands.moc"
