#pragma once

#include <QString>
#include <optional>

namespace vellaro {

// Where Publish site sends a site's files: a site's "FTP Location" with its port. A plain host
// name is plain FTP; a URL names its transport: ftp://, ftps:// (explicit TLS) or sftp://.
struct PublishLocation {
    enum Scheme { Ftp, Ftps, Sftp };
    Scheme scheme = Ftp;
    QString host;
    int port = 21;
    // The folder on the server as the URL gives it, without a trailing slash: empty for the
    // login folder, "/www" below it (FTP) or the absolute /www (SFTP), "/~/www" below the
    // SFTP home.
    QString folder;

    // The server itself, "scheme://host:port": what trust is remembered for.
    QString serverKey() const;
    // The whole location, folder included: what publish state is remembered for.
    QString key() const;
};

// True when the location is a URL (it carries "://"), which the program uploads itself; a host
// name goes to the system's FTP client for single pages.
bool IsUrlLocation(const QString& ftpTarget);

// Reads a site's location. A port in the URL wins over the site's port, which wins over the
// scheme's default. Gives nothing, with the reason, for a location that cannot be used.
std::optional<PublishLocation> ParsePublishLocation(const QString& ftpTarget, qint32 sitePort,
                                                    QString* reason);

// Why a user name or password must not reach a server, or empty when it may: a CR or LF would
// start a command of the sender's choosing, a NUL would cut the value short.
QString CredentialProblem(const QString& user, const QString& password);

// What the "unchanged" memory of one site's publish is kept under: the compilation, the site,
// the user and the location. Another user sees another folder, so it has a memory of its own.
QString PublishStateKey(const QString& canonicalCompilationPath, qint32 siteId, const QString& user,
                        const PublishLocation& location);

} // namespace vellaro
