// Item pages of an item type and the split list of a page as settings: stored as code 14 records
// only when set, read back as written, and changed as one undoable change each.
#include "compilation_reader.h"
#include "compilation_writer.h"
#include "item_page_settings.h"
#include "table_builder.h"
#include "table_change.h"
#include "vl_file_bytes.h"

#include <QBuffer>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Serialises the table in memory so that whole files can be compared byte for byte. A refused
// write ends the program through qFatal, so callers need not check the result.
QByteArray written(const StructureTable& table) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    if (!WriteCompilation(table, buffer, &reason))
        qFatal("cannot write: %s", qPrintable(reason));
    return buffer.data();
}

// True only when the reader reports Read. The bytes are set before open() because QBuffer ignores
// setData() on an open buffer.
bool read(const QByteArray& bytes, StructureTable& table) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadCompilationV12(buffer, table).status == ReadOutcome::Read;
}

// A site (2), a page (3) with an attribute (4) and an item type (5).
void pageWithType(StructureTable& table) {
    // The tests below repeat these ids as literals, so renumbering a record here means changing
    // them too. The trailing 1 is the record's order, which closes each record written for it.
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("c"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("s"), 1);
    addWithId(table, 3, StructKind::Page, 2, QStringLiteral("p"), 1);
    table.findForEdit(3)->FtpTarget = QStringLiteral("index.html");
    addWithId(table, 4, StructKind::Attribute, 3, QStringLiteral("Title"), 1);
    table.findForEdit(4)->Tag = QStringLiteral("title");
    addItemType(table, 5, 3, {4}, QStringLiteral("News"));
    table.findForEdit(5)->Template = QStringLiteral("news.htm");
}

// Sets all three values that the type stores, so storing them adds three records. Id 4 is the
// Title attribute that pageWithType() creates.
ItemPageSettings newsPages() {
    ItemPageSettings settings;
    settings.templatePath = QStringLiteral("tpl/news-page.htm");
    settings.nameAttributeId = 4;
    settings.folder = QStringLiteral("news");
    return settings;
}

} // namespace

class TestItemPageSettings : public QObject {
    Q_OBJECT
private slots:
    void unsetSettingsAreOff();
    void settingsWriteCodeFourteenRecordsInKeyOrder();
    void oldFileKeepsItsBytes();
    void fileWithSettingsReadsBackByteIdentical();
    void itemsPerListPageReads_data();
    void itemsPerListPageReads();
    void onlyTheSettingsTurnTheFeatureOn();
    void eachSetterIsOneUndoableChange();
    void settersRefuseOtherKindsAndNoChange();
};

// Works on a bare record without a table. Storing defaults must leave the Settings map empty, not
// filled with blank entries, and a count of 0 means unset.
void TestItemPageSettings::unsetSettingsAreOff() {
    StructRecord type;
    QVERIFY(!ItemPageSettingsOf(type).on());
    QCOMPARE(ItemPageSettingsOf(type), ItemPageSettings());
    StoreItemPageSettings(type, ItemPageSettings());
    QVERIFY(type.Settings.isEmpty());
    QCOMPARE(ItemsPerListPage(type), 0);
    SetItemsPerListPage(type, 0);
    QVERIFY(type.Settings.isEmpty());
}

void TestItemPageSettings::settingsWriteCodeFourteenRecordsInKeyOrder() {
    StructureTable table;
    pageWithType(table);
    // Taken before any setting is stored, so the size check below can tell exactly how many bytes
    // the settings add.
    const QByteArray before = written(table);
    StoreItemPageSettings(*table.findForEdit(5), newsPages());
    SetItemsPerListPage(*table.findForEdit(3), 5);
    const QByteArray after = written(table);
    // The page's group closes with its key 14, the type's with keys 11, 12, 13.
    const QByteArray pageSetting = v12Record(14, 3, 2, 14, "5", 0, 1);
    // Numbers are stored as decimal text: nameAttributeId 4 becomes "4" under key 12. The three
    // records are joined because they must follow each other without a gap.
    const QByteArray typeSettings = v12Record(14, 5, 3, 11, "tpl/news-page.htm", 0, 0) +
                                    v12Record(14, 5, 3, 12, "4", 0, 0) +
                                    v12Record(14, 5, 3, 13, "news", 0, 0);
    QVERIFY(after.contains(pageSetting));
    QVERIFY(after.contains(typeSettings));
    // contains() alone would miss extra output. The sizes adding up shows that the four setting
    // records are all that was added to the file.
    QCOMPARE(after.size(), before.size() + pageSetting.size() + typeSettings.size());
    StructureTable back;
    QVERIFY(read(after, back));
    QCOMPARE(ItemPageSettingsOf(*back.find(5)), newsPages());
    QCOMPARE(ItemsPerListPage(*back.find(3)), 5);
    QCOMPARE(written(back), after);
}

// A file without settings must read as feature off and be written again unchanged, so merely
// opening and saving it adds no records.
void TestItemPageSettings::oldFileKeepsItsBytes() {
    StructureTable table;
    pageWithType(table);
    const QByteArray file = written(table);
    StructureTable back;
    QVERIFY(read(file, back));
    QVERIFY(!ItemPageSettingsOf(*back.find(5)).on());
    QCOMPARE(ItemsPerListPage(*back.find(3)), 0);
    QCOMPARE(written(back), file);
}

