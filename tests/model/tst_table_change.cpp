// Undo and redo on the model: a change recorded on the table, undone, gives back the table as it
// was, record for record, and redone, the table as the change left it.
#include "structure_table.h"
#include "table_builder.h"
#include "table_change.h"
#include "table_image.h"

#include <QtTest>
#include <functional>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Two sites; site 2 has pages 3 and 4, site 5 has page 6. Page 3 holds attributes 7, 8, 9, item
// types 10 (7, 8, 9) and 11 (8), and items 12 and 14 of type 10 and 13 of type 11. The records of
// the pages stand mixed in the table, so that a cascade takes records from many places.
void buildCompilation(StructureTable& t) {
    // After the table come Id, kind, parent, name and Order. The Ids are fixed so that the changes
    // below can refer to records directly.
    addWithId(t, 1, StructKind::Compilation, 0, "Compilation");
    addWithId(t, 2, StructKind::Site, 1, "Site A", 0);
    addWithId(t, 3, StructKind::Page, 2, "Home", 0);
    addWithId(t, 7, StructKind::Attribute, 3, "Title", 0);
    addWithId(t, 5, StructKind::Site, 1, "Site B", 1);
    addWithId(t, 8, StructKind::Attribute, 3, "Text", 1);
    addItemType(t, 10, 3, {7, 8, 9}, "Article");
    addWithId(t, 4, StructKind::Page, 2, "About", 1);
    addItem(t, 12, 3, 10, {"x1", "x2", "x3"}, "First");
    addWithId(t, 6, StructKind::Page, 5, "Other home", 2);
    addWithId(t, 9, StructKind::Attribute, 3, "Date", 2);
    addItemType(t, 11, 3, {8}, "Note");
    addItem(t, 13, 3, 11, {"y"}, "Second");
    addWithId(t, 15, StructKind::Attribute, 6, "Caption", 3);
    addItem(t, 14, 3, 10, {"z1", "z2", "z3"}, "Third");
    addItemType(t, 16, 6, {15}, "Picture");
    addItem(t, 17, 6, 16, {"p"}, "Fourth");
    // Fields besides the name are filled too, so that losing one in an undo would show.
    t.findForEdit(2)->FtpTarget = "ftp.example.org";
    t.findForEdit(2)->FtpPassword = "secret";
    t.findForEdit(2)->FtpPort = 21;
    t.findForEdit(3)->Template = "home.htm";
    t.findForEdit(7)->Tag = "TITLE";
    // Items 12, 13 and 14 get Orders 0, 1 and 2, and item 17, on the other site's page, gets 3.
    for (const qint32 item : {12, 13, 14, 17})
        t.findForEdit(item)->Order = item == 17 ? 3 : item - 12;
    t.counters = KindCounters{2, 4, 6, 5, 3};
}

using Change = std::function<void(StructureTable&)>;

// Pairs a change with the name of its test row. The names are string literals, so the plain
// pointer stays valid.
struct NamedChange {
    const char* name;
    Change change;
};

