/*
 * Writes the head and entries of a feed as one XML document, in either of two formats that share
 * the same small helpers. Both writers stream straight into a byte array, so elements come out in
 * the order of the calls and each start needs its matching end. Text values pass through clean()
 * first, and dates through Rfc822 for RSS or Rfc3339 for Atom. Neither reads the clock: the feed's
 * own date comes from its entries by way of newest().
 */
#include "feed_writer.h"

#include <QLocale>
#include <QXmlStreamWriter>
#include <algorithm>

namespace vellaro {

namespace {

// Needed by both formats: the whole Atom feed lives in it, and the RSS feed borrows its link
// element to name its own address.
const QString AtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");

// Leaves out what XML 1.0 cannot carry at all (control characters, lone surrogates), so that a
// stray character in a value never makes the whole feed unreadable.
QString clean(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied as a whole and the index moved past its low half, which would
        // otherwise be dropped as a lone surrogate on the next turn.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows, so "a", 0x01, "b" becomes "ab" while line breaks stay.
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
            (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
            continue;
        out += c;
    }
    return out;
}

// Must run before anything else is written, since the XML declaration has to come first.
QXmlStreamWriter& startDocument(QXmlStreamWriter& xml) {
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    return xml;
}

// Looks at all entries, so callers may pass them in any order. Only AtomFeed can reach the
// fallback with an empty list, because RssFeed then writes no date at all.
QDateTime newest(const QList<FeedItem>& items) {
    QDateTime latest;
    for (const FeedItem& item : items)
        if (!latest.isValid() || item.when > latest)
            latest = item.when;
    // A feed without entries still needs a date; a fixed one keeps its bytes.
    return latest.isValid() ? latest : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

// The Z in the pattern is literal text, so the time must be turned to UTC first: 02:00 at offset
// +02:00 is written as 00:00:00Z.
QString Rfc3339(const QDateTime& when) {
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QString Rfc822(const QDateTime& when) {
    // The C locale keeps day and month names English whatever the user's language, as the format
    // demands; "+0000" is literal and holds only because of toUTC().
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000"));
}

QByteArray RssFeed(const FeedHead& head, const QList<FeedItem>& items) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    startDocument(xml);
    xml.writeStartElement(QStringLiteral("rss"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    // Has to follow the start of rss directly, while that tag can still take declarations; it
    // binds the prefix that the atom:link below is written with.
    xml.writeNamespace(AtomNamespace, QStringLiteral("atom"));
    xml.writeStartElement(QStringLiteral("channel"));
    xml.writeTextElement(QStringLiteral("title"), clean(head.title));
    xml.writeTextElement(QStringLiteral("link"), clean(head.pageUrl));
    // RSS requires a channel description and the head has no text for one, so the title serves
    // twice.
    xml.writeTextElement(QStringLiteral("description"), clean(head.title));
    // An empty element gets no writeEndElement; the attributes that follow still belong to it
    // until the next element is written.
    xml.writeEmptyElement(AtomNamespace, QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("href"), head.feedUrl);
    xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("self"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("application/rss+xml"));
    if (!items.isEmpty())
        xml.writeTextElement(QStringLiteral("lastBuildDate"), clean(Rfc822(newest(items))));
    for (const FeedItem& item : items) {
        xml.writeStartElement(QStringLiteral("item"));
        if (!item.title.isEmpty())
            xml.writeTextElement(QStringLiteral("title"), clean(item.title));
        xml.writeTextElement(QStringLiteral("link"), clean(item.link));
        // Written in steps because writeTextElement cannot add an attribute. Without
        // isPermaLink="false" readers would take the id for a web address, as true is the default.
        xml.writeStartElement(QStringLiteral("guid"));
        xml.writeAttribute(QStringLiteral("isPermaLink"), QStringLiteral("false"));
        xml.writeCharacters(clean(item.id));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("pubDate"), clean(Rfc822(item.when)));
        if (!item.html.isEmpty()) {
            xml.writeStartElement(QStringLiteral("description"));
            // Split where the text holds "]]>", as CDATA cannot.
            xml.writeCDATA(clean(item.html));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Closes channel, then rss.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray AtomFeed(const FeedHead& head, const QList<FeedItem>& items) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    startDocument(xml);
    // Called before the first element so that the declaration lands on feed and the elements go
    // without a prefix.
    xml.writeDefaultNamespace(AtomNamespace);
    xml.writeStartElement(AtomNamespace, QStringLiteral("feed"));
    // The feed's address doubles as its identity, so a feed that moves counts as a new one for
    // readers.
    xml.writeTextElement(AtomNamespace, QStringLiteral("id"), clean(head.feedUrl));
    xml.writeTextElement(AtomNamespace, QStringLiteral("title"), clean(head.title));
    xml.writeTextElement(AtomNamespace, QStringLiteral("updated"), clean(Rfc3339(newest(items))));
    // One author on the feed covers the entries, which carry none of their own.
    xml.writeStartElement(AtomNamespace, QStringLiteral("author"));
    xml.writeTextElement(AtomNamespace, QStringLiteral("name"), clean(head.author));
    xml.writeEndElement();
    xml.writeEmptyElement(AtomNamespace, QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("self"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("application/atom+xml"));
    xml.writeAttribute(QStringLiteral("href"), head.feedUrl);
    xml.writeEmptyElement(AtomNamespace, QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("alternate"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text/html"));
    xml.writeAttribute(QStringLiteral("href"), head.pageUrl);
    for (const FeedItem& item : items) {
        xml.writeStartElement(AtomNamespace, QStringLiteral("entry"));
        xml.writeTextElement(AtomNamespace, QStringLiteral("id"), clean(item.id));
        // Unlike in RSS, the title is written even when empty, because Atom requires the element
        // in an entry.
        xml.writeTextElement(AtomNamespace, QStringLiteral("title"), clean(item.title));
        xml.writeTextElement(AtomNamespace, QStringLiteral("updated"), clean(Rfc3339(item.when)));
        xml.writeEmptyElement(AtomNamespace, QStringLiteral("link"));
        xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("alternate"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text/html"));
        xml.writeAttribute(QStringLiteral("href"), item.link);
        if (!item.html.isEmpty()) {
            xml.writeStartElement(AtomNamespace, QStringLiteral("content"));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("html"));
            // Relative addresses in the text are the page's.
            xml.writeAttribute(QStringLiteral("xml:base"), head.pageUrl);
            xml.writeCharacters(clean(item.html));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace vellaro
