/*
 * Turns a site's location text into scheme, host, port and folder, and builds the keys that trust
 * and publish state are stored under. Parsing refuses at the first problem, with a sentence for
 * the user, and handles a plain host name before URLs. The keys are put together from the parsed
 * fields, so changing how a field is normalised also changes the keys and loses what was
 * remembered.
 */
#include "publish_location.h"

#include "compilation_file.h"
#include "text_helpers.h"

#include <QUrl>

namespace vellaro {

namespace {
const char* schemeName(PublishLocation::Scheme scheme) {
    switch (scheme) {
    case PublishLocation::Ftps:
        return "ftps";
    case PublishLocation::Sftp:
        return "sftp";
    default:
        return "ftp";
    }
}

bool hasLineBreakOrNul(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}
} // namespace

QString PublishLocation::serverKey() const {
    return QStringLiteral("%1://%2:%3")
        .arg(QString::fromLatin1(schemeName(scheme)), host)
        .arg(port);
}

QString PublishLocation::key() const {
    return serverKey() + folder;
}

bool IsUrlLocation(const QString& ftpTarget) {
    return ftpTarget.trimmed().contains(QStringLiteral("://"));
}

// reason may be null and is written only on refusal, so after a success it still holds whatever
// the caller had in it.
std::optional<PublishLocation> ParsePublishLocation(const QString& ftpTarget, qint32 sitePort,
                                                    QString* reason) {
    auto refuse = [reason](const QString& why) -> std::optional<PublishLocation> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QString text = ftpTarget.trimmed();
    if (text.isEmpty())
        return refuse(QStringLiteral("The site has no FTP location."));
    if (hasLineBreakOrNul(text))
        return refuse(QStringLiteral("The site's FTP location contains a line break."));
    // 0 passes and means that the site sets no port. The check comes before the two forms part, so
    // it applies even when a URL brings its own port.
    if (sitePort < 0 || sitePort > 65535)
        return refuse(FormatText(QStringLiteral("The site's port %% is not a port."), {sitePort}));

    PublishLocation location;
    if (!IsUrlLocation(text)) {
        // A host name alone, as the system's FTP client takes it.
        if (text.contains(u'/') || text.contains(u' '))
            return refuse(
                FormatText(QStringLiteral("'%%' is neither a host name nor a URL."), {text}));
        location.host = text;
        location.port = sitePort > 0 ? sitePort : 21;
        return location;
    }

    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return refuse(FormatText(QStringLiteral("'%%' is not a valid location URL."), {text}));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("ftp"))
        location.scheme = PublishLocation::Ftp;
    else if (scheme == QLatin1String("ftps"))
        location.scheme = PublishLocation::Ftps;
    else if (scheme == QLatin1String("sftp"))
        location.scheme = PublishLocation::Sftp;
    else
        return refuse(FormatText(
            QStringLiteral("'%%' is not an ftp://, ftps:// or sftp:// location."), {text}));
    if (!url.userInfo().isEmpty())
        return refuse(QStringLiteral("The FTP location must not carry a user name or password; "
                                     "enter them in the site's properties."));
    if (url.hasQuery() || url.hasFragment())
        return refuse(FormatText(QStringLiteral("'%%' is not a valid location URL."), {text}));

    location.host = url.host();
    const int defaultPort = location.scheme == PublishLocation::Sftp ? 22 : 21;
    // For an sftp URL without a port, site port 0 gives 22 and site port 2222 gives 2222; with
    // ":2200" in the URL it is 2200 either way.
    location.port = url.port(sitePort > 0 ? sitePort : defaultPort);
    QString folder = url.path(QUrl::FullyDecoded);
    // "/www/" and "/www" must give the same key, and "/" becomes the empty login folder.
    while (folder.endsWith(u'/'))
        folder.chop(1);
    // The check at the top saw the text still encoded; a "%0A" in the path has only now become a
    // real line break.
    if (hasLineBreakOrNul(folder))
        return refuse(QStringLiteral("The site's FTP location contains a line break."));
    location.folder = folder;
    return location;
}

// The user name is checked first, so it is the one reported when both are bad. Neither message
// repeats the value.
QString CredentialProblem(const QString& user, const QString& password) {
    if (hasLineBreakOrNul(user))
        return QStringLiteral("The site's FTP user name contains a line break or a NUL "
                              "character; it is never sent to a server. Correct it in the "
                              "site's properties.");
    if (hasLineBreakOrNul(password))
        return QStringLiteral("The FTP password contains a line break or a NUL character; it "
                              "is never sent to a server.");
    return QString();
}

QString PublishStateKey(const QString& canonicalCompilationPath, qint32 siteId, const QString& user,
                        const PublishLocation& location) {
    // Encoded, so that no user name can make two keys alike.
    const QString encodedUser = QString::fromLatin1(QUrl::toPercentEncoding(user));
    // The encoding turns an '@' in the user name into "%40", so "a@b" cannot be taken for the
    // separators added here.
    return PasswordKey(canonicalCompilationPath, siteId) + u'@' + encodedUser + u'@' +
           location.key();
}

} // namespace vellaro
