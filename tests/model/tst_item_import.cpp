// Importing CSV rows as new items: the column mapping, the values stored, and files that are
// refused with nothing imported.
#include "compilation_writer.h"
#include "item_import.h"
#include "table_builder.h"

#include <QtTest>
#include <string_view>

using namespace vellaro;
using namespace vellaro::test;

// Checks CSV import in its two steps: PlanItemImport reads the bytes into a plan holding the
// column mapping, the rows or an error, and ApplyItemImport turns that plan into item records.
// Tests build a fresh table with addPage, so nothing carries over from one to the next, and the
// table is compared with its earlier state once the plan is applied. Most tests are driven by
// data: the function ending in _data names the columns and rows, and its partner fetches them by
// the same names. The metatype declaration lets UnencodableChoice be such a column.
Q_DECLARE_METATYPE(vellaro::UnencodableChoice)

namespace {

// The Ids are fixed by hand because expected error texts quote them: 10 is the type of another
// page, and 7 is a record that exists but is no page.
constexpr qint32 SiteId = 2, PageId = 3, TitleId = 4, DateId = 5, TextId = 6, TypeId = 7,
                 ShortTypeId = 8, OtherPageId = 9, OtherTypeId = 10, ExistingId = 11;

// Page 3 has the attributes Title (tag "title"), Date ("when") and Text ("body"); the type News
// lists all three, the type Short only Title. Page 9 has a type of its own.
void addPage(StructureTable& table) {
    // Parents are added before their children; the root has the parent Id 0.
    addWithId(table, 1, StructKind::Compilation, 0, "C");
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, PageId, StructKind::Page, SiteId, "News page");
    addWithId(table, TitleId, StructKind::Attribute, PageId, "Title");
    addWithId(table, DateId, StructKind::Attribute, PageId, "Date");
    addWithId(table, TextId, StructKind::Attribute, PageId, "Text");
    // The tags "when" and "body" differ from the names Date and Text, so a header that uses them
    // can only match by tag.
    table.findForEdit(TitleId)->Tag = "title";
    table.findForEdit(DateId)->Tag = "when";
    table.findForEdit(TextId)->Tag = "body";
    // The order of this list is the order of an item's Values: Title, Date, Text. The expected
    // values in the tests rely on it.
    addItemType(table, TypeId, PageId, {TitleId, DateId, TextId}, "News");
    addItemType(table, ShortTypeId, PageId, {TitleId}, "Short");
    // The existing item shows that an import leaves older values alone.
    addItem(table, ExistingId, PageId, TypeId, {"old", "1 May", "x"}, "New Item0");
    addWithId(table, OtherPageId, StructKind::Page, SiteId, "Other");
    addItemType(table, OtherTypeId, OtherPageId, {}, "Elsewhere");
    // The counter is deliberately ahead of the single item in the table, so a name taken from the
    // number of items would not pass for one taken from the counter.
    table.counters.Items = 5;
}

// The Id must exist in the table, since the result of find is used without a check.
QStringList valuesOf(const StructureTable& table, qint32 id) {
    return table.find(id)->Values;
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot of the same name ending in _data
// first. A new test needs only a slot here, plus a _data slot if it has rows.
class TestItemImport : public QObject {
    Q_OBJECT
private slots:
    void mapsHeaderToAttributes_data();
    void mapsHeaderToAttributes();
    void importsRowsAsNewItems();
    void refusedFilesImportNothing_data();
    void refusedFilesImportNothing();
    void separatorIsDetected_data();
    void separatorIsDetected();
    void firstRowAsDataAndChosenColumns_data();
    void firstRowAsDataAndChosenColumns();
    void unencodableCellsAreFoundAndStoredAsChosen_data();
    void unencodableCellsAreFoundAndStoredAsChosen();
    void previewWordsBeforeAnythingHappens();
    void importStaysWithinTheFileLimits_data();
    void importStaysWithinTheFileLimits();
};

void TestItemImport::mapsHeaderToAttributes_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint32>("typeId");
    // One entry for each CSV column, in file order; 0 marks a column that is not imported.
    QTest::addColumn<QList<qint32>>("mapping");

    QTest::newRow("names in another order")
        << QByteArray("Text,Title,Date") << TypeId << QList<qint32>{TextId, TitleId, DateId};
    // "when" can only be the tag of Date, and " BODY " has to lose its blanks and its case to
    // match the tag "body".
    QTest::newRow("tags, case and blanks ignored")
        << QByteArray(" BODY ,when,TITLE") << TypeId << QList<qint32>{TextId, DateId, TitleId};
    QTest::newRow("unknown column is not imported")
        << QByteArray("Title,Price,Text") << TypeId << QList<qint32>{TitleId, 0, TextId};
    // Date is an attribute of the page, but the type Short does not list it, so its column gets 0.
    QTest::newRow("only the type's attributes")
        << QByteArray("Title,Date") << ShortTypeId << QList<qint32>{TitleId, 0};
}

