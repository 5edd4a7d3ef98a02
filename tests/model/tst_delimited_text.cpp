// Reading comma- and tab-separated text: quoting, line breaks inside fields, encodings, errors,
// and writing it back.
#include "delimited_text.h"

#include <QtTest>

using namespace vellaro;

using Rows = QList<QStringList>;

// Parsing is tested from raw bytes, where the encoding is detected too, and from text with a given
// delimiter, which is also used to read back what ToDelimitedText wrote.
class TestDelimitedText : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void errors_data();
    void errors();
    void encodings_data();
    void encodings();
    void tabsAndRoundTrip_data();
    void tabsAndRoundTrip();
};

// The lines column holds the line of the source text on which each row starts, counted from 1. It
// runs parallel to rows and lets a message about a row point at the right place in the file even
// when lines were skipped or a field spans several.
void TestDelimitedText::parses_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("plain, CR LF") << QByteArray("a,b\r\n1,2\r\n") << Rows{{"a", "b"}, {"1", "2"}}
                                  << QList<int>{1, 2};
    QTest::newRow("LF, no final break")
        << QByteArray("a,b\n1,2") << Rows{{"a", "b"}, {"1", "2"}} << QList<int>{1, 2};
    QTest::newRow("lone CR") << QByteArray("a\r1") << Rows{{"a"}, {"1"}} << QList<int>{1, 2};
    // A delimiter at the end of a line opens one more empty field, so ",x," has three fields. Rows
    // may differ in length and are not evened out.
    QTest::newRow("empty fields") << QByteArray(",\n,x,\n") << Rows{{"", ""}, {"", "x", ""}}
                                  << QList<int>{1, 2};
    QTest::newRow("quoted delimiter and quotes") << QByteArray("\"a,b\",\"say \"\"hi\"\"\"\n")
                                                 << Rows{{"a,b", "say \"hi\""}} << QList<int>{1};
    QTest::newRow("line breaks inside quotes keep their form")
        << QByteArray("t,b\n\"one\r\ntwo\",\"x\ny\"\nz,w\n")
        << Rows{{"t", "b"}, {"one\r\ntwo", "x\ny"}, {"z", "w"}} << QList<int>{1, 2, 5};
    QTest::newRow("empty lines hold no row")
        << QByteArray("a\n\n\nb\n\n") << Rows{{"a"}, {"b"}} << QList<int>{1, 4};
    // The quotes tell a row with one empty field from an empty line, which gives no row at all.
    QTest::newRow("a line of only \"\" is one empty field")
        << QByteArray("a\n\"\"\nb") << Rows{{"a"}, {""}, {"b"}} << QList<int>{1, 2, 3};
    // A quote has its special meaning only as the first character of a field. Here it follows the
    // 5 and is ordinary text.
    QTest::newRow("quote inside an unquoted field is kept")
        << QByteArray("5\" disk,x\n") << Rows{{"5\" disk", "x"}} << QList<int>{1};
    QTest::newRow("blanks around fields are kept")
        << QByteArray(" a , b \n") << Rows{{" a ", " b "}} << QList<int>{1};
    QTest::newRow("empty text") << QByteArray() << Rows{} << QList<int>{};
}

void TestDelimitedText::parses() {
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QFETCH(QList<int>, lines);
    const DelimitedRows parsed = ParseDelimitedBytes(bytes);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.rows, rows);
    QCOMPARE(parsed.lines, lines);
}

// The expected texts are complete messages, so rewording one in the parser means changing it here
// as well.
void TestDelimitedText::errors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("unclosed quote names its line")
        << QByteArray("a,b\n1,2\n3,\"open\nstill open")
        << "Line 3: a quoted field is not closed before the end of the text.";
    QTest::newRow("text after the closing quote")
        << QByteArray("a,b\n\"x\"y,2\n")
        << "Line 2: a quoted field is followed by other text; quotes inside a field must be "
           "doubled.";
    QTest::newRow("line counted over breaks inside quotes")
        << QByteArray("\"a\nb\",c\n\"d\"e\n")
        << "Line 3: a quoted field is followed by other text; quotes inside a field must be "
           "doubled.";
}

void TestDelimitedText::errors() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const DelimitedRows parsed = ParseDelimitedBytes(bytes);
    QCOMPARE(parsed.error, error);
    // Nothing half-read is handed on.
    QVERIFY(parsed.rows.isEmpty());
}

// Without a byte order mark, bytes that are valid UTF-8 are read as such, and others as
// Windows-1252. Plain ASCII is valid in both and is reported as UTF-8.
void TestDelimitedText::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("field");

    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC") << "UTF-8"
                           << QString::fromUtf8("Café €");
    // The mark selects the encoding and must not end up as an invisible character at the start of
    // the first field.
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBF\xC3\xA9") << "UTF-8" << QString::fromUtf8("é");
    // E9 followed by a blank cannot be UTF-8, which rules that encoding out. In Windows-1252 the
    // bytes 80, 93 and 94 are the euro sign and the curly quotes.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9 \x80 \x93x\x94") << "Windows-1252"
                                  << QString::fromUtf8("Café € “x”");
    QTest::newRow("ASCII reads as UTF-8") << QByteArray("plain") << "UTF-8"
                                          << "plain";
    // The length of 6 is passed because the text holds zero bytes, and without it the array would
    // end at the first of them.
    QTest::newRow("UTF-16 LE with byte order mark") << QByteArray("\xFF\xFE"
                                                                  "A\0\xE9\0",
                                                                  6)
                                                    << "UTF-16" << QString::fromUtf8("Aé");
}

// A failed parse would show here too, since errors leave the rows empty and the comparison expects
// one field.
void TestDelimitedText::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, field);
    const DelimitedRows parsed = ParseDelimitedBytes(bytes);
    QCOMPARE(parsed.encoding, encoding);
    QCOMPARE(parsed.rows, Rows{{field}});
}

// The fields are picked to need quoting: a quote, the delimiter itself or a line break. The comma
// in the tab row is harmless there, while in the comma row it would split the field.
void TestDelimitedText::tabsAndRoundTrip_data() {
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("tabs") << QChar(u'\t') << Rows{{"a", "b,c"}, {"line\r\nbreak", "tab\there"}};
    QTest::newRow("commas") << QChar(u',') << Rows{{"a\"q\"", "b,c"}, {"", "x"}};
}

// Rows are joined with LF while one field contains CR LF, so the break inside the field must come
// through unchanged and not be made to match the row ends.
void TestDelimitedText::tabsAndRoundTrip() {
    QFETCH(QChar, delimiter);
    QFETCH(Rows, rows);
    const QString text = ToDelimitedText(rows, delimiter, QStringLiteral("\n"));
    const DelimitedRows parsed = ParseDelimitedText(text, delimiter);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.rows, rows);
    // A plain field goes out as it is.
    QCOMPARE(ToDelimitedText({{"x", "y"}}, u'\t', QStringLiteral("\n")), QStringLiteral("x\ty\n"));
}

// No test here needs a window, so the main function sets up a core application only and also runs
// where there is no display.
QTEST_GUILESS_MAIN(TestDelimitedText)
#include "tst_delimited_text.moc"
