#pragma once

#include "publish_location.h"
#include "publish_memory.h"
#include "server_listing.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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

    // Whether the connection can be used for further files after this result.
    bool connectionGoesOn() const { return status == Ok || status == Failed; }
};

// The regular files directly in one folder on the server, with their sizes and times.
struct FolderListing {
    bool missing = false; // the folder is not there
    QHash<QString, ListedFile> files;
};

// One connection to a location, kept between files. What a publish asks of any kind of location;
// remote paths are relative to the location's folder, with '/' between folders. Blocking: run it
// off the user interface thread; one connection is used by one thread at a time.
class RemoteConnection {
public:
    virtual ~RemoteConnection() = default;

    // Trust an identity from now on (after the user accepted it).
    virtual void setTrusted(const PublishMemory::TrustedServer& trusted) = 0;

    // sent counts the bytes the server's side has received, as far as the connection tells; the
    // file has arrived only when put() says so.
    using Progress = std::function<void(qint64 sent, qint64 total)>;
    // Sends a file so that it appears under its name only when complete: a broken transfer never
    // leaves a partial file there. Missing folders are made on the way and reported in the
    // result. mayExist false: this program never put the file there, so the location may skip
    // what it does to replace an older one.
    virtual TransferResult put(const QString& localPath, const QString& remotePath,
                               const Progress& progress, bool mayExist) = 0;
    // Removes what earlier puts to these remote paths left unfinished, where there is any. True
    // when every one is gone (a missing one counts as gone).
    virtual bool removeLeftovers(const QStringList& remotePaths) = 0;
    // Lists a folder (empty for the location's folder itself).
    virtual TransferResult list(const QString& remoteFolder, FolderListing& listing) = 0;
    // Removes a file. Ok also when the file is no longer there.
    virtual TransferResult remove(const QString& remotePath) = 0;
    // Removes a folder, which happens only when it is empty. True when it went.
    virtual bool removeFolder(const QString& remoteFolder) = 0;
};

// A kind of location: what opens connections to one location. Each kind (FTP, FTPS and SFTP
// over libcurl, and any other) gives its own; the publish drives them all alike.
class RemoteLocation {
public:
    virtual ~RemoteLocation() = default;

    // Whether the location shows an identity (a certificate, a host key) that is checked against
    // what the user trusted.
    virtual bool hasIdentity() const = 0;
    // A new connection, made when first used. cancelled is asked during long waits.
    virtual std::unique_ptr<RemoteConnection> connect(const PublishMemory::TrustedServer& trusted,
                                                      std::function<bool()> cancelled) = 0;
};

} // namespace vellaro