void TestItemImport::mapsHeaderToAttributes() {
    QFETCH(QByteArray, header);
    QFETCH(qint32, typeId);
    QFETCH(QList<qint32>, mapping);
    StructureTable table;
    addPage(table);
    // A header with no rows below it is still a valid plan, with an empty row list.
    const ItemImportPlan plan = PlanItemImport(table, PageId, typeId, header + "\n");
    QVERIFY2(plan.ok(), qPrintable(plan.error));
    QCOMPARE(plan.columnAttributeIds, mapping);
    QVERIFY(plan.rows.isEmpty());
}

void TestItemImport::importsRowsAsNewItems() {
    StructureTable table;
    addPage(table);
    const QList<qint32> before = idsInOrder(table);
    // The quoted fields hold a comma and a line break that must not split them. The byte E9
    // followed by a comma is not valid UTF-8, so the file has to be read as Windows-1252.
    const QByteArray csv = "Title,Ignored,Text\r\n"
                           "\"First, with comma\",zzz,\"two\nlines\"\r\n"
                           "Caf\xE9,,\r\n";
    const ItemImportPlan plan = PlanItemImport(table, PageId, TypeId, csv);
    QVERIFY2(plan.ok(), qPrintable(plan.error));
    QCOMPARE(plan.encoding, QStringLiteral("Windows-1252"));
    QCOMPARE(plan.rows.size(), 2);
    // Columns are counted from 0 here, and a column without an attribute has an empty name.
    QCOMPARE(plan.attributeNameOf(table, 0), QStringLiteral("Title"));
    QCOMPARE(plan.attributeNameOf(table, 1), QString());

    const QList<qint32> added = ApplyItemImport(table, plan);
    QCOMPARE(added.size(), 2);
    // Appended after every record there was, numbered from the item counter.
    QCOMPARE(idsInOrder(table), before + added);
    const StructRecord* first = table.find(added.at(0));
    QCOMPARE(first->Kind, qint32(StructKind::Item));
    QCOMPARE(first->ParentId, PageId);
    QCOMPARE(first->TypeId, TypeId);
    // Name and Order both take the counter's value before it goes up: 5 for the first row, 6 for
    // the second, which leaves 7.
    QCOMPARE(first->Name, QStringLiteral("New Item5"));
    QCOMPARE(first->Order, 5);
    QCOMPARE(table.find(added.at(1))->Name, QStringLiteral("New Item6"));
    QCOMPARE(table.counters.Items, 7);
    // Line breaks are stored as the value editor stores them; the column not mapped is dropped.
    QCOMPARE(valuesOf(table, added.at(0)), QStringList({"First, with comma", "", "two\r\nlines"}));
    // The file has no Date column, yet Date keeps an empty string in the middle, so that values
    // stay lined up with the type's attributes.
    QCOMPARE(valuesOf(table, added.at(1)), QStringList({QString::fromUtf8("Café"), "", ""}));
    QCOMPARE(valuesOf(table, ExistingId), QStringList({"old", "1 May", "x"}));
}

void TestItemImport::refusedFilesImportNothing_data() {
    QTest::addColumn<qint32>("pageId");
    QTest::addColumn<qint32>("typeId");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");

    QTest::newRow("row with a field too many")
        << PageId << TypeId << QByteArray("Title,Text\na,b\nc,d,e\nf,g\n")
        << "Line 3: the row has 3 fields, the first row 2. The file was read with a comma as the "
           "separator.";
    QTest::newRow("row with a field too few")
        << PageId << TypeId << QByteArray("Title,Text\n\"a\nb\",c\nd\n")
        << "Line 4: the row has 1 field, the first row 2. The file was read with a comma as the "
           "separator.";
    // The line given is where the quote opens, not where the text ends.
    QTest::newRow("unclosed quote")
        << PageId << TypeId << QByteArray("Title\n\"never closed\n")
        << "Line 2: a quoted field is not closed before the end of the text.";
    QTest::newRow("no column matches")
        << PageId << TypeId << QByteArray("Price,Colour\n1,red\n")
        << "No column of the header row names an attribute of the item type News (Title, Date, "
           "Text). The file was read with a comma as the separator.";
    // Case is ignored, so both columns lead to Title. The file is refused rather than one column
    // being preferred.
    QTest::newRow("two columns for one attribute")
        << PageId << TypeId << QByteArray("Title,title\na,b\n")
        << "Columns 1 and 2 both name the attribute Title.";
    QTest::newRow("empty file") << PageId << TypeId << QByteArray("\r\n")
                                << "The file holds no header row.";
    QTest::newRow("type of another page") << PageId << OtherTypeId << QByteArray("Title\na\n")
                                          << "The page News page has no item type with the Id 10.";
    // The type's Id is passed as the page's: a record with the Id 7 exists, but finding a record
    // is not enough, it must be a page.
    QTest::newRow("no page") << TypeId << TypeId << QByteArray("Title\na\n")
                             << "There is no page with the Id 7.";
}

