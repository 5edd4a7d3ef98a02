// Spelling with a small dictionary of our own: known and unknown words, suggestions, the
// personal word list kept across runs, the languages on offer and the words of an HTML value.
#include "file_bytes.h"
#include "html_words.h"
#include "spell_checker.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// VELLARO_TEST_DATA has to be defined by the build as a quoted string, since it is joined here
// with the literal that follows it.
const QString Dictionaries = QStringLiteral(VELLARO_TEST_DATA "/spelling");

// Cuts the ranges out of the HTML source, so a wrong start or length shows up as a wrong word. The
// positions count characters of the source, tags included, not of the text a reader sees.
QStringList wordsOf(const QString& html, const QList<WordRange>& ranges) {
    QStringList words;
    for (const WordRange& r : ranges)
        words << html.mid(r.start, r.length);
    return words;
}

} // namespace

class TestSpellChecker : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void knownAndUnknown_data();
    void knownAndUnknown();
    void suggestions();
    void noDictionaryFindsNothingWrong();
    void personalWordsAreKept();
    void languages();
    void misspelledWordsOfAValue();
};

void TestSpellChecker::words_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("words");
    // The words in the attributes are misspelled on purpose, and both kinds of quotes occur;
    // neither value may yield a word.
    QTest::newRow("tags and attribute values skipped")
        << "<p class=\"wrold\">Hello <a href='x.html' title=\"helo\">world</a></p>"
        << QStringList{"Hello", "world"};
    // A marker or comment also ends a word: "one" and "two" touch it on both sides and must not
    // become "onetwo".
    QTest::newRow("markers and comments skipped")
        << "one<!--VLRO:title-->two <!-- note three -->four" << QStringList{"one", "two", "four"};
    // A word that touches a letter or apostrophe entity is dropped whole, because its pieces, such
    // as "caf" from "caf&eacute;", would look misspelled. &nbsp; and &mdash; merely separate, so
    // "milk" and "sugar" remain.
    QTest::newRow("entities skipped, and words joined to them")
        << "caf&eacute; &amp; tea&#8217;s it&rsquo;s &#xE9;t&eacute; &nbsp;milk&mdash;sugar &#233;"
        << QStringList{"milk", "sugar"};
    // Both the straight and the curly apostrophe belong to a word when letters stand on either
    // side, but not when they enclose it as quotes.
    QTest::newRow("apostrophes inside words")
        << "don't 'quoted' it\u2019s" << QStringList{"don't", "quoted", "it\u2019s"};
    // A run with a digit in it is skipped as a whole; "h2o" must not leave "h" and "o" behind.
    QTest::newRow("numbers and mixed runs skipped")
        << "call 555-1234 or h2o now" << QStringList{"call", "or", "now"};
    // The dots inside an address hold it together as one skipped run, while the full stop after
    // "End" is just left off the word.
    QTest::newRow("addresses skipped")
        << "mail me@example.org or www.example.com/news. End." << QStringList{"mail", "or", "End"};
    // Followed by a space, "<" is text, so "a" and "b" both count. Followed by a letter it opens a
    // tag, and as that tag is never closed, "d" is skipped.
    QTest::newRow("a less-than sign is text")
        << "a < b and c<d" << QStringList{"a", "b", "and", "c"};
    QTest::newRow("letters beyond ASCII")
        << "Café über naïve" << QStringList{"Café", "über", "naïve"};
}

void TestSpellChecker::words() {
    QFETCH(QString, html);
    QFETCH(QStringList, words);
    QCOMPARE(wordsOf(html, HtmlTextWords(html)), words);
}

void TestSpellChecker::knownAndUnknown_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    QTest::newRow("in the dictionary") << "hello" << true;
    QTest::newRow("capitalised") << "Hello" << true;
    QTest::newRow("with a suffix of the affix file") << "phones" << true;
    // "news" must not lead to "newss" being accepted: a suffix counts only for the words whose
    // dictionary entry allows it.
    QTest::newRow("suffix the word does not take") << "newss" << false;
    QTest::newRow("beyond ASCII") << "café" << true;
    QTest::newRow("misspelled") << "wrold" << false;
    QTest::newRow("unknown") << "xyzzy" << false;
    // The dictionary knows "café", and the accent has to matter: "cafe" is a different word and is
    // not accepted in its place.
    QTest::newRow("a character the encoding has") << "cafe" << false;
}

void TestSpellChecker::knownAndUnknown() {
    QFETCH(QString, word);
    QFETCH(bool, correct);
    SpellChecker checker;
    QVERIFY(checker.loadLanguage("en_ZZ", Dictionaries));
    QVERIFY(checker.hasDictionary());
    QCOMPARE(checker.language(), QStringLiteral("en_ZZ"));
    QCOMPARE(checker.isCorrect(word), correct);
}

void TestSpellChecker::suggestions() {
    SpellChecker checker;
    QVERIFY(checker.loadFiles(Dictionaries + "/en_ZZ.aff", Dictionaries + "/en_ZZ.dic"));
    // Asks only whether the right word is among the suggestions, since their number and order may
    // vary; on failure the message shows the whole list.
    QVERIFY2(checker.suggestions("wrold").contains("world"),
             qPrintable(checker.suggestions("wrold").join(',')));
    QVERIFY(checker.suggestions("helo").contains("hello"));
    QVERIFY(checker.suggestions("cafe").contains(QStringLiteral("café")));
}