// The changes the program makes, each as the window's command makes it.
const std::vector<NamedChange>& changes() {
    // Built once, on the first call. The data slot passes only an index into this list, so the
    // order must be the same when the test looks the change up.
    static const std::vector<NamedChange> all = {
        {"add site",
         [](StructureTable& t) {
             // AddRecord() returns an Id but edit() takes a position, hence the lookup in between.
             const qint32 id = t.AddRecord(1);
             StructRecord& r = t.edit(t.FindRecord(id));
             r.Kind = StructKind::Site;
             r.Name = "New Site2";
             // Takes the counter's present value as Order and then raises it, so this change
             // touches the counters as well as a record.
             r.Order = t.counters.Sites++;
         }},
        {"add item at a row",
         [](StructureTable& t) {
             // The item gets three empty values, one for each attribute of type 10. It is then
             // moved from the end to the position of item 13, which shifts down by one, so undo
             // has to take a record out of the middle.
             const qint32 id = t.AddRecord(3);
             StructRecord& r = t.edit(t.FindRecord(id));
             r.Kind = StructKind::Item;
             r.TypeId = 10;
             r.Values = QStringList(3, QString());
             r.Order = t.counters.Items++;
             t.MoveLastTo(t.FindRecord(13));
         }},
        {"delete site with pages, types, attributes and items",
         [](StructureTable& t) { t.DeleteRecord(2); }},
        {"delete page", [](StructureTable& t) { t.DeleteRecord(3); }},
        {"delete item type with its items", [](StructureTable& t) { t.DeleteRecord(10); }},
        {"delete attribute listed by two types", [](StructureTable& t) { t.DeleteRecord(8); }},
        {"delete item", [](StructureTable& t) { t.DeleteRecord(13); }},
        {"edit value", [](StructureTable& t) { t.SetItemValue(12, 8, "changed"); }},
        {"value of an item whose values were short",
         [](StructureTable& t) {
             // The values are cut to one inside the change. Attribute 9 is third in the type, so
             // storing it extends the list again to "z1", "" and "z3 again"; undo must bring back
             // "z2" too.
             t.findForEdit(14)->Values = {"z1"};
             t.SetItemValue(14, 9, "z3 again");
         }},
        {"move item up (exchange)",
         [](StructureTable& t) { t.SwapRecords(t.FindRecord(14), t.FindRecord(12)); }},
        {"raise item order", [](StructureTable& t) { t.MoveUp(14); }},
        {"item type properties with values remapped",
         [](StructureTable& t) {
             StructRecord& type = t.edit(t.FindRecord(10));
             type.Name = "Renamed";
             type.Template = "article.htm";
             type.AttributeIds = {9, 7};
             // The type went from {7, 8, 9} to {9, 7}, so each item keeps its third and first
             // value: {x1, x2, x3} becomes {x3, x1}. value() gives an empty string where a list is
             // too short.
             for (const qint32 item : t.ListItemsOfType(10)) {
                 StructRecord* r = t.findForEdit(item);
                 r->Values = {r->Values.value(2), r->Values.value(0)};
             }
         }},
        {"site properties",
         [](StructureTable& t) {
             StructRecord& site = t.edit(t.FindRecord(5));
             site.Name = "Renamed site";
             site.FtpUser = "user";
             site.FtpPassword = "pw";
             site.FtpPort = 2121;
         }},
        {"new compilation",
         [](StructureTable& t) {
             // Clearing leaves the counters as they were, so they are reset separately at the end.
             t.ClearStructures();
             const qint32 root = t.AddRecord(0);
             t.findForEdit(root)->Name = "New Compilation";
             t.counters = KindCounters{};
         }},
    };
    return all;
}

// Every Id found at its position and the next Id as a fresh scan would give it, so that the
// table's lookups agree with its records after an undo or redo.
void verifyLookups(const StructureTable& t) {
    // Each Id has to be unique for this check, because a lookup returns the first record that has
    // it. QCOMPARE leaves only this function on a failure, but the test still counts as failed.
    qint32 largest = 0;
    for (int p = t.StructureCount(); p >= 1; --p) {
        largest = std::max(largest, t.record(p).Id);
        QCOMPARE(t.FindRecord(t.record(p).Id), p);
    }
    QCOMPARE(t.NextId(), t.StructureCount() == 0 ? 1 : largest + 1);
}

} // namespace

class TestTableChange : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedoEachChange_data();
    void undoAndRedoEachChange();
    void historyOfChangesUndoneAndRedoneInTurn();
    void changeThatChangesNothingIsEmpty_data();
    void changeThatChangesNothingIsEmpty();
    void templateElementStaysWithItsRecord();
    void nestedRecordingJoinsTheOuterOne();
    void queriesAfterUndoSeeTheRestoredRecords();
};

// The rows carry an index instead of the change itself, which spares registering the function type
// with Qt.
void TestTableChange::undoAndRedoEachChange_data() {
    QTest::addColumn<int>("index");
    for (std::size_t k = 0; k < changes().size(); ++k)
        QTest::newRow(changes()[k].name) << int(k);
}

