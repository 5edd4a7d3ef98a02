/*
 * Checks how a page record becomes HTML: the page template's text, with the banner and the filled
 * item templates standing at each body marker. Before a test function or data row, init() gives
 * fresh folders, a fixed build moment and an empty table; makePage() then fills the table with
 * records at known Ids, and the tests alter those before they build. The same table can be built
 * into a temporary file with BuildPage(), into a device with BuildPageInto() or into memory with
 * BuildPageText(), and the results are held against each other and against literal bytes. The
 * tests share table_, the two folders and two environment variables, so edits to records must come
 * after makePage(), and makePage() after init().
 */
#include "clselement.h"
#include "file_bytes.h"
#include "generator_banner.h"
#include "page_builder.h"
#include "program_temp_folder.h"
#include "table_builder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 PageId = 3;
constexpr qint32 TypeId = 4;
// makePage() numbers attributes upward from 10 and items upward from 100, so 90 tags fit before
// the two ranges meet. The longest chain in these tests, 60 attributes, takes the Ids 10 to 69.
constexpr qint32 FirstAttributeId = 10;
constexpr qint32 FirstItemId = 100;
constexpr qint64 FixedEpoch = 1700000000; // 2023-11-14 22:13:20 UTC

// Made with the same function the build uses, so the page tests check where the banner stands; its
// wording is checked in bannerTakesSourceDateEpoch().
QByteArray fixedBanner() {
    return GeneratorBanner(QDateTime::fromSecsSinceEpoch(FixedEpoch, Qt::UTC)).toUtf8();
}

// Items of two values each, and the page they give with the template of "many items".
QList<QStringList> manyItems(int count) {
    // The letter after the number puts a character outside ASCII into each item, so the long page
    // also checks the encoding.
    QList<QStringList> items;
    for (int i = 0; i < count; ++i)
        items.append({QStringLiteral("Item %1 \u00e9").arg(i), QStringLiteral("value %1").arg(i)});
    return items;
}

// The item template of that row ends in a line break, but the rows follow each other directly: a
// template's last line break is not part of the item. The break before </table> belongs to the
// page template.
QByteArray manyItemsPage(int count) {
    QByteArray page = "<table>\r\n{B}";
    for (int i = 0; i < count; ++i)
        page += "<tr><td>Item " + QByteArray::number(i) + " \xc3\xa9</td><td>value " +
                QByteArray::number(i) + "</td></tr>";
    return page + "\r\n</table>\r\n";
}

// "{B}" in an expected text stands for the banner of the fixed build moment.
QByteArray withBanner(QByteArray expected) {
    // Replaces all occurrences, so a page with several body markers can name the banner at each of
    // them.
    return expected.replace("{B}", fixedBanner());
}

} // namespace

class TestPageBuilder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void workedExample();
    void builds_data();
    void builds();
    void valuesFollowTheType();
    void itemsInTableOrderOfThisPageOnly();
    void repeatedAttributeTakesTheValueOfItsPosition();
    void missingTemplates_data();
    void missingTemplates();
    void itemTypesWithoutTemplateEachReported();
    void itemWithoutTypeAddsNothing();
    void elementsKeptAndTemplatesReread();
    void twoBuildsTwoFiles();
    void noTemporaryNameWritesNothing_data();
    void noTemporaryNameWritesNothing();
    void opensOnlyWhenAskedAndWritten_data();
    void opensOnlyWhenAskedAndWritten();
    void unknownPageBuildsNothing_data();
    void unknownPageBuildsNothing();
    void windows1252TemplateKeepsItsBytes();
    void templateEndingInACutSequenceKeepsItsBytes_data();
    void templateEndingInACutSequenceKeepsItsBytes();
    void plainAsciiPageTakesTheItemTemplatesEncoding_data();
    void plainAsciiPageTakesTheItemTemplatesEncoding();
    void itemsFilledAsTheSubstitutionsFillThem();
    void markersFilledAgainDoubleTheValue();
    void growthPastTheLimitStopsTheBuild_data();
    void growthPastTheLimitStopsTheBuild();
    void limitCountsThePageNotTheStepsBetween_data();
    void limitCountsThePageNotTheStepsBetween();
    void templatePastThePageLimitIsNotRead();
    void recordsWithIdZeroAreNoRecords();
    void itemWithThePagesIdIsLeftOut_data();
    void itemWithThePagesIdIsLeftOut();
    void emptyPageTemplateIsNoted();
    void inMemoryBuildMatchesTheFileAndWritesNothing();

    void bannerTakesSourceDateEpoch();
    void bannerTakesNowOtherwise_data();
    void bannerTakesNowOtherwise();

private:
    // A compilation with one page (Id 3), one item type (Id 4) with one attribute per tag
    // (Ids 10, 11, ...) and one item per value list (Ids 100, 101, ...).
    void makePage(const QByteArray& pageTemplate, const QByteArray& itemTemplate,
                  const QStringList& tags, const QList<QStringList>& items);
    QString templatePath(const QString& name) const { return templates_->filePath(name); }
    QStringList tempFiles() const;

    // Shared by the tests; init() empties it, so no record of an earlier test or data row is left
    // in it.
    StructureTable table_;
    // Held by pointer so that init() can replace the folders; replacing one deletes the old folder
    // with its files.
    std::unique_ptr<QTemporaryDir> templates_;
    std::unique_ptr<QTemporaryDir> temp_;
};

// The two folders are created before TMPDIR is set, so they lie in the system's temporary folder
// and not inside one another.
void TestPageBuilder::init() {
    templates_ = std::make_unique<QTemporaryDir>();
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(templates_->isValid() && temp_->isValid());
    // QDir::tempPath() follows TMPDIR, so every build of a test lands in its own folder.
    qputenv("TMPDIR", temp_->path().toLocal8Bit());
    // BuildMoment() reads this variable, which makes the banner of each build predictable.
    qputenv("SOURCE_DATE_EPOCH", QByteArray::number(FixedEpoch));
    table_.ClearStructures();
}

// Must run before init() is called again: with TMPDIR still set, the new folders would be created
// inside the old temp_ and be deleted together with it.
void TestPageBuilder::cleanup() {
    qunsetenv("TMPDIR");
    qunsetenv("SOURCE_DATE_EPOCH");
}

// Lays out compilation 1, site 2 and page 3, then the type, its attributes and the items, all as
// children of the page. A value belongs to the attribute at the same position in the type's list:
// the tags {"title", "text"} give the attributes 10 and 11, and the two value lists of
// workedExample() give the items 100 and 101. Without tags the type has no attributes.
void TestPageBuilder::makePage(const QByteArray& pageTemplate, const QByteArray& itemTemplate,
                               const QStringList& tags, const QList<QStringList>& items) {
    addWithId(table_, 1, StructKind::Compilation, 0);
    addWithId(table_, 2, StructKind::Site, 1);
    addWithId(table_, PageId, StructKind::Page, 2);
    WriteFixture(templatePath(QStringLiteral("page.htm")), pageTemplate);
    // The record holds the path and not the text, so a test can rewrite, remove or replace the
    // template file after this call and the next build meets the change.
    table_.findForEdit(PageId)->Template = templatePath(QStringLiteral("page.htm"));

    QList<qint32> attributeIds;
    for (qsizetype i = 0; i < tags.size(); ++i)
        attributeIds.append(FirstAttributeId + qint32(i));
    // The type is given the attribute Ids before the records with those Ids exist; the loop below
    // adds them.
    addItemType(table_, TypeId, PageId, attributeIds);
    WriteFixture(templatePath(QStringLiteral("item.htm")), itemTemplate);
    table_.findForEdit(TypeId)->Template = templatePath(QStringLiteral("item.htm"));
    for (qsizetype i = 0; i < tags.size(); ++i) {
        addWithId(table_, attributeIds.at(i), StructKind::Attribute, PageId);
        table_.findForEdit(attributeIds.at(i))->Tag = tags.at(i);
    }
    // Items are appended in the order of the list, which makes that the table order and so their
    // order on the page.
    for (qsizetype k = 0; k < items.size(); ++k)
        addItem(table_, FirstItemId + qint32(k), PageId, TypeId, items.at(k));
}

