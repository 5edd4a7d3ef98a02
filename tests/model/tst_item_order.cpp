// Sorting a page's items, duplicating an item, the filter's match and pasting cells: what each
// does to the table, and what it leaves alone.
#include "cell_paste.h"
#include "item_order.h"
#include "table_builder.h"

#include <QtTest>
#include <limits>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 SiteId = 2, PageId = 3, NameId = 4, WhenId = 5, TypeId = 6, ShortTypeId = 7,
                 OtherPageId = 8, OtherItemId = 9;

// Page 3: attributes Name and When, type Full (both), type Short (Name only). Items 20.. are
// added by each test; page 8 has an item of its own standing between them.
void addPage(StructureTable& table) {
    addWithId(table, 1, StructKind::Compilation, 0, "C");
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, PageId, StructKind::Page, SiteId, "Page");
    addWithId(table, NameId, StructKind::Attribute, PageId, "Name");
    addWithId(table, WhenId, StructKind::Attribute, PageId, "When");
    addItemType(table, TypeId, PageId, {NameId, WhenId}, "Full");
    addItemType(table, ShortTypeId, PageId, {NameId}, "Short");
    addWithId(table, OtherPageId, StructKind::Page, SiteId, "Other");
}

// Items 20, 21, ... with the given When values, with page 8's item and an attribute of page 3
// between the second and the third.
void addItems(StructureTable& table, const QStringList& whens) {
    for (qsizetype k = 0; k < whens.size(); ++k) {
        if (k == 2) {
            addItem(table, OtherItemId, OtherPageId, TypeId, {"other", "x"});
            addWithId(table, 99, StructKind::Attribute, PageId, "Late");
        }
        addItem(table, qint32(20 + k), PageId, TypeId, {QString::number(k), whens.at(k)});
    }
}

QStringList whensInOrder(StructureTable& table) {
    QStringList whens;
    for (const qint32 id : PageItemIds(table, PageId)) {
        QString value;
        table.GetItemValue(id, WhenId, value);
        whens.append(value);
    }
    return whens;
}

} // namespace

class TestItemOrder : public QObject {
    Q_OBJECT
private slots:
    void sorts_data();
    void sorts();
    void sortSaysWhichOrderItUsed_data();
    void sortSaysWhichOrderItUsed();
    void sortKeepsOtherRecordsInPlace();
    void sortAlreadyInOrderChangesNothing();
    void arrangeRestoresAnOrder();
    void duplicateFollowsTheOriginal();
    void duplicateRefusesWhatIsNoItem();
    void filterMatch_data();
    void filterMatch();
    void pasteFillsAndAddsRows();
    void pasteWithoutNumbersLeftChangesNothing();
};

void TestItemOrder::sorts_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("sorted");
    QTest::addColumn<int>("kind");

    QTest::newRow("numbers as numbers")
        << QStringList{"10", "9", "-1.5", "100"} << false << QStringList{"-1.5", "9", "10", "100"}
        << int(SortKeyKind::Number);
    QTest::newRow("numbers descending, empty last")
        << QStringList{"2", "", "30", "4"} << true << QStringList{"30", "4", "2", ""}
        << int(SortKeyKind::Number);
    QTest::newRow("dates like 3 May")
        << QStringList{"3 May", "12 January", "28 Feb", "1 May"} << false
        << QStringList{"12 January", "28 Feb", "1 May", "3 May"} << int(SortKeyKind::Date);
    QTest::newRow("dates with years and other forms")
        << QStringList{"May 3, 2026", "2025-12-31", "1 Jan 2026"} << false
        << QStringList{"2025-12-31", "1 Jan 2026", "May 3, 2026"} << int(SortKeyKind::Date);
    // As the feeds read them: day first with dots, weekdays, tags.
    QTest::newRow("dates as feeds read them")
        << QStringList{"12.05.2026", "<b>3 May 2026</b>", "Mon, 4 May 2026", "1.5.2026"} << false
        << QStringList{"1.5.2026", "<b>3 May 2026</b>", "Mon, 4 May 2026", "12.05.2026"}
        << int(SortKeyKind::Date);
    // Without a year, the latest year that is not after today (1 June 2026 here).
    QTest::newRow("dates without a year are recent ones")
        << QStringList{"3 May", "20 Dec", "1 Jun"} << false
        << QStringList{"20 Dec", "3 May", "1 Jun"} << int(SortKeyKind::Date);
    QTest::newRow("one text makes all text")
        << QStringList{"10", "9", "n/a", "100"} << false << QStringList{"10", "100", "9", "n/a"}
        << int(SortKeyKind::Text);
    QTest::newRow("text ignores case, equal values keep their order")
        << QStringList{"beta", "Alpha", "alpha", "Beta"} << false
        << QStringList{"Alpha", "alpha", "beta", "Beta"} << int(SortKeyKind::Text);
    QTest::newRow("descending keeps equal values in order")
        << QStringList{"b", "a", "B", "c"} << true << QStringList{"c", "b", "B", "a"}
        << int(SortKeyKind::Text);
}