void TestSpellChecker::noDictionaryFindsNothingWrong() {
    SpellChecker checker;
    // A language without files makes loading fail and leaves the checker without a dictionary.
    // Each word then counts as correct, so that a missing dictionary does not mark the whole text.
    QVERIFY(!checker.loadLanguage("xx_NONE", Dictionaries));
    QVERIFY(!checker.hasDictionary());
    QVERIFY(checker.isCorrect("wrold"));
    QVERIFY(checker.suggestions("wrold").isEmpty());
    QVERIFY(MisspelledWords("<p>wrold xyzzy</p>", checker).isEmpty());
    // Unloading goes back to that.
    QVERIFY(checker.loadLanguage("en_ZZ", Dictionaries));
    QVERIFY(!checker.isCorrect("wrold"));
    // An empty language is a request for no dictionary, so it succeeds, unlike the unknown
    // language above.
    QVERIFY(checker.loadLanguage(QString(), Dictionaries));
    QVERIFY(checker.isCorrect("wrold"));
}

void TestSpellChecker::personalWordsAreKept() {
    QTemporaryDir dir;
    // The "data" folder does not exist yet, so adding the first word has to create it.
    const QString list = dir.filePath("data/personal-words.txt");
    {
        SpellChecker checker;
        checker.setPersonalWordListPath(list);
        QVERIFY(checker.loadLanguage("en_ZZ", Dictionaries));
        QVERIFY(!checker.isCorrect("Vellaro"));
        QString error;
        QVERIFY2(checker.addWord("Vellaro", &error), qPrintable(error));
        QVERIFY(checker.addWord(QStringLiteral("Zürich"), &error));
        // Adding a word again reports success but writes no second line; the bytes compared below
        // hold "Vellaro" once.
        QVERIFY(checker.addWord("Vellaro", &error));
        QVERIFY(checker.isCorrect("Vellaro"));
    }
    // The file is UTF-8 with one word to a line, in the order they were added, each line ended by
    // a newline.
    QCOMPARE(FileBytes(list), QStringLiteral("Vellaro\nZürich\n").toUtf8());
    // A later run, the dictionary loaded after the list or before it.
    SpellChecker later;
    QVERIFY(later.loadLanguage("en_ZZ", Dictionaries));
    later.setPersonalWordListPath(list);
    QVERIFY(later.isCorrect("Vellaro"));
    QVERIFY(later.isCorrect(QStringLiteral("Zürich")));
    SpellChecker other;
    other.setPersonalWordListPath(list);
    QVERIFY(other.loadLanguage("en_ZZ", Dictionaries));
    QVERIFY(other.isCorrect("Vellaro"));
    // Shows that the personal list adds to the dictionary and does not switch the check off.
    QVERIFY(!other.isCorrect("wrold"));
}

void TestSpellChecker::languages() {
    QCOMPARE(SpellChecker::availableLanguages(Dictionaries), QStringList{"en_ZZ"});
    QTemporaryDir dir;
    WriteFixture(dir.filePath("de_DE.aff"), "SET UTF-8\n");
    WriteFixture(dir.filePath("de_DE.dic"), "0\n");
    WriteFixture(dir.filePath("fr_FR.aff"), "SET UTF-8\n"); // no .dic: not offered
    WriteFixture(dir.filePath("de_AT.aff"), "SET UTF-8\n");
    WriteFixture(dir.filePath("de_AT.dic"), "0\n");
    const QStringList available = SpellChecker::availableLanguages(dir.path());
    // The list is sorted, although de_DE was written first, and a language needs both its files to
    // be in it.
    QCOMPARE(available, (QStringList{"de_AT", "de_DE"}));
    QCOMPARE(SpellChecker::defaultLanguage(available, "de_DE"), QStringLiteral("de_DE"));
    // Without an exact match, another country's variant of the same language is taken, here de_AT
    // for de_CH. If the language is not there at all, as with fr_FR, the result is empty rather
    // than some other language.
    QCOMPARE(SpellChecker::defaultLanguage(available, "de_CH"), QStringLiteral("de_AT"));
    QCOMPARE(SpellChecker::defaultLanguage(available, "fr_FR"), QString());
    QCOMPARE(SpellChecker::defaultLanguage(available, "C"), QString());
    QCOMPARE(SpellChecker::defaultLanguage({}, "en_US"), QString());
}

void TestSpellChecker::misspelledWordsOfAValue() {
    SpellChecker checker;
    QVERIFY(checker.loadLanguage("en_ZZ", Dictionaries));
    // Misspelled words also stand in the title, the marker and the link address, where they must
    // be passed over. "Xyzzy" is reported with its capital, as it stands in the source.
    const QString html = "<p title=\"wrold\">Hello wrold &amp; <!--VLRO:xyzzy--> "
                         "<a href=\"helo.html\">colours</a> caf&eacute; 555 <em>Xyzzy</em></p>";
    const QList<WordRange> wrong = MisspelledWords(html, checker);
    QCOMPARE(wordsOf(html, wrong), (QStringList{"wrold", "Xyzzy"}));
    // The search includes " &" because a plain "wrold" would be found in the title first, at 10;
    // the reported word starts at 23.
    QCOMPARE(wrong.first().start, int(html.indexOf("wrold &")));
}

QTEST_GUILESS_MAIN(TestSpellChecker)
#include "tst_spell_checker.moc"
