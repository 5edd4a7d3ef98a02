/*
 * Saves small structure tables with SaveCompilation and compares the file with bytes built by
 * v12Header and v12Record: a header and then records, 222 bytes each. The write tests fill a
 * StructureTable by hand, pass it to saved(), and compare the whole result or cut pieces out of it
 * by record number. They cover which records a node produces, how texts over 200 characters are
 * split or cut, and what becomes of characters the file's encoding lacks. Two further tests check
 * the question that UnencodableTextChoice builds from the list FindUnencodableTexts returns.
 */
#include "compilation_file.h"
#include "table_builder.h"
#include "unencodable_texts.h"
#include "vl_file_bytes.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name, which then runs once per
// row. The column names given to addColumn must match the QFETCH names.
class TestCompilationFileWrite : public QObject {
    Q_OBJECT
private slots:
    void newCompilationIsTwoRecords();
    void headerCarriesCounters();
    void everyKindWritesItsGroup();
    void valuesAreSplitInto200CharacterRecords_data();
    void valuesAreSplitInto200CharacterRecords();
    void longTextsAreCut();
    void unencodableCharactersAreFoundAndWrittenAsQuestionMarksOrReferences();
    void questionNamesEachPlaceAsTheWindowShowsIt();
    void questionCountsWhatItDoesNotList();
    void charactersAboveFfffCountAsOne_data();
    void charactersAboveFfffCountAsOne();

private:
    QByteArray saved(const StructureTable& table);
    // One directory serves all tests of the class and is removed with the object, so no output
    // file outlives the run.
    QTemporaryDir dir_;
};

// Writes the table to a file and returns the bytes. Every call uses the same path, so a test that
// saves twice reads the second result only if the save replaces the first file. The secret store
// is new on each call and carries nothing over. If saving fails, the message is logged and an
// empty array comes back, which no expected value here equals, as each begins with a header.
QByteArray TestCompilationFileWrite::saved(const StructureTable& table) {
    const QString path = dir_.filePath(QStringLiteral("out.vl"));
    QString message;
    MemorySecretStore secrets;
    if (!SaveCompilation(table, path, &secrets, &message)) {
        qWarning() << message;
        return {};
    }
    return readBytes(path);
}

void TestCompilationFileWrite::newCompilationIsTwoRecords() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("New Compilation"));
    const QByteArray expected =
        v12Header("VLRO,0,0,0,0,0") + v12Record(0, 1, 0, 0, "New Compilation", 0, 0);
    QCOMPARE(saved(table), expected);
}

// The table has no nodes, so the header is the entire file. The second set shows that counters are
// written as plain signed decimals: -1 and the largest 32-bit value go out unchanged, neither
// clamped nor replaced by 0.
void TestCompilationFileWrite::headerCarriesCounters() {
    StructureTable table;
    table.counters = KindCounters{3, 5, 12, 4, 2};
    QCOMPARE(saved(table), v12Header("VLRO,3,5,12,4,2"));
    table.counters = KindCounters{-1, 0, 2147483647, 0, 0};
    QCOMPARE(saved(table), v12Header("VLRO,-1,0,2147483647,0,0"));
}

