// Check page: each kind of template mistake with where it is, and a clean page that gives none.
#include "file_bytes.h"
#include "item_caption.h"
#include "page_check.h"
#include "record_settings.h"
#include "table_builder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 SiteId = 2, PageId = 3, TitleId = 4, TextId = 5, TypeId = 6, ItemId = 7;

} // namespace

class TestPageCheck : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanPageHasNoFindings();
    void findsEachMistake();
    void unreadableTemplates();
    void unbalancedTagsInValues();
    void feedLinksMarkerIsFilled();
    void feedEntriesWithUnreadableDatesAreNamed();
    void feedThatCannotBeMade_data();
    void feedThatCannotBeMade();
    void missingFiles_data();
    void missingFiles();
    void filesAreNotCheckedWithoutAStaticFolder();
    void itemsAreNamedAsTheGridShowsThem();

private:
    // A page whose templates and tags fit: page.htm with the body marker, item.htm with the
    // markers of Title ("title") and Text ("text").
    void addCleanPage(StructureTable& table);
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestPageCheck::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    WriteFixture(path("page.htm"), "<html>\r\n<!--VLRO:BODY-->\r\n</html>\r\n");
    WriteFixture(path("item.htm"), "<h2><!--VLRO:title--></h2>\r\n<p><!--VLRO:text--></p>\r\n");
}

void TestPageCheck::addCleanPage(StructureTable& table) {
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, PageId, StructKind::Page, SiteId, "Home");
    table.findForEdit(PageId)->Template = path("page.htm");
    addWithId(table, TitleId, StructKind::Attribute, PageId, "Title");
    addWithId(table, TextId, StructKind::Attribute, PageId, "Text");
    table.findForEdit(TitleId)->Tag = "title";
    table.findForEdit(TextId)->Tag = "text";
    addItemType(table, TypeId, PageId, {TitleId, TextId}, "Entry");
    table.findForEdit(TypeId)->Template = path("item.htm");
    addItem(table, ItemId, PageId, TypeId, {"Hello", "World"}, "First");
}

void TestPageCheck::cleanPageHasNoFindings() {
    StructureTable table;
    addCleanPage(table);
    for (const PageFinding& finding : CheckPage(table, PageId))
        qWarning() << finding.text;
    QVERIFY(CheckPage(table, PageId).isEmpty());
    QVERIFY(CheckPage(table, TypeId).isEmpty());
}

void TestPageCheck::findsEachMistake() {
    StructureTable table;
    addCleanPage(table);
    WriteFixture(path("page.htm"), "<html>\r\n<title><!--VLRO:title--></title>\r\n</html>\r\n");
    WriteFixture(path("item.htm"),
                 "<h2><!--VLRO:title--></h2>\r\n<p><!--VLRO:text--> <!--VLRO:extra--></p>\r\n");
    addWithId(table, 8, StructKind::Attribute, PageId, "Unused");
    table.findForEdit(8)->Tag = "nowhere";
    addWithId(table, 9, StructKind::Attribute, PageId, "Blank");
    table.findForEdit(ItemId)->Values[1] = "see <!--VLRO:title-->";
    const QList<PageFinding> findings = CheckPage(table, PageId);

    QCOMPARE(findings.size(), 6);
    const auto at = [&](int k) { return findings.at(k); };
    QCOMPARE(at(0).kind, PageFinding::UnfilledMarker);
    QCOMPARE(at(0).recordId, PageId);
    QCOMPARE(at(0).line, 2);
    QCOMPARE(at(0).text,
             QStringLiteral("The marker <!--VLRO:title--> in the page template %1, line 2, is "
                            "filled by nothing: a page template only takes <!--VLRO:BODY--> and "
                            "<!--VLRO:FEEDLINKS-->.")
                 .arg(path("page.htm")));
    QCOMPARE(at(1).kind, PageFinding::UnfilledMarker);
    QCOMPARE(at(1).line, 0);
    QVERIFY(at(1).text.contains("no <!--VLRO:BODY-->"));
    QCOMPARE(at(2).kind, PageFinding::UnfilledMarker);
    QCOMPARE(at(2).recordId, TypeId);
    QCOMPARE(at(2).templatePath, path("item.htm"));
    QCOMPARE(at(2).line, 2);
    QVERIFY(at(2).text.contains("<!--VLRO:extra-->"));
    QCOMPARE(at(3).kind, PageFinding::UnusedTag);
    QCOMPARE(at(3).recordId, 8);
    QCOMPARE(at(3).text,
             QStringLiteral("The tag nowhere of the attribute Unused is used by no item template "
                            "of its item types."));
    QCOMPARE(at(4).kind, PageFinding::EmptyTag);
    QCOMPARE(at(4).recordId, 9);
    QCOMPARE(at(5).kind, PageFinding::ValueHoldsMarker);
    QCOMPARE(at(5).recordId, ItemId);
    QCOMPARE(at(5).attributeId, TextId);
    QCOMPARE(at(5).text, QStringLiteral("The value of Text in row 1 (\"Hello\") holds a marker."));
}