// The text built in memory must equal the file's content, including a value with a line break and
// a letter outside ASCII, and must report the same kind of template problem without creating
// files.
void TestPageBuilder::inMemoryBuildMatchesTheFileAndWritesNothing() {
    makePage("P1\r\n<!--VLRO:BODY-->\r\nP3", "<i><!--VLRO:t--></i>", {"t"},
             {{QString::fromUtf8("caf\u00e9")}, {"two\r\nlines"}});
    const PageText text = BuildPageText(table_, PageId);
    QVERIFY(text.found);
    QVERIFY(text.templateProblems.isEmpty());
    // Has to stand before the call of BuildPage(), which does create files.
    QVERIFY(tempFiles().isEmpty());
    const BuildResult written = BuildPage(table_, PageId, false);
    QCOMPARE(text.text.toUtf8(), FileBytes(written.outputFile));

    // From here the type points to a file that does not exist; the problem must be reported under
    // the type's Id, not the page's.
    table_.findForEdit(TypeId)->Template = templatePath(QStringLiteral("gone.htm"));
    const PageText withProblem = BuildPageText(table_, PageId);
    QCOMPARE(withProblem.templateProblems.size(), 1);
    QCOMPARE(withProblem.templateProblems.at(0).recordId, TypeId);
    QVERIFY(!BuildPageText(table_, TypeId).found);
    // These two are the page and its reserved name from the one BuildPage() call, so neither the
    // failed text build nor the one for an Id that is no page added a file.
    QCOMPARE(tempFiles().size(), 2);
}

// Sorted by name, so that two listings can be compared directly. Hidden files count as well, and a
// folder that does not exist gives an empty list.
QStringList TestPageBuilder::tempFiles() const {
    return QDir(ProgramTempFolderIn(temp_->path()))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The smallest complete case. The line break at the end of the item template is dropped, so the
// second item starts right after "A-text"; the break after "B-text" is the one that follows the
// marker in the page template.
void TestPageBuilder::workedExample() {
    makePage("P1\r\n<!--VLRO:BODY-->\r\nP3\r\n", "X1 <!--VLRO:title-->\r\nX2 <!--VLRO:text-->\r\n",
             {"title", "text"}, {{"A-title", "A-text"}, {"B-title", "B-text"}});
    const BuildResult result = BuildPage(table_, PageId, false);
    QCOMPARE(result.outcome, BuildResult::Written);
    QVERIFY(result.templateProblems.isEmpty());
    QCOMPARE(result.outputFile, table_.find(PageId)->OutputFile);
    QCOMPARE(FileBytes(result.outputFile), withBanner("P1\r\n"
                                                      "{B}X1 A-title\r\n"
                                                      "X2 A-textX1 B-title\r\n"
                                                      "X2 B-text\r\n"
                                                      "P3\r\n"));
}

// Each row gives the two templates, the tags, one value list per item and the bytes expected in
// the page.
void TestPageBuilder::builds_data() {
    QTest::addColumn<QByteArray>("pageTemplate");
    QTest::addColumn<QByteArray>("itemTemplate");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QList<QStringList>>("items");
    QTest::addColumn<QByteArray>("expected");

    // The marker is replaced even without items, by the banner alone. The last line gets a line
    // break although the template has none.
    QTest::newRow("no items") << QByteArray("<p><!--VLRO:BODY--></p>")
                              << QByteArray("[<!--VLRO:t-->]") << QStringList{"t"}
                              << QList<QStringList>{} << QByteArray("<p>{B}</p>\r\n");
    // Without a body marker neither banner nor items appear. A lone carriage return ends a line
    // and is written as \r\n, a lone \n stays inside its line, and the \r\n at the end is not
    // doubled.
    QTest::newRow("no body marker")
        << QByteArray("a\nb\rc\r\n") << QByteArray("<!--VLRO:t-->") << QStringList{"t"}
        << QList<QStringList>{{"v"}} << QByteArray("a\nb\r\nc\r\n");
    // The banner and all items are repeated at each marker, whether the markers share a line or
    // not.
    QTest::newRow("body marker twice")
        << QByteArray("<!--VLRO:BODY-->|<!--VLRO:BODY-->\r\n<!--VLRO:BODY-->")
        << QByteArray("[<!--VLRO:t-->]") << QStringList{"t"} << QList<QStringList>{{"1"}, {"2"}}
        << QByteArray("{B}[1][2]|{B}[1][2]\r\n{B}[1][2]\r\n");
    // Without attributes nothing is substituted: the marker stays in the text, and the value the
    // second item carries has no place to go.
    QTest::newRow("type without attributes")
        << QByteArray("<!--VLRO:BODY-->") << QByteArray("<li><!--VLRO:t--></li>\r\n")
        << QStringList{} << QList<QStringList>{{}, {"ignored"}}
        << QByteArray("{B}<li><!--VLRO:t--></li><li><!--VLRO:t--></li>\r\n");
    // Attributes are filled in turn over the whole item text. After a the text is x, the marker of
    // b, a slash and the marker of b; filling b replaces both, which gives "xy/y".
    QTest::newRow("value carries a later marker")
        << QByteArray("<!--VLRO:BODY-->") << QByteArray("<!--VLRO:a-->/<!--VLRO:b-->")
        << QStringList{"a", "b"} << QList<QStringList>{{"x<!--VLRO:b-->", "y"}}
        << QByteArray("{B}xy/y\r\n");
    // The reverse of the row above: when the value of b brings in the marker of a, a has already
    // had its turn, so the marker stays in the page.
    QTest::newRow("value carries an earlier marker")
        << QByteArray("<!--VLRO:BODY-->") << QByteArray("<!--VLRO:a-->/<!--VLRO:b-->")
        << QStringList{"a", "b"} << QList<QStringList>{{"x", "<!--VLRO:a-->"}}
        << QByteArray("{B}x/<!--VLRO:a-->\r\n");
    // An attribute with an empty tag still has a marker, the one with nothing after the colon, and
    // is filled like the others.
    QTest::newRow("empty tag") << QByteArray("<!--VLRO:BODY-->")
                               << QByteArray("<!--VLRO:--><!--VLRO:t-->") << QStringList{"", "t"}
                               << QList<QStringList>{{"e", "t"}} << QByteArray("{B}et\r\n");
    // Within an item BODY is a tag like any other. Its value puts a body marker into the text, and
    // that must not be replaced again, or the items would be inserted into themselves. The marker
    // of x has no attribute and stays.
    QTest::newRow("item tag BODY, body text not searched")
        << QByteArray("<!--VLRO:BODY-->") << QByteArray("(<!--VLRO:BODY--><!--VLRO:x-->)")
        << QStringList{"BODY"} << QList<QStringList>{{"<!--VLRO:BODY-->"}}
        << QByteArray("{B}(<!--VLRO:BODY--><!--VLRO:x-->)\r\n");
    // Markers are matched with their case, so this page has no body marker and is written as it
    // stands, without banner or items.
    QTest::newRow("marker case differs")
        << QByteArray("<!--vlro:BODY-->") << QByteArray("<!--VLRO:t-->") << QStringList{"t"}
        << QList<QStringList>{{"v"}} << QByteArray("<!--vlro:BODY-->\r\n");
    // Line breaks inside the template and inside values are kept, while the items themselves are
    // joined without one.
    QTest::newRow("multi-line items and values")
        << QByteArray("<ul>\r\n<!--VLRO:BODY-->\r\n</ul>")
        << QByteArray("<li>\r\n<!--VLRO:t-->\r\n</li>") << QStringList{"t"}
        << QList<QStringList>{{"one\r\ntwo"}, {"three"}}
        << QByteArray("<ul>\r\n{B}<li>\r\none\r\ntwo\r\n</li><li>\r\nthree\r\n</li>\r\n</ul>\r\n");
    // The page is written piece by piece; a character whose two halves come from two items
    // is whole in the page, as it would be in the line written at once.
    const QString high(QChar(0xD83D));
    // Together the halves U+D83D and U+DE00 are the character U+1F600, whose UTF-8 bytes are F0 9F
    // 98 80.
    const QString low(QChar(0xDE00));
    QTest::newRow("character split between items")
        << QByteArray("<!--VLRO:BODY-->") << QByteArray("<!--VLRO:t-->") << QStringList{"t"}
        << QList<QStringList>{{"a" + high}, {low + "b"}}
        << QByteArray("{B}a\xf0\x9f\x98\x80"
                      "b\r\n");
    // A half that is followed by something other than its partner has no UTF-8 form, so it is
    // written as a numeric reference: 0xD83D is 55357.
    QTest::newRow("character split between body and page")
        << QByteArray("<!--VLRO:BODY-->x") << QByteArray("<!--VLRO:t-->") << QStringList{"t"}
        << QList<QStringList>{{high}} << QByteArray("{B}&#55357;x\r\n");
    // The first item's half is completed by the second item, whose own last half then stays alone,
    // once before the bar and once before the line end. Nothing may be carried over from one body
    // to the next.
    QTest::newRow("half a character at the end of a line")
        << QByteArray("<!--VLRO:BODY-->|<!--VLRO:BODY-->") << QByteArray("<!--VLRO:t-->")
        << QStringList{"t"} << QList<QStringList>{{high}, {low + high}}
        << QByteArray("{B}\xf0\x9f\x98\x80&#55357;|{B}\xf0\x9f\x98\x80&#55357;\r\n");
    // Enough items that a mistake in writing the page in pieces would show up in the comparison.
    QTest::newRow("many items") << QByteArray("<table>\r\n<!--VLRO:BODY-->\r\n</table>")
                                << QByteArray(
                                       "<tr><td><!--VLRO:a--></td><td><!--VLRO:b--></td></tr>\r\n")
                                << QStringList{"a", "b"} << manyItems(3000) << manyItemsPage(3000);
}

// Builds each row twice from the same table, first into a file and then into a device, and expects
// the same bytes from both.
void TestPageBuilder::builds() {
    QFETCH(QByteArray, pageTemplate);
    QFETCH(QByteArray, itemTemplate);
    QFETCH(QStringList, tags);
    QFETCH(QList<QStringList>, items);
    QFETCH(QByteArray, expected);

    makePage(pageTemplate, itemTemplate, tags, items);
    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), withBanner(expected));

    // Built into a device in memory, the page has the same bytes, and no file is made.
    const QStringList filesBefore = tempFiles();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const BuildResult intoBuffer = BuildPageInto(table_, PageId, buffer);
    QCOMPARE(intoBuffer.outcome, BuildResult::Written);
    // A page written to a device has no file, so the result names none.
    QVERIFY(intoBuffer.outputFile.isEmpty());
    QCOMPARE(buffer.data(), withBanner(expected));
    QCOMPARE(tempFiles(), filesBefore);
    // The record must go on naming the file of the first build; a build into a device does not
    // touch it.
    QCOMPARE(table_.find(PageId)->OutputFile, result.outputFile);
}