// Fixes the full set of records and their order for one node of each kind. A node's main record
// comes first, followed by the records for its further fields, which repeat its id and parent. A
// change in the order of these groups changes the file format.
void TestCompilationFileWrite::everyKindWritesItsGroup() {
    StructureTable table;
    table.counters = KindCounters{1, 1, 1, 2, 1};
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Book"), 4);
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Site"), 5);
    // The site gives five records: 1 for the name, then 9, 11, 12 and 10. The port travels as the
    // number of record 12, whose text is empty, and record 11 is written with an empty text
    // although a password is set.
    StructRecord* site = table.findForEdit(2);
    site->FtpTarget = QStringLiteral("ftp.example.org");
    site->FtpUser = QStringLiteral("anna");
    site->FtpPassword = QStringLiteral("s3cret");
    site->FtpPort = 2121;
    addWithId(table, 3, StructKind::Page, 2, QStringLiteral("Home"), 6);
    table.findForEdit(3)->Template = QStringLiteral("/t/page.html");
    table.findForEdit(3)->FtpTarget = QStringLiteral("index.html");
    // The type lists attributes 7 and 3, which become two records with code 6. The attribute id
    // stands in the number place, and the last place holds the position in the list, 1 and then 2,
    // instead of the node's own Order of 8.
    addItemType(table, 4, 3, {7, 3}, QStringLiteral("News"));
    table.findForEdit(4)->Template = QStringLiteral("/t/item.html");
    table.findForEdit(4)->Tag = QStringLiteral("typetag");
    table.findForEdit(4)->Order = 8;
    // Node 7 is added before node 5 and is also expected before it in the file, so the records are
    // not sorted by id.
    addWithId(table, 7, StructKind::Attribute, 3, QStringLiteral("Title"), 9);
    table.findForEdit(7)->Tag = QStringLiteral("TITLE");
    // The second value is a null string and still gets its own record with code 7. Were it left
    // out, later values would move up one position and no longer match the attributes of the type.
    addItem(table, 5, 3, 4, {QStringLiteral("a"), QString()}, QStringLiteral("First"));
    table.findForEdit(5)->Order = 10;
    // A kind the file has no code for is not written; Element and OutputFile never are.
    addWithId(table, 6, 9, 3, QStringLiteral("stray"), 11);
    table.findForEdit(3)->OutputFile = QStringLiteral("/tmp/out.html");

    QByteArray expected = v12Header("VLRO,1,1,1,2,1");
    expected += v12Record(0, 1, 0, 0, "Book", 0, 4);
    expected += v12Record(1, 2, 1, 0, "Site", 0, 5);
    expected += v12Record(9, 2, 1, 0, "ftp.example.org", 0, 5);
    expected += v12Record(11, 2, 1, 0, "", 0, 5);
    expected += v12Record(12, 2, 1, 2121, "", 0, 5);
    expected += v12Record(10, 2, 1, 0, "anna", 0, 5);
    expected += v12Record(2, 3, 2, 0, "Home", 0, 6);
    expected += v12Record(8, 3, 2, 0, "/t/page.html", 0, 6);
    expected += v12Record(9, 3, 2, 0, "index.html", 0, 6);
    expected += v12Record(4, 4, 3, 0, "News", 0, 8);
    expected += v12Record(8, 4, 3, 0, "/t/item.html", 0, 8);
    expected += v12Record(13, 4, 3, 0, "typetag", 0, 8);
    expected += v12Record(6, 4, 3, 7, "", 0, 1);
    expected += v12Record(6, 4, 3, 3, "", 0, 2);
    expected += v12Record(5, 7, 3, 0, "Title", 0, 9);
    expected += v12Record(13, 7, 3, 0, "TITLE", 0, 9);
    expected += v12Record(3, 5, 3, 4, "First", 0, 10);
    expected += v12Record(7, 5, 3, 0, "a", 0, 1);
    expected += v12Record(7, 5, 3, 0, "", 0, 2);
    const QByteArray actual = saved(table);
    // Comparing the sizes first matters because the loop below walks over the expected bytes only
    // and would not notice extra records at the end of the file.
    QCOMPARE(actual.size(), expected.size());
    // Steps one record at a time, so a failure names the first record that differs instead of
    // reporting two long byte arrays. The count starts at 1 with the header: offset 444 is record
    // 3.
    for (qsizetype at = 0; at < expected.size(); at += 222)
        QVERIFY2(actual.mid(at, 222) == expected.mid(at, 222),
                 qPrintable(QStringLiteral("record %1 differs").arg(at / 222 + 1)));
    // The password must not appear anywhere in the file, whichever record it might slip into.
    QVERIFY(!actual.contains("s3cret"));
}