void TestPageCheck::unreadableTemplates() {
    StructureTable table;
    addCleanPage(table);
    table.findForEdit(PageId)->Template = path("missing.htm");
    addItemType(table, 10, PageId, {}, "Bare");
    const QList<PageFinding> findings = CheckPage(table, PageId);
    QCOMPARE(findings.size(), 2);
    QCOMPARE(findings.at(0).kind, PageFinding::MissingTemplate);
    QCOMPARE(findings.at(0).recordId, PageId);
    QVERIFY(findings.at(0).text.startsWith(
        QStringLiteral("The template %1 of page Home cannot be read: ").arg(path("missing.htm"))));
    QCOMPARE(findings.at(1).kind, PageFinding::MissingTemplate);
    QCOMPARE(findings.at(1).recordId, 10);
    QCOMPARE(findings.at(1).text, QStringLiteral("The item type Bare has no template file."));
}

void TestPageCheck::unbalancedTagsInValues() {
    StructureTable table;
    addCleanPage(table);
    table.findForEdit(ItemId)->Values[0] = "<em>Hello</em>";
    table.findForEdit(ItemId)->Values[1] = "<p>World <strong>now</p>";
    addItem(table, 8, PageId, TypeId, {"<a href=\"x\">link", "fine"}, "Second");
    const QList<PageFinding> findings = CheckPage(table, PageId);
    QCOMPARE(findings.size(), 3);
    for (const PageFinding& f : findings)
        QCOMPARE(f.kind, PageFinding::UnbalancedTag);
    QCOMPARE(findings.at(0).recordId, ItemId);
    QCOMPARE(findings.at(0).attributeId, TextId);
    QCOMPARE(findings.at(0).text,
             QStringLiteral("The value of Text in row 1 (\"Hello\"): </p> (line 1) comes before "
                            "the end of the <strong> of line 1: the tags are misnested."));
    QCOMPARE(findings.at(1).recordId, ItemId);
    QCOMPARE(findings.at(1).attributeId, TextId);
    QCOMPARE(findings.at(1).text, QStringLiteral("The value of Text in row 1 (\"Hello\"): "
                                                 "<strong> (line 1) is never closed."));
    QCOMPARE(findings.at(2).recordId, 8);
    QCOMPARE(findings.at(2).attributeId, TitleId);
    QCOMPARE(findings.at(2).text, QStringLiteral("The value of Title in row 2 (\"link\"): <a> "
                                                 "(line 1) is never closed."));
}

void TestPageCheck::feedLinksMarkerIsFilled() {
    StructureTable table;
    addCleanPage(table);
    WriteFixture(path("page.htm"),
                 "<html>\r\n<!--VLRO:FEEDLINKS-->\r\n<!--VLRO:BODY-->\r\n</html>\r\n");
    QVERIFY(CheckPage(table, PageId).isEmpty());
}

