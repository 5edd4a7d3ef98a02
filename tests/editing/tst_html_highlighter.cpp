// Highlighting of the value box: each part of the HTML in its own format, markers apart from
// other comments, spans that run over lines, colours for dark palettes, and misspelled words
// underlined with the test dictionary, never inside tags or markers.
#include "html_highlighter.h"
#include "spell_checker.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace vellaro;

namespace {

// Each test attaches an HtmlHighlighter to a QTextDocument and reads the result back through
// formatAt, which looks in the block layouts because a highlighter leaves the document's own
// character formats alone. Expected colours come from the highlighter's format() for the same
// palette, so no test fixes a part's colour by value. Most tests call rehighlight() after setting
// the text to have the formats at once; the long-text test waits for the timed passes instead. The
// spelling test also loads a checker from this folder, which has to outlive the highlighter using
// it.
const QString Dictionaries = QStringLiteral(VELLARO_TEST_DATA "/spelling");

// The format the highlighter gave the character at position (an empty one when none).
QTextCharFormat formatAt(const QTextDocument& document, int position) {
    // Positions count through the whole document, but a layout's ranges count from the start of
    // their block. In "a <!-- one\ntwo --> b" the t of "two" is at 11 and its block starts at 11,
    // so it is looked up as 0.
    const QTextBlock block = document.findBlock(position);
    const int inBlock = position - block.position();
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (inBlock >= range.start && inBlock < range.start + range.length)
            return range.format;
    // A default format has no foreground property at all, which is what the plain text checks ask
    // for.
    return QTextCharFormat();
}

QPalette paletteWithBase(const QColor& base) {
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    return palette;
}

// Stands in the part column for characters that must get no foreground; parts() tests for it
// before casting the number to a Part.
const int NoPart = -1;

} // namespace

class TestHtmlHighlighter : public QObject {
    Q_OBJECT
private slots:
    void parts_data();
    void parts();
    void partsDifferFromEachOther();
    void darkPaletteGetsLightColours();
    void misspelledWordsUnderlined();
    void longTextIsColouredToTheEnd();
};

// A span is found by its first occurrence, so a row's span must not appear earlier in its text:
// "x" works in the first text because the x of id=x comes before any other.
void TestHtmlHighlighter::parts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("span"); // every character of its first occurrence
    QTest::addColumn<int>("part");

    const QString line = "<p class=\"lead\" id=x>Fish &amp; chips<!--VLRO:price--> <!-- c --></p>";
    QTest::newRow("opening tag") << line << "<p" << int(HtmlHighlighter::Tag);
    QTest::newRow("attribute name") << line << "class" << int(HtmlHighlighter::AttributeName);
    QTest::newRow("quoted value") << line << "\"lead\"" << int(HtmlHighlighter::AttributeValue);
    QTest::newRow("unquoted value") << line << "x" << int(HtmlHighlighter::AttributeValue);
    QTest::newRow("plain text") << line << "Fish" << NoPart;
    QTest::newRow("entity") << line << "&amp;" << int(HtmlHighlighter::Entity);
    QTest::newRow("marker") << line << "<!--VLRO:price-->" << int(HtmlHighlighter::Marker);
    QTest::newRow("comment") << line << "<!-- c -->" << int(HtmlHighlighter::Comment);
    QTest::newRow("end tag") << line << "</p>" << int(HtmlHighlighter::Tag);
    QTest::newRow("a lone ampersand is text") << "salt & pepper"
                                              << "&" << NoPart;
    QTest::newRow("a less-than sign is text") << "1 < 2"
                                              << "< 2" << NoPart;
    // This row and the next ones need state carried from one block to the next, since each line is
    // highlighted as a block of its own.
    QTest::newRow("comment over lines") << "a <!-- one\ntwo --> b"
                                        << "two -->" << int(HtmlHighlighter::Comment);
    QTest::newRow("after a comment over lines") << "a <!-- one\ntwo --> b"
                                                << " b" << NoPart;
    QTest::newRow("marker over lines") << "<!--VLRO:x\ny-->z"
                                       << "y-->" << int(HtmlHighlighter::Marker);
    QTest::newRow("attributes over lines") << "<a\nhref=\"one\ntwo\" title='t'>link</a>"
                                           << "two\"" << int(HtmlHighlighter::AttributeValue);
    // The value opened on the second line closes on the third, and the highlighter must then be
    // back inside the tag, not in plain text, to see a name here.
    QTest::newRow("attribute name on the next line")
        << "<a\nhref=\"one\ntwo\" title='t'>link</a>"
        << "title" << int(HtmlHighlighter::AttributeName);
    QTest::newRow("text after a tag over lines") << "<a\nhref=\"one\ntwo\" title='t'>link</a>"
                                                 << "link" << NoPart;
    QTest::newRow("self-closing tag end") << "<br/>x"
                                          << "/>" << int(HtmlHighlighter::Tag);
}