void TestItemImport::refusedFilesImportNothing() {
    QFETCH(qint32, pageId);
    QFETCH(qint32, typeId);
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    StructureTable table;
    addPage(table);
    const QList<qint32> before = idsInOrder(table);
    const ItemImportPlan plan = PlanItemImport(table, pageId, typeId, csv);
    QCOMPARE(plan.error, error);
    // A plan with an error may be handed to ApplyItemImport; it adds nothing and leaves the item
    // counter at 5.
    QVERIFY(ApplyItemImport(table, plan).isEmpty());
    QCOMPARE(idsInOrder(table), before);
    QCOMPARE(table.counters.Items, 5);
}

void TestItemImport::separatorIsDetected_data() {
    static constexpr std::u16string_view Utf16Tabs = u"Title\tText\na\tb\n";
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("comma") << QByteArray("Title,Text\na,b\n") << ","
                           << QList<QStringList>{{"a", "b"}};
    QTest::newRow("semicolon, as European spreadsheets write")
        << QByteArray("Title;Text\r\n\"1,5 kg\";b\r\n") << ";"
        << QList<QStringList>{{"1,5 kg", "b"}};
    // The data row also holds one comma and one semicolon, but the header has neither, so only the
    // tab gives two fields in both rows.
    QTest::newRow("tab") << QByteArray("Title\tText\na, b\tc; d\n") << "\t"
                         << QList<QStringList>{{"a, b", "c; d"}};
    QTest::newRow("commas inside quotes do not count")
        << QByteArray("Title;Text\n\"a,b,c,d\";e\n\"f,g\";h\n") << ";"
        << QList<QStringList>{{"a,b,c,d", "e"}, {"f,g", "h"}};
    // Split at commas the rows have 1, 3 and 1 fields, split at semicolons 2 each time. The even
    // count wins although there are two commas in the middle row.
    QTest::newRow("consistent beats frequent") << QByteArray("Title;Text\na,b,c;d\ne;f\n") << ";"
                                               << QList<QStringList>{{"a,b,c", "d"}, {"e", "f"}};
    QTest::newRow("one column: comma")
        << QByteArray("Title\na\n") << "," << QList<QStringList>{{"a"}};
    // The length is passed explicitly because the UTF-16 text contains zero bytes, at which a
    // plain C string would end. It is doubled because size counts two-byte units.
    QTest::newRow("UTF-16 tab-separated")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(Utf16Tabs.data()),
                                               qsizetype(Utf16Tabs.size() * 2))
        << "\t" << QList<QStringList>{{"a", "b"}};
}

void TestItemImport::separatorIsDetected() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, separator);
    QFETCH(QList<QStringList>, rows);
    StructureTable table;
    addPage(table);
    const ItemImportPlan plan = PlanItemImport(table, PageId, TypeId, csv);
    QVERIFY2(plan.ok(), qPrintable(plan.error));
    QCOMPARE(QString(plan.separator), separator);
    QCOMPARE(plan.rows, rows);
    QCOMPARE(plan.columnAttributeIds.first(), TitleId);

    // Read with another separator, the same file is refused with words that name it.
    const QChar other = separator == QLatin1String(",") ? u';' : u',';
    // A file of one column contains no separator, so reading it with another one changes nothing
    // and there is nothing to check.
    if (rows.first().size() > 1) {
        ItemImportOptions options;
        options.separator = other;
        const ItemImportPlan wrong = PlanItemImport(table, PageId, TypeId, csv, options);
        // A wrong separator need not cause an error, but it must not give the same rows. If it is
        // refused, the message names the separator or speaks of a quoted field: split at commas,
        // "1,5 kg";b has text after its closing quote.
        QVERIFY(!wrong.ok() || wrong.rows != rows);
        if (!wrong.ok())
            QVERIFY2(wrong.error.contains(SeparatorName(other)) ||
                         wrong.error.contains(QStringLiteral("quoted")),
                     qPrintable(wrong.error));
    }
}

