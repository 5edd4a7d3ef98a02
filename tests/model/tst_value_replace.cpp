// Find and replace across the values of a page, a site or the whole compilation: what is found
// where, what the values hold after "Replace all", and that one undo gives every byte back.
#include "compilation_writer.h"
#include "structure_table.h"
#include "table_builder.h"
#include "table_image.h"
#include "value_replace.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Site 2 has pages 3 and 4, site 5 has page 6. Item 11 stands before item 10 in the table but
// belongs to the same type, so the items come in table order within their type.
void buildCompilation(StructureTable& t) {
    addWithId(t, 1, StructKind::Compilation, 0, "Compilation");
    addWithId(t, 2, StructKind::Site, 1, "A");
    addWithId(t, 3, StructKind::Page, 2, "Home");
    addWithId(t, 7, StructKind::Attribute, 3, "Title");
    addWithId(t, 8, StructKind::Attribute, 3, "Text");
    // The attribute list sets the order of the values: the first text of items 10 and 11 belongs
    // to attribute 7, the second to attribute 8.
    addItemType(t, 9, 3, {7, 8}, "Contact");
    addItem(t, 10, 3, 9, {"Call 555-1234", "Phone: 555-1234 or 555-9999"});
    addItem(t, 11, 3, 9, {"phone", "Phones and a phone"});
    addWithId(t, 5, StructKind::Site, 1, "B");
    addWithId(t, 4, StructKind::Page, 2, "News");
    addWithId(t, 12, StructKind::Attribute, 4, "Body");
    addItemType(t, 13, 4, {12}, "Note");
    addItem(t, 14, 4, 13, {"PHONE 555-1234"});
    addWithId(t, 6, StructKind::Page, 5, "Shop");
    addWithId(t, 15, StructKind::Attribute, 6, "Body");
    addItemType(t, 16, 6, {15}, "Product");
    // The line break takes two positions, so the second phone starts at 19: 14 characters before
    // the break, 2 for the break and 3 for the tag.
    addItem(t, 17, 6, 16, {"phone 555-1234\r\n<p>phone</p>"});
    t.counters = KindCounters{2, 3, 4, 4, 3};
}

// Shapes that files hold and the window can make: item type 7 lists attribute 5 twice; item 10
// holds a value past its type's attribute count; item 12 stands on page 3 with a type of page
// 4, as the page builder fills it; item 14's value makes a backtracking expression give up.
void buildOddShapes(StructureTable& t) {
    addWithId(t, 1, StructKind::Compilation, 0, "Compilation");
    addWithId(t, 2, StructKind::Site, 1, "A");
    addWithId(t, 3, StructKind::Page, 2, "Home");
    addWithId(t, 4, StructKind::Page, 2, "Other");
    addWithId(t, 5, StructKind::Attribute, 3, "Title");
    addWithId(t, 6, StructKind::Attribute, 3, "Text");
    addItemType(t, 7, 3, {5, 5}, "Twice");
    addItem(t, 8, 3, 7, {"foo", "foo bar"}, "Twice item");
    addItemType(t, 9, 3, {6}, "Short");
    addItem(t, 10, 3, 9, {"tea", "surplus tea"}, "Surplus item");
    // This type stands on page 4 but lists attribute 6, which belongs to page 3, so neither the
    // type nor the attribute alone tells which page an item is on.
    addItemType(t, 11, 4, {6}, "Elsewhere");
    addItem(t, 12, 3, 11, {"cup here"}, "Foreign item");
    addItem(t, 13, 4, 11, {"cup"}, "Other item");
    // Nested repeats such as (a+)+ can split the 40 letters in 2^39 ways, and the b at the end
    // makes each try at the end of the value fail.
    addItem(t, 14, 4, 11, {QString(40, u'a') + u'b'}, "Backtracking item");
    t.counters = KindCounters{1, 2, 7, 2, 3};
}

