/*
 * Checks how a StructureTable answers questions by kind, parent, item type and Order, and how item
 * values and moves change it. Every test builds its own small table through the builder's helpers
 * and compares Ids, values or Orders afterwards. An item's Values run parallel to the AttributeIds
 * of its type, and reading a value also brings the list to the type's length. Moving a record
 * exchanges Order numbers with a sibling and leaves the positions in the table alone.
 */
#include "structure_table.h"
#include "table_builder.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

class TestStructureQueries : public QObject {
    Q_OBJECT
private slots:
    void listChildrenByKindAndParent();
    void listChildrenSeesEditsOfKindAndParent();
    void itemsWithAttributeListedOnce();
    void getItemValueResizes_data();
    void getItemValueResizes();
    void setItemValueStoresAtFirstPosition();
    void missingTypeDropsValues();
    void getItemValueOnSiteChangesNothing();
    void moveUpDown_data();
    void moveUpDown();
    void moveExchangesWithAnyKind();
    void moveKeepsTableOrder();
};

// Two sites each have a page "Home", so a match by kind alone would show up. Results come in table
// order, with ids and names in parallel.
void TestStructureQueries::listChildrenByKindAndParent() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("root"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("A"));
    addWithId(table, 3, StructKind::Page, 2, QStringLiteral("Home"));
    addWithId(table, 4, StructKind::Site, 1, QStringLiteral("B"));
    addWithId(table, 5, StructKind::Page, 4, QStringLiteral("Home"));
    addWithId(table, 6, StructKind::Page, 2, QStringLiteral("About"));

    auto pages = table.ListChildren(StructKind::Page, 2);
    QCOMPARE(pages.ids, (QList<qint32>{3, 6}));
    QCOMPARE(pages.names, (QStringList{"Home", "About"}));
    // No child of that kind, or no record with the parent's Id at all, gives empty lists rather
    // than an error.
    QVERIFY(table.ListChildren(StructKind::Item, 2).ids.isEmpty());
    QVERIFY(table.ListChildren(StructKind::Page, 99).names.isEmpty());
    // The root's parent is 0, which is no record, and it can still be asked for.
    QCOMPARE(table.ListChildren(StructKind::Compilation, 0).ids, (QList<qint32>{1}));
}

// Lists before and after each edit, so that an answer remembered from before would be caught. One
// edit goes by position through edit(), the other by Id through findForEdit(); the next listing
// must see both.
void TestStructureQueries::listChildrenSeesEditsOfKindAndParent() {
    StructureTable table;
    const qint32 site = table.AddRecord(1);
    // A new record starts out as a Compilation, which is why it is listed under that kind first.
    QCOMPARE(table.ListChildren(StructKind::Compilation, 1).ids, (QList<qint32>{site}));
    table.edit(table.FindRecord(site)).Kind = StructKind::Page;
    QVERIFY(table.ListChildren(StructKind::Compilation, 1).ids.isEmpty());
    table.findForEdit(site)->ParentId = 7;
    QCOMPARE(table.ListChildren(StructKind::Page, 7).ids, (QList<qint32>{site}));
}

// Type 10 names attribute 20 twice, and still its items 30 and 33 appear once each. Item 32 has a
// type that isn't in the table, so it has no attributes and is never listed.
void TestStructureQueries::itemsWithAttributeListedOnce() {
    StructureTable table;
    addItemType(table, 10, 1, {20, 21, 20});
    addItemType(table, 11, 1, {21});
    addItem(table, 30, 1, 10, {});
    addItem(table, 31, 1, 11, {});
    addItem(table, 32, 1, 99, {}); // type missing
    addItem(table, 33, 1, 10, {});
    QCOMPARE(table.ListItemsWithAttribute(20), (QList<qint32>{30, 33}));
    QCOMPARE(table.ListItemsWithAttribute(21), (QList<qint32>{30, 31, 33}));
    QCOMPARE(table.ListItemsOfType(10), (QList<qint32>{30, 33}));
    // The same attribute twice: the value at its first position answers.
    table.findForEdit(30)->Values = {"first", "middle", "second"};
    QString value;
    QVERIFY(table.GetItemValue(30, 20, value));
    QCOMPARE(value, QStringLiteral("first"));
}