// A build brings each item's stored values to the length of the type's attribute list. With three
// attributes, {"1"} is filled up to "1", "", "" and gives "1||", while the fourth value of the
// second item is cut off and "z" lands on the new attribute c.
void TestPageBuilder::valuesFollowTheType() {
    makePage("<!--VLRO:BODY-->", "<!--VLRO:a-->|<!--VLRO:b-->|<!--VLRO:c-->", {"a", "b"},
             {{"1"}, {"x", "y", "z", "dropped"}});
    // An attribute added to the type after the values were entered.
    addWithId(table_, 20, StructKind::Attribute, PageId);
    table_.findForEdit(20)->Tag = QStringLiteral("c");
    // Appended last, so the attribute takes the third value; its position in this list matters,
    // not its Id.
    table_.findForEdit(TypeId)->AttributeIds.append(20);

    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), withBanner("{B}1||x|y|z\r\n"));
    // Read from the table and not from the page: the change of length is made in the record
    // itself.
    QCOMPARE(table_.find(FirstItemId)->Values, (QStringList{"1", "", ""}));
    QCOMPARE(table_.find(FirstItemId + 1)->Values, (QStringList{"x", "y", "z"}));
}

void TestPageBuilder::itemsInTableOrderOfThisPageOnly() {
    makePage("<!--VLRO:BODY-->", "<!--VLRO:t-->;", {"t"}, {{"first"}, {"second"}});
    // The numbers run against the table order, so a page sorted by Order would put "second" before
    // "first" and fail.
    table_.findForEdit(FirstItemId)->Order = 9;
    table_.findForEdit(FirstItemId + 1)->Order = 1;
    // An item of another page, of the same type, between and after them.
    addWithId(table_, 50, StructKind::Page, 2);
    // Has the same type as the others but page 50 as its parent; it is the parent that keeps it
    // out of the page.
    addItem(table_, 51, 50, TypeId, {"elsewhere"});
    addItem(table_, 102, PageId, TypeId, {"third"});
    // Table order decides, not Order: the third item now stands before the second.
    table_.MoveLastTo(table_.FindRecord(FirstItemId + 1));

    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), withBanner("{B}first;third;second;\r\n"));
}

// The type lists t, u and then t again. The first value leaves "x", a new marker of t, a bar and
// the marker of u; the second turns the last into "y"; the third fills t again with "z", which
// gives "xz|y".
void TestPageBuilder::repeatedAttributeTakesTheValueOfItsPosition() {
    makePage("<!--VLRO:BODY-->", "<!--VLRO:t-->|<!--VLRO:u-->", {"t", "u"},
             {{"x<!--VLRO:t-->", "y", "z"}});
    table_.findForEdit(TypeId)->AttributeIds.append(FirstAttributeId);
    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    // The third substitution uses value 3, replacing the marker the first value brought in.
    QCOMPARE(FileBytes(result.outputFile), withBanner("{B}xz|y\r\n"));
}

// The last column tells two failures apart: a path whose file is gone, and a record that has no
// path.
void TestPageBuilder::missingTemplates_data() {
    QTest::addColumn<bool>("pageMissing");
    QTest::addColumn<bool>("itemMissing");
    QTest::addColumn<bool>("pathCleared");

    QTest::newRow("page template") << true << false << false;
    QTest::newRow("item template") << false << true << false;
    QTest::newRow("both") << true << true << false;
    QTest::newRow("page names none") << true << false << true;
    QTest::newRow("item type names none") << false << true << true;
}