// The values of items 8, 10, 12 and 13, one list each joined by "|".
QStringList oddValues(const StructureTable& t) {
    // Reads the stored lists directly, because an attribute id could not tell the two values of
    // item 8 apart and names no place for the surplus value of item 10. The result of find is used
    // unchecked, so the table must come from buildOddShapes.
    QStringList values;
    for (const qint32 item : {8, 10, 12, 13})
        values.append(t.find(item)->Values.join(u'|'));
    return values;
}

// Gives the form used in the rows, such as "11/8@13" for a match at position 13 of attribute 8 in
// item 11. It leaves out the value's index, so it is exact only where a type lists an attribute
// once.
QString describe(const ValueMatch& m) {
    return QStringLiteral("%1/%2@%3").arg(m.where.itemId).arg(m.where.attributeId).arg(m.start);
}

QString valueOf(StructureTable& t, qint32 item, qint32 attribute) {
    QString value;
    t.GetItemValue(item, attribute, value);
    return value;
}

} // namespace

// Each test builds its own table, so no row sees the replacements of another. Apart from the tests
// of the context and of unchanged text, the slots come in pairs, the _data one supplying the rows.
// Two fixtures serve them: the regular one for scopes and search modes, the odd one for values
// that an item and attribute id cannot address exactly.
class TestValueReplace : public QObject {
    Q_OBJECT

private slots:
    void replaceAcrossScopes_data();
    void replaceAcrossScopes();
    void invalidSearchIsAnError_data();
    void invalidSearchIsAnError();
    void replacesOnlyTheMatchedValues_data();
    void replacesOnlyTheMatchedValues();
    void replaceStopsAndChangesNothing_data();
    void replaceStopsAndChangesNothing();
    void contextShowsTheTextAroundTheMatch();
    void sameTextChangesNothing();
};

