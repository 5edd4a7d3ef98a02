/*
 * Fills a StructureTable with a small sample site: one site record, two pages, their attributes
 * and item types, and the items that hold the texts. MakeDemoCompilation creates one DemoWriter,
 * which empties the table and makes the root record, and then adds everything through it. Each
 * adding call returns the new record's Id, and later calls take those Ids as parent, type or
 * attribute list, so a record has to be made before the ones that refer to it. Feeds, item pages
 * and the site address are stored afterwards on records that already exist.
 */
#pragma once
// The demo compilation examples/demo/demo.vl, made the way the program's commands would make
// it. tests/pagegen/tst_demo_compilation.cpp checks that the committed file is what this
// writes, and rewrites it when run with VELLARO_UPDATE_DEMO=1.

#include "item_page_settings.h"
#include "record_settings.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace vellaro::demo {

// Template paths are relative to the compilation's folder, where the program finds them
// whatever folder it is started from.
inline QString DemoTemplate(const char* name) {
    // The name is read as Latin-1, so a template name with characters beyond that set would come
    // out wrong.
    return QStringLiteral("templates/") + QString::fromLatin1(name);
}

// Adds records of each kind to a table it does not own, numbering them from the table's own
// counters. The calls build the tree from the top down: site, page, then attributes and item
// types, then items.
class DemoWriter {
public:
    // Takes the table over completely: whatever it held is cleared before the root is made, so
    // pass a table whose content is no longer needed.
    explicit DemoWriter(StructureTable& table) : table_(table) {
        table_.ClearStructures();
        // add() numbers records from these counters, so they start afresh too; the Order values
        // must not depend on what the table held before.
        table_.counters = KindCounters{};
        root_ = table_.AddRecord(0);
        // The root is set up by hand rather than through add(), because it draws its number from
        // no counter and has no parent above it.
        table_.findForEdit(root_)->Kind = StructKind::Compilation;
        table_.findForEdit(root_)->Name = QStringLiteral("Harbour Lane Bakery");
    }

    qint32 root() const { return root_; }

    // No password: the program asks for none and keeps passwords out of compilation files.
    qint32 site(const QString& name, const QString& host, qint32 port, const QString& user) {
        // Sites hang directly under the root; pages hang under a site, and the other kinds under a
        // page.
        const qint32 id = add(StructKind::Site, root_, name, table_.counters.Sites);
        StructRecord* r = table_.findForEdit(id);
        r->FtpTarget = host;
        r->FtpPort = port;
        r->FtpUser = user;
        return id;
    }

    // The page's file name on the server goes into FtpTarget, the same field that holds the host
    // name in a site record. What the field means therefore depends on the record's Kind.
    qint32 page(qint32 site, const QString& name, const char* templateName,
                const QString& uploadName) {
        const qint32 id = add(StructKind::Page, site, name, table_.counters.Pages);
        table_.findForEdit(id)->Template = DemoTemplate(templateName);
        table_.findForEdit(id)->FtpTarget = uploadName;
        return id;
    }

    // An attribute belongs to one page. Item types of that page refer to it by the Id returned
    // here, so several types can share it.
    qint32 attribute(qint32 page, const QString& name, const QString& tag) {
        const qint32 id = add(StructKind::Attribute, page, name, table_.counters.Attributes);
        table_.findForEdit(id)->Tag = tag;
        return id;
    }

    // The attributes should be those of the same page, made beforehand. The order of this list is
    // kept and decides which value of an item belongs to which attribute.
    qint32 itemType(qint32 page, const QString& name, const char* templateName,
                    const QList<qint32>& attributes) {
        const qint32 id = add(StructKind::ItemType, page, name, table_.counters.ItemTypes);
        table_.findForEdit(id)->Template = DemoTemplate(templateName);
        table_.findForEdit(id)->AttributeIds = attributes;
        return id;
    }