// Each row gives an item's values, its type's attributes and the attribute asked for, then the
// expected result, answer and values left afterwards.
void TestStructureQueries::getItemValueResizes_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<qint32>>("attributes");
    QTest::addColumn<qint32>("asked");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("valuesAfter");
    // Attribute 8 is second in {7, 8, 9}, so "b" answers; "d" and "e" have no attribute and are
    // cut off.
    QTest::newRow("five values, three attributes, listed")
        << QStringList{"a", "b", "c", "d", "e"} << QList<qint32>{7, 8, 9} << 8 << true << "b"
        << QStringList{"a", "b", "c"};
    // The list is cut to three even though attribute 5 isn't found.
    QTest::newRow("five values, three attributes, not listed")
        << QStringList{"a", "b", "c", "d", "e"} << QList<qint32>{7, 8, 9} << 5 << false << ""
        << QStringList{"a", "b", "c"};
    // The missing values are filled in as empty strings, so the attribute is found with an empty
    // answer.
    QTest::newRow("no values, two attributes")
        << QStringList{} << QList<qint32>{7, 8} << 8 << true << "" << QStringList{"", ""};
    QTest::newRow("exact length untouched") << QStringList{"x", "y"} << QList<qint32>{7, 8} << 7
                                            << true << "x" << QStringList{"x", "y"};
}

void TestStructureQueries::getItemValueResizes() {
    QFETCH(QStringList, values);
    QFETCH(QList<qint32>, attributes);
    QFETCH(qint32, asked);
    QFETCH(bool, found);
    QFETCH(QString, answer);
    QFETCH(QStringList, valuesAfter);
    StructureTable table;
    addItemType(table, 2, 1, attributes);
    addItem(table, 3, 1, 2, values);
    // Starts with a word no row uses as an answer, so an empty value that was found can be told
    // from a value never written.
    QString value = QStringLiteral("untouched");
    QCOMPARE(table.GetItemValue(3, asked, value), found);
    QCOMPARE(value, found ? answer : QStringLiteral("untouched"));
    // Looks at the stored record, since reading has the side effect of resizing it.
    QCOMPARE(table.find(3)->Values, valuesAfter);
}

// The item holds one value for two attributes. Storing attribute 8 first extends the list to two,
// then fills index 1.
void TestStructureQueries::setItemValueStoresAtFirstPosition() {
    StructureTable table;
    addItemType(table, 2, 1, {7, 8});
    addItem(table, 3, 1, 2, {"a"});
    QVERIFY(table.SetItemValue(3, 8, QStringLiteral("line1\r\nline2")));
    QCOMPARE(table.find(3)->Values, (QStringList{"a", "line1\r\nline2"}));
    // Attribute 9 isn't in the type, so the call fails and the two values stay.
    QVERIFY(!table.SetItemValue(3, 9, QStringLiteral("z")));
    QCOMPARE(table.find(3)->Values, (QStringList{"a", "line1\r\nline2"}));
}

// A type without a record counts as one with no attributes, so the item's values are cut to length
// 0 by a read and by a write alike.
void TestStructureQueries::missingTypeDropsValues() {
    StructureTable table;
    addItem(table, 3, 1, 42, {"a", "b"});
    QString value;
    QVERIFY(!table.GetItemValue(3, 1, value));
    QVERIFY(table.find(3)->Values.isEmpty());
    // Filled again because the read above emptied it; otherwise the write would have nothing to
    // drop.
    table.findForEdit(3)->Values = {"c"};
    QVERIFY(!table.SetItemValue(3, 1, QStringLiteral("x")));
    QVERIFY(table.find(3)->Values.isEmpty());
}

// Only items have their values fitted to a type. On a site both calls fail and leave Values alone,
// where treating it as an item without a type would empty them.
void TestStructureQueries::getItemValueOnSiteChangesNothing() {
    StructureTable table;
    addWithId(table, 1, StructKind::Site, 0);
    table.findForEdit(1)->Values = {"kept"};
    QString value;
    QVERIFY(!table.GetItemValue(1, 1, value));
    QVERIFY(!table.SetItemValue(1, 1, QStringLiteral("x")));
    QCOMPARE(table.find(1)->Values, QStringList{"kept"});
}

