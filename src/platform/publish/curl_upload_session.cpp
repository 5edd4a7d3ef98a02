#include "curl_upload_session.h"

#include "ftp_transcript.h"
#include "publish_file.h"
#include "regular_file.h"
#include "server_fingerprint.h"
#include "server_listing.h"
#include "text_helpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <curl/curl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellaro {

namespace {

const QString TemporarySuffix = QStringLiteral(".vellaro-part");

// curl_global_init is not thread-safe; a static is set up once even when threads ask together.
QString initialiseCurl() {
    static const QString error = [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        return code == CURLE_OK ? QString()
                                : QStringLiteral("libcurl could not be initialised: ") +
                                      QString::fromUtf8(curl_easy_strerror(code));
    }();
    return error;
}

struct SList {
    curl_slist* list = nullptr;
    ~SList() {
        if (list)
            curl_slist_free_all(list);
    }
    void add(const QString& line) { list = curl_slist_append(list, line.toUtf8().constData()); }
};

QString encodedPath(const QString& path) {
    QStringList segments = path.split(u'/');
    for (QString& segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(u'/');
}

// A path for an SFTP command, quoted as libcurl's command parser reads it.
QString quotedSftpPath(const QString& path) {
    QString escaped = path;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

// A file being sent: read in pieces, its digest taken on the way.
struct Source {
    int fd = -1;
    qint64 size = 0;
    qint64 read = 0;
    QCryptographicHash hash{QCryptographicHash::Sha256};

    ~Source() {
        if (fd >= 0)
            ::close(fd);
    }
    bool rewind() {
        read = 0;
        hash.reset();
        return ::lseek(fd, 0, SEEK_SET) == 0;
    }
    static size_t onRead(char* buffer, size_t size, size_t count, void* data) {
        auto* self = static_cast<Source*>(data);
        // Exactly the size announced: a file that grew meanwhile is sent as it was measured.
        const qint64 wanted =
            std::min<qint64>(static_cast<qint64>(size * count), self->size - self->read);
        if (wanted <= 0)
            return 0;
        ssize_t got;
        do
            got = ::read(self->fd, buffer, static_cast<size_t>(wanted));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return CURL_READFUNC_ABORT;
        self->read += got;
        self->hash.addData(QByteArrayView(buffer, static_cast<qsizetype>(got)));
        return static_cast<size_t>(got);
    }
};

bool isConnectionLevel(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SSH:
    case CURLE_AUTH_ERROR:
        return true;
    default:
        return false;
    }
}

} // namespace

struct CurlUploadSession::Private {
    PublishLocation location;
    QString user;
    QString password;
    TransferTimeouts timeouts;
    PublishMemory::TrustedServer trusted;
    std::function<bool()> cancelled;
    CURL* curl = nullptr;
    // Transfers are driven here rather than by curl_easy_perform; the connection is kept in it.
    CURLM* multi = nullptr;
    // Folders (as command paths) known to exist, so a chain of folders to create skips them.
    QSet<QString> knownCommandFolders;
    // What a listing sent back.
    QByteArray received;
    // The socket opened last, while it is open: during an FTP upload the data connection.
    int lastSocket = -1;
    // Why there is no handle, when the library could not be opened.
    QString loadError;
    // A TLS server whose certificate the system's authorities do not vouch for is checked
    // against the pin the user accepted instead.
    bool tlsPinned = false;

    // Filled while a transfer runs.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QString lastServerReply;
    // The last reply that told of a failure (4xx, 5xx): the one worth quoting. Preliminary and
    // positive replies ("125 Data connection already open") say nothing about what went wrong.
    QString lastErrorReply;
    const Progress* progress = nullptr;
    enum class KeyVerdict {
        None,
        Unknown,
        Changed,
        ChangedKnownHosts
    } keyVerdict = KeyVerdict::None;
    QString presentedKey;

    bool isSftp() const { return location.scheme == PublishLocation::Sftp; }
    bool isFtps() const { return location.scheme == PublishLocation::Ftps; }

    QString baseUrl() const {
        QString host = location.host;
        if (host.contains(u':'))
            host = u'[' + host + u']';
        return QStringLiteral("%1://%2:%3")
                   .arg(isSftp() ? QStringLiteral("sftp") : QStringLiteral("ftp"), host)
                   .arg(location.port) +
               encodedPath(location.folder);
    }