void TestHtmlHighlighter::parts() {
    QFETCH(QString, text);
    QFETCH(QString, span);
    QFETCH(int, part);
    QTextDocument document;
    HtmlHighlighter highlighter(&document, paletteWithBase(Qt::white));
    document.setPlainText(text);
    // A highlighter made for a document highlights it from a timer; now is sooner.
    highlighter.rehighlight();
    // An index into text is also a document position, because a line break takes one position in
    // both.
    const int start = int(text.indexOf(span));
    QVERIFY(start >= 0);
    for (int k = start; k < start + span.size(); ++k) {
        // The break belongs to no visible character, so no format range has to cover it.
        if (text.at(k) == u'\n')
            continue;
        const QTextCharFormat got = formatAt(document, k);
        if (part == NoPart) {
            // Asks whether a foreground was set, not which one: text explicitly painted in the
            // default colour would fail too.
            QVERIFY2(!got.hasProperty(QTextFormat::ForegroundBrush),
                     qPrintable(QStringLiteral("character %1 is coloured").arg(k)));
            continue;
        }
        const QTextCharFormat expected = highlighter.format(HtmlHighlighter::Part(part));
        QVERIFY2(got.foreground() == expected.foreground(),
                 qPrintable(QStringLiteral("character %1 '%2' has %3, not %4")
                                .arg(k)
                                .arg(text.at(k))
                                .arg(got.foreground().color().name(),
                                     expected.foreground().color().name())));
        QCOMPARE(got.fontWeight(), expected.fontWeight());
        QCOMPARE(got.fontItalic(), expected.fontItalic());
    }
}

void TestHtmlHighlighter::partsDifferFromEachOther() {
    for (const QColor& base : {QColor(Qt::white), QColor(30, 30, 30)}) {
        QTextDocument document;
        HtmlHighlighter highlighter(&document, paletteWithBase(base));
        QSet<QString> colours;
        // Walks the parts by number, so Tag must stay the first and Marker the last of an unbroken
        // run.
        for (int part = HtmlHighlighter::Tag; part <= HtmlHighlighter::Marker; ++part)
            colours.insert(
                highlighter.format(HtmlHighlighter::Part(part)).foreground().color().name());
        // Two parts sharing a colour would leave fewer than six names. The set is new for each
        // palette, so a colour may recur between the light and the dark one.
        QCOMPARE(colours.size(), 6);
    }
}

void TestHtmlHighlighter::darkPaletteGetsLightColours() {
    QTextDocument document;
    HtmlHighlighter highlighter(&document, paletteWithBase(Qt::white));
    QVERIFY(!highlighter.darkPalette());
    document.setPlainText("<p>&amp;</p>");
    highlighter.rehighlight();
    const QColor lightTag = formatAt(document, 0).foreground().color();
    // setPalette must recolour the text before it returns: the tag's colour is read right after
    // it, with no rehighlight() and no event loop in between.
    highlighter.setPalette(paletteWithBase(QColor(25, 25, 30)));
    QVERIFY(highlighter.darkPalette());
    const QColor darkTag = formatAt(document, 0).foreground().color();
    QVERIFY(darkTag != lightTag);
    // Readable: far from the base each palette gives the text.
    for (int part = HtmlHighlighter::Tag; part <= HtmlHighlighter::Marker; ++part)
        QVERIFY(highlighter.format(HtmlHighlighter::Part(part)).foreground().color().lightness() >
                140);
    // Going back to white must bring back dark colours. Lightness runs from 0 to 255, and the
    // limits 140 and 120 leave a gap between both sets.
    highlighter.setPalette(paletteWithBase(Qt::white));
    for (int part = HtmlHighlighter::Tag; part <= HtmlHighlighter::Marker; ++part)
        QVERIFY(highlighter.format(HtmlHighlighter::Part(part)).foreground().color().lightness() <
                120);
}