// Takes an image of the table before and after the change and expects undo and redo to lead back
// to exactly these two.
void TestTableChange::undoAndRedoEachChange() {
    QFETCH(int, index);
    StructureTable t;
    buildCompilation(t);
    // Values as the grid leaves them: brought to their types' lengths.
    const TableImage before = ImageOf(t);

    // The recording has to begin before the change and be finished before the undo; finish() hands
    // over what was recorded.
    TableRecording recording(t);
    changes()[index].change(t);
    TableChange change = recording.finish();
    const TableImage after = ImageOf(t);
    // Without a real difference, the round trips below would pass and prove nothing.
    QVERIFY(!change.isEmpty());
    QVERIFY(!ImageDifference(before, after).isEmpty());

    change.undo(t);
    VERIFY_TABLE_IMAGE(before, t);
    verifyLookups(t);
    change.redo(t);
    VERIFY_TABLE_IMAGE(after, t);
    verifyLookups(t);
    // Again, since the held records travel back and forth.
    change.undo(t);
    VERIFY_TABLE_IMAGE(before, t);
    change.redo(t);
    VERIFY_TABLE_IMAGE(after, t);
}

// Moves and deletions one after another, each its own step: the positions each step recorded hold
// only as long as the steps are undone in reverse order and redone in order.
void TestTableChange::historyOfChangesUndoneAndRedoneInTurn() {
    StructureTable t;
    buildCompilation(t);
    // The steps build on each other. The last one sets a value of item 17, which belongs to the
    // other site and so is still there after site 2 is deleted.
    const std::vector<Change> steps = {
        [](StructureTable& s) { s.SwapRecords(s.FindRecord(12), s.FindRecord(13)); },
        [](StructureTable& s) { QVERIFY(s.MoveUp(14)); },
        [](StructureTable& s) { s.DeleteRecord(8); },
        [](StructureTable& s) { s.SwapRecords(s.FindRecord(14), s.FindRecord(13)); },
        [](StructureTable& s) { s.DeleteRecord(13); },
        [](StructureTable& s) {
            const qint32 id = s.AddRecord(3);
            s.edit(s.FindRecord(id)).Kind = StructKind::Item;
            s.MoveLastTo(s.FindRecord(12));
        },
        [](StructureTable& s) { s.DeleteRecord(2); },
        [](StructureTable& s) { QVERIFY(s.SetItemValue(17, 15, "q")); },
    };
    // Holds the table before the first step and after each one, so images[k] is the state before
    // step k and images[k + 1] the state after it: eight steps, nine images.
    std::vector<TableImage> images{ImageOf(t)};
    std::vector<TableChange> history;
    // Each pass has its own recording, finished before the image is taken and gone before the next
    // begins.
    for (const Change& step : steps) {
        TableRecording recording(t);
        step(t);
        history.push_back(recording.finish());
        images.push_back(ImageOf(t));
    }
    // The test lowers k before the body runs, so the body sees the last index down to 0 and the
    // unsigned number is never used below zero.
    for (std::size_t k = history.size(); k-- > 0;) {
        history[k].undo(t);
        VERIFY_TABLE_IMAGE(images[k], t);
    }
    verifyLookups(t);
    for (std::size_t k = 0; k < history.size(); ++k) {
        history[k].redo(t);
        VERIFY_TABLE_IMAGE(images[k + 1], t);
    }
    verifyLookups(t);
    // Halfway back and forth again.
    for (std::size_t k = history.size(); k-- > 3;)
        history[k].undo(t);
    // The loop undid steps 7 down to 3, so the table is as it was before step 3.
    VERIFY_TABLE_IMAGE(images[3], t);
    for (std::size_t k = 3; k < history.size(); ++k)
        history[k].redo(t);
    VERIFY_TABLE_IMAGE(images.back(), t);
}

// The index chooses a case in the test; 0 has none of its own and falls to the default, where
// nothing is done.
void TestTableChange::changeThatChangesNothingIsEmpty_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("nothing") << 0;
    QTest::newRow("same value stored") << 1;
    QTest::newRow("record written unchanged") << 2;
    QTest::newRow("deleting an Id no record has") << 3;
    QTest::newRow("values read, already aligned") << 4;
}

