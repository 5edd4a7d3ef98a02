/*
 * Checks the site's address, brings it to one form and makes the files' public URLs from it.
 * SiteFileUrl resolves an upload name against that form and relies on the '/' at its end.
 */
#include "site_address.h"

namespace vellaro {

QString CheckedSiteAddress(const QString& text, QString* reason) {
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QString();
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refuse(QStringLiteral("The site address is empty."));
    // StrictMode refuses malformed text, where the default mode would try to repair it.
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return refuse(
            QStringLiteral("\"%1\" is not a web address: %2").arg(trimmed, url.errorString()));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refuse(QStringLiteral("The site address must start with http:// or https:// "
                                     "(for example https://bakery.example/)."));
    if (url.host().isEmpty())
        return refuse(QStringLiteral("The site address \"%1\" names no host.").arg(trimmed));
    if (!url.userInfo().isEmpty())
        return refuse(QStringLiteral("The site address must not hold a user name or password."));
    if (url.hasQuery() || url.hasFragment())
        return refuse(QStringLiteral("The site address must not hold a query (?) or an anchor "
                                     "(#)."));
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    url.setScheme(scheme);
    return url.toString(QUrl::FullyEncoded);
}

QString SiteFileUrl(const QString& siteAddress, const QString& remotePath) {
    QUrl relative;
    // "./" keeps a first segment with a colon from reading as a scheme.
    relative.setPath(QStringLiteral("./") + remotePath, QUrl::DecodedMode);
    return QUrl(siteAddress).resolved(relative).toString(QUrl::FullyEncoded);
}

QString RemoteFolderOf(const QString& remotePath) {
    const qsizetype slash = remotePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : remotePath.left(slash + 1);
}

} // namespace vellaro