    // The path SFTP commands take for a remote path: absolute, or below the home folder.
    QString sftpCommandPath(const QString& remotePath) const {
        QString folder = location.folder;
        if (folder == QLatin1String("/~"))
            return remotePath;
        if (folder.startsWith(QLatin1String("/~/")))
            return folder.mid(3) + u'/' + remotePath;
        return folder + u'/' + remotePath;
    }

    void setCommonOptions() {
        curl_easy_reset(curl);
        errorBuffer[0] = 0;
        lastServerReply.clear();
        lastErrorReply.clear();
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.stallSeconds));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>(timeouts.stallSeconds));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Private::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        // The debug stream is read for the server's replies only; what we send (the password
        // among it) is never looked at. SFTP has no reply lines to keep, so libcurl is spared
        // writing its running commentary for every file.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, isSftp() ? 0L : 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Private::onDebug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        // Nothing libcurl receives goes to standard output: a listing is collected where it is
        // asked for, and what it makes of a file's size and date is not wanted.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Private::onDiscard);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Private::onDiscard);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &Private::onSocketOpened);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &Private::onSocketClosing);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
        // A file's folder is reached with one CWD, not one per level: a round trip saved for
        // every change of folder.
        if (!isSftp())
            curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD,
                             static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        if (isFtps()) {
            curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            // Servers such as vsftpd (require_ssl_reuse, on by default) accept a data connection
            // only when it resumes the control connection's TLS session. Under TLS 1.3 the
            // session tickets that data connections receive replace the control connection's
            // session in libcurl's cache (7.88), so a later file is refused with "522 SSL
            // connection failed: session reuse required". TLS 1.2 resumes by session id, which
            // stays the control connection's.
            curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 1L);
            curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                             static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                                 static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
            if (tlsPinned) {
                curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
                curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
                curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, trusted.pin.toUtf8().constData());
            } else {
                curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
                curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            }
        }
        if (isSftp()) {
            keyVerdict = KeyVerdict::None;
            const QString home = QDir::homePath();
            curl_easy_setopt(
                curl, CURLOPT_SSH_KNOWNHOSTS,
                QFile::encodeName(home + QStringLiteral("/.ssh/known_hosts")).constData());
            curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, &Private::onHostKey);
            curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, this);
            curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES,
                             static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_PASSWORD |
                                               CURLSSH_AUTH_AGENT | CURLSSH_AUTH_KEYBOARD));
            // libcurl looks for id_rsa and id_dsa only; newer key types come first here.
            for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
                const QString key = home + QStringLiteral("/.ssh/") + QString::fromLatin1(name);
                if (QFileInfo(key).isReadable()) {
                    curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE,
                                     QFile::encodeName(key).constData());
                    if (QFileInfo::exists(key + QStringLiteral(".pub")))
                        curl_easy_setopt(
                            curl, CURLOPT_SSH_PUBLIC_KEYFILE,
                            QFile::encodeName(key + QStringLiteral(".pub")).constData());
                    break;
                }
            }
        }
    }

    static int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t uploadTotal,
                          curl_off_t uploaded) {
        auto* self = static_cast<Private*>(data);
        if (self->cancelled && self->cancelled())
            return 1;
        if (self->progress && *self->progress) {
            // What libcurl counts has only been handed to this machine's socket; what still
            // waits there has not reached the server.
            int queued = 0;
            if (uploaded > 0 && self->lastSocket >= 0 &&
                ::ioctl(self->lastSocket, SIOCOUTQ, &queued) == 0 && queued > 0)
                uploaded = std::max<curl_off_t>(0, uploaded - queued);
            (*self->progress)(uploaded, uploadTotal);
        }
        return 0;
    }

    static int onSocketOpened(void* data, curl_socket_t socket, curlsocktype) {
        static_cast<Private*>(data)->lastSocket = socket;
        return CURL_SOCKOPT_OK;
    }

    static int onSocketClosing(void* data, curl_socket_t socket) {
        auto* self = static_cast<Private*>(data);
        if (self->lastSocket == socket)
            self->lastSocket = -1;
        return ::close(socket);
    }

    // Runs the transfer set up on the handle to its end. curl_easy_perform waits up to a
    // second whenever libcurl has nothing to wait for (7.88 after an EPSV reply read with the
    // command, before the data connection: a second per file); here libcurl is driven on at
    // once then, and cancelling is seen within a fraction of a second.
    CURLcode perform() {
        if (!multi)
            multi = curl_multi_init();
        if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK)
            return curl_easy_perform(curl);
        CURLcode result = CURLE_OK;
        int idleRounds = 0;
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_OUT_OF_MEMORY;
                break;
            }
            bool done = false;
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                    result = message->data.result;
                    done = true;
                }
            }
            if (done || running == 0)
                break;
            long timeout = -1;
            curl_multi_timeout(multi, &timeout);
            fd_set readable, writable, failing;
            FD_ZERO(&readable);
            FD_ZERO(&writable);
            FD_ZERO(&failing);
            int highest = -1;
            curl_multi_fdset(multi, &readable, &writable, &failing, &highest);
            int waitMs = 250;
            if (timeout >= 0 && timeout < waitMs)
                waitMs = static_cast<int>(timeout);
            // No socket to wait for: libcurl can go on now, whatever timer it keeps. (A socket
            // numbered beyond what an fd_set holds is not shown either; then this checks every
            // millisecond.)
            if (highest < 0)
                waitMs = idleRounds++ == 0 ? 0 : 1;
            else
                idleRounds = 0;
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
            if (cancelled && cancelled()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
        }
        curl_multi_remove_handle(multi, curl);
        return result;
    }

    static int onDebug(CURL*, curl_infotype type, char* text, size_t size, void* data) {
        if (type != CURLINFO_HEADER_IN)
            return 0;
        auto* self = static_cast<Private*>(data);
        const QString line = QString::fromUtf8(text, static_cast<qsizetype>(size)).trimmed();
        if (line.isEmpty())
            return 0;
        self->lastServerReply = line;
        if (IsFtpErrorReply(line))
            self->lastErrorReply = line;
        return 0;
    }

    static int onHostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                         void* data) {
        auto* self = static_cast<Private*>(data);
        QByteArray blob;
        if (found) {
            blob = found->len == 0 ? QByteArray::fromBase64(QByteArray(found->key))
                                   : QByteArray(found->key, static_cast<qsizetype>(found->len));
        }
        self->presentedKey = HostKeyFingerprint(blob);
        if (match == CURLKHMATCH_OK)
            return CURLKHSTAT_FINE;
        if (match == CURLKHMATCH_MISMATCH) {
            self->keyVerdict = KeyVerdict::ChangedKnownHosts;
            return CURLKHSTAT_REJECT;
        }
        if (SameFingerprint(self->trusted.fingerprint, self->presentedKey))
            return CURLKHSTAT_FINE;
        self->keyVerdict =
            self->trusted.fingerprint.isEmpty() ? KeyVerdict::Unknown : KeyVerdict::Changed;
        return CURLKHSTAT_REJECT;
    }

    // Connects once more without trusting anything, only to learn the certificate: the pin
    // cannot match, so libcurl hangs up after the handshake and before any login is sent.
    PublishMemory::TrustedServer probeCertificate() {
        PublishMemory::TrustedServer shown;
        CURL* probe = curl_easy_init();
        if (!probe)
            return shown;
        const QByteArray url = (baseUrl().section(u'/', 0, 2) + u'/').toUtf8();
        curl_easy_setopt(probe, CURLOPT_URL, url.constData());
        curl_easy_setopt(probe, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(probe, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(probe, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(probe, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(probe, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(probe, CURLOPT_PINNEDPUBLICKEY,
                         "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
        curl_easy_setopt(probe, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs));
        curl_easy_setopt(probe, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>(timeouts.stallSeconds));
        curl_easy_perform(probe);
        curl_certinfo* info = nullptr;
        if (curl_easy_getinfo(probe, CURLINFO_CERTINFO, &info) == CURLE_OK && info &&
            info->num_of_certs > 0) {
            for (curl_slist* field = info->certinfo[0]; field; field = field->next) {
                const QByteArray text(field->data);
                if (text.startsWith("Cert:")) {
                    const QByteArray der = CertificateDerFromPem(text);
                    shown.fingerprint = CertificateFingerprint(der);
                    shown.pin = CertificatePublicKeyPin(der);
                }
            }
        }
        curl_easy_cleanup(probe);
        return shown;
    }

    QString describe(CURLcode code) const {
        QString detail = QString::fromUtf8(errorBuffer).trimmed();
        if (detail.isEmpty())
            detail = QString::fromUtf8(curl_easy_strerror(code));
        QString text;
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            text = FormatText(QStringLiteral("The server did not answer in time (%%)."), {detail});
            break;
        case CURLE_LOGIN_DENIED:
            text = QStringLiteral("The server refused the user name or password.");
            break;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            text = FormatText(QStringLiteral("Cannot connect to %%: %%"),
                              {location.serverKey(), detail});
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            text = QStringLiteral("Cancelled.");
            break;
        default:
            text = detail;
            break;
        }
        if (!lastErrorReply.isEmpty() && code != CURLE_ABORTED_BY_CALLBACK &&
            code != CURLE_OPERATION_TIMEDOUT)
            text += FormatText(QStringLiteral(" The server said: %%"), {lastErrorReply});
        return text;
    }

    // The path an FTP command takes for a remote path: the location's folder is below the
    // login folder ("/www") or absolute ("//www").
    QString ftpCommandPath(const QString& remotePath) const {
        const QString folder = location.folder.mid(1);
        if (remotePath.isEmpty())
            return folder;
        return folder.isEmpty() ? remotePath : folder + u'/' + remotePath;
    }
    QString commandPath(const QString& remotePath) const {
        if (!isSftp())
            return ftpCommandPath(remotePath);
        if (!remotePath.isEmpty())
            return sftpCommandPath(remotePath);
        if (location.folder == QLatin1String("/~"))
            return QString();
        return location.folder.startsWith(QLatin1String("/~/")) ? location.folder.mid(3)
                                                                : location.folder;
    }
    QString rootUrl() const { return baseUrl().section(u'/', 0, 2) + u'/'; }

    static size_t onDiscard(char*, size_t size, size_t count, void*) { return size * count; }

    static size_t onWrite(char* data, size_t size, size_t count, void* self) {
        static_cast<Private*>(self)->received.append(data, static_cast<qsizetype>(size * count));
        return size * count;
    }

    // Sets up a transfer with setup and runs it; a TLS server the authorities do not vouch
    // for is tried again with the pin the user accepted.
    CURLcode performTrusting(const std::function<void()>& setup) {
        for (;;) {
            setCommonOptions();
            setup();
            const CURLcode code = perform();
            if (isFtps() && code == CURLE_PEER_FAILED_VERIFICATION && !tlsPinned &&
                !trusted.pin.isEmpty()) {
                tlsPinned = true;
                continue;
            }
            return code;
        }
    }

    // Runs commands on the server after changing into the login folder.
    CURLcode runCommands(const QStringList& lines) {
        SList commands;
        for (const QString& line : lines)
            commands.add(line);
        const QByteArray url = rootUrl().toUtf8();
        return performTrusting([&] {
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
            curl_easy_setopt(curl, CURLOPT_URL, url.constData());
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands.list);
        });
    }

    // What a failed transfer means for the publish, trust questions included.
    TransferResult failure(CURLcode code) {
        TransferResult result;
        if (isFtps() && code == CURLE_PEER_FAILED_VERIFICATION && !tlsPinned) {
            result.status = TransferResult::UnknownServer;
            result.presented = probeCertificate();
            result.message = FormatText(
                QStringLiteral("The certificate of %% is not vouched for by the system's "
                               "authorities. SHA-256 fingerprint: %%"),
                {location.serverKey(), result.presented.fingerprint});
            return result;
        }
        if (isFtps() && code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
            result.status = TransferResult::ChangedServer;
            result.presented = probeCertificate();
            result.message = FormatText(
                QStringLiteral("The certificate of %% has changed since it was trusted; "
                               "publishing was refused. It now shows the SHA-256 fingerprint "
                               "%%."),
                {location.serverKey(), result.presented.fingerprint});
            return result;
        }
        if (isSftp() && keyVerdict != KeyVerdict::None) {
            result.presented.fingerprint = presentedKey;
            switch (keyVerdict) {
            case KeyVerdict::Unknown:
                result.status = TransferResult::UnknownServer;
                result.message =
                    FormatText(QStringLiteral("The host key of %% is not in ~/.ssh/known_hosts. "
                                              "SHA-256 fingerprint: %%"),
                               {location.serverKey(), presentedKey});
                break;
            case KeyVerdict::ChangedKnownHosts:
                result.status = TransferResult::ChangedServer;
                result.message = FormatText(
                    QStringLiteral("The host key of %% does not match the one in "
                                   "~/.ssh/known_hosts; publishing was refused. It now shows "
                                   "the SHA-256 fingerprint %%."),
                    {location.serverKey(), presentedKey});
                break;
            default:
                result.status = TransferResult::ChangedServer;
                result.message = FormatText(
                    QStringLiteral("The host key of %% has changed since it was trusted; "
                                   "publishing was refused. It now shows the SHA-256 "
                                   "fingerprint %%."),
                    {location.serverKey(), presentedKey});
                break;
            }
            return result;
        }
        result.message = describe(code);
        if (code == CURLE_ABORTED_BY_CALLBACK)
            result.status = TransferResult::Cancelled;
        else if (isConnectionLevel(code))
            result.status = lastServerReply.startsWith(QLatin1String("421"))
                                ? TransferResult::TooManyConnections
                                : TransferResult::ConnectionFailed;
        else
            result.status = TransferResult::Failed;
        return result;
    }

    // Creates the folders on the way to a remote folder that are not there, from the top, one
    // command each, so that what this session made is known. The location's own folder is
    // made too when missing, but only folders below it are reported.
    QStringList createFolders(const QString& directory) {
        QStringList created;
        const QString base = commandPath(QString());
        const QString target = commandPath(directory);
        const bool absolute = target.startsWith(u'/');
        const QStringList parts = target.split(u'/', Qt::SkipEmptyParts);
        QString prefix;
        for (const QString& part : parts) {
            prefix = prefix.isEmpty() ? (absolute ? u'/' + part : part) : prefix + u'/' + part;
            if (knownCommandFolders.contains(prefix))
                continue;
            const QString command = isSftp() ? QStringLiteral("mkdir ") + quotedSftpPath(prefix)
                                             : QStringLiteral("MKD ") + prefix;
            if (runCommands({command}) == CURLE_OK && prefix.size() > base.size())
                created << prefix.mid(base.isEmpty() ? 0 : base.size() + 1);
            if (cancelled && cancelled())
                break;
        }
        return created;
    }

    void rememberFolder(const QString& directory) {
        const QString target = commandPath(directory);
        for (qsizetype at = target.indexOf(u'/', 1); at > 0; at = target.indexOf(u'/', at + 1))
            knownCommandFolders.insert(target.left(at));
        knownCommandFolders.insert(target);
    }

    // After a broken transfer, the partial file under its temporary name goes, if it can.
    bool removeTemporary(const QString& directoryUrl, const QString& temporaryName,
                         const QString& sftpTemporaryPath) {
        setCommonOptions();
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 5L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        SList commands;
        commands.add(isSftp() ? QStringLiteral("rm ") + quotedSftpPath(sftpTemporaryPath)
                              : QStringLiteral("DELE ") + temporaryName);
        const QByteArray url = directoryUrl.toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        // After the change into the file's folder: commands before it would run wherever the
        // kept connection happens to be.
        curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands.list);
        // Cancelling must not stop the cleaning up of what the cancelled transfer left.
        const std::function<bool()> wasCancelled = std::exchange(cancelled, nullptr);
        const bool removed = perform() == CURLE_OK;
        cancelled = wasCancelled;
        return removed;
    }
};

CurlUploadSession::CurlUploadSession(const PublishLocation& location, const QString& user,
                                     const QString& password, const TransferTimeouts& timeouts,
                                     const PublishMemory::TrustedServer& trusted,
                                     std::function<bool()> cancelled)
    : d_(new Private) {
    d_->location = location;
    d_->user = user;
    d_->password = password;
    d_->timeouts = timeouts;
    d_->trusted = trusted;
    d_->cancelled = std::move(cancelled);
    d_->loadError = initialiseCurl();
    if (d_->loadError.isEmpty())
        d_->curl = curl_easy_init();
}

CurlUploadSession::~CurlUploadSession() {
    if (d_->multi)
        curl_multi_cleanup(d_->multi);
    if (d_->curl)
        curl_easy_cleanup(d_->curl);
    delete d_;
}

QString CurlUploadSession::temporaryPath(const QString& remotePath) {
    return remotePath + TemporarySuffix;
}

bool CurlUploadSession::removeLeftovers(const QStringList& remotePaths) {
    if (!d_->curl || remotePaths.isEmpty())
        return remotePaths.isEmpty();
    if (!CredentialProblem(d_->user, d_->password).isEmpty())
        return false;
    d_->setCommonOptions();
    curl_easy_setopt(d_->curl, CURLOPT_NOPROGRESS, 1L);
    SList commands;
    for (const QString& remotePath : remotePaths) {
        if (!IsSafeRemotePath(remotePath))
            continue;
        // "*": a file that is not there is no failure.
        if (d_->isSftp())
            commands.add(QStringLiteral("*rm ") +
                         quotedSftpPath(d_->sftpCommandPath(temporaryPath(remotePath))));
        else
            commands.add(QStringLiteral("*DELE ") + temporaryPath(remotePath));
    }
    if (!commands.list)
        return true;
    const QByteArray url = (d_->baseUrl() + u'/').toUtf8();
    curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d_->curl, CURLOPT_NOBODY, 1L);
    // Run in the location's folder, once libcurl has changed into it.
    curl_easy_setopt(d_->curl, CURLOPT_POSTQUOTE, commands.list);
    return d_->perform() == CURLE_OK;
}

