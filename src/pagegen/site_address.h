#pragma once

#include <QString>
#include <QUrl>

namespace vellaro {

// The site's public address as the user typed it, checked: an absolute http or https URL with a
// host and without user name, password, query or fragment. Returns it in its encoded form, with
// a '/' at the end of its path (the address names the folder the site is uploaded to), or an
// empty text and the reason.
QString CheckedSiteAddress(const QString& text, QString* reason);

// The address of a file of the site: its upload name (relative, '/' between folders) below the
// site's address.
QString SiteFileUrl(const QString& siteAddress, const QString& remotePath);

// The folder part of an upload name ("news/index.html" -> "news/"; "index.html" -> "").
QString RemoteFolderOf(const QString& remotePath);

} // namespace vellaro
