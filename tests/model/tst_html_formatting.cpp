// The formatting commands of the value box as edits of its text: each command on a selection and
// without one, with where the selection or the cursor ends up.
#include "html_formatting.h"

#include <QtTest>

using namespace vellaro;

namespace {

// Texts in these tests show the selection as "[...]" and a cursor as "|".
struct Marked {
    // The plain text without its marks, with start and end as positions in that text. For a cursor
    // both are equal.
    QString text;
    int start = 0;
    int end = 0;
};

// Turns marked text into text and positions. It expects either one cursor mark or a pair of
// brackets; with neither, the positions would be meaningless. The cursor is looked for first, so a
// sample with a selection cannot contain "|" as ordinary text.
Marked parse(const QString& marked) {
    Marked m;
    m.text = marked;
    const qsizetype cursor = marked.indexOf(u'|');
    if (cursor >= 0) {
        m.text.remove(cursor, 1);
        m.start = m.end = int(cursor);
        return m;
    }
    const qsizetype open = marked.indexOf(u'[');
    const qsizetype close = marked.indexOf(u']');
    // The closing bracket is removed first, so the position of the opening one still holds.
    // Removing that one then moves the end back by one: in "a [big] deal" the brackets are at 2
    // and 6, which gives start 2 and end 5.
    m.text.remove(close, 1);
    m.text.remove(open, 1);
    m.start = int(open);
    m.end = int(close - 1);
    return m;
}

// The reverse of parse, so that expected and actual results can be compared as marked text. A
// failure then shows text and selection together.
QString show(const QString& text, int start, int length) {
    QString shown = text;
    if (length == 0)
        return shown.insert(start, u'|');
    // The closing bracket goes in first; inserting at the start would shift the end position by
    // one.
    shown.insert(start + length, u']');
    return shown.insert(start, u'[');
}

} // namespace

// Each test compares two things at once, the edited text and where the selection lies afterwards,
// because the user goes on typing from there. The tests for stripping tags compare text only.
class TestHtmlFormatting : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void selectionBackwards();
    void listsChangeKind_data();
    void listsChangeKind();
    void links_data();
    void links();
    void stripTags_data();
    void stripTags();
};

// The command is stored as an int and turned back into an HtmlFormat in the test. Before and after
// use the marks that parse and show understand.
void TestHtmlFormatting::commands_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    const int bold = int(HtmlFormat::Bold);
    const int italic = int(HtmlFormat::Italic);
    const int para = int(HtmlFormat::Paragraph);
    const int br = int(HtmlFormat::LineBreak);
    const int ul = int(HtmlFormat::BulletList);
    const int ol = int(HtmlFormat::NumberedList);
    const int strip = int(HtmlFormat::RemoveFormatting);
    QTest::newRow("bold, selection") << bold << "a [big] deal"
                                     << "a <strong>[big]</strong> deal";
    QTest::newRow("bold, cursor") << bold << "ab|c"
                                  << "ab<strong>|</strong>c";
    QTest::newRow("italic, selection") << italic << "[x & y]"
                                       << "<em>[x & y]</em>";
    QTest::newRow("italic, cursor at end") << italic << "text|"
                                           << "text<em>|</em>";
    // Selecting a word by double click often takes the blank after it along. The tags go around
    // the word alone and the new selection leaves the blank out.
    QTest::newRow("bold leaves the blank after a word outside") << bold << "a [big ]deal"
                                                                << "a <strong>[big]</strong> deal";
    QTest::newRow("italic leaves blanks at both ends outside") << italic << "[ x\n]"
                                                               << " <em>[x]</em>\n";
    // With nothing but blanks there is no word to shrink to, so the selection is wrapped as it is
    // and not treated as empty.
    QTest::newRow("bold on blanks alone wraps them") << bold << "a[ ]b"
                                                     << "a<strong>[ ]</strong>b";
    QTest::newRow("paragraph, selection over lines") << para << "[one\ntwo]"
                                                     << "<p>[one\ntwo]</p>";
    QTest::newRow("paragraph, cursor") << para << "|"
                                       << "<p>|</p>";
    QTest::newRow("line break, cursor") << br << "one|two"
                                        << "one<br>|two";
    // The tag goes after the selected text instead of replacing it, and the selection shrinks to a
    // cursor behind the tag.
    QTest::newRow("line break keeps the selection's text") << br << "[one]two"
                                                           << "one<br>|two";
    // Blanks at both ends of each line are dropped and the empty line gives no item, so three
    // lines become two items.
    QTest::newRow("bullets, one item per non-empty line")
        << ul << "x\n[ apples\n\n pears ]\ny"
        << "x\n[<ul>\n<li>apples</li>\n<li>pears</li>\n</ul>]\ny";
    // The breaks between the new tags follow the ones already in the text, so the result does not
    // mix line ends. The break at the end of the selection does not produce a third, empty item.
    QTest::newRow("numbers keep CR LF line ends") << ol << "[a\r\nb\r\n]"
                                                  << "[<ol>\r\n<li>a</li>\r\n<li>b</li>\r\n</ol>]";
    QTest::newRow("bullets, cursor") << ul << "x|"
                                     << "x<ul>\n<li>|</li>\n</ul>";
    // Blanks alone hold no item, so the result is the same as for a cursor: one empty item to type
    // into, and the blanks are replaced.
    QTest::newRow("numbers, only blanks selected") << ol << "[  ]"
                                                   << "<ol>\n<li>|</li>\n</ol>";
    // The ">" inside the quoted href does not end the tag; ending there would leave part of the
    // address in the text. Comments go as well, while the entity &amp; stays encoded.
    QTest::newRow("remove formatting")
        << strip << "<p>[<strong>A &amp; <a href=\"x>y\">B</a></strong><!-- c -->]</p>"
        << "<p>[A &amp; B]</p>";
    // A "<" followed by a blank does not open a tag. Treating it as one would remove "< 2 <em>"
    // and lose the user's text.
    QTest::newRow("remove formatting keeps a less-than sign") << strip << "[1 < 2 <em>x</em>]"
                                                              << "[1 < 2 x]";
    QTest::newRow("remove formatting without selection") << strip << "<b>a|b</b>"
                                                         << "<b>a|b</b>";
}