// Lengths on both sides of the limit: 200 characters fill one record exactly and must not be
// followed by an empty one, while the 201st opens a second.
void TestCompilationFileWrite::valuesAreSplitInto200CharacterRecords_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("records");
    const QByteArray letters = QByteArray("abcdefghij").repeated(41);
    QTest::newRow("200") << letters.left(200) << 1;
    QTest::newRow("201") << letters.left(201) << 2;
    QTest::newRow("400") << letters.left(400) << 2;
    QTest::newRow("401") << letters.left(401) << 3;
    QByteArray spaced = letters.left(250);
    // A blank as the last character of a full record looks the same as padding. The cut must still
    // fall after 200 characters, without moving the blank or dropping it from the count.
    spaced[199] = ' ';
    QTest::newRow("space as 200th character") << spaced << 2;
}

// All pieces of one value keep the same position, here 1. Only the flag before it tells them
// apart: 0 on the first piece and -1 on each that continues it. The item's page, id 2, is not in
// the table, and the item is written all the same.
void TestCompilationFileWrite::valuesAreSplitInto200CharacterRecords() {
    QFETCH(QByteArray, value);
    QFETCH(int, records);
    StructureTable table;
    addItem(table, 3, 2, 0, {QString::fromLatin1(value)}, QStringLiteral("it"));
    QByteArray expected = v12Header("VLRO,0,0,0,0,0") + v12Record(3, 3, 2, 0, "it", 0, 0);
    for (int j = 0; j < records; ++j)
        expected += v12Record(7, 3, 2, 0, value.mid(200 * j, 200), j == 0 ? 0 : -1, 1);
    QCOMPARE(saved(table), expected);
}

// Names and tags have no continuation records, unlike item values. A name of 250 characters and a
// tag of 300 each keep their first 200, and the rest is not stored.
void TestCompilationFileWrite::longTextsAreCut() {
    StructureTable table;
    const QByteArray longName = QByteArray("n").repeated(250);
    addWithId(table, 1, StructKind::Attribute, 0, QString::fromLatin1(longName));
    table.findForEdit(1)->Tag = QString::fromLatin1(QByteArray("t").repeated(300));
    const QByteArray expected = v12Header("VLRO,0,0,0,0,0") +
                                v12Record(5, 1, 0, 0, longName.left(200), 0, 0) +
                                v12Record(13, 1, 0, 0, QByteArray("t").repeated(200), 0, 0);
    QCOMPARE(saved(table), expected);
}

void TestCompilationFileWrite::
    unencodableCharactersAreFoundAndWrittenAsQuestionMarksOrReferences() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Caf\u00e9 \u20ac"));
    addWithId(table, 2, StructKind::Page, 1, QStringLiteral("P"));
    table.findForEdit(2)->FtpTarget = QStringLiteral("\u0107t\u011bp.html");
    addItem(table, 3, 2, 0, {QStringLiteral("ok"), QStringLiteral("x\u4e2dy")},
            QStringLiteral("I"));
    addWithId(table, 4, StructKind::Site, 1, QStringLiteral("S"));
    // The password never reaches the file, so its characters do not matter.
    table.findForEdit(4)->FtpPassword = QStringLiteral("\u4e2d");

    // Only two texts are reported. The é and the euro sign in the compilation's name have codes in
    // the file's encoding, as the bytes E9 and 80 below show. ValueNumber counts from 1, so the
    // second value of item 3 is number 2.
    const QList<UnencodableText> found = FindUnencodableTexts(table);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).Id, 2);
    QCOMPARE(found.at(0).Kind, qint32(StructKind::Page));
    QCOMPARE(found.at(0).Field, QStringLiteral("FtpTarget"));
    QCOMPARE(found.at(1).Id, 3);
    QCOMPARE(found.at(1).Field, QStringLiteral("Values"));
    QCOMPARE(found.at(1).ValueNumber, 2);

    const QByteArray bytes = saved(table);
    // Texts begin 16 bytes into a record. The header is record 0, so the compilation is at 222,
    // the page's FtpTarget in record 4 (after its name and template), and the item's second value
    // in record 7. Adding a node or field to this table moves these offsets.
    QCOMPARE(bytes.mid(222 + 16, 6), QByteArray("Caf\xe9 \x80"));
    QCOMPARE(bytes.mid(4 * 222 + 16, 10), QByteArray("?t?p.html "));
    // A value keeps the character as a reference; a file name can only hold "?".
    QCOMPARE(bytes.mid(7 * 222 + 16, 12), QByteArray("x&#x4E2D;y  "));
}