void TestValueReplace::replaceAcrossScopes_data() {
    QTest::addColumn<int>("scopeKind");
    QTest::addColumn<int>("scopeId");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("replacement");
    // item/attribute@start of each match, in visiting order
    QTest::addColumn<QStringList>("matches");
    // item/attribute=value of each changed value; every other value must stay as it was
    QTest::addColumn<QStringList>("changed");

    // Kinds and modes travel through the columns as int, and the test casts them back to their
    // enums.
    const int plain = int(MatchMode::PlainText);
    const int whole = int(MatchMode::WholeWords);
    const int regex = int(MatchMode::RegularExpression);
    // Case keeps "Phone:" in item 10 and the start of "Phones" in item 11 out, so of 11/8 only the
    // phone at 13 is found.
    QTest::newRow("page, plain, case")
        << int(ValueScope::Page) << 3 << "phone" << plain << true << "tel"
        << QStringList{"11/7@0", "11/8@13"} << QStringList{"11/7=tel", "11/8=Phones and a tel"};
    // Four matches but three changed values, since 11/8 holds two of them. Positions refer to the
    // value before the replacement: the second match stays at 13 although the first one shortens
    // the text by two.
    QTest::newRow("page, plain, any case")
        << int(ValueScope::Page) << 3 << "phone" << plain << false << "tel"
        << QStringList{"10/8@0", "11/7@0", "11/8@0", "11/8@13"}
        << QStringList{"10/8=tel: 555-1234 or 555-9999", "11/7=tel", "11/8=tels and a tel"};
    // The s in "Phones" continues the word, so 11/8@0 drops out compared with the row above.
    QTest::newRow("page, whole words, any case")
        << int(ValueScope::Page) << 3 << "phone" << whole << false << "tel"
        << QStringList{"10/8@0", "11/7@0", "11/8@13"}
        << QStringList{"10/8=tel: 555-1234 or 555-9999", "11/7=tel", "11/8=Phones and a tel"};
    // Item 17 holds the same number but stands in site 5, so it must neither be listed nor
    // changed.
    QTest::newRow("site, plain") << int(ValueScope::Site) << 2 << "555-1234" << plain << true
                                 << "555-0000" << QStringList{"10/7@5", "10/8@7", "14/12@6"}
                                 << QStringList{"10/7=Call 555-0000",
                                                "10/8=Phone: 555-0000 or 555-9999",
                                                "14/12=PHONE 555-0000"};
    QTest::newRow("other site, whole words, any case")
        << int(ValueScope::Site) << 5 << "PHONE" << whole << false << "Tel"
        << QStringList{"17/15@0", "17/15@19"} << QStringList{"17/15=Tel 555-1234\r\n<p>Tel</p>"};
    // The hyphen ends a word, so the 555 in "555-1234" counts as a whole one. Value 10/8 holds two
    // such numbers, which makes five matches in four values.
    QTest::newRow("whole words: a part of a number is no word")
        << int(ValueScope::Compilation) << 0 << "555" << whole << true << "556"
        << QStringList{"10/7@5", "10/8@7", "10/8@19", "14/12@6", "17/15@6"}
        << QStringList{"10/7=Call 556-1234", "10/8=Phone: 556-1234 or 556-9999",
                       "14/12=PHONE 556-1234", "17/15=phone 556-1234\r\n<p>phone</p>"};
    // Wherever 55 starts within 555, another digit touches it on one side, so nothing is found.
    QTest::newRow("whole words: inside a longer number")
        << int(ValueScope::Compilation) << 0 << "55" << whole << true << "x" << QStringList{}
        << QStringList{};
    // Group references have a meaning for regular expressions only; in plain text both "\1" and
    // "$1" must arrive in the value as typed.
    QTest::newRow("compilation, plain, replacement taken literally")
        << int(ValueScope::Compilation) << 0 << "555-9999" << plain << true << "\\1 $1"
        << QStringList{"10/8@19"} << QStringList{"10/8=Phone: 555-1234 or \\1 $1"};
    QTest::newRow("regex with captures")
        << int(ValueScope::Compilation) << 0 << "(\\d{3})-(\\d{4})" << regex << true << "\\2-\\1"
        << QStringList{"10/7@5", "10/8@7", "10/8@19", "14/12@6", "17/15@6"}
        << QStringList{"10/7=Call 1234-555", "10/8=Phone: 1234-555 or 9999-555",
                       "14/12=PHONE 1234-555", "17/15=phone 1234-555\r\n<p>phone</p>"};
    // The match starts at the 4 that ends the number, at position 13, and \s+ takes both
    // characters of the line break. The replacement writes the 4 again because the match consumed
    // it, while the break is gone from the result.
    QTest::newRow("regex, any case, across a line break")
        << int(ValueScope::Compilation) << 0 << "\\d\\s+<P>(\\w+)</p>" << regex << false
        << "4 <div>\\1</div>" << QStringList{"17/15@13"}
        << QStringList{"17/15=phone 555-1234 <div>phone</div>"};
    // The ^ holds a match to the start of the value. In 11/8 the first word goes and the phone at
    // 13 stays, and 11/7 drops out because its p is small.
    QTest::newRow("regex, case matters")
        << int(ValueScope::Site) << 2 << "^P\\w+" << regex << true << "X"
        << QStringList{"10/8@0", "11/8@0", "14/12@0"}
        << QStringList{"10/8=X: 555-1234 or 555-9999", "11/8=X and a phone", "14/12=X 555-1234"};
    QTest::newRow("nothing matches") << int(ValueScope::Page) << 4 << "Call" << plain << true << "x"
                                     << QStringList{} << QStringList{};
}