// A build with a missing template must fail as a whole: no file, no bytes to a device, no call of
// the opener, and no old path left in the page record.
void TestPageBuilder::missingTemplates() {
    QFETCH(bool, pageMissing);
    QFETCH(bool, itemMissing);
    QFETCH(bool, pathCleared);

    makePage("<<!--VLRO:BODY-->>", "[<!--VLRO:t-->]", {"t"}, {{"1"}, {"2"}});
    // A first build writes a page, so a later failure must not leave that page's path behind.
    QVERIFY(BuildPage(table_, PageId, false).written());
    // Taken after the successful build, so anything the failing build leaves behind shows up as a
    // difference.
    const QStringList filesBefore = tempFiles();
    // Page first, then item type: the same order is expected of the reported problems, which are
    // compared by position below.
    QList<qint32> problemIds;
    if (pageMissing)
        problemIds.append(PageId);
    if (itemMissing)
        problemIds.append(TypeId);
    for (const qint32 id : problemIds) {
        if (pathCleared)
            table_.findForEdit(id)->Template.clear();
        else
            QVERIFY(QFile::remove(table_.find(id)->Template));
    }

    int opened = 0;
    // Asks for opening, so the count of 0 shows that the failure held the opener back and not a
    // missing request.
    const BuildResult result =
        BuildPage(table_, PageId, true, [&opened](const QString&) { ++opened; });
    QCOMPARE(result.outcome, BuildResult::TemplateUnreadable);
    QVERIFY(!result.written());
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(opened, 0);
    QVERIFY(result.outputFile.isEmpty());
    QVERIFY(table_.find(PageId)->OutputFile.isEmpty());
    // Not even a reserved temporary name is left behind.
    QCOMPARE(tempFiles(), filesBefore);
    // Streamed to a device, not one byte goes out before the templates are known to be readable.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QCOMPARE(BuildPageInto(table_, PageId, sink).outcome, BuildResult::TemplateUnreadable);
    QVERIFY(sink.data().isEmpty());
    // Each unreadable template is reported once, although two items use the item template.
    QCOMPARE(result.templateProblems.size(), problemIds.size());
    // One line per problem, in the order of templateProblems, so a line, a problem and a record
    // can be matched by index.
    const QStringList described = DescribeTemplateProblems(table_, result).split(u'\n');
    QCOMPARE(described.size(), problemIds.size());
    for (qsizetype i = 0; i < problemIds.size(); ++i) {
        const TemplateProblem& problem = result.templateProblems.at(i);
        const StructRecord* owner = table_.find(problemIds.at(i));
        QCOMPARE(problem.recordId, problemIds.at(i));
        QCOMPARE(problem.path, owner->Template);
        QVERIFY(!problem.reason.isEmpty());
        // The line for the user names the record, the template and the system's reason.
        QVERIFY2(described.at(i).startsWith(owner->Kind == StructKind::Page
                                                ? QStringLiteral("Page \"")
                                                : QStringLiteral("Item type \"")),
                 qPrintable(described.at(i)));
        QVERIFY(described.at(i).contains(owner->Template));
        QVERIFY(described.at(i).endsWith(problem.reason));
    }
    // A reason from the system can be expected when there was a path to try; the rows with a
    // cleared path have a message of their own.
    if (!pathCleared && !problemIds.isEmpty())
        QVERIFY2(result.templateProblems.first().reason.contains(QStringLiteral("No such file")),
                 qPrintable(result.templateProblems.first().reason));
}

// Both types lack a path, and yet each gets its own problem: they are counted by type and not by
// path, which would merge the two.
void TestPageBuilder::itemTypesWithoutTemplateEachReported() {
    makePage("<!--VLRO:BODY-->", "[<!--VLRO:t-->]", {"t"}, {{"1"}});
    addItemType(table_, 5, PageId, {FirstAttributeId});
    table_.findForEdit(5)->Name = QStringLiteral("News");
    table_.findForEdit(TypeId)->Template.clear();
    table_.findForEdit(TypeId)->Name = QStringLiteral("Teaser");
    addItem(table_, 200, PageId, 5, {QStringLiteral("2")});

    const BuildResult result = BuildPage(table_, PageId, false);
    QCOMPARE(result.outcome, BuildResult::TemplateUnreadable);
    QCOMPARE(result.templateProblems.size(), 2);
    QCOMPARE(DescribeTemplateProblems(table_, result),
             QStringLiteral("Item type \"Teaser\": no template file is set\n"
                            "Item type \"News\": no template file is set"));
}

// An item whose type does not exist is left out without a template problem, and the items around
// it are built as usual.
void TestPageBuilder::itemWithoutTypeAddsNothing() {
    makePage("<!--VLRO:BODY-->", "[<!--VLRO:t-->]", {"t"}, {{"1"}, {"2"}, {"3"}});
    table_.findForEdit(FirstItemId + 1)->TypeId = 77;
    // An Id left in the type's list by a removed attribute names no marker.
    table_.findForEdit(TypeId)->AttributeIds.append(99);
    // The marker with an empty tag shows the difference: if the unknown Id 99 were taken for an
    // attribute without a tag, this marker would be filled. It has to stay.
    WriteFixture(templatePath(QStringLiteral("item.htm")), "[<!--VLRO:t--><!--VLRO:-->]");

    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), withBanner("{B}[1<!--VLRO:-->][3<!--VLRO:-->]\r\n"));
    QVERIFY(result.templateProblems.isEmpty());
}

// The first build gives the page and item records their elements and later builds use the same
// ones again, yet the templates and values are read anew each time.
void TestPageBuilder::elementsKeptAndTemplatesReread() {
    makePage("<!--VLRO:BODY-->", "[<!--VLRO:t-->]", {"t"}, {{"1"}});
    // Before the first build the record has no element; the build creates it.
    QVERIFY(!table_.find(PageId)->Element);
    QVERIFY(BuildPage(table_, PageId, false).written());
    const RecordElement* pageElement = table_.find(PageId)->Element.get();
    const RecordElement* itemElement = table_.find(FirstItemId)->Element.get();
    QVERIFY(dynamic_cast<const clsElement*>(pageElement));
    QVERIFY(dynamic_cast<const clsElement*>(itemElement));

    WriteFixture(templatePath(QStringLiteral("page.htm")), "new <!--VLRO:BODY-->");
    WriteFixture(templatePath(QStringLiteral("item.htm")), "(<!--VLRO:t-->)");
    table_.SetItemValue(FirstItemId, FirstAttributeId, QStringLiteral("2"));
    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), withBanner("new {B}(2)\r\n"));
    // The same pointer as before: the new text came through the old element and not through a
    // replaced one.
    QCOMPARE(table_.find(PageId)->Element.get(), pageElement);
    QCOMPARE(table_.find(FirstItemId)->Element.get(), itemElement);
}