    // Values in the order of the type's attributes; line breaks as CR LF, as the editor stores
    // them.
    qint32 item(qint32 page, qint32 type, const QStringList& values) {
        // The name takes the counter before add() moves it on, so the number in the name equals
        // the item's Order: with the counter at 4 the item is "New Item4" with Order 4, and the
        // counter then stands at 5.
        const qint32 id = add(StructKind::Item, page,
                              FormatText(QStringLiteral("New Item%%"), {table_.counters.Items}),
                              table_.counters.Items);
        table_.findForEdit(id)->TypeId = type;
        QStringList stored;
        // Each value is a copy, because replace() edits the string in place. Pass line breaks as a
        // bare LF: a value that already held CR LF would be stored with CR CR LF.
        for (QString value : values)
            stored << value.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        table_.findForEdit(id)->Values = stored;
        return id;
    }

private:
    // The counter is a reference into table_.counters, so counting up here changes the table
    // itself and the next record of that kind gets the next number. Numbers run through the whole
    // compilation and do not start again for each parent.
    qint32 add(qint32 kind, qint32 parent, const QString& name, qint32& counter) {
        const qint32 id = table_.AddRecord(parent);
        StructRecord* r = table_.findForEdit(id);
        r->Kind = kind;
        r->Name = name;
        r->Order = counter;
        ++counter;
        return id;
    }

    // Only a reference: the table has to outlive the writer.
    StructureTable& table_;
    qint32 root_ = 0;
};

