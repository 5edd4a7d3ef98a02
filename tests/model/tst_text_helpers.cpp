/*
 * Pins down three text helpers with rows of input and expected result: one fills "%%"
 * placeholders, one picks a field by number, one reads an integer at the start of a text. Each
 * _data slot supplies the rows that the slot of the same name runs through one by one. Odd input
 * has a fixed result as well, such as an empty field, a placeholder left standing, or 0 with the
 * overflow flag set.
 */
#include "text_helpers.h"

#include <QtTest>

using namespace vellaro;

class TestTextHelpers : public QObject {
    Q_OBJECT
private slots:
    void formatText_data();
    void formatText();
    void getToken_data();
    void getToken();
    void leadingInteger_data();
    void leadingInteger();
};

void TestTextHelpers::formatText_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer zero") << "New Site%%" << QStringList{"0"} << "New Site0";
    QTest::newRow("two numbers") << "%%,%%" << QStringList{"3", "12"} << "3,12";
    QTest::newRow("surplus placeholder") << "%%,%%" << QStringList{"7"} << "7,%%";
    QTest::newRow("no placeholder") << "plain" << QStringList{"a", "b"} << "plain";
    QTest::newRow("empty text") << "x%%y" << QStringList{""} << "xy";
    // Arguments go in one at a time, each at the first "%%" of the text so far: the first gives
    // "a%%b and %%", then c lands inside the part just inserted.
    QTest::newRow("argument brings placeholder")
        << "%% and %%" << QStringList{"a%%b", "c"} << "acb and %%";
    QTest::newRow("three percent signs") << "%%%x" << QStringList{"1"} << "1%x";
    QTest::newRow("surplus arguments") << "%%" << QStringList{"a", "b"} << "a";
}

void TestTextHelpers::formatText() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QList<FormatArg> args;
    for (const QString& a : arguments)
        args.append(a);
    QCOMPARE(FormatText(pattern, args), expected);
}

void TestTextHelpers::getToken_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    // Fields count from 1, so 0 and negative numbers give an empty text, just like a number past
    // the last field.
    QTest::newRow("middle") << "a,b,c" << 2 << "b";
    QTest::newRow("last") << "a,b,c" << 3 << "c";
    QTest::newRow("beyond") << "a,b,c" << 4 << "";
    QTest::newRow("zero") << "a,b,c" << 0 << "";
    QTest::newRow("negative") << "a,b,c" << -1 << "";
    QTest::newRow("spaces kept") << " a , b " << 2 << " b ";
    QTest::newRow("empty between") << "a,,c" << 2 << "";
    QTest::newRow("trailing separator") << "a," << 2 << "";
    QTest::newRow("no separator") << "abc" << 1 << "abc";
    // Spaces stay in a field, as in " b ", but a text of nothing but spaces gives an empty one.
    QTest::newRow("spaces only") << "   " << 1 << "";
    QTest::newRow("empty") << "" << 1 << "";
    QTest::newRow("padded last field") << "VLRO,1,2   " << 3 << "2   ";
}

void TestTextHelpers::getToken() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(GetToken(text, QStringLiteral(","), n), expected);
}

void TestTextHelpers::leadingInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("overflow");
    QTest::newRow("padded") << "  12   " << 12 << false;
    QTest::newRow("negative") << "-5x" << -5 << false;
    QTest::newRow("no digits") << "abc" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("largest") << "2147483647" << 2147483647 << false;
    // The magnitude is one more than the largest int, so the limit differs by sign.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL) << false;
    QTest::newRow("too large") << "2147483648" << 0 << true;
    // Twenty digits are too many for 64 bits as well, so a sum checked only at the end would
    // already have wrapped.
    QTest::newRow("far too large") << "99999999999999999999" << 0 << true;
}

void TestTextHelpers::leadingInteger() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(bool, overflow);
    bool over = false;
    QCOMPARE(LeadingInteger(text, &over), expected);
    QCOMPARE(over, overflow);
}

QTEST_APPLESS_MAIN(TestTextHelpers)
#include "tst_text_helpers.moc"
