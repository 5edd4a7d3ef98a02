// New records: named and numbered from their kind's counter, which then goes up; a counter at its
// limit creates nothing.
#include "item_creation.h"
#include "structure_table.h"
#include "table_builder.h"

#include <QtTest>
#include <limits>

using namespace vellaro;
using namespace vellaro::test;

class TestRecordCreation : public QObject {
    Q_OBJECT

private slots:
    // The counter's value replaces the %% of the pattern and also becomes the record's order; 0 is
    // a valid first number.
    void recordIsNamedAndNumberedFromItsCounter_data() {
        QTest::addColumn<qint32>("kind");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint32>("counter");
        QTest::addColumn<QString>("name");
        QTest::newRow("first site") << qint32(StructKind::Site) << "New Site%%" << 0 << "New Site0";
        QTest::newRow("page 7") << qint32(StructKind::Page) << "New Page%%" << 7 << "New Page7";
        QTest::newRow("item type")
            << qint32(StructKind::ItemType) << "New Item Type%%" << 12 << "New Item Type12";
        // The highest counter that still creates a record: the name takes 2147483646 and the
        // counter ends at 2147483647, the state in which exhaustedCounterCreatesNothing() starts.
        QTest::newRow("last number left")
            << qint32(StructKind::Attribute) << "New Attribute%%"
            << std::numeric_limits<qint32>::max() - 1 << "New Attribute2147483646";
    }
    void recordIsNamedAndNumberedFromItsCounter() {
        QFETCH(qint32, kind);
        QFETCH(QString, pattern);
        QFETCH(qint32, counter);
        QFETCH(QString, name);
        StructureTable table;
        addWithId(table, 1, StructKind::Compilation, 0);
        // CreateRecord() raises the counter it is given, so the old value is kept here for
        // comparing with the new record's order.
        const qint32 before = counter;
        // The compilation is the parent in each row, even for an attribute or item type, so the
        // rows differ only in kind, pattern and counter.
        const qint32 id = CreateRecord(table, kind, 1, pattern, counter);
        QVERIFY(id > 0);
        const StructRecord* record = table.find(id);
        QVERIFY(record);
        QCOMPARE(record->Kind, kind);
        QCOMPARE(record->ParentId, 1);
        QCOMPARE(record->Name, name);
        QCOMPARE(record->Order, before);
        QCOMPARE(counter, before + 1);
        // Appended at the end, in table order.
        QCOMPARE(table.FindRecord(id), table.StructureCount());
    }

    // At the largest qint32 another increment would overflow. The call returns 0 as the id and
    // leaves both the table and the counter as they were.
    void exhaustedCounterCreatesNothing() {
        StructureTable table;
        addWithId(table, 1, StructKind::Compilation, 0);
        qint32 counter = std::numeric_limits<qint32>::max();
        const int count = table.StructureCount();
        QCOMPARE(CreateRecord(table, StructKind::Site, 1, QStringLiteral("New Site%%"), counter),
                 0);
        QCOMPARE(table.StructureCount(), count);
        QCOMPARE(counter, std::numeric_limits<qint32>::max());
        QVERIFY(CounterExhaustedMessage(QStringLiteral("site")).contains("site counter"));
    }

    // An item's values run parallel to the attributes of its type, so a new item needs a slot for
    // each from the start.
    void newItemGetsOneEmptyValuePerAttributeOfItsType() {
        StructureTable table;
        addWithId(table, 1, StructKind::Compilation, 0);
        addWithId(table, 2, StructKind::Page, 1);
        addItemType(table, 3, 2, {4, 5, 6});
        // AppendNewItem() uses the table's own item counter rather than one passed in: 9 goes into
        // the name and 10 is left for the next item.
        table.counters.Items = 9;
        const qint32 id = AppendNewItem(table, 2, 3);
        const StructRecord* item = table.find(id);
        QVERIFY(item);
        QCOMPARE(item->Name, QStringLiteral("New Item9"));
        QCOMPARE(item->TypeId, 3);
        // Three attribute ids in the type give a list of three empty strings, not an empty list.
        QCOMPARE(item->Values, QStringList(3, QString()));
        QCOMPARE(table.counters.Items, 10);
    }
};

QTEST_APPLESS_MAIN(TestRecordCreation)
#include "tst_record_creation.moc"