void TestItemImport::firstRowAsDataAndChosenColumns_data() {
    QTest::addColumn<bool>("firstRowIsData");
    QTest::addColumn<QList<qint32>>("chosen");
    QTest::addColumn<QList<qint32>>("mapping");
    QTest::addColumn<int>("rows");
    // The header Price,Colour matches no attribute and would be refused by itself; the chosen
    // columns replace the matching.
    QTest::newRow("header, chosen columns")
        << false << QList<qint32>{TextId, 0} << QList<qint32>{TextId, 0} << 1;
    // With the first row as data, Price,Colour becomes a row too, which makes two.
    QTest::newRow("data, chosen columns")
        << true << QList<qint32>{DateId, TitleId} << QList<qint32>{DateId, TitleId} << 2;
    // An Id that the type does not list, here 999, turns into 0 instead of causing an error.
    QTest::newRow("data, attribute of another type ignored")
        << true << QList<qint32>{TitleId, 999} << QList<qint32>{TitleId, 0} << 2;
}

void TestItemImport::firstRowAsDataAndChosenColumns() {
    QFETCH(bool, firstRowIsData);
    QFETCH(QList<qint32>, chosen);
    QFETCH(QList<qint32>, mapping);
    QFETCH(int, rows);
    StructureTable table;
    addPage(table);
    ItemImportOptions options;
    options.firstRowIsData = firstRowIsData;
    options.columnAttributeIds = chosen;
    const ItemImportPlan plan =
        PlanItemImport(table, PageId, TypeId, "Price,Colour\n1,red\n", options);
    QVERIFY2(plan.ok(), qPrintable(plan.error));
    QCOMPARE(plan.columnAttributeIds, mapping);
    QCOMPARE(plan.rows.size(), rows);
    if (firstRowIsData)
        QCOMPARE(plan.headers, (QStringList{"Column 1", "Column 2"}));
    QVERIFY(plan.unknownColumns.isEmpty());

    // Matched from the header, the unknown columns are named.
    const ItemImportPlan matched = PlanItemImport(table, PageId, TypeId, "Title,Price,,Colour\n");
    // The third column has an empty header, so it is left out of the list: there is no name to
    // report.
    QCOMPARE(matched.unknownColumns, (QStringList{"Price", "Colour"}));
}

void TestItemImport::unencodableCellsAreFoundAndStoredAsChosen_data() {
    QTest::addColumn<UnencodableChoice>("choice");
    QTest::addColumn<QString>("stored");
    QTest::newRow("kept") << UnencodableChoice::Keep << QString::fromUtf8("α é 😀 日");
    // The emoji is two UTF-16 units in a QString but becomes a single question mark; é can be
    // encoded and stays.
    QTest::newRow("replaced") << UnencodableChoice::Replace << QString::fromUtf8("? é ? ?");
    // The characters themselves: the file writes them as character references.
    QTest::newRow("references") << UnencodableChoice::References << QString::fromUtf8("α é 😀 日");
}

void TestItemImport::unencodableCellsAreFoundAndStoredAsChosen() {
    QFETCH(UnencodableChoice, choice);
    QFETCH(QString, stored);
    StructureTable table;
    addPage(table);
    const QByteArray csv = "Title,Price,Text\r\nplain,\xce\xb1,caf\xc3\xa9\r\n"
                           "\"\xce\xb1 \xc3\xa9 \xf0\x9f\x98\x80 \xe6\x97\xa5\",x,y\r\n";
    const ItemImportPlan plan = PlanItemImport(table, PageId, TypeId, csv);
    QVERIFY2(plan.ok(), qPrintable(plan.error));
    // The Greek letter in the column that is not imported does not count.
    QCOMPARE(plan.unencodableCells.size(), 1);
    QCOMPARE(plan.unencodableCells.first().line, 3);
    QCOMPARE(plan.unencodableCells.first().column, 1);
    QCOMPARE(plan.describeUnencodableCells(), QStringLiteral("line 3, column 1 (Title)"));
    // The choice is made only when the plan is applied, so the same plan can first report the
    // cells concerned.
    const QList<qint32> added = ApplyItemImport(table, plan, choice);
    QCOMPARE(added.size(), 2);
    QCOMPARE(table.find(added.at(1))->Values.first(), stored);
    QCOMPARE(table.find(added.at(0))->Values,
             (QStringList{"plain", "", QString::fromUtf8("café")}));
}

