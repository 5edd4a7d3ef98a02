/*
 * Checks an arena that decodes byte runs into QString values kept in shared blocks. decodeTrimmed
 * makes a text without its outer spaces, and appendDecoded makes a longer text from an earlier
 * one, in place if that was the last one made and its block has room. Each test builds its own
 * arena and looks for harm to the other texts, since neighbours share memory. Texts must outlive
 * the arena, and writing to one must not change another.
 */
#include "text_arena.h"

#include <QtTest>
#include <memory>

using namespace vellaro;

class TestTextArena : public QObject {
    Q_OBJECT
private slots:
    void decodesWithoutBorderSpaces_data();
    void decodesWithoutBorderSpaces();
    void textsOutliveTheArena();
    void changingATextLeavesItsNeighbours();
    void growsTheLastTextInPlace();
    void growingAnEarlierTextLeavesTheLaterOne();
    void textsEndInZero();
    void textsSpreadOverBlocksStayWhole();
};

void TestTextArena::decodesWithoutBorderSpaces_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // QTest stores a bare literal as QString, so the bytes need an explicit QByteArray to fit
    // their column.
    QTest::newRow("plain") << QByteArray("abc") << QStringLiteral("abc");
    QTest::newRow("borders") << QByteArray("  a b  ") << QStringLiteral("a b");
    QTest::newRow("only spaces") << QByteArray("    ") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("tab kept") << QByteArray("\tx\t") << QStringLiteral("\tx\t");
    // The bytes follow Windows-1252, so 0x80 becomes the euro sign; 0x81 has no character there
    // and goes through as U+0081.
    QTest::newRow("code page") << QByteArray("\x80\x81\xe9\x9f")
                               << QString::fromUtf16(u"\u20AC\u0081\u00E9\u0178");
}

void TestTextArena::decodesWithoutBorderSpaces() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TextArena arena;
    const QString decoded = arena.decodeTrimmed(bytes.constData(), bytes.size());
    QCOMPARE(decoded, text);
    QCOMPARE(decoded.isEmpty(), text.isEmpty());
}

void TestTextArena::textsOutliveTheArena() {
    QStringList kept;
    {
        auto arena = std::make_unique<TextArena>(100);
        for (int k = 0; k < 50; ++k) {
            const QByteArray bytes = "value " + QByteArray::number(k);
            kept.append(arena->decodeTrimmed(bytes.constData(), bytes.size()));
        }
        const QString copy = kept.at(7);
        // The arena goes first, so from here on the copy and the list alone keep the texts alive.
        arena.reset();
        QCOMPARE(copy, QStringLiteral("value 7"));
    }
    // Only these texts hold the block now; reading and changing them stays within what is theirs.
    for (int k = 0; k < 50; ++k)
        QCOMPARE(kept.at(k), QStringLiteral("value ") + QString::number(k));
    // Text 4 was made right after text 3, so an append that wrote past the end of text 3 would
    // show in the check of text 4.
    kept[3].append(QStringLiteral(" and more"));
    QCOMPARE(kept.at(3), QStringLiteral("value 3 and more"));
    QCOMPARE(kept.at(4), QStringLiteral("value 4"));
    kept.clear();
}

void TestTextArena::changingATextLeavesItsNeighbours() {
    TextArena arena;
    QString first = arena.decodeTrimmed("first", 5);
    const QString second = arena.decodeTrimmed("second", 6);
    // Thirteen characters do not fit where five were, so the append has to move to memory of its
    // own instead of running over second.
    first.append(QStringLiteral("XXXXXXXX"));
    first[0] = QLatin1Char('F');
    QCOMPARE(first, QStringLiteral("FirstXXXXXXXX"));
    QCOMPARE(second, QStringLiteral("second"));
    first.resize(2);
    first.squeeze();
    QCOMPARE(first, QStringLiteral("Fi"));
    QCOMPARE(second, QStringLiteral("second"));
}

void TestTextArena::growsTheLastTextInPlace() {
    TextArena arena;
    const QString start = arena.decodeTrimmed("abc  ", 5);
    // The 2 puts back the spaces that decodeTrimmed cut off: 3 + 2 + 3 gives the 8 characters of
    // the new text.
    const QString grown = arena.appendDecoded(start, 2, "def", 3);
    QCOMPARE(grown, QStringLiteral("abc  def"));
    QCOMPARE(grown.constData(), start.constData());
    // The text it grew from keeps its own length and characters.
    QCOMPARE(start, QStringLiteral("abc"));
    const QString again = arena.appendDecoded(grown, 0, "\x80", 1);
    QCOMPARE(again, QString::fromUtf16(u"abc  def\u20AC"));
    QCOMPARE(grown, QStringLiteral("abc  def"));
}

void TestTextArena::growingAnEarlierTextLeavesTheLaterOne() {
    TextArena arena;
    const QString first = arena.decodeTrimmed("one", 3);
    const QString second = arena.decodeTrimmed("two", 3);
    // second lies behind first, so this growth needs a copy elsewhere.
    const QString grown = arena.appendDecoded(first, 1, "more", 4);
    QCOMPARE(grown, QStringLiteral("one more"));
    QCOMPARE(first, QStringLiteral("one"));
    QCOMPARE(second, QStringLiteral("two"));
    const QString fromNothing = arena.appendDecoded(QString(), 2, "x", 1);
    QCOMPARE(fromNothing, QStringLiteral("  x"));
    QVERIFY(arena.appendDecoded(QString(), 0, "", 0).isNull());
}

void TestTextArena::textsEndInZero() {
    TextArena arena;
    const QString first = arena.decodeTrimmed("ab", 2);
    const QString second = arena.decodeTrimmed("cd", 2);
    const QString third = arena.decodeTrimmed("fg", 2);
    const QString grown = arena.appendDecoded(third, 1, "h", 1);
    // third is not in the list: grown continues in its place, so the unit behind "fg" is now a
    // space.
    for (const QString& text : {first, second, grown})
        QCOMPARE(text.utf16()[text.size()], ushort(0));
}

void TestTextArena::textsSpreadOverBlocksStayWhole() {
    // Far more than one block holds, and a text that outgrows its block while it grows.
    TextArena arena(10);
    QStringList texts;
    QByteArray piece(200, 'x');
    for (int k = 0; k < 2000; ++k) {
        // Neighbours get different first letters, and no capital is an x, which leaves 199 of them
        // in each text.
        piece[0] = char('A' + k % 26);
        texts.append(arena.decodeTrimmed(piece.constData(), piece.size()));
    }
    QString long_ = arena.decodeTrimmed(piece.constData(), piece.size());
    for (int k = 0; k < 300; ++k)
        long_ = arena.appendDecoded(long_, 1, piece.constData(), piece.size());
    QCOMPARE(long_.size(), 200 + 300 * 201);
    QCOMPARE(long_.count(QLatin1Char(' ')), 300);
    for (int k = 0; k < 2000; ++k) {
        QCOMPARE(texts.at(k).size(), 200);
        QCOMPARE(texts.at(k).at(0), QLatin1Char(char('A' + k % 26)));
        QCOMPARE(texts.at(k).count(QLatin1Char('x')), 199);
    }
}

QTEST_APPLESS_MAIN(TestTextArena)
#include "tst_text_arena.moc"