// A second build takes a new name and leaves the first file in place, while the page record names
// the latest.
void TestPageBuilder::twoBuildsTwoFiles() {
    makePage("<!--VLRO:BODY-->", "[<!--VLRO:t-->]", {"t"}, {{"1"}});
    const BuildResult first = BuildPage(table_, PageId, false);
    const BuildResult second = BuildPage(table_, PageId, false);
    QVERIFY(first.written() && second.written());
    QVERIFY(first.outputFile != second.outputFile);
    QCOMPARE(table_.find(PageId)->OutputFile, second.outputFile);
    // Equal although built one after the other, since the banner's moment is fixed by init().
    QCOMPARE(FileBytes(first.outputFile), FileBytes(second.outputFile));

    const QRegularExpression name(QStringLiteral("^IMG[^/]+\\.tmp\\.htm$"));
    for (const QString& path : {first.outputFile, second.outputFile}) {
        const QFileInfo info(path);
        // The canonical form resolves symbolic links, so the reported path is expected to be
        // resolved as well.
        QCOMPARE(info.absolutePath(), QDir(ProgramTempFolderIn(temp_->path())).canonicalPath());
        QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(path));
        // The reserved empty .tmp file stays beside the page.
        const QString reserved = path.chopped(4);
        QVERIFY(QFileInfo::exists(reserved));
        QCOMPARE(QFileInfo(reserved).size(), 0);
    }
    // Two builds with two files each, the page and its reserved name.
    QCOMPARE(tempFiles().size(), 4);
}

// In both rows TMPDIR names a place in which no file can be created.
void TestPageBuilder::noTemporaryNameWritesNothing_data() {
    QTest::addColumn<QString>("tempDirName");
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("a file, not a folder") << QStringLiteral("plain-file");
}

void TestPageBuilder::noTemporaryNameWritesNothing() {
    QFETCH(QString, tempDirName);

    const QByteArray pageTemplate = "<!--VLRO:BODY-->\r\n";
    makePage(pageTemplate, "[<!--VLRO:t-->]", {"t"}, {{"1"}});
    // Written in both rows, whether it is used or not, so that the count of files at the end is
    // the same for both.
    WriteFixture(templatePath(QStringLiteral("plain-file")), "x");
    qputenv("TMPDIR", templatePath(tempDirName).toLocal8Bit());
    // A path from an earlier build, which the failing build must clear so that the record does not
    // point to an outdated page.
    table_.findForEdit(PageId)->OutputFile = QStringLiteral("earlier.htm");

    int opened = 0;
    const BuildResult result =
        BuildPage(table_, PageId, true, [&opened](const QString&) { ++opened; });
    QCOMPARE(result.outcome, BuildResult::NoTemporaryName);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(result.outputFile.isEmpty());
    QVERIFY(table_.find(PageId)->OutputFile.isEmpty());
    QCOMPARE(opened, 0);
    // With no temporary name to write to, the build must not fall back on the template or its
    // folder: the template keeps its bytes, and the folder holds page.htm, item.htm and
    // plain-file, three files.
    QCOMPARE(FileBytes(templatePath(QStringLiteral("page.htm"))), pageTemplate);
    QCOMPARE(QDir(templates_->path()).entryList(QDir::Files).size(), 3);
}

// Opening needs both the request and a function to do it; without the function the page is still
// written and nothing else happens.
void TestPageBuilder::opensOnlyWhenAskedAndWritten_data() {
    QTest::addColumn<bool>("openAfter");
    QTest::addColumn<bool>("withOpener");
    QTest::addColumn<int>("expectedOpens");
    QTest::newRow("asked") << true << true << 1;
    QTest::newRow("not asked") << false << true << 0;
    QTest::newRow("asked without opener") << true << false << 0;
}

void TestPageBuilder::opensOnlyWhenAskedAndWritten() {
    QFETCH(bool, openAfter);
    QFETCH(bool, withOpener);
    QFETCH(int, expectedOpens);

    // With no items the page is just the banner, which is what the opener below looks for at the
    // start of the file.
    makePage("<!--VLRO:BODY-->", "", {}, {});
    QStringList opened;
    PageOpener opener;
    if (withOpener)
        opener = [&opened](const QString& path) {
            // The page is complete by the time it is opened.
            QVERIFY(FileBytes(path).startsWith("<!--Generated by"));
            opened.append(path);
        };
    const BuildResult result = BuildPage(table_, PageId, openAfter, opener);
    QVERIFY(result.written());
    QCOMPARE(opened.size(), expectedOpens);
    if (expectedOpens)
        QCOMPARE(opened.first(), result.outputFile);
}

// Covers Ids without a record as well as Ids of records of another kind; in each case the result
// is NoSuchPage.
void TestPageBuilder::unknownPageBuildsNothing_data() {
    QTest::addColumn<qint32>("id");
    QTest::newRow("no record") << qint32(42);
    QTest::newRow("Id 0") << qint32(0);
    QTest::newRow("an item") << FirstItemId;
    QTest::newRow("a site") << qint32(2);
}

void TestPageBuilder::unknownPageBuildsNothing() {
    QFETCH(qint32, id);
    makePage("<!--VLRO:BODY-->", "[<!--VLRO:t-->]", {"t"}, {{"1"}});
    const BuildResult result =
        BuildPage(table_, id, true, [](const QString&) { QFAIL("nothing may be opened"); });
    QCOMPARE(result.outcome, BuildResult::NoSuchPage);
    QVERIFY(tempFiles().isEmpty());
    QVERIFY(!table_.record(0).Element);
}

// A page template that is not valid UTF-8 is read as Windows-1252, and the page is written in it
// too. Of the value's three characters two have a byte there, E9 and 80; the third, U+65E5, has
// none and becomes the reference &#26085;.
void TestPageBuilder::windows1252TemplateKeepsItsBytes() {
    // "é" and "€" as Windows-1252 bytes make the page template invalid UTF-8.
    makePage("<p>\xe9\x80</p><!--VLRO:BODY-->\r\n", "<i><!--VLRO:t--></i>", {"t"},
             {{QStringLiteral("\u00e9\u20ac\u65e5")}});
    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile),
             withBanner("<p>\xe9\x80</p>{B}<i>\xe9\x80&#26085;</i>\r\n"));
}

// A template that stops in the middle of a UTF-8 sequence is not valid UTF-8 and has to be treated
// as Windows-1252. A decoder that merely waited for the missing bytes would lose the last ones
// without reporting an error.
void TestPageBuilder::templateEndingInACutSequenceKeepsItsBytes_data() {
    QTest::addColumn<QByteArray>("pageTemplate");
    QTest::addColumn<QByteArray>("itemTemplate");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("item ends in a Windows-1252 letter")
        << QByteArray("<!--VLRO:BODY-->") << QByteArray("Caf\xe9") << QByteArray("{B}Caf\xe9\r\n");
    QTest::newRow("item ends in the first byte of two")
        << QByteArray("<!--VLRO:BODY-->") << QByteArray("<i><!--VLRO:t--></i>\xc3")
        << QByteArray("{B}<i>v</i>\xc3\r\n");
    // E2 82 could begin a character of three bytes; both bytes must come through.
    QTest::newRow("item ends in two bytes of three")
        << QByteArray("<!--VLRO:BODY-->") << QByteArray("x\xe2\x82")
        << QByteArray("{B}x\xe2\x82\r\n");
    // This page has no body marker, so the result is the one byte and the line break.
    QTest::newRow("page of one lead byte")
        << QByteArray("\xc3") << QByteArray("<i><!--VLRO:t--></i>") << QByteArray("\xc3\r\n");
    // The cut sequence stands in the page's last line, after the body, so the whole template has
    // to be examined before the encoding is settled.
    QTest::newRow("page ends in a lead byte after the body")
        << QByteArray("<!--VLRO:BODY-->\r\nend\xc3") << QByteArray("<!--VLRO:t-->")
        << QByteArray("{B}v\r\nend\xc3\r\n");
}

void TestPageBuilder::templateEndingInACutSequenceKeepsItsBytes() {
    QFETCH(QByteArray, pageTemplate);
    QFETCH(QByteArray, itemTemplate);
    QFETCH(QByteArray, expected);
    makePage(pageTemplate, itemTemplate, {"t"}, {{QStringLiteral("v")}});
    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), withBanner(expected));
}

