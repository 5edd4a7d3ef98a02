/*
 * Checks how a StructureTable gives out Ids and keeps its lookups true to the records' positions.
 * Positions run from 1; 0 means not found, and reading there gives an empty record. The tests add
 * records, then remove, move or swap them, and ask again by Id, since a lookup must follow every
 * such change.
 */
#include "structure_table.h"
#include "table_builder.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

class TestStructureTable : public QObject {
    Q_OBJECT
private slots:
    void emptyTableGivesIdOne();
    void nextIdReusesOnlyTheHighest();
    void nextIdAfterLargestIdTakesLowestFree();
    void findRecordIgnoresIdZeroAndFindsFirst();
    void findRootTakesFirstCompilation();
    void clearKeepsCounters();
    void positionZeroStaysEmpty();
    void indexFollowsMovesAndSwaps();
    void moveLastToIgnoresBadPositions();
};

// Asking for the next Id doesn't use it up: NextId() says 1 and AddRecord() then hands out 1. The
// new record has the given parent and is a Compilation until its Kind is set.
void TestStructureTable::emptyTableGivesIdOne() {
    StructureTable table;
    QCOMPARE(table.StructureCount(), 0);
    QCOMPARE(table.NextId(), 1);
    const qint32 id = table.AddRecord(0);
    QCOMPARE(id, 1);
    QCOMPARE(table.StructureCount(), 1);
    QCOMPARE(table.record(1).ParentId, 0);
    QCOMPARE(table.record(1).Kind, qint32(StructKind::Compilation));
    QVERIFY(table.record(1).Name.isEmpty());
    QVERIFY(!table.record(1).Element);
}

// The next Id is one above the highest present. With 1, 2 and 5 it is 6, and the gap at 3 stays;
// once 5 is gone the highest is 2, so 3 comes next.
void TestStructureTable::nextIdReusesOnlyTheHighest() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0);
    addWithId(table, 2, StructKind::Site, 1);
    addWithId(table, 5, StructKind::Site, 1);
    QCOMPARE(table.NextId(), 6);
    table.DeleteRecord(5);
    QCOMPARE(table.NextId(), 3);
    QCOMPARE(table.AddRecord(1), 3);
    QCOMPARE(table.NextId(), 4);
}

// One above the largest 32-bit number would overflow, so the lowest free Id is taken instead: 1
// and 2 are in use, which gives 3. The record is still added at the end, at position 4.
void TestStructureTable::nextIdAfterLargestIdTakesLowestFree() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0);
    addWithId(table, 2, StructKind::Site, 1);
    addWithId(table, std::numeric_limits<qint32>::max(), StructKind::Site, 1);
    QCOMPARE(table.NextId(), 3);
    const qint32 id = table.AddRecord(1);
    QCOMPARE(id, 3);
    QCOMPARE(table.FindRecord(id), 4);
    QCOMPARE(table.NextId(), 4);
}

void TestStructureTable::findRecordIgnoresIdZeroAndFindsFirst() {
    StructureTable table;
    QCOMPARE(table.FindRecord(0), 0);
    addWithId(table, 0, StructKind::Site, 0, QStringLiteral("zero"));
    addWithId(table, 7, StructKind::Site, 0, QStringLiteral("first"));
    addWithId(table, 7, StructKind::Site, 0, QStringLiteral("second"));
    // A record with Id 0 does stand at position 1, but 0 is never looked up, as it stands for no
    // record.
    QCOMPARE(table.FindRecord(0), 0);
    QCOMPARE(table.FindRecord(7), 2);
    QCOMPARE(table.FindRecord(8), 0);
    QVERIFY(table.find(8) == nullptr);
    // After the first is removed the duplicate is the one found.
    table.RemoveRecord(7);
    // Only the first record with Id 7 was removed, and the second moved up from position 3 to 2.
    QCOMPARE(table.FindRecord(7), 2);
    QCOMPARE(table.record(2).Name, QStringLiteral("second"));
}