// Runs one row through find, replace, undo and redo on the same table. After each of these steps
// the whole table is compared as an image, so a change outside the expected values shows up too.
void TestValueReplace::replaceAcrossScopes() {
    QFETCH(int, scopeKind);
    QFETCH(int, scopeId);
    QFETCH(QString, find);
    QFETCH(int, mode);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, replacement);
    QFETCH(QStringList, matches);
    QFETCH(QStringList, changed);

    StructureTable t;
    buildCompilation(t);
    const TableImage before = ImageOf(t);
    const ValueScope scope{ValueScope::Kind(scopeKind), scopeId};
    const ValueSearch search{find, MatchMode(mode), caseSensitive};

    const ValueMatches found = FindValueMatches(t, scope, search);
    QVERIFY2(found.ok(), qPrintable(found.error));
    QStringList got;
    for (const ValueMatch& m : found.matches)
        got.append(describe(m));
    QCOMPARE(got, matches);
    // Finding must leave the table as it was; otherwise the undo check further down would compare
    // with the wrong start.
    QCOMPARE(ImageDifference(before, ImageOf(t)), QString());

    ValueReplaceOutcome outcome = ReplaceAllValues(t, scope, search, replacement);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(outcome.replacements, int(matches.size()));
    QCOMPARE(outcome.changedValues.size(), changed.size());
    // The total and the counts per value are kept separately in the outcome, so they have to
    // agree.
    int perValue = 0;
    for (const ChangedValue& v : outcome.changedValues)
        perValue += v.replacements;
    QCOMPARE(perValue, outcome.replacements);
    // A search without matches must give an empty change, so that there is no step to undo.
    QCOMPARE(outcome.change.isEmpty(), changed.isEmpty());

    // Every value: the changed ones as expected, the others as before.
    StructureTable expected;
    // The expected state grows from a fresh fixture through SetItemValue, independent of the
    // replace code under test.
    buildCompilation(expected);
    for (const QString& c : changed) {
        const QString location = c.section(u'=', 0, 0);
        const qint32 item = location.section(u'/', 0, 0).toInt();
        const qint32 attribute = location.section(u'/', 1, 1).toInt();
        // Everything after the first "=" is the value, so a value may hold further "=" signs. With
        // "11/7=tel", item 11 gets "tel" in attribute 7.
        QVERIFY(expected.SetItemValue(item, attribute, c.section(u'=', 1)));
    }
    const TableImage after = ImageOf(expected);
    QCOMPARE(ImageDifference(after, ImageOf(t)), QString());
    // The changed values must come in visiting order, the order in which the rows list them. The
    // sizes were compared above, and a failed QCOMPARE leaves the function, so at(k) stays in
    // range.
    for (int k = 0; k < changed.size(); ++k)
        QCOMPARE(QStringLiteral("%1/%2")
                     .arg(outcome.changedValues.at(k).where.itemId)
                     .arg(outcome.changedValues.at(k).where.attributeId),
                 changed.at(k).section(u'=', 0, 0));

    outcome.change.undo(t);
    QCOMPARE(ImageDifference(before, ImageOf(t)), QString());
    // Redo is measured against the separately built table and not against what the first replace
    // left behind.
    outcome.change.redo(t);
    QCOMPARE(ImageDifference(after, ImageOf(t)), QString());
}

void TestValueReplace::invalidSearchIsAnError_data() {
    QTest::addColumn<int>("scopeKind");
    QTest::addColumn<int>("scopeId");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("errorPart");

    // The bare numbers in the mode column are cast to MatchMode, so these rows depend on the
    // values of that enum: an unclosed group is an error only if 2 means a regular expression.
    QTest::newRow("unclosed group")
        << int(ValueScope::Compilation) << 0 << "(555" << 2 << "not valid";
    QTest::newRow("nothing to repeat")
        << int(ValueScope::Compilation) << 0 << "*x" << 2 << "not valid";
    QTest::newRow("empty text") << int(ValueScope::Compilation) << 0 << "" << 0 << "nothing";
    // Record 2 exists but is a site, so the lookup has to check the kind as well as the id. The
    // next row does the same the other way round.
    QTest::newRow("a site is no page") << int(ValueScope::Page) << 2 << "x" << 0 << "page";
    QTest::newRow("a page is no site") << int(ValueScope::Site) << 3 << "x" << 0 << "site";
    QTest::newRow("no such record") << int(ValueScope::Page) << 99 << "x" << 0 << "99";
}

