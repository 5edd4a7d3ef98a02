#pragma once

#include "structure_table.h"

#include <QList>
#include <QSet>
#include <QString>

namespace vellaro {

// A picture (<img src>) or link (<a href>) in HTML that may name a file of the site.
struct FileReference {
    bool picture = false; // <img src>; else <a href>
    QString address;      // as written, entities decoded
    int line = 1;         // from 1, lines ending in LF or CR LF
};

// The pictures and links of the text whose address could name a file of the site: relative
// addresses and those from the site's root ("/images/a.jpg"). Addresses with a scheme
// ("https:", "mailto:"), of another host ("//host/..."), of the page itself ("#top"), or holding
// a template marker are left out.
QList<FileReference> SiteFileReferences(const QString& html);

// Where an address of the page published as pageUploadName leads, relative to the site's root
// ("news/index.html" and "../images/a.jpg" give "images/a.jpg"), without query or anchor.
// Empty for a folder ("news/") or an address that leads out of the site, where no one file can be
// named; *outside (when given) says which.
QString SitePathOf(const QString& pageUploadName, const QString& address, bool* outside = nullptr);

// The files one site publishes: its pages by their upload names and the files of its static
// files folder.
class SiteFiles {
public:
    SiteFiles(const StructureTable& table, qint32 siteId);

    bool hasStaticFolder() const { return !staticFolder_.isEmpty(); }
    // Whether sitePath (as SitePathOf gives it) is a page of the site or a file, or folder, in
    // its static files folder.
    bool has(const QString& sitePath) const;

private:
    QSet<QString> pages_;
    QString staticFolder_;
};

} // namespace vellaro