void TestPageCheck::feedEntriesWithUnreadableDatesAreNamed() {
    StructureTable table;
    addCleanPage(table);
    SetSetting(*table.findForEdit(SiteId), SettingSiteAddress, "https://site.example/");
    addWithId(table, 8, StructKind::Attribute, PageId, "Date");
    table.findForEdit(8)->Tag = "date";
    WriteFixture(path("item.htm"),
                 "<h2><!--VLRO:title--></h2><p><!--VLRO:text--></p><!--VLRO:date-->\r\n");
    table.findForEdit(TypeId)->AttributeIds = {TitleId, TextId, 8};
    table.findForEdit(ItemId)->Values = QStringList{"Hello", "World", "2026-01-02"};
    addItem(table, 9, PageId, TypeId, {"Second", "x", "next Tuesday"}, "Second");
    addItem(table, 10, PageId, TypeId, {"Third", "y", ""}, "Third");
    FeedSettings feed;
    feed.atom = true;
    StoreFeedSettings(*table.findForEdit(PageId), feed);

    const QList<PageFinding> findings = CheckPage(table, PageId);
    QCOMPARE(findings.size(), 2);
    QCOMPARE(findings.at(0).kind, PageFinding::FeedEntryDate);
    QCOMPARE(findings.at(0).recordId, 9);
    QCOMPARE(findings.at(0).attributeId, 8);
    QCOMPARE(findings.at(0).text,
             QStringLiteral("The date \"next Tuesday\" of the feed entry of row 2 (\"Second\") "
                            "cannot be read: it is dated when it first appeared."));
    QCOMPARE(findings.at(1).recordId, 10);
    QCOMPARE(findings.at(1).text,
             QStringLiteral("The feed entry of row 3 (\"Third\") has no date: it is dated when "
                            "it first appeared."));
}

void TestPageCheck::feedThatCannotBeMade_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("titleName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no site address")
        << ""
        << "Title"
        << "The page Home has a feed, but its site Site has no site address, so the feed is not "
           "made.";
    QTest::newRow("no date attribute")
        << "https://site.example/"
        << "Title"
        << "No attribute gives the entries of the feed of page Home a date: each entry is dated "
           "when it first appeared.";
}

void TestPageCheck::feedThatCannotBeMade() {
    QFETCH(QString, address);
    QFETCH(QString, titleName);
    QFETCH(QString, expected);
    StructureTable table;
    addCleanPage(table);
    SetSetting(*table.findForEdit(SiteId), SettingSiteAddress, address);
    table.findForEdit(TitleId)->Name = titleName;
    FeedSettings feed;
    feed.rss = true;
    StoreFeedSettings(*table.findForEdit(PageId), feed);
    QStringList texts;
    for (const PageFinding& finding : CheckPage(table, PageId)) {
        QCOMPARE(finding.kind, PageFinding::FeedSetup);
        texts << finding.text;
    }
    QVERIFY2(texts.contains(expected), qPrintable(texts.join('\n')));
}

void TestPageCheck::missingFiles_data() {
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    const QString in = QStringLiteral(" in the value of Text in row 1 (\"Hello\")");
    QTest::newRow("pictures and files that are there")
        << "index.html"
        << "<img src=\"images/rye.jpg\" alt=\"\"><a href=\"price list.pdf\">x</a>"
           "<A HREF='/images/rye.jpg?v=2#top'>y</A><a href=\"about.html\">z</a>"
        << QStringList{};
    QTest::newRow("addresses that name no file of the site")
        << "index.html"
        << "<a href=\"https://example.org/a.jpg\">a</a><a href=\"mailto:a@b.example\">b</a>"
           "<a href=\"#top\">c</a><img src=\"//cdn.example/x.png\"><a href=\"news/\">d</a>"
           "<img src=\"data:image/png;base64,AAAA\">"
        << QStringList{};
    QTest::newRow("a missing picture and a missing file")
        << "index.html"
        << "<p><img src=\"images/wheat.jpg\"></p>\n<a href=\"menu.pdf\">menu</a>"
        << QStringList{"The picture \"images/wheat.jpg\"" + in +
                           " is not in the site's static files folder.",
                       "The link \"menu.pdf\"" + in +
                           " is neither a page of the site nor a file in its static files folder."};
    QTest::newRow("relative to the page's folder")
        << "news/index.html"
        << "<img src=\"../images/rye.jpg\"><img src=\"images/rye.jpg\"><a "
           "href=\"../../up.html\">up</a>"
        << QStringList{"The picture \"images/rye.jpg\"" + in +
                           " is not in the site's static files folder.",
                       "The link \"../../up.html\"" + in + " leads outside the site."};
    QTest::newRow("escaped and encoded names")
        << "index.html"
        << "<img src=\"price%20list.pdf\"><a href=\"a.pdf?x=1&amp;y=2\">x</a>"
        << QStringList{"The link \"a.pdf?x=1&y=2\"" + in +
                       " is neither a page of the site nor a file in its static files folder."};
}