// A call that writes isn't yet a change: what counts is whether the records differ at the end. An
// empty result lets a caller leave out an undo step that would do nothing.
void TestTableChange::changeThatChangesNothingIsEmpty() {
    QFETCH(int, index);
    StructureTable t;
    buildCompilation(t);
    const TableImage before = ImageOf(t);
    TableRecording recording(t);
    QString value;
    switch (index) {
    case 1:
        // Attribute 8 is second in type 10, and item 12 already holds "x2" there.
        t.SetItemValue(12, 8, "x2");
        break;
    case 2: {
        // edit() hands out a writable record, and the same name is then stored in it, so having
        // been touched must not be enough.
        StructRecord& r = t.edit(t.FindRecord(4));
        r.Name = QStringLiteral("About");
        break;
    }
    case 3:
        t.DeleteRecord(99);
        break;
    case 4:
        // Reading can resize an item's values, but item 12 already has three for three attributes.
        QVERIFY(t.GetItemValue(12, 7, value));
        break;
    default:
        break;
    }
    QVERIFY(recording.finish().isEmpty());
    VERIFY_TABLE_IMAGE(before, t);
}

namespace {
// Adds nothing to its base; the test only needs an object it can recognise by its address.
struct MarkedElement : RecordElement {};
} // namespace

void TestTableChange::templateElementStaysWithItsRecord() {
    StructureTable t;
    buildCompilation(t);
    // The record owns the element after reset(). The plain pointer is kept for comparing and must
    // not be deleted here.
    auto* element = new MarkedElement;
    t.findForEdit(14)->Element.reset(element);
    t.findForEdit(14)->OutputFile = "built.htm";

    // Deleting page 3 takes item 14 along with it. The change has to hold the element until the
    // undo, which must give back the same object and not a new one.
    TableRecording deletion(t);
    t.DeleteRecord(3);
    TableChange change = deletion.finish();
    change.undo(t);
    QCOMPARE(t.find(14)->Element.get(), element);

    // An edit undone leaves the element and the last build's file with the record in the table.
    TableRecording rename(t);
    t.findForEdit(14)->Name = "Renamed";
    // The first recording is still in scope but was finished. Were it still running, this one
    // would join it and come back empty, and the name would stay "Renamed".
    TableChange renaming = rename.finish();
    renaming.undo(t);
    QCOMPARE(t.find(14)->Name, QStringLiteral("Third"));
    QCOMPARE(t.find(14)->Element.get(), element);
    QCOMPARE(t.find(14)->OutputFile, QStringLiteral("built.htm"));
}

// While one recording runs, a second one on the same table gives an empty change, and its edits go
// to the outer one. A command made of smaller commands is thus undone in one step.
void TestTableChange::nestedRecordingJoinsTheOuterOne() {
    StructureTable t;
    buildCompilation(t);
    const TableImage before = ImageOf(t);
    TableRecording outer(t);
    t.DeleteRecord(13);
    {
        TableRecording inner(t);
        t.SetItemValue(12, 7, "inner");
        QVERIFY(inner.finish().isEmpty());
    }
    TableChange change = outer.finish();
    // One undo takes back both the deletion made outside and the value set inside.
    change.undo(t);
    VERIFY_TABLE_IMAGE(before, t);
}

// After an undo the table's indexes must not answer from the state before it.
void TestTableChange::queriesAfterUndoSeeTheRestoredRecords() {
    StructureTable t;
    buildCompilation(t);
    // Asked before the deletion, so that any index behind it is already filled and could go stale.
    const auto children = t.ListChildren(StructKind::Item, 3);
    TableRecording recording(t);
    t.DeleteRecord(3);
    TableChange change = recording.finish();
    QVERIFY(t.ListChildren(StructKind::Item, 3).ids.isEmpty());
    // Item 17 on the other site is now the highest Id, so 18 is next.
    QCOMPARE(t.NextId(), 17 + 1);
    change.undo(t);
    QCOMPARE(t.ListChildren(StructKind::Item, 3).ids, children.ids);
    // Items 12 and 14 have the attribute through type 10, item 13 through type 11.
    QCOMPARE(t.ListItemsWithAttribute(8), (QList<qint32>{12, 13, 14}));
    // Attribute 9 and item 14 both have Order 2 under page 3. The attribute stands earlier in the
    // table, so it is the one found, provided the undo put the records back in their places.
    QCOMPARE(t.FindSiblingByOrder(2, 3), t.FindRecord(9));
    change.redo(t);
    QVERIFY(t.ListChildren(StructKind::Item, 3).ids.isEmpty());
    QCOMPARE(t.FindRecord(12), 0);
}

// Needs no GUI, since the changes work on the table alone.
QTEST_GUILESS_MAIN(TestTableChange)
#include "tst_table_change.moc"
