#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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
    // False, with the reason, when the trust list exists but cannot be read: a damaged list
    // must not make a changed server look merely unknown. No list, or no entry, is an empty
    // identity.
    bool trustedServer(const QString& serverKey, TrustedServer& server, QString* reason) const;
    bool trustServer(const QString& serverKey, const TrustedServer& server, QString* reason);
    QString trustFilePath() const;

    // Remote path -> digest of the file last uploaded there, for one location.
    using Digests = QHash<QString, QString>;
    struct State {
        Digests digests;
        // Remote paths whose temporary upload may still lie on the server under its temporary
        // name, because the publish that sent it stopped before it was renamed or removed.
        QStringList partFiles;
    };
    State state(const QString& stateKey) const;
    bool setState(const QString& stateKey, const State& state, QString* reason);
    Digests digests(const QString& stateKey) const { return state(stateKey).digests; }

private:
    QString stateFilePath(const QString& stateKey) const;

    QString folder_;
};

} // namespace vellaro
