/*
 * Checks what deleting one record from a structure table does to the records that depend on it.
 * Tables are built by hand with fixed Ids, DeleteRecord is called, and the surviving Ids are
 * compared in table order. Deleting a site or page takes its descendants along and deleting an
 * item type takes its items, while deleting an attribute also cuts its Id from item types and the
 * matching value from their items. Those two lists are tied only by position, which is why several
 * tests look at alignment.
 */
#include "structure_table.h"
#include "table_builder.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {
// A compilation with two sites; site 2 has pages 3 and 4, site 20 has page 21.
StructureTable twoSites() {
    // The records of site 2 are deliberately not in one run: page 4 and its records come after
    // site 20. Deletion therefore has to follow parent Ids, and a block cut starting at site 2
    // would fail.
    StructureTable t;
    addWithId(t, 1, StructKind::Compilation, 0);
    addWithId(t, 2, StructKind::Site, 1);
    addWithId(t, 3, StructKind::Page, 2);
    addWithId(t, 5, StructKind::Attribute, 3);
    addItemType(t, 6, 3, {5});
    addItem(t, 7, 3, 6, {"v"});
    addWithId(t, 20, StructKind::Site, 1);
    addWithId(t, 21, StructKind::Page, 20);
    addWithId(t, 22, StructKind::Attribute, 21);
    addWithId(t, 4, StructKind::Page, 2);
    addItemType(t, 8, 4, {});
    addItem(t, 9, 4, 8, {});
    addItemType(t, 23, 21, {22});
    addItem(t, 24, 21, 23, {"w"});
    t.counters = KindCounters{2, 3, 2, 2, 3};
    return t;
}
} // namespace

class TestCascadeDeletion : public QObject {
    Q_OBJECT
private slots:
    void deleteByKind_data();
    void deleteByKind();
    void deletingAttributeKeepsValuesAligned();
    void attributeOfTypeWithoutItems();
    void shortValuesKept();
    void duplicateIdsRemovedOneByOne();
    void listHelpers();
};

void TestCascadeDeletion::deleteByKind_data() {
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QList<qint32>>("remaining");
    // The compilation is the root and cannot be deleted: the table stays whole, just as for an
    // unknown Id.
    QTest::newRow("compilation") << 1
                                 << QList<qint32>{1, 2, 3, 5, 6, 7, 20, 21, 22, 4, 8, 9, 23, 24};
    QTest::newRow("missing id") << 77
                                << QList<qint32>{1, 2, 3, 5, 6, 7, 20, 21, 22, 4, 8, 9, 23, 24};
    // Takes pages 3 and 4 with their attribute, item types and items (5 to 9), and leaves site
    // 20's records in their old order.
    QTest::newRow("site with two pages") << 2 << QList<qint32>{1, 20, 21, 22, 23, 24};
    QTest::newRow("page") << 3 << QList<qint32>{1, 2, 20, 21, 22, 4, 8, 9, 23, 24};
    QTest::newRow("item") << 9 << QList<qint32>{1, 2, 3, 5, 6, 7, 20, 21, 22, 4, 8, 23, 24};
    // Item 24 is of type 23 and goes with it, while attribute 22 belongs to the page and stays.
    QTest::newRow("item type") << 23 << QList<qint32>{1, 2, 3, 5, 6, 7, 20, 21, 22, 4, 8, 9};
    QTest::newRow("attribute") << 22 << QList<qint32>{1, 2, 3, 5, 6, 7, 20, 21, 4, 8, 9, 23, 24};
}

void TestCascadeDeletion::deleteByKind() {
    QFETCH(qint32, id);
    QFETCH(QList<qint32>, remaining);
    StructureTable table = twoSites();
    const KindCounters before = table.counters;
    table.DeleteRecord(id);
    QCOMPARE(idsInOrder(table), remaining);
    // Deleting does not lower the counters.
    QCOMPARE(table.counters, before);
    // Lookup by Id must still work for the records that moved up when others were removed.
    for (const qint32 left : remaining)
        QVERIFY(table.find(left) != nullptr);
}

