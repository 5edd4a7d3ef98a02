// The item grid's table model: the cells it shows for a page, read from the structure table at
// the time they are asked for, and the signals a view relies on.
#include "item_grid_model.h"
#include "table_builder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 PageId = 3, TitleId = 4, BodyId = 5, LinkId = 6, EntryId = 7, TeaserId = 8,
                 FirstId = 9, SecondId = 10, ShortId = 11, LostTypeId = 12, OtherPageId = 13;
constexpr qint32 NoSuchTypeId = 99;

// Entry lists Title, Body and Link, Teaser Title and Body. First is a full Entry, Second a
// Teaser, Short an Entry whose values stop after the title, LostType an item whose type is gone.
void addPage(StructureTable& table) {
    addWithId(table, PageId, StructKind::Page, 1, "Home");
    addWithId(table, TitleId, StructKind::Attribute, PageId, "Title");
    addWithId(table, BodyId, StructKind::Attribute, PageId, "Body");
    addWithId(table, LinkId, StructKind::Attribute, PageId, "Link");
    addItemType(table, EntryId, PageId, {TitleId, BodyId, LinkId}, "Entry");
    addItemType(table, TeaserId, PageId, {TitleId, BodyId}, "Teaser");
    addItem(table, FirstId, PageId, EntryId, {"t1", "b1", "l1"});
    addItem(table, SecondId, PageId, TeaserId, {"t2", "b2"});
    addItem(table, ShortId, PageId, EntryId, {"t3"});
    addItem(table, LostTypeId, PageId, NoSuchTypeId, {"x", "y", "z"});
    addWithId(table, OtherPageId, StructKind::Page, 1, "Other");
}

QFont boldFont() {
    QFont font;
    font.setBold(true);
    return font;
}

QVariant at(const ItemGridModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.data(model.index(row, column), role);
}

QColor backAt(const ItemGridModel& model, int row, int column) {
    return qvariant_cast<QBrush>(at(model, row, column, Qt::BackgroundRole)).color();
}

bool hasBack(const ItemGridModel& model, int row, int column) {
    return at(model, row, column, Qt::BackgroundRole).isValid();
}

// The model of a table, filled with Title, Body and Link and the rows First, Second, Short,
// LostType and, as a row that names no item, the other page.
struct Filled {
    StructureTable table;
    ItemGridModel model;
    Filled() {
        addPage(table);
        model.fill(table, {TitleId, BodyId, LinkId}, {"Title", "Body", "Link"},
                   {FirstId, SecondId, ShortId, LostTypeId, OtherPageId}, boldFont());
    }
};

} // namespace

class TestItemGridModel : public QObject {
    Q_OBJECT

private slots:
    void headerRow();
    void typeColumn();
    void valueCells();
    void longValuesAreShownCut();
    void missingValues();
    void lastMissingCell_data();
    void lastMissingCell();
    void shortValuesAreEmptyNotMissing();
    void cellsReadTheTableWhenAsked();
    void idsOfRowsAndColumns();
    void setBackgroundReplacesTheCellsOwn();
    void valueChangedTellsTheView();
    void fillIsOneReset();
    void emptyPageHasTheHeaderRowOnly();
    void clearLeavesNothing();
    void outsideTheGrid();
};

void TestItemGridModel::headerRow() {
    Filled f;
    QCOMPARE(f.model.rowCount(), 6);
    QCOMPARE(f.model.columnCount(), 4);
    const QStringList titles = {"Item Type", "Title", "Body", "Link"};
    const QList<QVariant> ids = {QVariant(), TitleId, BodyId, LinkId};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(at(f.model, 0, column).toString(), titles[column]);
        QCOMPARE(at(f.model, 0, column, Qt::EditRole).toString(), titles[column]);
        QCOMPARE(at(f.model, 0, column, ItemGridModel::IdRole), ids[column]);
        QVERIFY(qvariant_cast<QFont>(at(f.model, 0, column, Qt::FontRole)).bold());
        QVERIFY(!hasBack(f.model, 0, column));
        // The column header shows the same titles, as the header row is hidden.
        QCOMPARE(f.model.headerData(column, Qt::Horizontal).toString(), titles[column]);
        QVERIFY(
            qvariant_cast<QFont>(f.model.headerData(column, Qt::Horizontal, Qt::FontRole)).bold());
    }
}

