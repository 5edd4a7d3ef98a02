#pragma once

#include "publish_location.h"
#include "publish_memory.h"
#include "server_listing.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace vellaro {

// How long a transfer waits: for the connection (TCP, TLS or SSH, and the login) and for any
// progress once connected.
struct TransferTimeouts {
    int connectMs = 20000;
    int stallSeconds = 60;
};

struct TransferResult {
    enum Status {
        Ok,
        Failed,           // this file did not arrive; the next one may
        ConnectionFailed, // the server cannot be used now; no further file will arrive
        Cancelled,
        UnknownServer, // the server's identity is neither verified nor trusted
        ChangedServer, // the server shows another identity than the one trusted
        // The server refused this connection because it allows no more of them ("421 Too many
        // connections"); the connections already open go on.
        TooManyConnections,
    };
    Status status = Failed;
    QString message;
    // The identity the server showed, for UnknownServer and ChangedServer.
    PublishMemory::TrustedServer presented;
    // For Ok: the SHA-256 digest, in hex, of the bytes that went up, computed while they were
    // read for sending; a file changed in the meantime is known by what the server holds.
    QString sentDigest;
    qint64 sentSize = 0;
    // Not Ok: the file's temporary upload may still be on the server (it could not be removed,
    // or the connection went before it could be).
    bool temporaryLeft = false;
    // Folders (relative to the location's folder) that this call created on the server.
    QStringList createdFolders;
};

// The regular files directly in one folder on the server, with their sizes and times.
struct FolderListing {
    bool missing = false; // the folder is not there
    QHash<QString, ListedFile> files;
};

// Uploads files to one location with libcurl over one connection that is kept between files.
// Each file goes up under a temporary name and is renamed when complete, so a broken transfer
// never leaves a partial file under the real name. Only regular files are sent, read in pieces.
// A missing remote folder is created by the session itself, one level at a time, so that it
// knows which folders it made. Blocking: run it off the user
// interface thread.
class CurlUploadSession {
public:
    CurlUploadSession(const PublishLocation& location, const QString& user, const QString& password,
                      const TransferTimeouts& timeouts, const PublishMemory::TrustedServer& trusted,
                      std::function<bool()> cancelled);
    ~CurlUploadSession();
    CurlUploadSession(const CurlUploadSession&) = delete;
    CurlUploadSession& operator=(const CurlUploadSession&) = delete;

    // Trust an identity from now on (after the user accepted it).
    void setTrusted(const PublishMemory::TrustedServer& trusted);

    // sent counts the bytes the server's side has received, as far as the connection tells
    // (bytes still queued in this machine are not counted); the file has arrived only when
    // upload() says so.
    using Progress = std::function<void(qint64 sent, qint64 total)>;
    // remotePath is relative to the location's folder, with '/' between folders.
    // mayExist false: the file is not expected on the server (this program never uploaded
    // it), so over SFTP the rename is tried before an old file is removed, a round trip less.
    TransferResult upload(const QString& localPath, const QString& remotePath,
                          const Progress& progress, bool mayExist = true);

    // Removes what earlier uploads to these remote paths left under their temporary names,
    // where there is any. True when the server took every removal (a missing file counts as
    // removed).
    bool removeTemporaries(const QStringList& remotePaths);

    // Removes a file this program uploaded. Ok also when the file is no longer there.
    TransferResult removeFile(const QString& remotePath);
    // Removes a folder, which the server does only when it is empty. True when it went.
    bool removeFolder(const QString& remoteFolder);
    // Lists a folder (relative to the location's folder, empty for the folder itself). Sizes
    // and times come from MLSD where the FTP server has it, else from the LIST or SFTP long
    // listing.
    TransferResult listFolder(const QString& remoteFolder, FolderListing& listing);

    // The name a file is uploaded under before it is complete.
    static QString temporaryPath(const QString& remotePath);

    struct Private;

private:
    Private* d_;
};

// A remote path a publish may use: relative, no "." or ".." part, no line break.
bool IsSafeRemotePath(const QString& remotePath);

} // namespace vellaro
