/*
 * Checks that memory from AllocateLarge() holds its bytes on both sides of LargeAllocationBytes,
 * and that containers keep their contents while growing past that size. The tests build on each
 * other in scope: first the bare allocate and free pair, then a std::vector using LargeAllocator,
 * then a StructureTable filled beyond its reservation. The sizes are derived from
 * LargeAllocationBytes, so the tests follow the limit if it changes.
 */
#include "large_allocation.h"
#include "structure_table.h"

#include <QtTest>
#include <cstring>
#include <vector>

using namespace vellaro;

class TestLargeAllocation : public QObject {
    Q_OBJECT
private slots:
    void sizesAroundTheLimitHoldTheirBytes_data();
    void sizesAroundTheLimitHoldTheirBytes();
    void containerGrowsPastTheLimit();
    void largeTableKeepsItsRecords();
};

void TestLargeAllocation::sizesAroundTheLimitHoldTheirBytes_data() {
    QTest::addColumn<qulonglong>("bytes");
    QTest::newRow("small") << qulonglong(100);
    QTest::newRow("just below") << qulonglong(LargeAllocationBytes - 1);
    QTest::newRow("at the limit") << qulonglong(LargeAllocationBytes);
    QTest::newRow("not a whole huge page") << qulonglong(LargeAllocationBytes + 12345);
}

void TestLargeAllocation::sizesAroundTheLimitHoldTheirBytes() {
    QFETCH(qulonglong, bytes);
    auto* memory = static_cast<unsigned char*>(AllocateLarge(bytes));
    QVERIFY(memory);
    // Alignment is checked for small and large sizes alike, since callers may place any ordinary
    // type in the memory.
    QCOMPARE(reinterpret_cast<quintptr>(memory) % alignof(std::max_align_t), quintptr(0));
    // Filling the whole range touches every byte, so a block shorter than requested is likely to
    // show here or in the check of the last byte.
    std::memset(memory, 0xA5, bytes);
    QCOMPARE(memory[0], 0xA5);
    QCOMPARE(memory[bytes - 1], 0xA5);
    // The size passed to FreeLarge() is the one the block was allocated with.
    FreeLarge(memory, bytes);
}

void TestLargeAllocation::containerGrowsPastTheLimit() {
    std::vector<QString, LargeAllocator<QString>> texts;
    // Twice the limit in bytes, so the vector crosses it while growing. QString is not a plain
    // byte type, so its elements must be moved properly at each reallocation.
    const std::size_t count = 2 * LargeAllocationBytes / sizeof(QString);
    for (std::size_t k = 0; k < count; ++k)
        texts.push_back(QString::number(k));
    QCOMPARE(texts.front(), QStringLiteral("0"));
    QCOMPARE(texts.at(count / 2), QString::number(count / 2));
    QCOMPARE(texts.back(), QString::number(count - 1));
    texts.resize(3);
    // Asks the vector to go back to a small block, which takes the elements across the limit in
    // the other direction.
    texts.shrink_to_fit();
    QCOMPARE(texts.back(), QStringLiteral("2"));
}

void TestLargeAllocation::largeTableKeepsItsRecords() {
    // More records than the reservation, so that the records move to a larger mapping.
    const int count = int(2 * LargeAllocationBytes / sizeof(StructRecord));
    StructureTable table;
    // Reserves half of the records, so the second half forces the growth.
    table.ReserveRecords(count / 2);
    for (int k = 1; k <= count; ++k) {
        StructRecord record;
        record.Id = k;
        record.Kind = StructKind::Item;
        record.Values = {QString::number(k)};
        table.AppendRecord(std::move(record));
    }
    // Positions start at 1 and ids were appended in order, so each position equals its id until
    // this swap exchanges the first and last records.
    table.SwapRecords(1, count);
    QCOMPARE(table.record(1).Values, QStringList{QString::number(count)});
    QCOMPARE(table.FindRecord(count / 2), count / 2);
    QCOMPARE(table.record(count / 2).Values, QStringList{QString::number(count / 2)});
    // Deleting closes the gap. With a count of 100, removing id 50 moves id 51 to position 50, and
    // looking up id 50 then gives 0.
    table.DeleteRecord(count / 2);
    QCOMPARE(table.StructureCount(), count - 1);
    QCOMPARE(table.FindRecord(count / 2), 0);
    QCOMPARE(table.record(count / 2).Id, count / 2 + 1);
    table.ClearStructures();
    QCOMPARE(table.StructureCount(), 0);
}

QTEST_APPLESS_MAIN(TestLargeAllocation)
#include "tst_large_allocation.moc"