void TestPageCheck::missingFiles() {
    QFETCH(QString, upload);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    StructureTable table;
    addCleanPage(table);
    QVERIFY(QDir(dir_->path()).mkpath("static/images"));
    WriteFixture(path("static/images/rye.jpg"), "jpeg");
    WriteFixture(path("static/price list.pdf"), "pdf");
    table.findForEdit(SiteId)->Template = path("static");
    table.findForEdit(PageId)->FtpTarget = upload;
    addWithId(table, 20, StructKind::Page, SiteId, "About");
    table.findForEdit(20)->FtpTarget = "about.html";
    table.findForEdit(ItemId)->Values[1] = value;
    QStringList texts;
    for (const PageFinding& finding : CheckPage(table, PageId)) {
        QCOMPARE(finding.kind, PageFinding::MissingFile);
        QCOMPARE(finding.recordId, ItemId);
        QCOMPARE(finding.attributeId, TextId);
        texts << finding.text;
    }
    QCOMPARE(texts, found);
}

void TestPageCheck::filesAreNotCheckedWithoutAStaticFolder() {
    // Such a site's files may be uploaded by other means; templates are checked as values are.
    StructureTable table;
    addCleanPage(table);
    table.findForEdit(ItemId)->Values[1] = "<img src=\"images/wheat.jpg\">";
    QVERIFY(CheckPage(table, PageId).isEmpty());

    QVERIFY(QDir(dir_->path()).mkpath("static"));
    table.findForEdit(SiteId)->Template = path("static");
    WriteFixture(path("page.htm"),
                 "<html>\r\n<img src=\"logo.png\">\r\n<!--VLRO:BODY-->\r\n</html>\r\n");
    const QList<PageFinding> findings = CheckPage(table, PageId);
    QCOMPARE(findings.size(), 2);
    QCOMPARE(findings.at(0).kind, PageFinding::MissingFile);
    QCOMPARE(findings.at(0).recordId, PageId);
    QCOMPARE(findings.at(0).templatePath, path("page.htm"));
    QCOMPARE(findings.at(0).line, 2);
    QCOMPARE(findings.at(0).text, "The picture \"logo.png\" in the page template " +
                                      path("page.htm") +
                                      ", line 2, is not in the site's static files folder.");
    QCOMPARE(findings.at(1).recordId, ItemId);
}

void TestPageCheck::itemsAreNamedAsTheGridShowsThem() {
    StructureTable table;
    addCleanPage(table);
    // The internal name ("Item 9") is never shown; the row and the first value that holds text
    // are, plain and cut short.
    addItem(table, 9, PageId, TypeId,
            {"<b> </b>", "<em>A very long first paragraph of the news</em> <!--VLRO:title-->"},
            "Item 9");
    addItem(table, 10, PageId, TypeId, {"", ""}, "Item 10");
    ItemCaptions captions(table);
    QCOMPARE(captions.caption(ItemId), QStringLiteral("row 1 (\"Hello\")"));
    QCOMPARE(captions.caption(9), QStringLiteral("row 2 (\"A very long first paragraph of...\")"));
    QCOMPARE(captions.caption(10), QStringLiteral("row 3"));
    QCOMPARE(captions.caption(TypeId), QString());
    const QList<PageFinding> findings = CheckPage(table, PageId);
    QCOMPARE(findings.size(), 1);
    QCOMPARE(findings.first().text,
             QStringLiteral("The value of Text in row 2 (\"A very long first paragraph of...\") "
                            "holds a marker."));
}

QTEST_GUILESS_MAIN(TestPageCheck)
#include "tst_page_check.moc"