void TestItemPageSettings::fileWithSettingsReadsBackByteIdentical() {
    StructureTable table;
    pageWithType(table);
    ItemPageSettings settings;
    settings.templatePath = QStringLiteral("item.htm"); // no name attribute, no folder
    // Only the template path differs from the defaults, so a single record is stored; the missing
    // name attribute and folder leave no trace, as the size of 1 below confirms.
    StoreItemPageSettings(*table.findForEdit(5), settings);
    const QByteArray file = written(table);
    StructureTable back;
    QVERIFY(read(file, back));
    QCOMPARE(ItemPageSettingsOf(*back.find(5)), settings);
    QCOMPARE(back.find(5)->Settings.size(), 1);
    QCOMPARE(written(back), file);
}

// Text that is not a number from 1 to MaxItemsPerListPage reads as 0, which is unset. A count past
// the largest is not clamped: MaxItemsPerListPage + 1 gives 0, not MaxItemsPerListPage.
void TestItemPageSettings::itemsPerListPageReads_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("items");
    QTest::newRow("number") << "10" << 10;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("not a number") << "ten" << 0;
    QTest::newRow("largest") << QString::number(MaxItemsPerListPage) << MaxItemsPerListPage;
    QTest::newRow("past the largest") << QString::number(MaxItemsPerListPage + 1) << 0;
}

void TestItemPageSettings::itemsPerListPageReads() {
    QFETCH(QString, stored);
    QFETCH(int, items);
    StructRecord page;
    // Puts the raw text straight into the map, as SetItemsPerListPage() takes a number and could
    // not store "ten".
    page.Settings.insert(SettingItemsPerListPage, stored);
    QCOMPARE(ItemsPerListPage(page), items);
}

void TestItemPageSettings::onlyTheSettingsTurnTheFeatureOn() {
    StructureTable table;
    pageWithType(table);
    // Having an item type below the page is not enough; without stored settings the page counts as
    // not using the feature.
    QVERIFY(!HasItemPagesOrSplitList(table, 3));
    SetItemsPerListPage(*table.findForEdit(3), 3);
    QVERIFY(HasItemPagesOrSplitList(table, 3));
    SetItemsPerListPage(*table.findForEdit(3), 0);
    QVERIFY(!HasItemPagesOrSplitList(table, 3));
    // The settings go on type 5 but the question is asked of page 3. The page's own count is back
    // at 0, so the true result can come only from its item type.
    StoreItemPageSettings(*table.findForEdit(5), newsPages());
    QVERIFY(HasItemPagesOrSplitList(table, 3));
    QVERIFY(!HasItemPagesOrSplitList(table, 5)); // not a page
}

// Each setter is recorded, undone and redone on the same table. Comparing written bytes after undo
// catches leftovers anywhere in the file, not just in the changed setting.
void TestItemPageSettings::eachSetterIsOneUndoableChange() {
    StructureTable table;
    pageWithType(table);
    const QByteArray before = written(table);
    {
        // This recording ends with its block, before the second one starts on the same table.
        TableRecording recording(table);
        QVERIFY(ChangeItemPageSettings(table, 5, newsPages()));
        TableChange change = recording.finish();
        QVERIFY(!change.isEmpty());
        change.undo(table);
        QCOMPARE(written(table), before);
        change.redo(table);
        QCOMPARE(ItemPageSettingsOf(*table.find(5)), newsPages());
    }
    // The second baseline already holds the redone item page settings, so undoing the split list
    // must take back the count of 7 and leave those alone.
    const QByteArray withPages = written(table);
    TableRecording recording(table);
    QVERIFY(ChangeItemsPerListPage(table, 3, 7));
    TableChange change = recording.finish();
    QCOMPARE(ItemsPerListPage(*table.find(3)), 7);
    change.undo(table);
    QCOMPARE(ItemsPerListPage(*table.find(3)), 0);
    QCOMPARE(written(table), withPages);
    change.redo(table);
    QCOMPARE(ItemsPerListPage(*table.find(3)), 7);
}

// A setter returns false for a record of the wrong kind, an unknown id or a value equal to the
// stored one. None of these may leave an entry in the recording, or undo would gain an empty step.
void TestItemPageSettings::settersRefuseOtherKindsAndNoChange() {
    StructureTable table;
    pageWithType(table);
    const QByteArray before = written(table);
    TableRecording recording(table);
    QVERIFY(!ChangeItemPageSettings(table, 3, newsPages())); // a page
    QVERIFY(!ChangeItemsPerListPage(table, 5, 4));           // an item type
    QVERIFY(!ChangeItemsPerListPage(table, 99, 4));          // nothing
    QVERIFY(!ChangeItemsPerListPage(table, 3, 0));           // already unset
    // Type 5 has no settings yet, so storing the defaults changes nothing and is refused like the
    // 0 above.
    QVERIFY(!ChangeItemPageSettings(table, 5, ItemPageSettings()));
    QVERIFY(recording.finish().isEmpty());
    QCOMPARE(written(table), before);
}

QTEST_GUILESS_MAIN(TestItemPageSettings)
#include "tst_item_page_settings.moc"
