// Which attributes give a feed's entries their parts, and which items make entries.
#include "feed_entries.h"
#include "table_builder.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {
constexpr qint32 PageId = 3, OtherPage = 4;

// Attributes 10, 11, ... of the page with these names and tags ("name:tag").
StructureTable pageWith(const QStringList& attributes) {
    // The tree is compilation 1, site 2 and the two pages 3 and 4 below it. Attribute 99 sits on
    // the other page under the best title name there is, so a search that forgot to stay within
    // its page would find it.
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "c");
    addWithId(table, 2, StructKind::Site, 1, "s");
    addWithId(table, PageId, StructKind::Page, 2, "p");
    addWithId(table, OtherPage, StructKind::Page, 2, "q");
    addWithId(table, 99, StructKind::Attribute, OtherPage, "Title");
    for (qsizetype k = 0; k < attributes.size(); ++k) {
        // The part before the first colon is the name, everything behind it the tag; "Published:"
        // gives an empty tag.
        addWithId(table, qint32(10 + k), StructKind::Attribute, PageId,
                  attributes.at(k).section(u':', 0, 0));
        table.findForEdit(qint32(10 + k))->Tag = attributes.at(k).section(u':', 1);
    }
    return table;
}
} // namespace

class TestFeedEntries : public QObject {
    Q_OBJECT
private slots:
    void attributesFound_data();
    void attributesFound();
    void chosenAttributes();
    void plainTitles_data();
    void plainTitles();
};

// An expected id is 10 plus the position in the list, and 0 stands for a part that no attribute
// gives.
void TestFeedEntries::attributesFound_data() {
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QList<qint32>>("expected"); // title, date, text, link
    QTest::newRow("usual names") << QStringList{"Title:t", "Date:d", "Text:x", "Link:l"}
                                 << QList<qint32>{10, 11, 12, 13};
    // The rank of the name decides, not the order on the page: "Headline" is 10 and comes first,
    // yet "Title", 11, is taken.
    QTest::newRow("title before headline")
        << QStringList{"Headline:h", "Title:t", "Text:x"} << QList<qint32>{11, 0, 12, 0};
    // "Text" wins although it stands last, behind two other names that could serve as text.
    QTest::newRow("text before summary")
        << QStringList{"Summary:s", "Body text:b", "Text:x"} << QList<qint32>{0, 0, 12, 0};
    // None of these names is known, so each part is found by the tag alone.
    QTest::newRow("by tag") << QStringList{"\u00dcberschrift:title", "Wann:date",
                                           "Inhalt:description", "Mehr:url"}
                            << QList<qint32>{10, 11, 12, 13};
    // Attribute 10 fits by its tag and 11 by its name; the name is the stronger sign.
    QTest::newRow("name before tag")
        << QStringList{"Heading:title", "Title:caption"} << QList<qint32>{11, 0, 0, 0};
    // Names are compared without regard to case or blanks around them, and an empty tag does no
    // harm.
    QTest::newRow("case and blanks")
        << QStringList{" TITLE :", "Published:"} << QList<qint32>{10, 11, 0, 0};
    QTest::newRow("nothing fits") << QStringList{"Name:n", "E-mail:e"} << QList<qint32>{0, 0, 0, 0};
}

void TestFeedEntries::attributesFound() {
    QFETCH(QStringList, attributes);
    QFETCH(QList<qint32>, expected);
    const StructureTable table = pageWith(attributes);
    const FeedAttributes found = ResolveFeedAttributes(table, *table.find(PageId), FeedSettings());
    QCOMPARE((QList<qint32>{found.title, found.date, found.text, found.link}), expected);
}

// Each part takes a different kind of setting. The title takes 12 although that attribute is named
// "Text", so a choice is not checked against names. An id from another page gives 0 and does not
// fall back to searching, or the text would be 12 as well.
void TestFeedEntries::chosenAttributes() {
    const StructureTable table = pageWith({"Title:t", "Date:d", "Text:x", "Link:l"});
    FeedSettings feed;
    feed.title = 12;                // chosen
    feed.date = FeedAttributeNone;  // none, though one would be found
    feed.text = 99;                 // another page's: none
    feed.link = FeedAttributeFound; // found
    const FeedAttributes found = ResolveFeedAttributes(table, *table.find(PageId), feed);
    QCOMPARE((QList<qint32>{found.title, found.date, found.text, found.link}),
             (QList<qint32>{12, 0, 0, 13}));
}

// Tags go, references become characters and runs of white space shrink to one blank. A reference
// that cannot be resolved stays as written rather than vanishing from the title.
void TestFeedEntries::plainTitles_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::newRow("tags") << "<b>Fresh</b> <i>bread</i>"
                          << "Fresh bread";
    QTest::newRow("named references") << "Tarts &amp; buns &lt;3&gt; &quot;x&quot;"
                                      << "Tarts & buns <3> \"x\"";
    // Decimal and hexadecimal forms are both read, and the hex digits in either letter case.
    QTest::newRow("numeric references") << "Cr&#232;me &#xE9;t&#xe9;"
                                        << "Cr\u00e8me \u00e9t\u00e9";
    QTest::newRow("unknown reference stays") << "a &bogus; b"
                                             << "a &bogus; b";
    // Zero, a surrogate and a number above 0x10FFFF name no character, so all three are left
    // alone.
    QTest::newRow("no character") << "a &#0; &#xD800; &#x110000; b"
                                  << "a &#0; &#xD800; &#x110000; b";
    QTest::newRow("line breaks") << "one\r\ntwo   three"
                                 << "one two three";
}

void TestFeedEntries::plainTitles() {
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(PlainText(html), plain);
}

QTEST_GUILESS_MAIN(TestFeedEntries)
#include "tst_feed_entries.moc"