void TestCompilationFileWrite::questionNamesEachPlaceAsTheWindowShowsIt() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("C"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("\u4e2d"));
    table.findForEdit(2)->FtpUser = QStringLiteral("\u0107");
    addWithId(table, 3, StructKind::Page, 2, QStringLiteral("Home"));
    table.findForEdit(3)->Template = QStringLiteral("/t/\u0107.htm");
    addWithId(table, 4, StructKind::Attribute, 3, QStringLiteral("Title"));
    addWithId(table, 5, StructKind::Attribute, 3, QStringLiteral("Price"));
    table.findForEdit(5)->Tag = QStringLiteral("\u20b9");
    // The type lists Price (5) before Title (4), the reverse of the order in which the attributes
    // were added. Value number 2 must therefore be looked up in the type's list, which gives
    // Title; going by the attributes under the page would wrongly give Price.
    addItemType(table, 6, 3, {5, 4}, QStringLiteral("Entry"));
    addItem(table, 7, 3, 6, {QStringLiteral("1"), QStringLiteral("a")}, QStringLiteral("N7"));
    // The second row's title (the type lists it second) and a name the window never shows.
    addItem(table, 8, 3, 6, {QStringLiteral("2"), QStringLiteral("\u4e2d")},
            QStringLiteral("N\u4e2d"));

    QList<UnencodableText> found = FindUnencodableTexts(table);
    // Six texts: the site's name and user, the page's template, the tag of Price, and both the
    // name and the second value of item 8. The question lists them in the order found, which also
    // makes the value the last entry, as removeLast below relies on.
    QCOMPARE(found.size(), 6);
    QCOMPARE(UnencodableTextChoice(table, found),
             QStringLiteral("These texts hold characters that a compilation file cannot store "
                            "as they are:\n"
                            "- the name of site \"\u4e2d\"\n"
                            "- the User name of site \"\u4e2d\"\n"
                            "- the Page template filename of page \"Home\"\n"
                            "- the Tag of attribute \"Price\"\n"
                            "- the item in row 2 of page \"Home\"\n"
                            "- the value in column \"Title\", row 2 of page \"Home\"\n\n"
                            "\"Store as character references\" keeps them in item values, where "
                            "the file holds them as HTML character references (&#x3B1;) and the "
                            "window and the built pages show the characters; names, file names "
                            "and tags get \"?\". \"Replace with ?\" saves \"?\" for each of "
                            "them. Cancel saves nothing."));
    // The item is described by its row because its name would mean nothing to the user.
    QVERIFY(!UnencodableTextChoice(table, found).contains(QStringLiteral("N\u4e2d")));
    // An empty list gives an empty question, so a caller can tell that there is nothing to ask.
    QVERIFY(UnencodableTextChoice(table, {}).isEmpty());
    // Without a value among them, "?" is all the file can hold.
    found.removeLast();
    QVERIFY(!HoldsUnencodableValue(found));
    const QString namesOnly = UnencodableTextChoice(table, found);
    QVERIFY2(namesOnly.endsWith(QStringLiteral("\n\nNames, file names and tags can hold them "
                                               "only as \"?\". \"Replace with ?\" saves them "
                                               "so; Cancel saves nothing.")),
             qPrintable(namesOnly));
    QVERIFY(FindUnencodableTexts(StructureTable()).isEmpty());
}