void TestItemGridModel::typeColumn() {
    Filled f;
    const QStringList names = {"Entry", "Teaser", "Entry", "", ""};
    const QList<qint32> ids = {FirstId, SecondId, ShortId, LostTypeId, OtherPageId};
    for (int row = 1; row <= 5; ++row) {
        QCOMPARE(at(f.model, row, 0).toString(), names[row - 1]);
        QCOMPARE(at(f.model, row, 0, ItemGridModel::IdRole).toInt(), ids[row - 1]);
        QVERIFY(qvariant_cast<QFont>(at(f.model, row, 0, Qt::FontRole)).bold());
        QCOMPARE(backAt(f.model, row, 0), QColor(200, 200, 200));
    }
}

void TestItemGridModel::valueCells() {
    Filled f;
    QCOMPARE(at(f.model, 1, 1).toString(), QStringLiteral("t1"));
    QCOMPARE(at(f.model, 1, 2, Qt::EditRole).toString(), QStringLiteral("b1"));
    QCOMPARE(at(f.model, 1, 3).toString(), QStringLiteral("l1"));
    QCOMPARE(at(f.model, 2, 2).toString(), QStringLiteral("b2"));
    for (int column = 1; column <= 3; ++column) {
        QVERIFY(!hasBack(f.model, 1, column));
        QVERIFY(!at(f.model, 1, column, Qt::FontRole).isValid());
        QVERIFY(!at(f.model, 1, column, ItemGridModel::IdRole).isValid());
    }
}

void TestItemGridModel::longValuesAreShownCut() {
    Filled f;
    // A value of megabytes would be laid out whole in its cell at every paint.
    const QString large = QString(ItemGridModel::MostCharactersShown, u'a') + QStringLiteral("b");
    f.table.findForEdit(FirstId)->Values[1] = large;
    const QString shown = at(f.model, 1, 2).toString();
    QCOMPARE(shown, QString(ItemGridModel::MostCharactersShown, u'a') + QChar(0x2026));
    QCOMPARE(at(f.model, 1, 2, Qt::EditRole).toString(), large);
    // A value of the length shown is shown whole.
    f.table.findForEdit(FirstId)->Values[1].chop(1);
    QCOMPARE(at(f.model, 1, 2).toString(), f.table.find(FirstId)->Values[1]);
}

void TestItemGridModel::missingValues() {
    Filled f;
    // Teaser does not list Link; LostType has no type; the other page is no item.
    const QList<QPoint> missing = {{3, 2}, {1, 4}, {2, 4}, {3, 4}, {1, 5}, {2, 5}, {3, 5}};
    for (int row = 1; row <= 5; ++row)
        for (int column = 1; column <= 3; ++column) {
            const bool expected = missing.contains(QPoint(column, row));
            QCOMPARE(f.model.isMissing(row, column), expected);
            QCOMPARE(at(f.model, row, column).toString() == QStringLiteral("-"), expected);
            QCOMPARE(hasBack(f.model, row, column), expected);
            if (expected)
                QCOMPARE(backAt(f.model, row, column), QColor(230, 230, 230));
        }
    // The header row and the type column are never missing values.
    QVERIFY(!f.model.isMissing(0, 1));
    QVERIFY(!f.model.isMissing(4, 0));
}

void TestItemGridModel::lastMissingCell_data() {
    QTest::addColumn<QList<qint32>>("columns");
    QTest::addColumn<QList<qint32>>("rows");
    QTest::addColumn<QPoint>("expected"); // x is the column, y the row

    const QList<qint32> all = {TitleId, BodyId, LinkId};
    QTest::newRow("a row naming no item misses all")
        << all << QList<qint32>{FirstId, SecondId, ShortId, LostTypeId, OtherPageId}
        << QPoint(3, 5);
    QTest::newRow("complete rows after a missing one")
        << all << QList<qint32>{SecondId, FirstId, ShortId, FirstId} << QPoint(3, 1);
    QTest::newRow("an item whose type is gone")
        << all << QList<qint32>{LostTypeId, FirstId} << QPoint(3, 1);
    QTest::newRow("the type's earlier row is remembered, not its column")
        << QList<qint32>{LinkId, TitleId} << QList<qint32>{SecondId, FirstId, SecondId}
        << QPoint(1, 3);
    QTest::newRow("nothing missing")
        << all << QList<qint32>{FirstId, ShortId, FirstId} << QPoint(-1, -1);
    QTest::newRow("the columns the type lists")
        << QList<qint32>{TitleId, BodyId} << QList<qint32>{SecondId, FirstId} << QPoint(-1, -1);
    QTest::newRow("no columns") << QList<qint32>{} << QList<qint32>{OtherPageId} << QPoint(-1, -1);
    QTest::newRow("no rows") << all << QList<qint32>{} << QPoint(-1, -1);
}