void TestCascadeDeletion::deletingAttributeKeepsValuesAligned() {
    StructureTable t;
    // Parent 9 has no record in this table; deleting an attribute does not depend on it.
    addWithId(t, 1, StructKind::Attribute, 9);
    addWithId(t, 2, StructKind::Attribute, 9);
    addWithId(t, 3, StructKind::Attribute, 9);
    addItemType(t, 4, 9, {1, 2, 3});
    addItem(t, 5, 9, 4, {"x1", "x2", "x3"});
    addItem(t, 6, 9, 4, {"y1", "y2", "y3"});
    addItemType(t, 7, 9, {3, 2}); // another type listing it at another place
    addItem(t, 8, 9, 7, {"z3", "z2"});
    // Attribute 2 is second in both types, but its value differs by item: x2 and y2 go under type
    // 4, z2 under type 7.
    t.DeleteRecord(2);
    QCOMPARE(t.find(4)->AttributeIds, (QList<qint32>{1, 3}));
    QCOMPARE(t.find(5)->Values, (QStringList{"x1", "x3"}));
    QCOMPARE(t.find(6)->Values, (QStringList{"y1", "y3"}));
    QCOMPARE(t.find(7)->AttributeIds, (QList<qint32>{3}));
    QCOMPARE(t.find(8)->Values, (QStringList{"z3"}));
    // Zero means not found, since positions start at 1.
    QCOMPARE(t.FindRecord(2), 0);
}

void TestCascadeDeletion::attributeOfTypeWithoutItems() {
    StructureTable t;
    addWithId(t, 1, StructKind::Attribute, 9);
    addWithId(t, 2, StructKind::Attribute, 9);
    addItemType(t, 3, 9, {1, 2});
    t.DeleteRecord(1);
    QCOMPARE(t.find(3)->AttributeIds, (QList<qint32>{2}));
    t.DeleteRecord(2);
    QVERIFY(t.find(3)->AttributeIds.isEmpty());
    // A type that has lost its last attribute stays in the table.
    QCOMPARE(idsInOrder(t), (QList<qint32>{3}));
}

void TestCascadeDeletion::shortValuesKept() {
    StructureTable t;
    addWithId(t, 1, StructKind::Attribute, 9);
    addWithId(t, 2, StructKind::Attribute, 9);
    addWithId(t, 3, StructKind::Attribute, 9);
    addItemType(t, 4, 9, {1, 2, 3});
    addItem(t, 5, 9, 4, {"only"});
    // Attribute 3 is at position 3 but the item holds one value, so there is nothing to remove and
    // "only" must survive.
    t.DeleteRecord(3);
    QCOMPARE(t.find(5)->Values, QStringList{"only"});
}

void TestCascadeDeletion::duplicateIdsRemovedOneByOne() {
    // Removal goes by Id, first record first: a duplicate Id elsewhere loses its first record
    // exactly as removing the records one at a time would.
    StructureTable t;
    addWithId(t, 1, StructKind::Compilation, 0);
    addWithId(t, 9, StructKind::Attribute, 50, QStringLiteral("elsewhere")); // shares Id 9
    addWithId(t, 2, StructKind::Site, 1);
    addWithId(t, 3, StructKind::Page, 2);
    addWithId(t, 9, StructKind::Item, 3, QStringLiteral("item"));
    // Site 2 takes page 3 and the item with Id 9. Removing Id 9 hits the first such record, the
    // attribute, so the item itself is what remains at position 2.
    t.DeleteRecord(2);
    QCOMPARE(idsInOrder(t), (QList<qint32>{1, 9}));
    QCOMPARE(t.record(2).Name, QStringLiteral("item"));
}

void TestCascadeDeletion::listHelpers() {
    QList<qint32> ids{4, 5, 4};
    // Only the first match is removed, and the result is its position counted from 1, or 0 if the
    // Id is absent.
    QCOMPARE(StructureTable::RemoveIdFromList(ids, 4), 1);
    QCOMPARE(ids, (QList<qint32>{5, 4}));
    QCOMPARE(StructureTable::RemoveIdFromList(ids, 8), 0);
    QCOMPARE(ids, (QList<qint32>{5, 4}));

    QStringList values{"a", "b", "c"};
    // Positions count from 1 here too, so 0 and 4 fall outside a list of three and change nothing,
    // while 2 removes "b".
    StructureTable::RemoveValueAt(values, 0);
    StructureTable::RemoveValueAt(values, 4);
    QCOMPARE(values, (QStringList{"a", "b", "c"}));
    StructureTable::RemoveValueAt(values, 2);
    QCOMPARE(values, (QStringList{"a", "c"}));

    StructureTable t;
    addItemType(t, 1, 9, {7, 8, 7});
    // With a repeated Id the last position wins: 7 is at 1 and 3, and 3 is returned. An unlisted
    // attribute or an unknown item type gives 0.
    QCOMPARE(t.FindAttributePosition(1, 7), 3);
    QCOMPARE(t.FindAttributePosition(1, 8), 2);
    QCOMPARE(t.FindAttributePosition(1, 6), 0);
    QCOMPARE(t.FindAttributePosition(2, 7), 0);
}

QTEST_APPLESS_MAIN(TestCascadeDeletion)
#include "tst_cascade_deletion.moc"