void TestItemOrder::sorts() {
    QFETCH(QStringList, values);
    QFETCH(bool, descending);
    QFETCH(QStringList, sorted);
    QFETCH(int, kind);
    const QDate today(2026, 6, 1);
    QCOMPARE(int(SortKeyKindOf(values, today)), kind);
    StructureTable table;
    addPage(table);
    addItems(table, values);
    SortReport report;
    SortPageItems(table, PageId, WhenId, descending, &report, today);
    QCOMPARE(whensInOrder(table), sorted);
    QCOMPARE(int(report.kind), kind);
}

void TestItemOrder::sortSaysWhichOrderItUsed_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("said");
    QTest::newRow("dates") << QStringList{"3 May 2026", "", "12.05.2026"}
                           << "Sorted by \"When\" by date.";
    QTest::newRow("numbers") << QStringList{"3", "1.5", "-2"} << "Sorted by \"When\" as numbers.";
    QTest::newRow("text") << QStringList{"pear", "apple"} << "Sorted by \"When\" alphabetically.";
    // The value that kept the dates from counting is named, with its row as the grid shows it:
    // the intro stands in row 1.
    QTest::newRow("one value is no date")
        << QStringList{"3 May 2026", "4 May 2026", "soon", "5 May 2026"}
        << "Sorted by \"When\" alphabetically: \"soon\" in row 4 is not a date.";
    QTest::newRow("one value is no number")
        << QStringList{"3", "4", "5", "n/a"}
        << "Sorted by \"When\" alphabetically: \"n/a\" in row 5 is not a number.";
}

void TestItemOrder::sortSaysWhichOrderItUsed() {
    QFETCH(QStringList, values);
    QFETCH(QString, said);
    StructureTable table;
    addPage(table);
    // An item of a type without When stands first; it keeps its place.
    addItem(table, 30, PageId, ShortTypeId, {"intro"});
    addItems(table, values);
    SortReport report;
    SortPageItems(table, PageId, WhenId, true, &report, QDate(2026, 6, 1));
    QCOMPARE(SortReportText(report, QStringLiteral("When")), said);
    QCOMPARE(PageItemIds(table, PageId).first(), 30);
}

void TestItemOrder::sortKeepsOtherRecordsInPlace() {
    StructureTable table;
    addPage(table);
    addItems(table, {"c", "a", "d", "b"});
    // An item of the short type has no When: it keeps its place (the last).
    addItem(table, 30, PageId, ShortTypeId, {"short"});
    QList<qint32> ids = idsInOrder(table);
    const QList<int> itemPositions = {9, 10, 13, 14, 15};
    for (const int position : itemPositions)
        QCOMPARE(table.record(position).ParentId, PageId);
    const QHash<qint32, qint32> orders = {{20, 20}, {21, 21}, {22, 22}, {23, 23}, {30, 30}};
    for (auto it = orders.begin(); it != orders.end(); ++it)
        table.findForEdit(it.key())->Order = it.value();

    const QList<qint32> before = SortPageItems(table, PageId, WhenId, false);
    QCOMPARE(before, QList<qint32>({20, 21, 22, 23, 30}));
    QCOMPARE(PageItemIds(table, PageId), QList<qint32>({21, 23, 20, 22, 30}));
    // Every other record is where it was; the items took the positions the items held.
    const QList<qint32> after = idsInOrder(table);
    for (int p = 1; p <= table.StructureCount(); ++p) {
        if (itemPositions.contains(p))
            QVERIFY(orders.contains(after.at(p - 1)));
        else
            QCOMPARE(after.at(p - 1), ids.at(p - 1));
    }
    // Records travel whole, as moves exchange them: Order goes with its item.
    for (auto it = orders.begin(); it != orders.end(); ++it)
        QCOMPARE(table.find(it.key())->Order, it.value());
    QCOMPARE(table.find(30)->Values, QStringList({"short"}));
}

void TestItemOrder::sortAlreadyInOrderChangesNothing() {
    StructureTable table;
    addPage(table);
    addItems(table, {"1", "2", "3"});
    const QList<qint32> ids = idsInOrder(table);
    QVERIFY(SortPageItems(table, PageId, WhenId, false).isEmpty());
    QCOMPARE(idsInOrder(table), ids);
}

void TestItemOrder::arrangeRestoresAnOrder() {
    StructureTable table;
    addPage(table);
    addItems(table, {"b", "c", "a"});
    const QList<qint32> ids = idsInOrder(table);
    const QList<qint32> before = SortPageItems(table, PageId, WhenId, true);
    QCOMPARE(whensInOrder(table), QStringList({"c", "b", "a"}));
    ArrangePageItems(table, PageId, before);
    QCOMPARE(idsInOrder(table), ids);
    QCOMPARE(table.FindRecord(22), ids.indexOf(22) + 1);
}

