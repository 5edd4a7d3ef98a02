#pragma once

#include <QJsonObject>
#include <QMap>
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

    // What the program knows of one file it uploaded to a location. A field this version does
    // not know (written by a newer one) is kept in more and written back unchanged; a new field
    // is a member here, read in FileRecordFromJson and written in FileRecordToJson.
    struct FileRecord {
        QString digest;   // decides whether the file changed since it went up
        qint64 size = -1; // bytes sent; -1: not known (remembered by an older version)
        // When the file last changed as the server listed it just after it went up
        // (ListedFile::changed); empty: not known.
        QString serverTime;
        QJsonObject more; // fields of a newer version, kept as they were
    };
    // Remote path -> the file last uploaded there, for one location. Only files this program
    // uploaded are listed, so only these are ever removed from the server.
    using Files = QMap<QString, FileRecord>;
    struct State {
        Files files;
        // Remote paths whose temporary upload may still lie on the server under its temporary
        // name, because the publish that sent it stopped before it was renamed or removed.
        QStringList partFiles;
        // Folders (relative to the location's folder) that this program created on the server;
        // only these are removed when a removal leaves them empty.
        QStringList folders;
    };
    State state(const QString& stateKey) const;
    bool setState(const QString& stateKey, const State& state, QString* reason);

    // The most a trust list or a location's file may hold; no real one comes near.
    static constexpr qint64 MaxTrustListBytes = qint64(4) << 20;
    static constexpr qint64 MaxStateBytes = qint64(64) << 20;

    // The version of the per-location file this program writes.
    static constexpr int StateVersion = 3;

private:
    QString stateFilePath(const QString& stateKey) const;

    QString folder_;
};

} // namespace vellaro