void TestHtmlHighlighter::misspelledWordsUnderlined() {
    SpellChecker checker;
    QVERIFY(checker.loadLanguage("en_ZZ", Dictionaries));
    QTextDocument document;
    HtmlHighlighter highlighter(&document, paletteWithBase(Qt::white));
    // "wrold" stands here five times: in an attribute value, in the text, in the marker and twice
    // in a comment over two lines. Only the one in the text may be underlined, along with "xyzzy".
    const QString text =
        "<p title=\"wrold\">Hello wrold<!--VLRO:wrold--> <em>xyzzy</em>\n<!-- wrold\nwrold --> "
        "news</p>";
    document.setPlainText(text);
    highlighter.rehighlight();
    // Reads the formats afresh at each call, so the same lambda serves before, during and after
    // the checker is set.
    const auto underlined = [&](int k) {
        return formatAt(document, k).underlineStyle() == QTextCharFormat::SpellCheckUnderline;
    };
    // Without a checker nothing is underlined.
    for (int k = 0; k < text.size(); ++k)
        QVERIFY(!underlined(k));

    highlighter.setSpellChecker(&checker);
    QSet<int> expected;
    // The "<" only picks out the occurrence in the text, the first one with a tag or marker right
    // behind it; the five letters alone are expected to be underlined.
    for (const QString& word : {QStringLiteral("wrold<"), QStringLiteral("xyzzy")}) {
        const int start = int(text.indexOf(word));
        for (int k = start; k < start + 5; ++k)
            expected.insert(k);
    }
    // Checks both directions: a missing underline fails, and so does one under a correct word, a
    // tag or a marker.
    for (int k = 0; k < text.size(); ++k)
        QVERIFY2(underlined(k) == expected.contains(k),
                 qPrintable(QStringLiteral("character %1 '%2'").arg(k).arg(text.at(k))));
    const int wrong = int(text.indexOf("wrold<"));
    QCOMPARE(formatAt(document, wrong).underlineColor(), QColor("#d00000"));
    // The underline adds to the part's own colour: the em's text keeps none, the tag keeps its.
    QVERIFY(!formatAt(document, wrong).hasProperty(QTextFormat::ForegroundBrush));

    // Taking the checker away must clear the underlines at once, again without a call to
    // rehighlight().
    highlighter.setSpellChecker(nullptr);
    QVERIFY(!underlined(wrong));
}

void TestHtmlHighlighter::longTextIsColouredToTheEnd() {
    // Megabytes of HTML are coloured partly at once and the rest soon after, in order, so that a
    // comment opened at the top still colours the lines it spans far below.
    // Laid out as the value box lays out its text.
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    HtmlHighlighter highlighter(&document);
    QString text = QStringLiteral("<!-- opened\n");
    const QString line = QStringLiteral("<p class=\"x\">Fish &amp; chips</p>\n");
    for (int k = 0; k < 20000; ++k)
        text += k == 10000 ? QStringLiteral("closed -->\n") : line;
    text += QStringLiteral("<b>last</b>");
    document.setPlainText(text);
    // Three from the end is the slash of the last "</b>".
    const int last = int(text.size()) - 3;
    // The macro keeps the event loop running, which the timed passes need. Once the last tag is
    // coloured, the checks above it need no wait, since colouring goes from top to bottom.
    QTRY_COMPARE_WITH_TIMEOUT(formatAt(document, last).foreground(),
                              highlighter.format(HtmlHighlighter::Tag).foreground(), 20000);
    const int inComment = int(text.indexOf(line)) + 1;
    QCOMPARE(formatAt(document, inComment).foreground(),
             highlighter.format(HtmlHighlighter::Comment).foreground());
    // "closed -->" has ten characters and the line break is one more, so 12 lands on the p of the
    // next "<p".
    const int afterComment = int(text.indexOf(QStringLiteral("closed -->"))) + 12;
    QCOMPARE(formatAt(document, afterComment).foreground(),
             highlighter.format(HtmlHighlighter::Tag).foreground());

    // A change at the top that opens no comment any more colours the lines below again.
    QTextCursor cursor(&document);
    // Selects the four characters "<!--". Their replacement "<i>" has three, so everything below
    // moves up by one, hence inComment - 1 in the last check.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 4);
    cursor.insertText(QStringLiteral("<i>"));
    QTRY_COMPARE_WITH_TIMEOUT(formatAt(document, inComment - 1).foreground(),
                              highlighter.format(HtmlHighlighter::Tag).foreground(), 20000);
}

QTEST_MAIN(TestHtmlHighlighter)
#include "tst_html_highlighter.moc"