void TestValueReplace::invalidSearchIsAnError() {
    QFETCH(int, scopeKind);
    QFETCH(int, scopeId);
    QFETCH(QString, find);
    QFETCH(int, mode);
    QFETCH(QString, errorPart);

    StructureTable t;
    buildCompilation(t);
    const TableImage before = ImageOf(t);
    const ValueScope scope{ValueScope::Kind(scopeKind), scopeId};
    const ValueSearch search{find, MatchMode(mode), true};

    const ValueMatches found = FindValueMatches(t, scope, search);
    QVERIFY(!found.ok());
    QVERIFY2(found.error.contains(errorPart), qPrintable(found.error));
    QVERIFY(found.matches.isEmpty());

    const ValueReplaceOutcome outcome = ReplaceAllValues(t, scope, search, "y");
    // Both calls must give the same message, so that a user reads the same reason whether finding
    // or replacing.
    QCOMPARE(outcome.error, found.error);
    QVERIFY(outcome.change.isEmpty());
    QCOMPARE(outcome.replacements, 0);
    QCOMPARE(ImageDifference(before, ImageOf(t)), QString());
}

void TestValueReplace::replacesOnlyTheMatchedValues_data() {
    QTest::addColumn<int>("scopeKind");
    QTest::addColumn<int>("scopeId");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("replacement");
    // item@value position of each changed value, in visiting order
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<int>("replacements");
    // the values of items 8, 10, 12 and 13 afterwards
    QTest::addColumn<QStringList>("values");

    const int plain = int(MatchMode::PlainText);
    const int regex = int(MatchMode::RegularExpression);
    const int compilation = int(ValueScope::Compilation);
    // Both values belong to attribute 5, so only the index tells them apart. Writing by attribute
    // id could put both results in one place.
    QTest::newRow("an attribute listed twice: each value in its own place")
        << compilation << 0 << "foo" << plain << "X" << QStringList{"8@0", "8@1"} << 2
        << QStringList{"X|X bar", "tea|surplus tea", "cup here", "cup"};
    // Type 9 has one attribute, so index 1 of item 10 belongs to none. The search passes it by,
    // but the replace must keep it in the list.
    QTest::newRow("a value past the type's count stays as it is")
        << compilation << 0 << "tea" << plain << "T" << QStringList{"10@0"} << 1
        << QStringList{"foo|foo bar", "T|surplus tea", "cup here", "cup"};
    // The page an item stands on decides the scope, not the page of its type: item 12 is on page
    // 3, while its type 11 is on page 4.
    QTest::newRow("an item whose type belongs to another page")
        << int(ValueScope::Page) << 3 << "cup" << plain << "mug" << QStringList{"12@0"} << 1
        << QStringList{"foo|foo bar", "tea|surplus tea", "mug here", "cup"};
    QTest::newRow("the other page keeps its own")
        << int(ValueScope::Page) << 4 << "cup" << plain << "mug" << QStringList{"13@0"} << 1
        << QStringList{"foo|foo bar", "tea|surplus tea", "cup here", "mug"};
    // Each o becomes two, so "foo" turns into "foooo". The text put in is not searched again,
    // which keeps the count at two per value, four in all.
    QTest::newRow("a doubling regex")
        << compilation << 0 << "(o)" << regex << "\\1\\1" << QStringList{"8@0", "8@1"} << 4
        << QStringList{"foooo|foooo bar", "tea|surplus tea", "cup here", "cup"};
    // With one group, "\\10" is group 1 and a "0", as QString::replace reads it.
    QTest::newRow("a second digit past the groups is text")
        << compilation << 0 << "(f)" << regex << "\\10" << QStringList{"8@0", "8@1"} << 2
        << QStringList{"f0oo|f0oo bar", "tea|surplus tea", "cup here", "cup"};
    // The z is optional and absent from "tea", so group 1 is unset and the replacement comes out
    // as "[]".
    QTest::newRow("a group that took no part gives nothing")
        << compilation << 0 << "(z)?tea" << regex << "[\\1]" << QStringList{"10@0"} << 1
        << QStringList{"foo|foo bar", "[]|surplus tea", "cup here", "cup"};
}