// Replaces the table's content with the demo. The order of the calls matters, since it decides the
// Order numbers and the item names: an item inserted in the middle renumbers all items after it,
// and with them the committed file.
inline void MakeDemoCompilation(StructureTable& table) {
    DemoWriter demo(table);
    // pyftpdlib can stand in for the server: see README.md.
    const qint32 site = demo.site(QStringLiteral("Harbour Lane Bakery"),
                                  QStringLiteral("127.0.0.1"), 2121, QStringLiteral("demo"));
    // Its public address gives the sitemap and the news feeds their addresses.
    SetSetting(*table.findForEdit(site), SettingSiteAddress,
               QStringLiteral("https://harbourlane.example/"));

    const qint32 home =
        demo.page(site, QStringLiteral("Home"), "home.htm", QStringLiteral("index.htm"));
    const qint32 headline =
        demo.attribute(home, QStringLiteral("Headline"), QStringLiteral("headline"));
    const qint32 title = demo.attribute(home, QStringLiteral("Title"), QStringLiteral("title"));
    const qint32 date = demo.attribute(home, QStringLiteral("Date"), QStringLiteral("date"));
    const qint32 text = demo.attribute(home, QStringLiteral("Text"), QStringLiteral("text"));
    // Intro and News both use the Text attribute of the home page; only the places of their values
    // differ. Text is the second value of an Intro item and the third of a News item.
    const qint32 intro =
        demo.itemType(home, QStringLiteral("Intro"), "intro.htm", {headline, text});
    const qint32 news =
        demo.itemType(home, QStringLiteral("News"), "news.htm", {title, date, text});
    // The news items make an RSS and an Atom feed; their attributes are found by name.
    FeedSettings feed;
    feed.rss = true;
    feed.atom = true;
    // The feed settings go on the page's record, not on the News type whose items fill the feeds.
    StoreFeedSettings(*table.findForEdit(home), feed);
    demo.item(home, intro,
              {QStringLiteral("Bread, baked before the boats go out"),
               QStringLiteral("<p>Sourdough, rye and sweet buns from our wood-fired oven, every "
                              "morning from seven.</p>")});
    // Three values for title, date and text, in the order given to itemType. The LF between the
    // two paragraphs is stored as CR LF by item().
    demo.item(home, news,
              {QStringLiteral("Cr\u00e8me brul\u00e9e tarts are back"), QStringLiteral("3 May"),
               QStringLiteral("<p>Our spring favourite returns for the season.</p>\n"
                              "<p>Ask for a box of six on Saturdays.</p>")});
    demo.item(home, news,
              {QStringLiteral("New opening hours"), QStringLiteral("12 April"),
               QStringLiteral("<p>From April we open on Sundays too, 7 am to 2 pm.</p>")});
    demo.item(home, news,
              {QStringLiteral("Baking class for children"), QStringLiteral("28 March"),
               QStringLiteral("<p>Shape your own pretzel on the first Saturday of every "
                              "month. Places are limited, so <strong>book at the "
                              "counter</strong>.</p>")});
    demo.item(home, news,
              {QStringLiteral("Hot cross buns for Easter"), QStringLiteral("20 March"),
               QStringLiteral("<p>Spiced, with currants and orange peel, from Thursday "
                              "to Monday. Order a dozen and we keep them warm for you.</p>")});
    demo.item(home, news,
              {QStringLiteral("Our rye starter turns forty"), QStringLiteral("8 March"),
               QStringLiteral("<p>Anna fed it for the first time in 1986. Bring a clean jar "
                              "on Saturday and take a spoonful home.</p>")});
    demo.item(home, news,
              {QStringLiteral("Cardamom knots on Fridays"), QStringLiteral("22 February"),
               QStringLiteral("<p>Lena learnt them in Gothenburg. From now on every Friday, "
                              "while they last.</p>")});
    demo.item(home, news,
              {QStringLiteral("Closed for the oven repair"), QStringLiteral("10 February"),
               QStringLiteral("<p>The old oven gets new bricks: we are closed from 12 to 14 "
                              "February. Thank you for waiting!</p>")});
    demo.item(home, news,
              {QStringLiteral("Fishermen's breakfast is back"), QStringLiteral("25 January"),
               QStringLiteral("<p>Coffee and a cinnamon roll for the crews, from six on "
                              "weekdays, at the side door.</p>")});
    demo.item(home, news,
              {QStringLiteral("Sourdough workshop for grown-ups"), QStringLiteral("12 January"),
               QStringLiteral("<p>Three evenings in the bakery: feeding, shaping, baking. "
                              "Aprons and flour are ours.</p>")});
    demo.item(home, news,
              {QStringLiteral("Thank you for a good year"), QStringLiteral("30 December"),
               QStringLiteral("<p>We rest on New Year's Day and open again on the 2nd with "
                              "fresh bread.</p>")});
    demo.item(home, news,
              {QStringLiteral("Saffron buns for Lucia"), QStringLiteral("10 December"),
               QStringLiteral("<p>From the 10th to the 13th, golden and soft, as Anna's "
                              "mother made them.</p>")});
    demo.item(home, news,
              {QStringLiteral("Gingerbread houses to order"), QStringLiteral("20 November"),
               QStringLiteral("<p>Small, medium or the harbour itself. Order two weeks "
                              "ahead at the counter.</p>")});
    // Each news item has a page of its own in news/, and the home page lists five a page.
    ItemPageSettings newsPages;
    newsPages.templatePath = DemoTemplate("news-page.htm");
    // The attribute is given by its Id, so the pages are named after the news title. It has to be
    // an attribute that the News type carries.
    newsPages.nameAttributeId = title;
    newsPages.folder = QStringLiteral("news");
    // Item pages are a setting of the item type, so this goes on the News record; the number of
    // items per list page below goes on the page's record.
    StoreItemPageSettings(*table.findForEdit(news), newsPages);
    SetItemsPerListPage(*table.findForEdit(home), 5);

    const qint32 about =
        demo.page(site, QStringLiteral("About us"), "about.htm", QStringLiteral("about.htm"));
    const qint32 heading =
        demo.attribute(about, QStringLiteral("Heading"), QStringLiteral("heading"));
    // A second attribute named Text with the tag "text": attributes belong to one page, so the
    // home page's Text cannot be used here.
    const qint32 body = demo.attribute(about, QStringLiteral("Text"), QStringLiteral("text"));
    const qint32 name = demo.attribute(about, QStringLiteral("Name"), QStringLiteral("name"));
    const qint32 email = demo.attribute(about, QStringLiteral("E-mail"), QStringLiteral("email"));
    const qint32 section =
        demo.itemType(about, QStringLiteral("Section"), "section.htm", {heading, body});
    const qint32 contact =
        demo.itemType(about, QStringLiteral("Contact"), "contact.htm", {name, email});
    // The item counter runs on from the home page, whose thirteen items came first, so this is the
    // fourteenth item of the compilation although it is the first on its page.
    demo.item(about, section,
              {QStringLiteral("Since 1987"),
               QStringLiteral("<p>Anna and Tomas Berg opened the bakery in the old net loft by "
                              "the harbour.</p>\n<p>Their daughter Lena runs it today, with "
                              "the same oven and the same starter.</p>")});
    demo.item(about, section,
              {QStringLiteral("Flour from the valley"),
               QStringLiteral("<p>All our flour comes from the Linden mill, twenty kilometres "
                              "up the river.</p>")});
    demo.item(about, contact,
              {QStringLiteral("Lena Berg"), QStringLiteral("hello@harbourlane.example")});
}

} // namespace vellaro::demo