void TestItemImport::previewWordsBeforeAnythingHappens() {
    StructureTable table;
    addPage(table);
    // Four different refusals: no matching column, a row too short, an unclosed quote and no
    // header row. A plan is made before anything is stored, so its messages must not speak of what
    // was imported.
    for (const QByteArray& csv : {QByteArray("Price\n1\n"), QByteArray("Title,Text\na\n"),
                                  QByteArray("\"open\n"), QByteArray("\n")}) {
        const ItemImportPlan plan = PlanItemImport(table, PageId, TypeId, csv);
        QVERIFY(!plan.ok());
        QVERIFY2(!plan.error.contains(QStringLiteral("imported")), qPrintable(plan.error));
    }
}

// An import never makes a compilation that the readers would refuse, and stops reading rows once
// they pass the limits, so that memory follows the limits and not the file.
void TestItemImport::importStaysWithinTheFileLimits_data() {
    QTest::addColumn<QByteArray>("csv");
    // records the limit leaves room for beyond the table's, and bytes beyond its file's
    QTest::addColumn<int>("spareRecords");
    QTest::addColumn<qint64>("spareBytes");
    QTest::addColumn<int>("imported");
    QTest::addColumn<QString>("error");

    // A News item takes four file records: itself and one per attribute, empty ones too.
    const qint64 item = 4 * 222;
    const QByteArray three = "Title\na\nb\nc\n";
    // The spare gigabyte keeps the byte limit out of play. Three spare records are enough for
    // three items, so this limit counts an item once, not its four file records.
    QTest::newRow("rows up to the record limit")
        << three << 3 << (qint64(1) << 30) << 3 << QString();
    // The third row is one too many and the whole file is refused; the two rows that would fit are
    // not kept.
    QTest::newRow("a row past the record limit")
        << three << 2 << (qint64(1) << 30) << 0 << "Line 4: The compilation would hold more than";
    QTest::newRow("rows up to the byte limit") << three << 100 << 3 * item << 3 << QString();
    // One byte short, 2663 instead of 2664, is already too little.
    QTest::newRow("a row past the byte limit")
        << three << 100 << 3 * item - 1 << 0 << "Line 4: The compilation would be larger than";
    // 200 characters take one record, 201 two; a lone line break is stored as CR LF.
    QTest::newRow("a value of two records")
        << "Title\n" + QByteArray(201, 'v') + "\n"
        << 100 << item << 0 << "Line 2: The compilation would be larger than";
    // Four file records fill the 888 bytes exactly. With 201 characters the title would take a
    // second record, five in all or 1110 bytes.
    QTest::newRow("a value of one record") << "Title\n" + QByteArray(200, 'v') + "\n"
                                           << 100 << item << 1 << QString();
    // In the file the value has 198 + 1 + 1 = 200 characters, which would fit one record. Stored
    // with CR LF it has 201, so the size must be measured after the line break is converted.
    QTest::newRow("a line break that becomes CR LF")
        << "Title\n\"" + QByteArray(198, 'v') + "\nw\"\n"
        << 100 << item << 0 << "Line 2: The compilation would be larger than";
}

void TestItemImport::importStaysWithinTheFileLimits() {
    QFETCH(QByteArray, csv);
    QFETCH(int, spareRecords);
    QFETCH(qint64, spareBytes);
    QFETCH(int, imported);
    QFETCH(QString, error);
    StructureTable table;
    addPage(table);
    ItemImportOptions options;
    // The limits are set relative to the table as built, so changes to addPage do not upset the
    // expected numbers.
    options.limits.records = table.StructureCount() + spareRecords;
    options.limits.bytes = CompilationFileBytes(table) + spareBytes;
    const ItemImportPlan plan = PlanItemImport(table, PageId, TypeId, csv, options);
    // Every text starts with an empty string, so the next check alone would let an unexpected
    // error pass. The expected texts are only the beginnings of the messages.
    QCOMPARE(plan.error.isEmpty(), error.isEmpty());
    QVERIFY2(plan.error.startsWith(error), qPrintable(plan.error));
    QCOMPARE(plan.rows.size(), imported);
    QCOMPARE(ApplyItemImport(table, plan).size(), imported);
    // Measured again after the rows are stored, so a plan that reckoned their size too low would
    // fail here.
    QVERIFY(CompilationFileBytes(table) <= options.limits.bytes);
    QVERIFY(table.StructureCount() <= options.limits.records);
}

// Runs the tests without a GUI application. The .moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestItemImport)
#include "tst_item_import.moc"
