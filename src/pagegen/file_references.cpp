/*
 * Finds the addresses in a page's HTML that may point into the site and tells whether the site has
 * a file for them. SiteFileReferences picks out the addresses with their line numbers, SitePathOf
 * resolves one against the page's upload name, and SiteFiles::has looks the result up. The steps
 * belong in that order, since has() compares whole paths from the site's root and does no
 * resolving itself.
 */
#include "file_references.h"

#include "site_address.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace vellaro {

namespace {

QString decodedEntities(QString text) {
    // The few that addresses hold; "&amp;" last, so "&amp;lt;" stays "&lt;".
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The scheme pattern stops at the first character a scheme cannot hold, so "a/b:c.html" still
// counts as a file while "mailto:x" does not.
bool namesNoSiteFile(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return address.isEmpty() || address.startsWith(QLatin1Char('#')) ||
           address.startsWith(QStringLiteral("//")) || address.contains(QStringLiteral("<!--")) ||
           scheme.match(address).hasMatch();
}

} // namespace

QList<FileReference> SiteFileReferences(const QString& html) {
    // The space required before src or href keeps "data-src" from matching. Groups 3, 4 and 5 hold
    // the value in double quotes, in single quotes or bare.
    static const QRegularExpression reference(
        QStringLiteral("<(img|a)\\b[^>]*?\\s(src|href)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|"
                       "([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    QList<FileReference> found;
    if (!html.contains(QLatin1Char('<')))
        return found;
    // Lines are counted on from the last reference kept, not from the start each time; line and
    // counted must therefore change together. Skipped matches need no count, as the next kept one
    // covers their stretch.
    int line = 1;
    qsizetype counted = 0;
    auto matches = reference.globalMatch(html);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const bool picture =
            match.captured(1).compare(QLatin1String("img"), Qt::CaseInsensitive) == 0;
        const bool source =
            match.captured(2).compare(QLatin1String("src"), Qt::CaseInsensitive) == 0;
        // src belongs to pictures, href to links.
        if (picture != source)
            continue;
        QString address;
        // At most one of the three groups took part in the match; the others have a start of -1.
        for (int group = 3; group <= 5; ++group)
            if (match.capturedStart(group) >= 0)
                address = match.captured(group);
        address = decodedEntities(address.trimmed());
        if (namesNoSiteFile(address))
            continue;
        line += int(QStringView(html).mid(counted, match.capturedStart(0) - counted).count(u'\n'));
        counted = match.capturedStart(0);
        found.append({picture, address, line});
    }
    return found;
}

QString SitePathOf(const QString& pageUploadName, const QString& address, bool* outside) {
    if (outside)
        *outside = false;
    QString path = address;
    // The cut comes before percent-decoding, so a "%3F" or "%23" inside a file name is not
    // mistaken for a query or anchor.
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return QString();
    const bool fromRoot = path.startsWith(QLatin1Char('/'));
    // From page "news/index.html", "../images/a%20b.jpg?x=1" joins to "news/../images/a b.jpg" and
    // cleans to "images/a b.jpg".
    const QString joined = fromRoot ? path.mid(1) : RemoteFolderOf(pageUploadName) + path;
    // cleanPath keeps leading ".." of a relative path: such a path leaves the site.
    const QString clean = QDir::cleanPath(joined);
    if (clean == QLatin1String("..") || clean.startsWith(QStringLiteral("../"))) {
        if (outside)
            *outside = true;
        return QString();
    }
    // A lone "." is the site's root folder, as ".." from "news/index.html" gives; it names no file
    // but is not outside.
    return clean == QLatin1String(".") ? QString() : clean;
}

// Page names are read once here, so later changes to the table do not show; the static folder is
// looked at on disk with each call of has().
SiteFiles::SiteFiles(const StructureTable& table, qint32 siteId) {
    for (const qint32 pageId : table.ListChildren(StructKind::Page, siteId).ids)
        if (const StructRecord* page = table.find(pageId))
            pages_.insert(page->FtpTarget.trimmed());
    if (const StructRecord* site = table.find(siteId); site && site->Kind == StructKind::Site)
        staticFolder_ =
            table.locate(site->Template.trimmed()); // a Site keeps its static folder there
}

bool SiteFiles::has(const QString& sitePath) const {
    // A page counts by its upload name alone and need not exist on disk.
    if (pages_.contains(sitePath))
        return true;
    return !staticFolder_.isEmpty() && QFileInfo::exists(QDir(staticFolder_).filePath(sitePath));
}

} // namespace vellaro