// A move looks for a sibling whose Order is exactly one less or one more, not for the nearest one.
void TestStructureQueries::moveUpDown_data() {
    QTest::addColumn<bool>("up");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QList<qint32>>("ordersAfter");
    // Items 11, 12, 13 with Order 4, 5 and 9.
    QTest::newRow("up on second") << true << 12 << true << QList<qint32>{5, 4, 9};
    // Record 13 has Order 9 and would need a sibling with 8; the 5 before it doesn't count.
    QTest::newRow("up on third, no 8") << true << 13 << false << QList<qint32>{4, 5, 9};
    QTest::newRow("down on last") << false << 13 << false << QList<qint32>{4, 5, 9};
    // Order 4 finds the 5 of record 12, and the two numbers change places.
    QTest::newRow("down on first") << false << 11 << true << QList<qint32>{5, 4, 9};
    QTest::newRow("missing record") << true << 99 << false << QList<qint32>{4, 5, 9};
}

void TestStructureQueries::moveUpDown() {
    QFETCH(bool, up);
    QFETCH(qint32, id);
    QFETCH(bool, moved);
    QFETCH(QList<qint32>, ordersAfter);
    StructureTable table;
    addWithId(table, 11, StructKind::Item, 1, {}, 4);
    addWithId(table, 12, StructKind::Item, 1, {}, 5);
    addWithId(table, 13, StructKind::Item, 1, {}, 9);
    QCOMPARE(up ? table.MoveUp(id) : table.MoveDown(id), moved);
    QList<qint32> orders;
    // Read by position, so {5, 4, 9} also shows that the records themselves stayed where they
    // were.
    for (int p = 1; p <= table.StructureCount(); ++p)
        orders.append(table.record(p).Order);
    QCOMPARE(orders, ordersAfter);
}

// Item 6 moves from Order 7 to 6, held by an attribute under the same parent. Kind plays no part,
// so the two exchange; the record below parent 2 keeps its 6.
void TestStructureQueries::moveExchangesWithAnyKind() {
    StructureTable table;
    addWithId(table, 5, StructKind::Attribute, 1, {}, 6);
    addWithId(table, 6, StructKind::Item, 1, {}, 7);
    addWithId(table, 7, StructKind::Item, 2, {}, 6); // other parent: never matched
    QVERIFY(table.MoveUp(6));
    QCOMPARE(table.find(6)->Order, 6);
    QCOMPARE(table.find(5)->Order, 7);
    QCOMPARE(table.find(7)->Order, 6);
    // The arguments are the Order and the parent, and the result is a position, not an Id: record
    // 7 stands third. Without a match it is 0.
    QCOMPARE(table.FindSiblingByOrder(6, 2), 3);
    QCOMPARE(table.FindSiblingByOrder(6, 3), 0);
}

void TestStructureQueries::moveKeepsTableOrder() {
    StructureTable table;
    addWithId(table, 11, StructKind::Item, 1, QStringLiteral("a"), 4);
    addWithId(table, 12, StructKind::Item, 1, QStringLiteral("b"), 5);
    QVERIFY(table.MoveUp(12));
    // ListChildren goes by position, so the names stay in the old order although the Orders are
    // exchanged.
    QCOMPARE(table.ListChildren(StructKind::Item, 1).names, (QStringList{"a", "b"}));
    // An Order at the edge of the 32-bit range has no neighbour beyond it.
    addWithId(table, 13, StructKind::Item, 3, {}, std::numeric_limits<qint32>::min());
    addWithId(table, 14, StructKind::Item, 3, {}, std::numeric_limits<qint32>::max());
    // Both records share parent 3 on purpose: if the lowest number minus one wrapped round to the
    // highest, record 14 would be taken for a neighbour.
    QVERIFY(!table.MoveUp(13));
    QVERIFY(!table.MoveDown(14));
}

QTEST_APPLESS_MAIN(TestStructureQueries)
#include "tst_structure_queries.moc"
