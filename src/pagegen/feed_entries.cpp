/*
 * Turns a page's items into feed entries, and builds the remote paths of its RSS and Atom files
 * and the link elements that announce them. Collecting starts by resolving the title, date, text
 * and link settings to attribute ids, where 0 stands for no attribute; each item's values are then
 * looked up through its type by those ids. The link elements take their paths from the same
 * functions that give the remote paths, so the two agree. The table is only read here.
 */
#include "feed_entries.h"

#include "entry_date.h"
#include "site_address.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace vellaro {

namespace {

// The order is the preference, since resolve tries the words from first to last. They must be
// lower case, because the name or tag is lowered before the comparison.
const QStringList TitleWords = {QStringLiteral("title"), QStringLiteral("headline"),
                                QStringLiteral("heading"), QStringLiteral("subject")};
const QStringList DateWords = {QStringLiteral("date"), QStringLiteral("published"),
                               QStringLiteral("day")};
const QStringList TextWords = {QStringLiteral("text"), QStringLiteral("description"),
                               QStringLiteral("body"), QStringLiteral("content"),
                               QStringLiteral("summary")};
const QStringList LinkWords = {QStringLiteral("link"), QStringLiteral("url"),
                               QStringLiteral("href")};

// Turns one feed setting into an attribute id, or 0 for none. A chosen id that is not among the
// given attributes gives 0 too and does not fall back to the words. A name that matches a late
// word beats a tag that matches an early one: with one attribute named "Headline" and another only
// tagged "title", the first is taken.
qint32 resolve(const StructureTable& table, const QList<qint32>& attributes, qint32 chosen,
               const QStringList& words) {
    if (chosen == FeedAttributeNone)
        return 0;
    if (chosen != FeedAttributeFound)
        return attributes.contains(chosen) ? chosen : 0;
    // Names first: a tag is often an abbreviation that a name spells out. The words in their
    // order: a page with a "Title" and a "Headline" takes the title.
    for (const bool byName : {true, false})
        for (const QString& word : words)
            for (const qint32 id : attributes) {
                const StructRecord* attribute = table.find(id);
                if ((byName ? attribute->Name : attribute->Tag).trimmed().toLower() == word)
                    return id;
            }
    return 0;
}

QString valueOf(const StructureTable& table, const StructRecord& item, qint32 attributeId) {
    if (attributeId == 0)
        return {};
    const StructRecord* type = table.find(item.TypeId);
    if (!type)
        return {};
    // An attribute's index in the type's list is also the index of its value in the item. An item
    // with fewer values than that gives an empty string, because value() tolerates an index past
    // the end.
    const qsizetype at = type->AttributeIds.indexOf(attributeId);
    return at < 0 ? QString() : item.Values.value(at);
}

// A link value may be a plain address or an <a href="..."> element.
QString linkOf(const QString& value) {
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*[\"']([^\"']*)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Only the first href counts, in single or double quotes; a value without one is taken whole
    // as the address.
    const QRegularExpressionMatch match = href.match(value);
    return (match.hasMatch() ? match.captured(1) : value).trimmed();
}

QString feedPath(const StructRecord& page, const QString& chosen, const char* fallback) {
    const QString name = chosen.trimmed();
    return RemoteFolderOf(page.FtpTarget.trimmed()) +
           (name.isEmpty() ? QString::fromLatin1(fallback) : name);
}

QString htmlAttribute(QString text) {
    // The ampersand must go first: replaced later, it would also escape the ampersands that the
    // other replacements insert.
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('"'), QStringLiteral("&quot;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

} // namespace

FeedAttributes ResolveFeedAttributes(const StructureTable& table, const StructRecord& page,
                                     const FeedSettings& feed) {
    const QList<qint32> attributes = table.ListChildren(StructKind::Attribute, page.Id).ids;
    return {resolve(table, attributes, feed.title, TitleWords),
            resolve(table, attributes, feed.date, DateWords),
            resolve(table, attributes, feed.text, TextWords),
            resolve(table, attributes, feed.link, LinkWords)};
}

QList<FeedEntry> CollectFeedEntries(const StructureTable& table, const StructRecord& page,
                                    const FeedSettings& feed, const QDate& today, bool limited) {
    const FeedAttributes parts = ResolveFeedAttributes(table, page, feed);
    QList<FeedEntry> entries;
    // Entries are the items whose type has a title (or, without one, a text): an introduction
    // of another type on the same page is no news.
    const qint32 key = parts.title != 0 ? parts.title : parts.text;
    if (key == 0)
        return entries;
    const QList<qint32> items = table.ListChildren(StructKind::Item, page.Id).ids;
    for (qsizetype row = 0; row < items.size(); ++row) {
        // The limit counts accepted entries, so items skipped below do not use it up.
        if (limited && entries.size() >= feed.maxEntries)
            break;
        const StructRecord* item = table.find(items.at(row));
        if (!item || item->Kind != StructKind::Item)
            continue;
        const StructRecord* type = table.find(item->TypeId);
        if (!type || !type->AttributeIds.contains(key))
            continue;
        FeedEntry entry;
        entry.itemId = item->Id;
        // The one-based position among all items of the page, skipped ones included: after a
        // single introduction, the first news item has row 2.
        entry.row = int(row + 1);
        // The title is reduced to plain text while the text keeps its markup. Without a title
        // attribute the title is empty, so the text alone decides whether the item counts as an
        // entry.
        entry.title = PlainText(valueOf(table, *item, parts.title));
        entry.html = valueOf(table, *item, parts.text).trimmed();
        // An item left empty is no entry either.
        if (entry.title.isEmpty() && entry.html.isEmpty())
            continue;
        entry.link = linkOf(valueOf(table, *item, parts.link));
        entry.dateText = valueOf(table, *item, parts.date).trimmed();
        if (parts.date != 0)
            entry.date = ReadEntryDate(entry.dateText, today);
        entries.append(entry);
    }
    return entries;
}

QString RssRemotePath(const StructRecord& page, const FeedSettings& feed) {
    return feed.rss ? feedPath(page, feed.rssFile, "feed.xml") : QString();
}

QString AtomRemotePath(const StructRecord& page, const FeedSettings& feed) {
    return feed.atom ? feedPath(page, feed.atomFile, "atom.xml") : QString();
}

QString FeedLinkLines(const StructRecord& page) {
    const FeedSettings feed = FeedSettingsOf(page);
    const QString folder = RemoteFolderOf(page.FtpTarget.trimmed());
    const QString title = htmlAttribute(page.Name);
    QStringList lines;
    // The feeds lie beside the page, so a relative address finds them on every copy of the site.
    // Each part of it is percent-encoded: a '#', '?' or '%' in a name is part of the name.
    const auto line = [&](const QString& path, const char* type) {
        // The folder is computed as feedPath computes its prefix, so cutting off its length leaves
        // just the file part. Splitting at the slashes keeps them as separators: "news/a#b.xml"
        // becomes "news/a%23b.xml".
        QStringList parts = path.mid(folder.size()).split(u'/');
        for (QString& part : parts)
            part = QString::fromLatin1(QUrl::toPercentEncoding(part));
        // One arg call fills all three places in a single pass. Chained calls could mistake the
        // "%2" of an encoded "%23", or a percent sign in the page name, for a place to fill.
        lines << QStringLiteral("<link rel=\"alternate\" type=\"%1\" title=\"%2\" href=\"%3\">")
                     .arg(QString::fromLatin1(type), title, htmlAttribute(parts.join(u'/')));
    };
    if (feed.rss)
        line(RssRemotePath(page, feed), "application/rss+xml");
    if (feed.atom)
        line(AtomRemotePath(page, feed), "application/atom+xml");
    return lines.join(QStringLiteral("\r\n"));
}

// Tags are removed before references are decoded, so an escaped angle bracket survives as a
// character of the text instead of being taken for a tag. Decoded text is not scanned again, so
// each reference is decoded once.
QString PlainText(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString text = html;
    text.replace(tag, QString());
    QString plain;
    qsizetype from = 0;
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        plain += QStringView(text).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const QString name = match.captured(1);
        // Zero means not decoded. It stays for unknown names, which are matched case-sensitively,
        // and toUInt also returns it for a number too large for it, so such references are copied
        // unchanged.
        char32_t code = 0;
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.mid(1).toUInt();
        else if (name == QLatin1String("amp"))
            code = '&';
        else if (name == QLatin1String("lt"))
            code = '<';
        else if (name == QLatin1String("gt"))
            code = '>';
        else if (name == QLatin1String("quot"))
            code = '"';
        else if (name == QLatin1String("apos"))
            code = '\'';
        else if (name == QLatin1String("nbsp"))
            code = 0xA0;
        // A reference that is not known, or names no character, stays as written.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            plain += match.captured(0);
        else
            plain += QString::fromUcs4(&code, 1);
    }
    plain += QStringView(text).mid(from);
    // Trims the ends and turns each run of white space, including decoded no-break spaces and line
    // breaks, into one ordinary space.
    return plain.simplified();
}

} // namespace vellaro