// A page template with characters outside ASCII decides the encoding itself. If it is plain ASCII,
// the item templates with such characters decide, provided they agree; if they differ, or if there
// are none, the page is UTF-8.
void TestPageBuilder::plainAsciiPageTakesTheItemTemplatesEncoding_data() {
    QTest::addColumn<QByteArray>("pageTemplate");
    QTest::addColumn<QByteArray>("firstItemTemplate");
    QTest::addColumn<QByteArray>("secondItemTemplate");
    QTest::addColumn<QByteArray>("expected");
    // The first item's value is "\u20ac", the second's "\u65e5", which Windows-1252 lacks.
    const QByteArray asciiPage = "<meta charset=windows-1252><!--VLRO:BODY-->\r\n";
    const QByteArray item1252 = "<i>\xe9<!--VLRO:t--></i>";
    const QByteArray itemUtf8 = "<b>\xc3\xbc<!--VLRO:t--></b>";
    const QByteArray itemAscii = "<b><!--VLRO:t--></b>";
    // One item template is Windows-1252 and the other leaves the question open, so the page is
    // Windows-1252 and the value it lacks becomes a reference.
    QTest::newRow("ASCII page, Windows-1252 and ASCII items")
        << asciiPage << item1252 << itemAscii
        << QByteArray("<meta charset=windows-1252>{B}<i>\xe9\x80</i><b>&#26085;</b>\r\n");
    QTest::newRow("ASCII page, UTF-8 and ASCII items")
        << asciiPage << QByteArray("<i>\xc3\xa9<!--VLRO:t--></i>") << itemAscii
        << QByteArray("<meta charset=windows-1252>{B}<i>\xc3\xa9\xe2\x82\xac</i>"
                      "<b>\xe6\x97\xa5</b>\r\n");
    // The item templates contradict each other, so the page stays UTF-8, and the byte E9 of the
    // first is written as C3 A9.
    QTest::newRow("ASCII page, mixed items follow the page")
        << asciiPage << item1252 << itemUtf8
        << QByteArray("<meta charset=windows-1252>{B}<i>\xc3\xa9\xe2\x82\xac</i>"
                      "<b>\xc3\xbc\xe6\x97\xa5</b>\r\n");
    // The page has decided for UTF-8, so both items are converted, although their templates agree
    // on Windows-1252.
    QTest::newRow("UTF-8 page, Windows-1252 items follow the page")
        << QByteArray("<p>\xc3\xbc</p><!--VLRO:BODY-->") << item1252 << item1252
        << QByteArray("<p>\xc3\xbc</p>{B}<i>\xc3\xa9\xe2\x82\xac</i><i>\xc3\xa9\xe6\x97\xa5</i>"
                      "\r\n");
    QTest::newRow("ASCII page and items")
        << QByteArray("<!--VLRO:BODY-->") << itemAscii << itemAscii
        << QByteArray("{B}<b>\xe2\x82\xac</b><b>\xe6\x97\xa5</b>\r\n");
}

void TestPageBuilder::plainAsciiPageTakesTheItemTemplatesEncoding() {
    QFETCH(QByteArray, pageTemplate);
    QFETCH(QByteArray, firstItemTemplate);
    QFETCH(QByteArray, secondItemTemplate);
    QFETCH(QByteArray, expected);
    makePage(pageTemplate, firstItemTemplate, {"t"}, {{QStringLiteral("\u20ac")}});
    // A second type, with its own template, over the same attribute.
    constexpr qint32 SecondTypeId = 5;
    // Shares the attribute with the first type, so the two items differ in nothing but template
    // and value.
    addItemType(table_, SecondTypeId, PageId, {FirstAttributeId});
    WriteFixture(templatePath(QStringLiteral("second.htm")), secondItemTemplate);
    table_.findForEdit(SecondTypeId)->Template = templatePath(QStringLiteral("second.htm"));
    addItem(table_, 200, PageId, SecondTypeId, {QStringLiteral("\u65e5")});

    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), withBanner(expected));
}

// Templates, tags and values made of marker pieces, so that markers hide in values, form across
// a value's borders and overlap: the page must hold what the substitutions of each item's
// template, attribute by attribute, give.
void TestPageBuilder::itemsFilledAsTheSubstitutionsFillThem() {
    // The fixed seed gives the same 300 rounds on each run, so a failure can be repeated.
    QRandomGenerator random(131);
    // Whole markers, pieces that can join into one, and text between. A value ending in
    // "<!--VLRO:" in front of "a-->" forms a marker that neither part holds alone.
    const QStringList tokens = {"<!--VLRO:",    "a",  "b",    "-->",           "<",
                                "<!-",          "x",  "\r\n", "<!--VLRO:a-->", "<!--VLRO:b-->",
                                "<!--VLRO:-->", "<p>"};
    // Joins between none and maxTokens pieces; bounded() excludes its upper end, hence the + 1.
    const auto randomText = [&](int maxTokens) {
        QString text;
        const int count = static_cast<int>(random.bounded(maxTokens + 1));
        for (int i = 0; i < count; ++i)
            text += tokens.at(static_cast<int>(random.bounded(tokens.size())));
        return text;
    };
    // Some tags hold marker text themselves, so their markers overlap with others. Tags are drawn
    // independently, so an item type can also have the same tag twice.
    const QStringList tagChoices = {"a", "b", "", "a-->x", "<!--VLRO:a-->", "b--><!--VLRO:a"};
    for (int round = 0; round < 300; ++round) {
        // The test framework calls these two once for this test and not once per round. Clearing
        // the variables first matters, since init() creates its new folders where TMPDIR points.
        cleanup();
        init();
        QStringList tags;
        for (int t = 0, n = 1 + static_cast<int>(random.bounded(3)); t < n; ++t)
            tags << tagChoices.at(static_cast<int>(random.bounded(tagChoices.size())));
        const QString itemTemplate = randomText(8);
        QList<QStringList> items;
        for (int i = 0; i < 4; ++i) {
            QStringList values;
            // About one value in three is made of marker pieces; the others are plain and name
            // their attribute's position, which makes a mix-up visible.
            for (int t = 0; t < tags.size(); ++t)
                values << (random.bounded(3) == 0 ? randomText(4) : QStringLiteral("v%1").arg(t));
            items << values;
        }
        makePage("<!--VLRO:BODY-->", itemTemplate.toUtf8(), tags, items);

        QString body;
        for (const QStringList& values : items) {
            // The expected text comes from the plain method: a new element per item, reading the
            // template from its file, with one substitution after another in the order of the
            // attributes.
            clsElement element;
            element.setFileName(templatePath(QStringLiteral("item.htm")));
            for (qsizetype t = 0; t < tags.size(); ++t)
                element.Substitute("<!--VLRO:" + tags.at(t) + "-->", values.at(t));
            body += element.Source();
        }
        QBuffer page;
        page.open(QIODevice::WriteOnly);
        QVERIFY(BuildPageInto(table_, PageId, page).written());
        // The item texts follow the banner with nothing between them, and the page's last line
        // gets its line break.
        QCOMPARE(QString::fromUtf8(page.data()),
                 QString::fromUtf8(fixedBanner()) + body + QStringLiteral("\r\n"));
    }
}

