/*
 * Builds the text of a site's sitemap and of its robots.txt in memory. Both functions keep no
 * state and write no file; the caller gets the bytes and decides where they go.
 */
#include "sitemap_writer.h"

#include <QXmlStreamWriter>

namespace vellaro {

QByteArray SitemapXml(const QList<SitemapEntry>& entries) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    const QString ns = QStringLiteral("http://www.sitemaps.org/schemas/sitemap/0.9");
    // Declared before urlset is started, so the declaration lands on that root element and the
    // names below need no prefix.
    xml.writeDefaultNamespace(ns);
    xml.writeStartElement(ns, QStringLiteral("urlset"));
    for (const SitemapEntry& entry : entries) {
        xml.writeStartElement(ns, QStringLiteral("url"));
        xml.writeTextElement(ns, QStringLiteral("loc"), entry.url);
        // An entry without a valid date goes out with its address alone.
        if (entry.lastChanged.isValid())
            xml.writeTextElement(ns, QStringLiteral("lastmod"),
                                 entry.lastChanged.toString(Qt::ISODate));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray RobotsTxt(const QString& sitemapUrl) {
    return QByteArrayLiteral("User-agent: *\nAllow: /\n\nSitemap: ") + sitemapUrl.toUtf8() + '\n';
}

} // namespace vellaro
