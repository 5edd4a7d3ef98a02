#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace vellaro {

struct SitemapEntry {
    QString url; // absolute
    QDate lastChanged;
};

// sitemap.xml in the sitemaps.org 0.9 form, the entries in the order given.
QByteArray SitemapXml(const QList<SitemapEntry>& entries);

// A robots.txt that lets every crawler in and names the sitemap.
QByteArray RobotsTxt(const QString& sitemapUrl);

} // namespace vellaro