namespace {
// Attributes a0 .. a(n-1); the value of a(k) holds the marker of a(k+1) copies times, the last
// value is "x", and the item template holds the marker of a0 once.
QList<QStringList> chainedValues(int attributes, int copies) {
    // For 3 attributes and 2 copies the values are the marker of a1 twice, the marker of a2 twice,
    // and "x". Filling a template with one a0 gives 2 and then 4 markers and so 4 times "x":
    // copies to the power of attributes - 1.
    QStringList values;
    for (int k = 0; k + 1 < attributes; ++k)
        values << QStringLiteral("<!--VLRO:a%1-->").arg(k + 1).repeated(copies);
    values << QStringLiteral("x");
    return {values};
}

// The tags must match the names in chainedValues(), a0 upward without a gap, or the chain breaks
// off.
QStringList chainedTags(int attributes) {
    QStringList tags;
    for (int k = 0; k < attributes; ++k)
        tags << QStringLiteral("a%1").arg(k);
    return tags;
}
} // namespace

// Each attribute fills what the one before put in, as the fill order prescribes.
void TestPageBuilder::markersFilledAgainDoubleTheValue() {
    // 17 values double what they replace and the last one puts in "x", so the item holds 2^17, or
    // 131072, of them.
    makePage("<!--VLRO:BODY-->", "[<!--VLRO:a0-->]", chainedTags(18), chainedValues(18, 2));
    QBuffer page;
    page.open(QIODevice::WriteOnly);
    const BuildResult result = BuildPageInto(table_, PageId, page);
    QCOMPARE(result.outcome, BuildResult::Written);
    QCOMPARE(page.data(), fixedBanner() + "[" + QByteArray(1 << 17, 'x') + "]\r\n");
}

// In each row the filled item would be far larger than a page may be: 2^39 characters for 40
// attributes with two copies, and 10^19 for 20 attributes with ten, which no longer fits a signed
// 64-bit count.
void TestPageBuilder::growthPastTheLimitStopsTheBuild_data() {
    QTest::addColumn<QByteArray>("pageTemplate");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("copies");
    QTest::newRow("two copies, 40 attributes") << QByteArray("<!--VLRO:BODY-->") << 40 << 2;
    QTest::newRow("ten copies, 20 attributes") << QByteArray("<!--VLRO:BODY-->") << 20 << 10;
    QTest::newRow("body twice") << QByteArray("<!--VLRO:BODY--><!--VLRO:BODY-->") << 40 << 2;
    // The item would not appear on this page at all, but it is filled all the same and stops the
    // build.
    QTest::newRow("no body") << QByteArray("nothing") << 40 << 2;
}

void TestPageBuilder::growthPastTheLimitStopsTheBuild() {
    QFETCH(QByteArray, pageTemplate);
    QFETCH(int, attributes);
    QFETCH(int, copies);
    // An item with a harmless value comes first, so the message has to pick out the right one and
    // not just the first.
    makePage(pageTemplate, "[<!--VLRO:a0-->]", chainedTags(attributes), {{QStringLiteral("calm")}});
    table_.findForEdit(PageId)->Name = QStringLiteral("Growing page");
    constexpr qint32 GrowingItem = 500;
    addItem(table_, GrowingItem, PageId, TypeId, chainedValues(attributes, copies).at(0),
            QStringLiteral("Growing item"));

    const BuildResult result =
        BuildPage(table_, PageId, true, [](const QString&) { QFAIL("nothing may be opened"); });
    QCOMPARE(result.outcome, BuildResult::TooLarge);
    QVERIFY2(result.reason.contains(QStringLiteral("\"Growing page\"")), qPrintable(result.reason));
    QVERIFY2(result.reason.contains(QStringLiteral("\"Growing item\" (Id 500)")),
             qPrintable(result.reason));
    // The limit is taken from the constant, so the message has to state the value in force.
    QVERIFY2(result.reason.contains(QString::number(MaxPageCharacters)), qPrintable(result.reason));
    // Nothing but the empty name the temporary file was made from is left.
    for (const QString& name : tempFiles())
        QCOMPARE(QFileInfo(temp_->filePath(name)).size(), qint64(0));
    QVERIFY(!QFileInfo::exists(result.outputFile));

    const PageText text = BuildPageText(table_, PageId);
    // The build in memory gives no partial text, and its reason is worded the same as that of the
    // file build.
    QVERIFY(text.text.isEmpty());
    QCOMPARE(text.reason, result.reason);
}

// Here the steps in between would grow past any limit while the finished page is small, so the
// build has to know the final size without producing those texts.
void TestPageBuilder::limitCountsThePageNotTheStepsBetween_data() {
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("copies");
    // Value index -> text put before its markers; the last value is this row's.
    QTest::addColumn<int>("textAt");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QByteArray>("expected");
    // Twice per value over 24 attributes: 2^23 markers half-way, an empty page in the end.
    QTest::newRow("24 attributes, last empty") << 24 << 2 << -1 << "" << QByteArray("[]");
    QTest::newRow("60 attributes, last empty") << 60 << 2 << -1 << "" << QByteArray("[]");
    // On the way there would be 10^29 markers, more than a 64-bit count can hold, and all of them
    // end as nothing.
    QTest::newRow("ten copies, last empty") << 30 << 10 << -1 << "" << QByteArray("[]");
    // The marker of a12 occurs 2^12 times by the time it is filled, and each filling leaves one
    // "y". The markers behind it double further and then vanish, so 4096 letters remain.
    QTest::newRow("text half-way") << 26 << 2 << 12 << ""
                                   << "[" + QByteArray(1 << 12, 'y') + "]";
    // Nothing vanishes in this row: 19 doublings leave 2^19 characters, which is within the limit.
    QTest::newRow("last value kept") << 20 << 2 << -1 << "x"
                                     << "[" + QByteArray(1 << 19, 'x') + "]";
}

// The limit is for the page as it is written: text that the steps in between would hold and a
// later empty value takes away again counts for nothing.
void TestPageBuilder::limitCountsThePageNotTheStepsBetween() {
    QFETCH(int, attributes);
    QFETCH(int, copies);
    QFETCH(int, textAt);
    QFETCH(QString, last);
    QFETCH(QByteArray, expected);
    QStringList values = chainedValues(attributes, copies).at(0);
    values.last() = last;
    // A negative index means that no text is added.
    if (textAt >= 0)
        values[textAt].prepend(u'y');
    makePage("<!--VLRO:BODY-->", "[<!--VLRO:a0-->]", chainedTags(attributes), {values});

    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY2(result.written(), qPrintable(result.reason));
    QCOMPARE(FileBytes(result.outputFile), fixedBanner() + expected + "\r\n");
    QCOMPARE(BuildPageText(table_, PageId).text.toUtf8(), fixedBanner() + expected + "\r\n");
}

// A template that alone would be past the page limit is refused by its size, and the message
// names it.
void TestPageBuilder::templatePastThePageLimitIsNotRead() {
    // A valid page first; below, the page record is pointed at the large file while the item
    // template stays readable, so a single problem is expected.
    makePage("<!--VLRO:BODY-->", "<!--VLRO:t-->", {"t"}, {{"1"}});
    QFile large(templatePath(QStringLiteral("large.htm")));
    QVERIFY(large.open(QIODevice::WriteOnly));
    // One byte past the limit. The content plays no part: the size alone must lead to the refusal.
    QVERIFY(large.resize(MaxTemplateBytes + 1)); // sparse: nothing to read or hold
    large.close();
    table_.findForEdit(PageId)->Name = QStringLiteral("Home");
    table_.findForEdit(PageId)->Template = large.fileName();

    const BuildResult result = BuildPage(table_, PageId, false);
    QCOMPARE(result.outcome, BuildResult::TemplateUnreadable);
    QCOMPARE(DescribeTemplateProblems(table_, result),
             QStringLiteral("Page \"Home\": cannot read the template ") +
                 QDir::toNativeSeparators(large.fileName()) +
                 QStringLiteral(": The template is larger than 64 MiB, more than a page may "
                                "hold."));
}