// Lengths are counted in characters, not in UTF-16 units. A name of one emoji and 199 letters has
// 201 units but 200 characters, so it fits whole, with a single question mark for the emoji.
void TestCompilationFileWrite::charactersAboveFfffCountAsOne_data() {
    QTest::addColumn<bool>("isValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QByteArray>>("records");             // the texts of the records written
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
    const QString a199(199, u'a');
    const QByteArray b199(199, 'a');
    QTest::newRow("name, first of 200") << false << grin + a199 << QList<QByteArray>{"?" + b199};
    // The emoji is the 200th character, so it stays as a question mark and the "b" after it is
    // cut. Counting units would reach the limit between the two halves of the emoji.
    QTest::newRow("name, 200th of 201")
        << false << a199 + grin + "b" << QList<QByteArray>{b199 + "?"};
    QTest::newRow("name, 201st") << false << a199 + "b" + grin << QList<QByteArray>{b199 + "b"};
    QTest::newRow("lone surrogate")
        << false << QString(QChar(0xD800)) + "x" << QList<QByteArray>{"?x"};
    // A value keeps the character as a reference and is cut into records after that.
    const QByteArray grinReference = "&#x1F600;";
    const QByteArray b191(191, 'a');
    // The reference takes 9 characters, so 191 letters fill the first record and the other 8 go to
    // the next. Cutting before replacing would put the limit elsewhere and could overfill a
    // record.
    QTest::newRow("value of 200") << true << grin + a199
                                  << QList<QByteArray>{grinReference + b191, QByteArray(8, 'a')};
    QTest::newRow("value of 201") << true << grin + a199 + grin
                                  << QList<QByteArray>{grinReference + b191,
                                                       QByteArray(8, 'a') + grinReference};
    QTest::newRow("lone surrogate in a value")
        << true << QString(QChar(0xD800)) + "x" << QList<QByteArray>{"&#xD800;x"};
}

void TestCompilationFileWrite::charactersAboveFfffCountAsOne() {
    QFETCH(bool, isValue);
    QFETCH(QString, text);
    QFETCH(QList<QByteArray>, records);
    StructureTable table;
    QByteArray expected = v12Header("VLRO,0,0,0,0,0");
    if (isValue) {
        addItem(table, 3, 2, 0, {text}, QStringLiteral("it"));
        expected += v12Record(3, 3, 2, 0, "it", 0, 0);
        for (int j = 0; j < records.size(); ++j)
            expected += v12Record(7, 3, 2, 0, records.at(j), j == 0 ? 0 : -1, 1);
    } else {
        // A name gives one record at most, so only the first entry of the row is used. The empty
        // record with code 13 follows because an attribute writes its tag even when none is set.
        addWithId(table, 1, StructKind::Attribute, 0, text);
        expected += v12Record(5, 1, 0, 0, records.first(), 0, 0) + v12Record(13, 1, 0, 0, "", 0, 0);
    }
    QCOMPARE(saved(table), expected);
}

void TestCompilationFileWrite::questionCountsWhatItDoesNotList() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("C"));
    // Ids 2 to 14 make 13 sites. The first ten, S2 to S11, are listed and the other three only
    // counted, so S12 must not appear.
    for (qint32 id = 2; id < 15; ++id)
        addWithId(table, id, StructKind::Site, 1, QStringLiteral("S%1\u4e2d").arg(id));
    const QString question = UnencodableTextChoice(table, FindUnencodableTexts(table));
    QCOMPARE(question.count(QStringLiteral("\n- the name of site")), 10);
    QVERIFY2(question.contains(QStringLiteral("\n- and 3 more\n")), qPrintable(question));
    QVERIFY(!question.contains(QStringLiteral("S12")));
}

QTEST_GUILESS_MAIN(TestCompilationFileWrite)
#include "tst_compilation_file_write.moc"