void TestItemOrder::duplicateFollowsTheOriginal() {
    StructureTable table;
    addPage(table);
    addItems(table, {"x", "y", "z"});
    table.counters.Items = 41;
    // Values longer than the type are cut to it, as the grid shows them.
    table.findForEdit(21)->Values = QStringList{"one", "two", "surplus"};
    const qint32 copy = DuplicateItem(table, 21);
    QVERIFY(copy > 0);
    QCOMPARE(PageItemIds(table, PageId), QList<qint32>({20, 21, copy, 22}));
    QCOMPARE(table.FindRecord(copy), table.FindRecord(21) + 1);
    const StructRecord* record = table.find(copy);
    QCOMPARE(record->Name, QStringLiteral("New Item41"));
    QCOMPARE(record->Order, 41);
    QCOMPARE(record->TypeId, TypeId);
    QCOMPARE(record->Values, QStringList({"one", "two"}));
    QCOMPARE(table.counters.Items, 42);

    // The last record of the table gets its copy at the end.
    const qint32 lastCopy = DuplicateItem(table, 22);
    QCOMPARE(table.FindRecord(lastCopy), table.StructureCount());
}

void TestItemOrder::duplicateRefusesWhatIsNoItem() {
    StructureTable table;
    addPage(table);
    addItems(table, {"x"});
    const QList<qint32> ids = idsInOrder(table);
    QCOMPARE(DuplicateItem(table, PageId), 0);
    QCOMPARE(DuplicateItem(table, 12345), 0);
    table.counters.Items = std::numeric_limits<qint32>::max();
    QCOMPARE(DuplicateItem(table, 20), 0);
    QCOMPARE(idsInOrder(table), ids);
}

void TestItemOrder::filterMatch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("part, other case") << "ELL" << true;
    QTest::newRow("second value") << "may" << true;
    QTest::newRow("absent") << "zebra" << false;
    QTest::newRow("name of the item is no value") << "New Item" << false;
}

void TestItemOrder::filterMatch() {
    QFETCH(QString, text);
    QFETCH(bool, matches);
    StructureTable table;
    addPage(table);
    addItem(table, 20, PageId, TypeId, {"Hello", "3 May"}, "New Item1");
    QCOMPARE(ItemValuesContain(table, 20, text), matches);
}

void TestItemOrder::pasteFillsAndAddsRows() {
    StructureTable table;
    addPage(table);
    addItems(table, {"a", "b", "c"});
    addItem(table, 30, PageId, ShortTypeId, {"short"});
    table.counters.Items = 50;
    // From item 22's When on: rows 22 and 30 exist (30 has no When), two more are added after
    // 30 as items of 22's type; the third field of each row has no column and is dropped.
    const PasteOutcome outcome = PasteCells(table, PageId, {22, 30}, 0, {WhenId},
                                            {{"w1", "drop"}, {"w2"}, {"line\nbreak"}, {"w4"}});
    QVERIFY(outcome.error.isEmpty());
    QCOMPARE(outcome.skippedCells, 1);
    QCOMPARE(outcome.addedItems.size(), 2);
    const qint32 n1 = outcome.addedItems.at(0), n2 = outcome.addedItems.at(1);
    QCOMPARE(PageItemIds(table, PageId), QList<qint32>({20, 21, 22, 30, n1, n2}));
    QCOMPARE(table.find(n1)->TypeId, TypeId);
    QCOMPARE(table.find(n1)->Name, QStringLiteral("New Item50"));
    QCOMPARE(table.find(n1)->Values, QStringList({"", "line\r\nbreak"}));
    QCOMPARE(table.find(n2)->Values, QStringList({"", "w4"}));
    QCOMPARE(table.find(22)->Values, QStringList({"2", "w1"}));
    QCOMPARE(table.find(30)->Values, QStringList({"short"}));
    // Each change keeps what was there, for undoing.
    QCOMPARE(outcome.changes.size(), 3);
    QCOMPARE(outcome.changes.at(0).itemId, 22);
    QCOMPARE(outcome.changes.at(0).before, QStringLiteral("c"));
    QCOMPARE(outcome.changes.at(0).after, QStringLiteral("w1"));
}

void TestItemOrder::pasteWithoutNumbersLeftChangesNothing() {
    StructureTable table;
    addPage(table);
    addItems(table, {"a"});
    table.counters.Items = std::numeric_limits<qint32>::max();
    const QList<qint32> ids = idsInOrder(table);
    const PasteOutcome outcome = PasteCells(table, PageId, {20}, 0, {WhenId}, {{"x"}, {"y"}});
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(idsInOrder(table), ids);
    QCOMPARE(table.find(20)->Values, QStringList({"0", "a"}));
}

QTEST_GUILESS_MAIN(TestItemOrder)
#include "tst_item_order.moc"