void TestStructureTable::findRootTakesFirstCompilation() {
    StructureTable table;
    QCOMPARE(table.FindRoot(), 0);
    addWithId(table, 2, StructKind::Site, 1);
    addWithId(table, 1, StructKind::Compilation, 0);
    // The result is the position 2, while the root's Id is 1; the site standing before it is
    // passed over.
    QCOMPARE(table.FindRoot(), 2);
}

// The counters belong to the table and not to its records, so they outlast a clearing, whereas the
// Ids start again at 1.
void TestStructureTable::clearKeepsCounters() {
    StructureTable table;
    table.counters = KindCounters{3, 5, 12, 4, 2};
    table.AddRecord(0);
    table.ClearStructures();
    QCOMPARE(table.StructureCount(), 0);
    QCOMPARE(table.counters, (KindCounters{3, 5, 12, 4, 2}));
    QCOMPARE(table.FindRecord(1), 0);
    QCOMPARE(table.NextId(), 1);
}

void TestStructureTable::positionZeroStaysEmpty() {
    StructureTable table;
    addWithId(table, 1, StructKind::Site, 0, QStringLiteral("a"));
    QCOMPARE(table.record(0).Id, 0);
    QVERIFY(table.record(0).Name.isEmpty());
    // A change for a missing record is dropped instead of landing on position 0.
    QVERIFY(!table.SetItemValue(99, 1, QStringLiteral("x")));
    table.DeleteRecord(99);
    QCOMPARE(table.record(0).Id, 0);
    QVERIFY(table.record(0).Values.isEmpty());
    // Positions outside the table, negative ones included, read as the empty record.
    QCOMPARE(table.record(-1).Id, 0);
    QCOMPARE(table.record(5).Id, 0);
}

void TestStructureTable::indexFollowsMovesAndSwaps() {
    StructureTable table;
    for (qint32 id = 1; id <= 5; ++id)
        addWithId(table, id, StructKind::Item, 9, QString::number(id));
    QCOMPARE(table.FindRecord(5), 5);
    // The last record is taken out and put in at position 2, pushing the later ones down: 1, 2, 3,
    // 4, 5 becomes 1, 5, 2, 3, 4, and Id 4 is now fifth.
    table.MoveLastTo(2);
    QCOMPARE(idsInOrder(table), (QList<qint32>{1, 5, 2, 3, 4}));
    QCOMPARE(table.FindRecord(5), 2);
    QCOMPARE(table.FindRecord(4), 5);
    QCOMPARE(table.ListChildren(StructKind::Item, 9).ids, (QList<qint32>{1, 5, 2, 3, 4}));
    // The arguments are positions, so this exchanges Ids 1 and 4, the first and the last.
    table.SwapRecords(1, 5);
    QCOMPARE(idsInOrder(table), (QList<qint32>{4, 5, 2, 3, 1}));
    QCOMPARE(table.FindRecord(1), 5);
    QCOMPARE(table.record(5).Name, QStringLiteral("1"));
    QCOMPARE(table.ListChildren(StructKind::Item, 9).names, (QStringList{"4", "5", "2", "3", "1"}));
}

// With three records, position 0 is below the range, 3 is where the last already stands and 4 is
// beyond the end. A swap needs both positions valid, whichever side is wrong.
void TestStructureTable::moveLastToIgnoresBadPositions() {
    StructureTable table;
    for (qint32 id = 1; id <= 3; ++id)
        addWithId(table, id, StructKind::Site, 0);
    table.MoveLastTo(0);
    table.MoveLastTo(3);
    table.MoveLastTo(4);
    table.SwapRecords(0, 2);
    table.SwapRecords(2, 9);
    QCOMPARE(idsInOrder(table), (QList<qint32>{1, 2, 3}));
}

QTEST_APPLESS_MAIN(TestStructureTable)
#include "tst_structure_table.moc"
