#pragma once

#include "remote_location.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vellaro {

// Uploads files to an ftp://, ftps:// or sftp:// location with libcurl over one connection that
// is kept between files. Each file goes up under a temporary name and is renamed when complete,
// so a broken transfer never leaves a partial file under the real name. Only regular files are
// sent, read in pieces. A missing remote folder is created by the session itself, one level at a
// time, so that it knows which folders it made.
class CurlUploadSession : public RemoteConnection {
public:
    CurlUploadSession(const PublishLocation& location, const QString& user, const QString& password,
                      const TransferTimeouts& timeouts, const PublishMemory::TrustedServer& trusted,
                      std::function<bool()> cancelled);
    ~CurlUploadSession() override;
    CurlUploadSession(const CurlUploadSession&) = delete;
    CurlUploadSession& operator=(const CurlUploadSession&) = delete;

    void setTrusted(const PublishMemory::TrustedServer& trusted) override;
    // sent does not count bytes still queued in this machine. mayExist false: over SFTP the
    // rename is tried before an old file is removed, a round trip less.
    TransferResult put(const QString& localPath, const QString& remotePath,
                       const Progress& progress, bool mayExist) override;
    // The temporary names of earlier uploads.
    bool removeLeftovers(const QStringList& remotePaths) override;
    // Sizes and times come from MLSD where the FTP server has it, else from the LIST or SFTP
    // long listing.
    TransferResult list(const QString& remoteFolder, FolderListing& listing) override;
    TransferResult remove(const QString& remotePath) override;
    bool removeFolder(const QString& remoteFolder) override;

    // The name a file is uploaded under before it is complete.
    static QString temporaryPath(const QString& remotePath);

    struct Private;

private:
    Private* d_;
};

// The locations libcurl serves: ftp://, ftps:// and sftp://.
class CurlLocation : public RemoteLocation {
public:
    CurlLocation(const PublishLocation& location, const QString& user, const QString& password,
                 const TransferTimeouts& timeouts)
        : location_(location), user_(user), password_(password), timeouts_(timeouts) {}

    bool hasIdentity() const override;
    std::unique_ptr<RemoteConnection> connect(const PublishMemory::TrustedServer& trusted,
                                              std::function<bool()> cancelled) override;

private:
    PublishLocation location_;
    QString user_;
    QString password_;
    TransferTimeouts timeouts_;
};

} // namespace vellaro
