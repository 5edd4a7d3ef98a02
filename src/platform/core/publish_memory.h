#pragma once

#include <QHash>
#include <QString>

namespace vellaro {

// What the program remembers about publishing, in its data folder and never in a compilation
// file: the servers the user trusted and, per location, the digest of each file last uploaded.
// An empty folder means QStandardPaths::AppDataLocation.
class PublishMemory {
public:
    explicit PublishMemory(const QString& folder = QString());

    QString folder() const { return folder_; }

    // A server identity the user accepted: the fingerprint shown to them and, for a TLS server,
    // the public-key pin the transfer checks before it sends the login.
    struct TrustedServer {
        QString fingerprint;
        QString pin;
    };
    TrustedServer trustedServer(const QString& serverKey) const;
    bool trustServer(const QString& serverKey, const TrustedServer& server, QString* reason);
    QString trustFilePath() const;

    // Remote path -> digest of the file last uploaded there, for one location.
    using Digests = QHash<QString, QString>;
    Digests digests(const QString& stateKey) const;
    bool setDigests(const QString& stateKey, const Digests& digests, QString* reason);

private:
    QString stateFilePath(const QString& stateKey) const;

    QString folder_;
};

} // namespace vellaro
