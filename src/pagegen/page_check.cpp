/*
 * Checks one page for mistakes in its templates, attributes, item values and feed settings, and
 * returns them as a list of findings with ready-made texts. CheckPage runs the passes in turn: the
 * page template, the template of each item type, the attributes, the item values, then the feed.
 * The passes append to one findings list, so its order is the order of the passes. The item type
 * pass must come before the attribute pass, because it gathers the marker tags that the attribute
 * pass looks up. File references from templates and from values go through the same helper, which
 * tells the two apart by whether the finding carries a template path.
 */
#include "page_check.h"

#include "clselement.h"
#include "feed_entries.h"
#include "file_references.h"
#include "generator_banner.h"
#include "html_tag_check.h"
#include "item_caption.h"
#include "record_settings.h"
#include "text_helpers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <functional>

namespace vellaro {

namespace {

// Compared exactly with the text captured from a marker, so case and spaces count: a marker
// holding "body" is not this one.
const QString BodyTag = QStringLiteral("BODY");
const QString FeedLinksTag = QStringLiteral("FEEDLINKS");

// The tag is the bare text between "<!--VLRO:" and "-->", and the line counts from 1, as the
// finding texts show it.
struct TemplateMarker {
    QString tag;
    int line = 0;
};

// The markers of a template, line by line; a marker never spans two lines.
QList<TemplateMarker> markersIn(const clsElement& element) {
    // The lazy group stops at the first "-->", so "<!--VLRO:A--> x <!--VLRO:B-->" on one line
    // gives the two tags A and B and not one long one. An empty tag matches too. Being static, the
    // expression is built once and shared by all calls.
    static const QRegularExpression marker(QStringLiteral("<!--VLRO:(.*?)-->"));
    QList<TemplateMarker> found;
    // Line numbers come from counting CR LF pairs, so a lone LF does not start a new line in the
    // numbering.
    const QStringList lines = element.Source().split(QStringLiteral("\r\n"));
    // Splitting an empty text still gives one empty string, so the element's own line count
    // decides whether there is anything to scan.
    for (qsizetype n = 0; n < lines.size() && element.Lines() > 0; ++n) {
        auto matches = marker.globalMatch(lines.at(n));
        while (matches.hasNext())
            found.append({matches.next().captured(1), int(n + 1)});
    }
    return found;
}

// Turns a captured tag back into the marker as it stands in the template: BODY becomes
// <!--VLRO:BODY-->.
QString shownTag(const QString& tag) {
    return FormatText(QStringLiteral("<!--VLRO:%%-->"), {tag});
}

// What keeps the page's feed from being made as meant, and each entry whose date cannot be read.
void checkFeed(const StructureTable& table, const StructRecord& page, ItemCaptions& captions,
               QList<PageFinding>& findings) {
    // A page without feed settings gives no feed findings at all.
    const FeedSettings feed = FeedSettingsOf(page);
    if (!feed.any())
        return;
    // Findings about the setup belong to the page as a whole, so they carry its Id, no attribute
    // and no template place.
    const auto setup = [&](const QString& text) {
        findings.append({PageFinding::FeedSetup, text, page.Id, 0, QString(), 0});
    };
    // A missing site address does not end the check: the attribute and date problems below are
    // still listed, so they can be mended in the same round.
    const StructRecord* site = table.find(page.ParentId);
    if (site && SiteAddress(*site).isEmpty())
        setup(FormatText(QStringLiteral("The page %% has a feed, but its site %% has no site "
                                        "address, so the feed is not made."),
                         {page.Name, site->Name}));
    // A part that no attribute supplies is 0 here; the tests below rely on that.
    const FeedAttributes parts = ResolveFeedAttributes(table, page, feed);
    // A title or a text alone is enough for entries. With neither there are none to look at, so
    // the check ends here.
    if (parts.title == 0 && parts.text == 0) {
        setup(FormatText(QStringLiteral("No attribute gives the entries of the feed of page %% "
                                        "a title or a text, so the feed has no entries."),
                         {page.Name}));
        return;
    }
    // One finding for the page stands for all its entries; going on would repeat the same
    // complaint for each undated entry.
    if (parts.date == 0) {
        setup(FormatText(QStringLiteral("No attribute gives the entries of the feed of page %% "
                                        "a date: each entry is dated when it first appeared."),
                         {page.Name}));
        return;
    }
    // The day is taken in UTC, so the local time zone does not shift which day the entries are
    // collected for.
    const QDate today = BuildMoment().toUTC().date();
    for (const FeedEntry& entry : CollectFeedEntries(table, page, feed, today)) {
        if (entry.date.isValid())
            continue;
        const QString item = captions.caption(entry.itemId);
        // An empty date text means that nothing was entered, while any other text was entered but
        // not understood; the second message quotes it so that the user can find it.
        const QString text =
            entry.dateText.isEmpty()
                ? FormatText(QStringLiteral("The feed entry of %% has no date: it is dated when "
                                            "it first appeared."),
                             {item})
                : FormatText(QStringLiteral("The date \"%%\" of the feed entry of %% cannot be "
                                            "read: it is dated when it first appeared."),
                             {entry.dateText, item});
        // The date attribute goes along with the item Id, so the finding points at the very value
        // to correct.
        findings.append({PageFinding::FeedEntryDate, text, entry.itemId, parts.date, QString(), 0});
    }
}

// Pictures and links in html that name a file the site does not publish: neither a page nor a
// file in its static files folder. place says where html
// is ("the value of Text in row 3"); the finding's place fields come from at.
void checkFileReferences(const QString& html, const QString& pageUploadName, const SiteFiles& files,
                         const std::function<QString(int line)>& place, const PageFinding& at,
                         QList<PageFinding>& findings) {
    // Without a static files folder the site's files may come from anywhere: nothing to check.
    if (!files.hasStaticFolder())
        return;
    for (const FileReference& reference : SiteFileReferences(html)) {
        bool outside = false;
        // The address is resolved from the page's own upload name, so the same relative address
        // can lead to different files for pages in different folders.
        const QString path = SitePathOf(pageUploadName, reference.address, &outside);
        // An address that resolves to an empty path without leaving the site is passed over, as is
        // one that the site has. One that leads outside is reported without asking for the file.
        if (!outside && (path.isEmpty() || files.has(path)))
            continue;
        const QString what =
            FormatText(reference.picture ? QStringLiteral("The picture \"%%\" in %%")
                                         : QStringLiteral("The link \"%%\" in %%"),
                       {reference.address, place(reference.line)});
        // Leading outside the site takes precedence over the kind of reference. Otherwise a
        // picture is said to be missing from the static folder, while a link could also have named
        // a page.
        const QString why = outside ? QStringLiteral(" leads outside the site.")
                            : reference.picture
                                ? QStringLiteral(" is not in the site's static files folder.")
                                : QStringLiteral(" is neither a page of the site nor a file in "
                                                 "its static files folder.");
        // Starts from the caller's place fields, so only the kind, the text and, for a template,
        // the line are set here.
        PageFinding finding = at;
        finding.kind = PageFinding::MissingFile;
        finding.text = what + why;
        // For a value the template path is empty and the line stays as the caller gave it, since
        // line numbers are kept for templates only.
        if (!finding.templatePath.isEmpty())
            finding.line = reference.line;
        findings.append(finding);
    }
}

} // namespace

// An Id that names no record, or a record that is not a Page, gives an empty list, the same result
// as a page without mistakes.
QList<PageFinding> CheckPage(const StructureTable& table, qint32 pageId) {
    QList<PageFinding> findings;
    const StructRecord* page = table.find(pageId);
    if (!page || page->Kind != StructKind::Page)
        return findings;

    // Shared by the page template and the item templates. An empty path gets its own wording,
    // because there is no file name or read error to quote.
    const auto unreadable = [&](qint32 recordId, const QString& owner, const QString& path,
                                const QString& reason) {
        PageFinding finding;
        finding.kind = PageFinding::MissingTemplate;
        finding.recordId = recordId;
        finding.templatePath = path;
        finding.text = path.isEmpty()
                           ? FormatText(QStringLiteral("The %% has no template file."), {owner})
                           : FormatText(QStringLiteral("The template %% of %% cannot be read: %%"),
                                        {path, owner, reason});
        findings.append(finding);
    };

    // The captions and the site's files are set up once and used by the passes below, not once per
    // item or template.
    ItemCaptions captions(table);
    const SiteFiles files(table, page->ParentId);
    const QString pageUpload = page->FtpTarget.trimmed();
    clsElement pageTemplate;
    const QString pageOwner = FormatText(QStringLiteral("page %%"), {page->Name});
    // An unreadable page template gives one finding and skips only its own marker and file checks;
    // item types, attributes, values and feed are still examined.
    if (!pageTemplate.setFileName(table.locate(page->Template))) {
        unreadable(pageId, pageOwner, page->Template, pageTemplate.ErrMsg());
    } else {
        bool hasBody = false;
        for (const TemplateMarker& marker : markersIn(pageTemplate)) {
            if (marker.tag == BodyTag) {
                hasBody = true;
                continue;
            }
            // Accepted but not required: unlike the body marker, its absence is not reported.
            if (marker.tag == FeedLinksTag)
                continue;
            // The page template only gets the body; item values never reach it.
            findings.append(
                {PageFinding::UnfilledMarker,
                 FormatText(QStringLiteral("The marker %% in the page template %%, "
                                           "line %%, is filled by nothing: a page "
                                           "template only takes %%."),
                            {shownTag(marker.tag), page->Template, marker.line,
                             shownTag(BodyTag) + QStringLiteral(" and ") + shownTag(FeedLinksTag)}),
                 pageId, 0, page->Template, marker.line});
        }
        checkFileReferences(
            pageTemplate.Source(), pageUpload, files,
            [&](int line) {
                return FormatText(QStringLiteral("the page template %%, line %%,"),
                                  {page->Template, line});
            },
            {PageFinding::MissingFile, QString(), pageId, 0, page->Template, 0}, findings);
        if (!hasBody)
            findings.append({PageFinding::UnfilledMarker,
                             FormatText(QStringLiteral("The page template %% has no %%, so no "
                                                       "item reaches the page."),
                                        {page->Template, shownTag(BodyTag)}),
                             pageId, 0, page->Template, 0});
    }

    // Tags each item template holds, for the attribute checks below.
    QHash<qint32, QSet<QString>> tagsOfType;
    const StructureTable::Children types = table.ListChildren(StructKind::ItemType, pageId);
    for (const qint32 typeId : types.ids) {
        const StructRecord* type = table.find(typeId);
        const QString owner = FormatText(QStringLiteral("item type %%"), {type->Name});
        clsElement itemTemplate;
        if (!itemTemplate.setFileName(table.locate(type->Template))) {
            unreadable(typeId, owner, type->Template, itemTemplate.ErrMsg());
            continue;
        }
        // The tags that this type's attributes can fill. An attribute Id without a record adds
        // nothing, so a marker that relied on it is reported as unfilled.
        QSet<QString> filled;
        for (const qint32 id : type->AttributeIds)
            if (const StructRecord* attribute = table.find(id))
                filled.insert(attribute->Tag);
        checkFileReferences(
            itemTemplate.Source(), pageUpload, files,
            [&](int line) {
                return FormatText(QStringLiteral("the template %% of item type %%, line %%,"),
                                  {type->Template, type->Name, line});
            },
            {PageFinding::MissingFile, QString(), typeId, 0, type->Template, 0}, findings);
        // Creates the type's entry even when its template holds no marker. The reference stays
        // valid because nothing is added to the hash during the loop.
        QSet<QString>& used = tagsOfType[typeId];
        for (const TemplateMarker& marker : markersIn(itemTemplate)) {
            // Recorded before the test below, so the set holds every tag in the template, filled
            // or not. A tag that stands twice unfilled gives two findings, each with its line.
            used.insert(marker.tag);
            if (filled.contains(marker.tag))
                continue;
            findings.append(
                {PageFinding::UnfilledMarker,
                 FormatText(QStringLiteral("The marker %% in the template %% of item "
                                           "type %%, line %%, is filled by no "
                                           "attribute of the type."),
                            {shownTag(marker.tag), type->Template, type->Name, marker.line}),
                 typeId, 0, type->Template, marker.line});
        }
    }

    const StructureTable::Children attributes = table.ListChildren(StructKind::Attribute, pageId);
    for (const qint32 attributeId : attributes.ids) {
        const StructRecord* attribute = table.find(attributeId);
        // An empty tag is reported as such and not a second time as unused.
        if (attribute->Tag.isEmpty()) {
            findings.append({PageFinding::EmptyTag,
                             FormatText(QStringLiteral("The attribute %% has an empty tag."),
                                        {attribute->Name}),
                             attributeId, 0, QString(), 0});
            continue;
        }
        bool used = false;
        for (const qint32 typeId : types.ids) {
            const StructRecord* type = table.find(typeId);
            // Both must hold for the same type. If the tag PRICE stands in the template of type A
            // but the attribute belongs to type B only, it still counts as unused. The lookup
            // gives an empty set for a type without an entry.
            if (type->AttributeIds.contains(attributeId) &&
                tagsOfType.value(typeId).contains(attribute->Tag))
                used = true;
        }
        if (!used)
            findings.append({PageFinding::UnusedTag,
                             FormatText(QStringLiteral("The tag %% of the attribute %% is used by "
                                                       "no item template of its item types."),
                                        {attribute->Tag, attribute->Name}),
                             attributeId, 0, QString(), 0});
    }

    const StructureTable::Children items = table.ListChildren(StructKind::Item, pageId);
    for (const qint32 itemId : items.ids) {
        const StructRecord* item = table.find(itemId);
        const StructRecord* type = table.find(item->TypeId);
        // Without its type there is no attribute list to tell what the item's values are, so the
        // item is passed over.
        if (!type)
            continue;
        // Values belong to attributes by position, and the shorter list ends the loop: with three
        // attributes and two values, positions 0 and 1 are checked.
        for (qsizetype k = 0; k < type->AttributeIds.size() && k < item->Values.size(); ++k) {
            const qint32 attributeId = type->AttributeIds.at(k);
            const StructRecord* attribute = table.find(attributeId);
            const QString& value = item->Values.at(k);
            // The attribute's record may be missing; its name is then left empty and the value is
            // checked all the same.
            const QString where =
                FormatText(QStringLiteral("the value of %% in %%"),
                           {attribute ? attribute->Name : QString(), captions.caption(itemId)});
            // Puts the place at the start of a sentence. The text must not be empty, which holds
            // here because it begins with fixed words.
            const auto capitalized = [](QString text) {
                text[0] = text.at(0).toUpper();
                return text;
            };
            for (const TagProblem& problem : CheckHtmlTags(value))
                findings.append(
                    {PageFinding::UnbalancedTag,
                     FormatText(QStringLiteral("%%: %%"), {capitalized(where), problem.text}),
                     itemId, attributeId, QString(), 0});
            // Looks for the opening of a marker only, so one that is never closed is found as
            // well.
            if (value.contains(QStringLiteral("<!--VLRO:")))
                findings.append(
                    {PageFinding::ValueHoldsMarker,
                     FormatText(QStringLiteral("%% holds a marker."), {capitalized(where)}), itemId,
                     attributeId, QString(), 0});
            // The line is ignored, since a value is named by its attribute and item; the empty
            // template path keeps the finding's line at 0.
            checkFileReferences(
                value, pageUpload, files, [&](int) { return where; },
                {PageFinding::MissingFile, QString(), itemId, attributeId, QString(), 0}, findings);
        }
    }
    checkFeed(table, *page, captions, findings);
    return findings;
}

} // namespace vellaro