// Id 0 names no record: an item with it is left out of its page, and a type that lists it, or
// an Id no record has, finds no attribute there and fills no marker for it.
void TestPageBuilder::recordsWithIdZeroAreNoRecords() {
    makePage("<!--VLRO:BODY-->", "[<!--VLRO:t-->|<!--VLRO:z-->|<!--VLRO:-->]", {"t"}, {{"a"}});
    // The record's Id is not set and stays 0. It is appended directly, since the helpers used
    // elsewhere give a record a real Id.
    StructRecord attribute;
    attribute.Kind = StructKind::Attribute;
    attribute.ParentId = PageId;
    attribute.Tag = QStringLiteral("z");
    table_.AppendRecord(std::move(attribute));
    // The type's list is now 10, 0 and 99, and the item gets a value for each. Only the first
    // finds an attribute, so the markers of z and of the empty tag stay in the text.
    table_.findForEdit(TypeId)->AttributeIds << 0 << 99;
    table_.findForEdit(FirstItemId)->Values << QStringLiteral("zero") << QStringLiteral("none");
    StructRecord item;
    item.Kind = StructKind::Item;
    item.ParentId = PageId;
    item.TypeId = TypeId;
    item.Values = {QStringLiteral("b")};
    table_.AppendRecord(std::move(item));

    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), withBanner("{B}[a|<!--VLRO:z-->|<!--VLRO:-->]\r\n"));
    // The item is reported by its Id, and the note puts the same into words; the build counts as
    // written all the same.
    QCOMPARE(result.ignoredItemIds, QList<qint32>{0});
    QCOMPARE(result.notes,
             QStringList{QStringLiteral("An item with the Id 0 was left out of the page: the Id 0 "
                                        "names no record (a damaged file).")});
    // The values stay as they were.
    QCOMPARE(table_.find(FirstItemId)->Values, (QStringList{"a", "zero", "none"}));
}

// The expected pages hold the two good items in each body; "dup" must not turn up in any of them.
void TestPageBuilder::itemWithThePagesIdIsLeftOut_data() {
    QTest::addColumn<QByteArray>("pageTemplate");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("body once") << QByteArray("<ul><!--VLRO:BODY--></ul>")
                               << QByteArray("<ul>{B}<li>a</li><li>b</li></ul>\r\n");
    QTest::newRow("body twice")
        << QByteArray("<ul><!--VLRO:BODY--></ul>\r\n<ol><!--VLRO:BODY--></ol>")
        << QByteArray("<ul>{B}<li>a</li><li>b</li></ul>\r\n<ol>{B}<li>a</li><li>b</li></ol>\r\n");
    QTest::newRow("body on its own line")
        << QByteArray("top\r\n<!--VLRO:BODY-->\r\nend\r\n")
        << QByteArray("top\r\n{B}<li>a</li><li>b</li>\r\nend\r\n");
}

void TestPageBuilder::itemWithThePagesIdIsLeftOut() {
    QFETCH(QByteArray, pageTemplate);
    QFETCH(QByteArray, expected);
    makePage(pageTemplate, "<li><!--VLRO:t--></li>", {"t"}, {{"a"}});
    // A damaged file: an item of the page with the page's own Id, between two good ones.
    addItem(table_, PageId, PageId, TypeId, {QStringLiteral("dup")});
    addItem(table_, FirstItemId + 1, PageId, TypeId, {QStringLiteral("b")});

    // The second round meets records the first has already built, and must give the same page and
    // again just one note, also when the page has two bodies.
    for (int round = 0; round < 2; ++round) {
        const BuildResult result = BuildPage(table_, PageId, false);
        QVERIFY(result.written());
        QCOMPARE(FileBytes(result.outputFile), withBanner(expected));
        QCOMPARE(result.ignoredItemIds, QList<qint32>{PageId});
        QCOMPARE(result.notes.size(), 1);
        QVERIFY2(result.notes.at(0).contains(QStringLiteral("Id 3")),
                 qPrintable(result.notes.at(0)));

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(BuildPageInto(table_, PageId, buffer).written());
        QCOMPARE(buffer.data(), withBanner(expected));
    }
}

// An empty template gives an empty file, with neither a banner nor the line break that ends other
// pages. It counts as written, and the note is what tells the user.
void TestPageBuilder::emptyPageTemplateIsNoted() {
    makePage("", "<li><!--VLRO:t--></li>", {"t"}, {{"a"}});
    const BuildResult result = BuildPage(table_, PageId, false);
    QVERIFY(result.written());
    QCOMPARE(FileBytes(result.outputFile), QByteArray());
    QCOMPARE(result.notes.size(), 1);
    QVERIFY2(result.notes.at(0).contains(QStringLiteral("empty")), qPrintable(result.notes.at(0)));
}

// 1700000000 seconds after the epoch is 22:13:20 UTC on 14 November 2023. The banner shows the
// date twice and then the time, in the formats of the system's locale.
void TestPageBuilder::bannerTakesSourceDateEpoch() {
    const QLocale locale = QLocale::system();
    const QDateTime moment(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC);
    const QString date = locale.toString(QDate(2023, 11, 14), QLocale::ShortFormat);
    const QString time = locale.toString(moment, locale.timeFormat(QLocale::LongFormat));
    QCOMPARE(BuildMoment(), moment);
    // Two QDateTime values are equal when they name the same instant, whatever their time zone, so
    // UTC needs a check of its own.
    QCOMPARE(BuildMoment().timeSpec(), Qt::UTC);
    QCOMPARE(GeneratorBanner(BuildMoment()),
             QStringLiteral("<!--Generated by Vellaro v1.2.0 %1 %1 %2-->").arg(date, time));
    // The literal text holds for the C locale alone; elsewhere the comparison above, built from
    // the locale's formats, has to do.
    if (locale.name() == QLatin1String("C"))
        QCOMPARE(GeneratorBanner(BuildMoment()),
                 QStringLiteral("<!--Generated by Vellaro v1.2.0 14 Nov 2023 14 Nov 2023 "
                                "22:13:20 UTC-->"));
}

// Values that are not a whole, non-negative number of seconds are ignored. An empty entry stands
// for removing the variable; in the last row the digits at the front must not be enough.
void TestPageBuilder::bannerTakesNowOtherwise_data() {
    QTest::addColumn<QByteArray>("epoch");
    QTest::newRow("unset") << QByteArray();
    QTest::newRow("not a number") << QByteArray("soon");
    QTest::newRow("negative") << QByteArray("-5");
    QTest::newRow("trailing text") << QByteArray("1700000000x");
}

// init() has already set the variable to a valid moment, so it has to be removed or overwritten
// here.
void TestPageBuilder::bannerTakesNowOtherwise() {
    QFETCH(QByteArray, epoch);
    if (epoch.isEmpty())
        qunsetenv("SOURCE_DATE_EPOCH");
    else
        qputenv("SOURCE_DATE_EPOCH", epoch);
    // A second of margin on either side keeps the check from failing when the moment is rounded or
    // the clock ticks over between the calls.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime moment = BuildMoment();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(before <= moment && moment <= after);
}

QTEST_GUILESS_MAIN(TestPageBuilder)
#include "tst_page_builder.moc"