// Checks the outcome by value index, which stays exact where an attribute id does not, and
// compares the lists of four items in full, so that a lost or moved value shows.
void TestValueReplace::replacesOnlyTheMatchedValues() {
    QFETCH(int, scopeKind);
    QFETCH(int, scopeId);
    QFETCH(QString, find);
    QFETCH(int, mode);
    QFETCH(QString, replacement);
    QFETCH(QStringList, changed);
    QFETCH(int, replacements);
    QFETCH(QStringList, values);

    StructureTable t;
    buildOddShapes(t);
    const TableImage before = ImageOf(t);
    const ValueScope scope{ValueScope::Kind(scopeKind), scopeId};
    const ValueSearch search{find, MatchMode(mode), true};
    ValueReplaceOutcome outcome = ReplaceAllValues(t, scope, search, replacement);
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QStringList got;
    for (const ChangedValue& v : outcome.changedValues)
        got.append(QStringLiteral("%1@%2").arg(v.where.itemId).arg(v.where.valueIndex));
    QCOMPARE(got, changed);
    QCOMPARE(outcome.replacements, replacements);
    QCOMPARE(oddValues(t), values);
    // What the find lists is what the replace changed.
    StructureTable again;
    // The find needs an untouched table: after the doubling row, t would hold eight matches for o
    // instead of four.
    buildOddShapes(again);
    QCOMPARE(FindValueMatches(again, scope, search).matches.size(), qsizetype(replacements));

    // This image comes from t itself, whose values were just checked, so redo must reproduce the
    // first replace exactly.
    const TableImage after = ImageOf(t);
    outcome.change.undo(t);
    QCOMPARE(ImageDifference(before, ImageOf(t)), QString());
    outcome.change.redo(t);
    QCOMPARE(ImageDifference(after, ImageOf(t)), QString());
}

void TestValueReplace::replaceStopsAndChangesNothing_data() {
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("replacement");
    // Limits need an explicit qint64, since a QFETCH type has to match the type stored in the row.
    QTest::addColumn<qint64>("valueCharacters");
    // over what the fixture's file takes now
    QTest::addColumn<qint64>("spareFileBytes");
    QTest::addColumn<QString>("errorPart");
    // whether a find of the same text fails as well, or lists matches
    QTest::addColumn<bool>("findFails");

    const int plain = int(MatchMode::PlainText);
    const int regex = int(MatchMode::RegularExpression);
    // "foo bar" grows to 26 characters and "tea" to 22, which fits, but the 40 letters of item 14
    // would make 801. Results that fit must not be kept when another value fails.
    QTest::newRow("a regex that multiplies a value")
        << "(a)" << regex << QString("\\1").repeated(20) << qint64(100) << qint64(1 << 20)
        << "past 100 characters" << false;
    // Replacing one o in "foo" gives exactly 12 characters, which the limit allows; the second o
    // takes it to 21.
    QTest::newRow("plain text that multiplies a value")
        << "o" << plain << QString(10, u'o') << qint64(12) << qint64(1 << 20)
        << "past 12 characters" << false;
    // The new text has 201 characters, far below the limit of 1000, so only the file size can stop
    // it. It adds 193 characters, fewer than the 221 spare bytes, so the size has to be counted in
    // records and not in text alone.
    QTest::newRow("a value that needs one record more than the file may grow")
        << "cup here" << plain << QString(201, u'c') << qint64(1000) << qint64(221) << "larger than"
        << false;
    // The b in "foo bar" and the last letter of "tea" do match, yet the find must list nothing: a
    // search that broke off in one value gives no partial result.
    QTest::newRow("the expression engine gives up")
        << "(a+)+$|b" << regex << "x" << qint64(1000) << qint64(1 << 20) << "gave up" << true;
}