// The last check compares the edit with the original text. An edit may begin at or after the end
// of the selection only if it replaces nothing, so a pure insertion passes and overwriting text
// beyond the selection fails.
void TestHtmlFormatting::commands() {
    QFETCH(int, format);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const Marked m = parse(before);
    const TextEdit edit = FormatHtml(m.text, m.start, m.end, HtmlFormat(format));
    const QString result = edit.appliedTo(m.text);
    QCOMPARE(show(result, edit.selectionStart, edit.selectionLength), after);
    // The edit touches only the selection (and, for a line break, the place after it).
    QVERIFY(edit.start >= m.start && edit.start + edit.length <= std::max(m.end, edit.start));
}

// The start is given as 4 and the end as 1, which covers "bcd". The new selection starts at 9: one
// character before it plus the eight of the opening tag.
void TestHtmlFormatting::selectionBackwards() {
    // A selection made from right to left formats the same text.
    const TextEdit edit = FormatHtml("abcdef", 4, 1, HtmlFormat::Bold);
    QCOMPARE(edit.appliedTo("abcdef"), QStringLiteral("a<strong>bcd</strong>ef"));
    QCOMPARE(edit.selectionStart, 9);
    QCOMPARE(edit.selectionLength, 3);
}

// A list command on an existing list swaps its tags and does not nest a second list in it.
// Afterwards the whole list is selected, whatever was selected before.
void TestHtmlFormatting::listsChangeKind_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const int ul = int(HtmlFormat::BulletList);
    const int ol = int(HtmlFormat::NumberedList);
    QTest::newRow("numbers on a bulleted list") << ol << "[<ul>\n<li>a</li>\n<li>b</li>\n</ul>]"
                                                << "[<ol>\n<li>a</li>\n<li>b</li>\n</ol>]";
    // The blank and the line break around the list stay where they were and end up outside the new
    // selection.
    QTest::newRow("bullets on a numbered list with blanks around it")
        << ul << "x\n[ <ol>\n<li>a</li>\n</ol>\n]y"
        << "x\n [<ul>\n<li>a</li>\n</ul>]\ny";
    // A cursor within an item is enough to find the list around it. The closing tag is recognised
    // although it is in capitals, and the attributes of the opening tag are carried over.
    QTest::newRow("cursor in an item, attributes and letter case kept")
        << ol << "<ul class=\"menu\">\n<li>a|</li>\n</UL>"
        << "[<ol class=\"menu\">\n<li>a</li>\n</ol>]";
    QTest::newRow("items of a list selected") << ol << "<ul>\n[<li>a</li>\n<li>b</li>]\n</ul>"
                                              << "[<ol>\n<li>a</li>\n<li>b</li>\n</ol>]";
    // Only the inner list is changed and selected. The outer one keeps its kind, since its closing
    // tag is not the one that belongs to the inner opening tag.
    QTest::newRow("the innermost of nested lists")
        << ol << "<ul>\n<li>a<ul><li>[b]</li></ul></li>\n</ul>"
        << "<ul>\n<li>a[<ol><li>b</li></ol>]</li>\n</ul>";
    QTest::newRow("the same kind again only selects it") << ul << "<ul><li>|a</li></ul>"
                                                         << "[<ul><li>a</li></ul>]";
    // As the selection holds more than the list, its lines are gathered into a new one. The old
    // list tags give no items, and the existing item loses its own tags before it is wrapped, so
    // nothing is nested.
    QTest::newRow("a selection beyond the list makes one list of its lines")
        << ol << "[intro\n<ul>\n<li>a</li>\n</ul>]"
        << "[<ol>\n<li>intro</li>\n<li>a</li>\n</ol>]";
    // A position directly behind the closing tag is outside the list, so the finished list stays
    // untouched.
    QTest::newRow("cursor after a list starts a new one")
        << ul << "<ol><li>a</li></ol>|"
        << "<ol><li>a</li></ol><ul>\n<li>|</li>\n</ul>";
}