void TestItemGridModel::lastMissingCell() {
    QFETCH(QList<qint32>, columns);
    QFETCH(QList<qint32>, rows);
    QFETCH(QPoint, expected);
    StructureTable table;
    addPage(table);
    ItemGridModel model;
    QStringList names;
    for (const qint32 id : columns)
        names << table.find(id)->Name;
    model.fill(table, columns, names, rows, boldFont());
    QCOMPARE(model.lastMissingCell(), expected);
    // It agrees with asking cell by cell.
    QPoint byCells(-1, -1);
    for (int row = 1; row <= rows.size(); ++row)
        for (int column = 1; column <= columns.size(); ++column)
            if (model.isMissing(row, column))
                byCells = QPoint(column, row);
    QCOMPARE(byCells, expected);
}

void TestItemGridModel::shortValuesAreEmptyNotMissing() {
    Filled f;
    QCOMPARE(at(f.model, 3, 1).toString(), QStringLiteral("t3"));
    QCOMPARE(at(f.model, 3, 2).toString(), QString());
    QCOMPARE(at(f.model, 3, 3).toString(), QString());
    QVERIFY(!f.model.isMissing(3, 3));
    // Reading stores nothing: the model leaves the table as it found it.
    QCOMPARE(f.table.find(ShortId)->Values, QStringList({"t3"}));
}

void TestItemGridModel::cellsReadTheTableWhenAsked() {
    Filled f;
    QVERIFY(f.table.SetItemValue(FirstId, BodyId, "changed"));
    f.table.findForEdit(TeaserId)->Name = "Short Teaser";
    QCOMPARE(at(f.model, 1, 2).toString(), QStringLiteral("changed"));
    QCOMPARE(at(f.model, 2, 0).toString(), QStringLiteral("Short Teaser"));
    // A type that lists the attribute afterwards has a value there, and one that drops it not.
    f.table.findForEdit(TeaserId)->AttributeIds = {TitleId, LinkId};
    QVERIFY(!f.model.isMissing(2, 3));
    QCOMPARE(at(f.model, 2, 3).toString(), QStringLiteral("b2"));
    QVERIFY(f.model.isMissing(2, 2));
    QCOMPARE(at(f.model, 2, 2).toString(), QStringLiteral("-"));
    // An item deleted before the next fill shows as having no values, not as a stale copy.
    f.table.DeleteRecord(FirstId);
    QCOMPARE(at(f.model, 1, 1).toString(), QStringLiteral("-"));
    QCOMPARE(at(f.model, 1, 0).toString(), QString());
}

void TestItemGridModel::idsOfRowsAndColumns() {
    Filled f;
    QCOMPARE(f.model.itemId(0), 0);
    QCOMPARE(f.model.itemId(1), FirstId);
    QCOMPARE(f.model.itemId(5), OtherPageId);
    QCOMPARE(f.model.itemId(6), 0);
    QCOMPARE(f.model.itemId(-1), 0);
    QCOMPARE(f.model.attributeId(0), 0);
    QCOMPARE(f.model.attributeId(1), TitleId);
    QCOMPARE(f.model.attributeId(3), LinkId);
    QCOMPARE(f.model.attributeId(4), 0);
    QCOMPARE(f.model.attributeId(-1), 0);
    // And back: the row of an item, the column of an attribute; -1 for what the grid lacks.
    QCOMPARE(f.model.rowOf(FirstId), 1);
    QCOMPARE(f.model.rowOf(OtherPageId), 5);
    QCOMPARE(f.model.rowOf(TitleId), -1);
    QCOMPARE(f.model.rowOf(0), -1);
    QCOMPARE(f.model.columnOf(LinkId), 3);
    QCOMPARE(f.model.columnOf(FirstId), -1);
    QCOMPARE(f.model.columnOf(0), -1);
}