// Expects a replace to be all or nothing: when one value cannot be finished, the outcome carries
// an error, an empty change and a count of 0, and the table image is the one from before.
void TestValueReplace::replaceStopsAndChangesNothing() {
    QFETCH(QString, find);
    QFETCH(int, mode);
    QFETCH(QString, replacement);
    QFETCH(qint64, valueCharacters);
    QFETCH(qint64, spareFileBytes);
    QFETCH(QString, errorPart);
    QFETCH(bool, findFails);

    StructureTable t;
    buildOddShapes(t);
    const TableImage before = ImageOf(t);
    const ValueSearch search{find, MatchMode(mode), true};
    // The file limit is taken from the present size plus the row's spare bytes, so it stays tight
    // if the fixture changes.
    const ValueReplaceLimits limits{valueCharacters, CompilationFileBytes(t) + spareFileBytes};
    const ValueReplaceOutcome outcome =
        ReplaceAllValues(t, ValueScope::compilation(), search, replacement, limits);
    QVERIFY(!outcome.ok());
    QVERIFY(outcome.stoppedAtValue);
    QVERIFY2(outcome.error.contains(errorPart), qPrintable(outcome.error));
    QVERIFY(outcome.change.isEmpty());
    QCOMPARE(outcome.replacements, 0);
    QCOMPARE(ImageDifference(before, ImageOf(t)), QString());

    // The limits concern the replaced text only. A plain find over the same table therefore still
    // lists its matches, except where the expression engine itself gives up.
    const ValueMatches found = FindValueMatches(t, ValueScope::compilation(), search);
    QCOMPARE(!found.ok(), findFails);
    QCOMPARE(found.matches.isEmpty(), findFails);
    if (findFails)
        QVERIFY2(found.error.contains(errorPart), qPrintable(found.error));
}

void TestValueReplace::contextShowsTheTextAroundTheMatch() {
    StructureTable t;
    buildCompilation(t);
    const QString long40 = QString(40, u'a');
    // Forty letters on each side are more than the context shows, so it has to be cut at both
    // ends.
    t.SetItemValue(14, 12, long40 + "\nNEEDLE\t" + long40);
    const ValueMatches found = FindValueMatches(t, ValueScope::page(4),
                                                ValueSearch{"needle", MatchMode::PlainText, false});
    QCOMPARE(found.matches.size(), 1);
    const ValueMatch& m = found.matches.first();
    // The start is counted in the value: 40 letters and the line break come before the match.
    QCOMPARE(m.start, 41);
    QCOMPARE(m.length, 6);
    // Thirty characters are kept on each side, here 29 letters and the line break or tab, which
    // shows as a space. Each is swapped one for one, so the match keeps its length.
    QCOMPARE(m.context, "..." + QString(29, u'a') + " NEEDLE " + QString(29, u'a') + "...");
    // contextStart counts within the context, leading dots included: 3 dots and 30 characters put
    // the match at 33.
    QCOMPARE(m.context.mid(m.contextStart, m.length), QStringLiteral("NEEDLE"));
    QCOMPARE(m.where.siteId, 2);
    QCOMPARE(m.where.pageId, 4);
}

void TestValueReplace::sameTextChangesNothing() {
    StructureTable t;
    buildCompilation(t);
    // There are seven matches in five values, but only 10/8, 11/8 and 14/12 come out different.
    // Values 11/7 and 17/15 already hold the word in small letters, so writing them would only add
    // empty undo work.
    const ValueReplaceOutcome outcome = ReplaceAllValues(
        t, ValueScope::compilation(), ValueSearch{"phone", MatchMode::PlainText, false}, "phone");
    QVERIFY(outcome.ok());
    // "Phone" becomes "phone" in two values; the values already "phone" alone stay untouched.
    QCOMPARE(outcome.changedValues.size(), 3);
    QCOMPARE(valueOf(t, 11, 7), QStringLiteral("phone"));
    QCOMPARE(valueOf(t, 14, 12), QStringLiteral("phone 555-1234"));
}

// Starts with a QCoreApplication and without a window system, so it can run on a machine that has
// no display.
QTEST_GUILESS_MAIN(TestValueReplace)
#include "tst_value_replace.moc"