// Unlike the commands test, this one sets no bound on the edit: with only a cursor in an item, the
// tags to change lie outside the selection.
void TestHtmlFormatting::listsChangeKind() {
    QFETCH(int, format);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const Marked m = parse(before);
    const TextEdit edit = FormatHtml(m.text, m.start, m.end, HtmlFormat(format));
    QCOMPARE(show(edit.appliedTo(m.text), edit.selectionStart, edit.selectionLength), after);
}

void TestHtmlFormatting::links_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("after");
    QTest::newRow("selection") << "see [our shop]!"
                               << "https://shop.example/"
                               << "see <a href=\"https://shop.example/\">[our shop]</a>!";
    QTest::newRow("cursor") << "|"
                            << "a.html"
                            << "<a href=\"a.html\">|</a>";
    QTest::newRow("blank after the words stays outside")
        << "see [our shop ]now"
        << "x.html"
        << "see <a href=\"x.html\">[our shop]</a> now";
    // The address is placed in a double-quoted attribute. An unescaped quote would end it early,
    // and a bare "&" could be read as the start of an entity.
    QTest::newRow("address escaped")
        << "[x]"
        << "q?a=1&b=\"2\"<3>'"
        << "<a href=\"q?a=1&amp;b=&quot;2&quot;&lt;3&gt;&#39;\">[x]</a>";
}

void TestHtmlFormatting::links() {
    QFETCH(QString, before);
    QFETCH(QString, address);
    QFETCH(QString, after);
    const Marked m = parse(before);
    const TextEdit edit = InsertLink(m.text, m.start, m.end, address);
    QCOMPARE(show(edit.appliedTo(m.text), edit.selectionStart, edit.selectionLength), after);
}

// Only markup is removed; entities are not decoded. The result is therefore still HTML, and
// "&lt;b&gt;" cannot turn into a real tag.
void TestHtmlFormatting::stripTags_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("tags of any case") << "<P CLASS='a'>x</P><br/>"
                                      << "x";
    QTest::newRow("entities stay") << "&lt;b&gt; &amp;"
                                   << "&lt;b&gt; &amp;";
    QTest::newRow("markers and comments go") << "a<!--VLRO:x-->b<!-- y -->c"
                                             << "abc";
    // A tag whose quote never closes is kept as text, so an unfinished tag does not swallow what
    // follows it.
    QTest::newRow("unfinished tag stays text") << "a <b class=\"x"
                                               << "a <b class=\"x";
    QTest::newRow("doctype and processing instructions") << "<!DOCTYPE html><?x?>t"
                                                         << "t";
}

void TestHtmlFormatting::stripTags() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(StripHtmlTags(html), text);
}

QTEST_GUILESS_MAIN(TestHtmlFormatting)
#include "tst_html_formatting.moc"