void TestItemGridModel::setBackgroundReplacesTheCellsOwn() {
    Filled f;
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    const QColor cyan(200, 255, 255);
    f.model.setBackground(1, 2, cyan);
    f.model.setBackground(3, 2, cyan);
    f.model.setBackground(2, 0, cyan);
    QCOMPARE(backAt(f.model, 1, 2), cyan);
    QCOMPARE(backAt(f.model, 3, 2), cyan);
    QCOMPARE(backAt(f.model, 2, 0), cyan);
    // Only those cells.
    QVERIFY(!hasBack(f.model, 1, 1));
    QVERIFY(!hasBack(f.model, 2, 1));
    QCOMPARE(backAt(f.model, 1, 0), QColor(200, 200, 200));
    QCOMPARE(changed.size(), 3);
    const QModelIndex cell = f.model.index(1, 2);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), cell);
    QCOMPARE(changed.at(0).at(1).toModelIndex(), cell);
    QVERIFY(changed.at(0).at(2).value<QList<int>>().contains(Qt::BackgroundRole));
    // Outside the grid nothing is kept and nothing is told.
    f.model.setBackground(6, 1, cyan);
    f.model.setBackground(1, 4, cyan);
    QCOMPARE(changed.size(), 3);
    // A fill starts with the cells' own colours again.
    f.model.fill(f.table, {TitleId, BodyId}, {"Title", "Body"}, {FirstId, SecondId}, boldFont());
    QVERIFY(!hasBack(f.model, 1, 2));
    QCOMPARE(backAt(f.model, 2, 0), QColor(200, 200, 200));
}

void TestItemGridModel::valueChangedTellsTheView() {
    Filled f;
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    QVERIFY(f.table.SetItemValue(SecondId, BodyId, "new"));
    f.model.valueChanged(2, 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), f.model.index(2, 2));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), f.model.index(2, 2));
    QVERIFY(changed.at(0).at(2).value<QList<int>>().contains(Qt::DisplayRole));
    QCOMPARE(at(f.model, 2, 2).toString(), QStringLiteral("new"));
    f.model.valueChanged(0, 9);
    QCOMPARE(changed.size(), 1);
}

void TestItemGridModel::fillIsOneReset() {
    StructureTable table;
    addPage(table);
    ItemGridModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy columnsInserted(&model, &QAbstractItemModel::columnsInserted);
    model.fill(table, {TitleId, BodyId, LinkId}, {"Title", "Body", "Link"}, {FirstId, SecondId},
               boldFont());
    QCOMPARE(reset.size(), 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(columnsInserted.size(), 0);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
}

void TestItemGridModel::emptyPageHasTheHeaderRowOnly() {
    StructureTable table;
    addPage(table);
    ItemGridModel model;
    model.fill(table, {}, {}, {}, boldFont());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(at(model, 0, 0).toString(), QStringLiteral("Item Type"));
}

void TestItemGridModel::clearLeavesNothing() {
    Filled f;
    f.model.setBackground(1, 1, Qt::red);
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
    f.model.clear();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(f.model.rowCount(), 0);
    QCOMPARE(f.model.columnCount(), 0);
    QCOMPARE(f.model.itemId(1), 0);
    QCOMPARE(f.model.attributeId(1), 0);
    QVERIFY(!f.model.isMissing(1, 1));
    QVERIFY(!at(f.model, 0, 0).isValid());
}

void TestItemGridModel::outsideTheGrid() {
    Filled f;
    QVERIFY(!f.model.index(6, 0).isValid());
    QVERIFY(!f.model.index(0, 4).isValid());
    QVERIFY(!f.model.isMissing(6, 1));
    QVERIFY(!f.model.isMissing(1, 4));
    QCOMPARE(f.model.flags(QModelIndex()), Qt::NoItemFlags);
    const Qt::ItemFlags cell = f.model.flags(f.model.index(1, 1));
    QVERIFY(cell.testFlag(Qt::ItemIsEnabled));
    QVERIFY(cell.testFlag(Qt::ItemIsSelectable));
    // Cells are edited in the value box, never in place.
    QVERIFY(!cell.testFlag(Qt::ItemIsEditable));
    // A table model has no children.
    QCOMPARE(f.model.rowCount(f.model.index(1, 1)), 0);
    QCOMPARE(f.model.columnCount(f.model.index(1, 1)), 0);
}

QTEST_MAIN(TestItemGridModel)
#include "tst_item_grid_model.moc"