void CurlUploadSession::setTrusted(const PublishMemory::TrustedServer& trusted) {
    d_->trusted = trusted;
    // A pin only matters where the authorities did not vouch; it is tried when they do not.
    d_->tlsPinned = false;
}

TransferResult CurlUploadSession::put(const QString& localPath, const QString& remotePath,
                                      const Progress& progress, bool mayExist) {
    TransferResult result;
    if (!d_->curl) {
        result.status = TransferResult::ConnectionFailed;
        result.message = d_->loadError.isEmpty() ? QStringLiteral("libcurl could not be started.")
                                                 : d_->loadError;
        return result;
    }
    if (const QString problem = CredentialProblem(d_->user, d_->password); !problem.isEmpty()) {
        result.status = TransferResult::ConnectionFailed;
        result.message = problem;
        return result;
    }
    if (!IsSafeRemotePath(remotePath)) {
        result.message = FormatText(QStringLiteral("'%%' is not a name a file can be uploaded "
                                                   "under."),
                                    {remotePath});
        return result;
    }
    if (d_->cancelled && d_->cancelled()) {
        result.status = TransferResult::Cancelled;
        result.message = QStringLiteral("Cancelled.");
        return result;
    }

    const qsizetype slash = remotePath.lastIndexOf(u'/');
    const QString directory = slash < 0 ? QString() : remotePath.left(slash);
    const QString name = remotePath.mid(slash + 1);
    const QString temporaryName = name + TemporarySuffix;
    const QString directoryUrl =
        d_->baseUrl() + u'/' + (directory.isEmpty() ? QString() : encodedPath(directory) + u'/');
    const QByteArray url = (directoryUrl + encodedPath(temporaryName)).toUtf8();
    const QString sftpFinal = d_->sftpCommandPath(remotePath);
    const QString sftpTemporary = sftpFinal + TemporarySuffix;

    Source source;
    QString unreadable;
    source.fd = OpenRegularFile(localPath, &unreadable);
    struct stat info {};
    if (source.fd < 0 || ::fstat(source.fd, &info) != 0) {
        result.message = unreadable.isEmpty() ? FormatText(QStringLiteral("Cannot read %%."),
                                                           {QDir::toNativeSeparators(localPath)})
                                              : unreadable;
        return result;
    }
    source.size = info.st_size;

    bool foldersMade = false;
    for (;;) {
        if (!source.rewind()) {
            result.message = FormatText(QStringLiteral("Cannot read %%."),
                                        {QDir::toNativeSeparators(localPath)});
            return result;
        }
        SList after;
        if (d_->isSftp()) {
            // SFTP's rename does not replace an existing file.
            if (mayExist)
                after.add(QStringLiteral("*rm ") + quotedSftpPath(sftpFinal));
            after.add(QStringLiteral("rename ") + quotedSftpPath(sftpTemporary) + u' ' +
                      quotedSftpPath(sftpFinal));
        } else {
            after.add(QStringLiteral("RNFR ") + temporaryName);
            after.add(QStringLiteral("RNTO ") + name);
        }
        const CURLcode code = d_->performTrusting([&] {
            // Missing folders are made here, not by libcurl, so that it is known which.
            curl_easy_setopt(d_->curl, CURLOPT_FTP_CREATE_MISSING_DIRS,
                             static_cast<long>(CURLFTP_CREATE_DIR_NONE));
            curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
            curl_easy_setopt(d_->curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(d_->curl, CURLOPT_READFUNCTION, &Source::onRead);
            curl_easy_setopt(d_->curl, CURLOPT_READDATA, &source);
            curl_easy_setopt(d_->curl, CURLOPT_INFILESIZE_LARGE,
                             static_cast<curl_off_t>(source.size));
            curl_easy_setopt(d_->curl, CURLOPT_POSTQUOTE, after.list);
            d_->progress = &progress;
            source.rewind();
        });
        d_->progress = nullptr;
        curl_off_t sent = 0;
        curl_easy_getinfo(d_->curl, CURLINFO_SIZE_UPLOAD_T, &sent);

        // The rename found a file there after all: it goes, and the rename is made again.
        const bool renamed =
            code == CURLE_OK ||
            (code == CURLE_QUOTE_ERROR && d_->isSftp() && !mayExist &&
             d_->runCommands({QStringLiteral("*rm ") + quotedSftpPath(sftpFinal),
                              QStringLiteral("rename ") + quotedSftpPath(sftpTemporary) + u' ' +
                                  quotedSftpPath(sftpFinal)}) == CURLE_OK);
        if (renamed) {
            d_->rememberFolder(directory);
            result.status = TransferResult::Ok;
            result.sentDigest = QString::fromLatin1(source.hash.result().toHex());
            result.sentSize = source.size;
            return result;
        }
        // The folder is not there (FTP cannot change into it, SFTP cannot open the file in
        // it): make it, once, and send again.
        const bool folderMissing =
            d_->isSftp() ? code == CURLE_REMOTE_FILE_NOT_FOUND : code == CURLE_REMOTE_ACCESS_DENIED;
        if (folderMissing && !foldersMade && sent == 0) {
            foldersMade = true;
            result.createdFolders << d_->createFolders(directory);
            continue;
        }
        const QStringList created = result.createdFolders;
        result = d_->failure(code);
        result.createdFolders = created;
        if (result.status == TransferResult::ConnectionFailed ||
            result.status == TransferResult::TooManyConnections)
            result.temporaryLeft = sent > 0 || result.status == TransferResult::ConnectionFailed;
        // A transfer cancelled before its first byte may still have made the file on the server.
        else if ((sent > 0 || result.status == TransferResult::Cancelled) &&
                 result.status != TransferResult::UnknownServer &&
                 result.status != TransferResult::ChangedServer)
            result.temporaryLeft =
                !d_->removeTemporary(directoryUrl, temporaryName, sftpTemporary) && sent > 0;
        return result;
    }
}

TransferResult CurlUploadSession::remove(const QString& remotePath) {
    TransferResult result;
    if (!d_->curl) {
        result.status = TransferResult::ConnectionFailed;
        result.message = d_->loadError;
        return result;
    }
    if (!IsSafeRemotePath(remotePath)) {
        result.message = FormatText(QStringLiteral("'%%' is not a name a file can be removed by."),
                                    {remotePath});
        return result;
    }
    const QString path = d_->commandPath(remotePath);
    const CURLcode code =
        d_->runCommands({d_->isSftp() ? QStringLiteral("rm ") + quotedSftpPath(path)
                                      : QStringLiteral("DELE ") + path});
    if (code == CURLE_OK) {
        result.status = TransferResult::Ok;
        return result;
    }
    result = d_->failure(code);
    if (result.status != TransferResult::Failed)
        return result;
    // Refused: gone already is as good as removed; anything else is told.
    const QString refusal = result.message;
    const QByteArray url = (d_->baseUrl() + u'/' + encodedPath(remotePath)).toUtf8();
    const CURLcode asked = d_->performTrusting([&] {
        curl_easy_setopt(d_->curl, CURLOPT_NOPROGRESS, 1L);
        curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(d_->curl, CURLOPT_NOBODY, 1L);
    });
    if (asked == CURLE_REMOTE_FILE_NOT_FOUND || asked == CURLE_REMOTE_ACCESS_DENIED) {
        result = TransferResult();
        result.status = TransferResult::Ok;
        return result;
    }
    result.message = refusal;
    return result;
}

bool CurlUploadSession::removeFolder(const QString& remoteFolder) {
    if (!d_->curl || !IsSafeRemotePath(remoteFolder))
        return false;
    const QString path = d_->commandPath(remoteFolder);
    return d_->runCommands({d_->isSftp() ? QStringLiteral("rmdir ") + quotedSftpPath(path)
                                         : QStringLiteral("RMD ") + path}) == CURLE_OK;
}

TransferResult CurlUploadSession::list(const QString& remoteFolder, FolderListing& listing) {
    listing = FolderListing();
    TransferResult result;
    if (!d_->curl) {
        result.status = TransferResult::ConnectionFailed;
        result.message = d_->loadError;
        return result;
    }
    if (!remoteFolder.isEmpty() && !IsSafeRemotePath(remoteFolder)) {
        result.message = FormatText(QStringLiteral("'%%' is not a folder name."), {remoteFolder});
        return result;
    }
    const QByteArray url = (d_->baseUrl() + u'/' +
                            (remoteFolder.isEmpty() ? QString() : encodedPath(remoteFolder) + u'/'))
                               .toUtf8();
    auto list = [&](const char* command) {
        d_->received.clear();
        return d_->performTrusting([&] {
            curl_easy_setopt(d_->curl, CURLOPT_NOPROGRESS, 1L);
            curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
            curl_easy_setopt(d_->curl, CURLOPT_WRITEFUNCTION, &Private::onWrite);
            curl_easy_setopt(d_->curl, CURLOPT_WRITEDATA, d_);
            if (command)
                curl_easy_setopt(d_->curl, CURLOPT_CUSTOMREQUEST, command);
        });
    };
    CURLcode code = CURLE_OK;
    if (d_->isSftp()) {
        code = list(nullptr);
        if (code == CURLE_OK)
            listing.files = ParseLongListing(d_->received);
    } else {
        code = list("MLSD");
        if (code == CURLE_OK) {
            listing.files = ParseMlsdListing(d_->received);
        } else if (code != CURLE_REMOTE_ACCESS_DENIED && !isConnectionLevel(code) &&
                   code != CURLE_ABORTED_BY_CALLBACK) {
            // A server without MLSD: its LIST says the same in the long form.
            code = list(nullptr);
            if (code == CURLE_OK)
                listing.files = ParseLongListing(d_->received);
        }
    }
    if (code == CURLE_OK) {
        result.status = TransferResult::Ok;
        return result;
    }
    if (code == (d_->isSftp() ? CURLE_REMOTE_FILE_NOT_FOUND : CURLE_REMOTE_ACCESS_DENIED)) {
        listing.missing = true;
        result.status = TransferResult::Ok;
        return result;
    }
    return d_->failure(code);
}

bool CurlLocation::hasIdentity() const {
    // Plain FTP shows none.
    return location_.scheme != PublishLocation::Ftp;
}

std::unique_ptr<RemoteConnection> CurlLocation::connect(const PublishMemory::TrustedServer& trusted,
                                                        std::function<bool()> cancelled) {
    return std::make_unique<CurlUploadSession>(location_, user_, password_, timeouts_, trusted,
                                               std::move(cancelled));
}

} // namespace vellaro
