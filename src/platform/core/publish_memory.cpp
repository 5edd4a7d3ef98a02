#include "publish_memory.h"

#include "safe_file_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace vellaro {

namespace {
QJsonObject readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeObject(const QString& path, const QJsonObject& object, QString* reason) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (reason)
            *reason = QStringLiteral("Cannot create the folder %1.")
                          .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return false;
    }
    // The trust list and the digests are the user's own business: owner-only, like the settings.
    WriteOptions options;
    options.newFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QString why;
    if (!WriteFileSafely(path, QJsonDocument(object).toJson(), &why, options)) {
        if (reason)
            *reason =
                QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    return true;
}
} // namespace

PublishMemory::PublishMemory(const QString& folder)
    : folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : folder) {}

QString PublishMemory::trustFilePath() const {
    return folder_ + QStringLiteral("/trusted-servers.json");
}

PublishMemory::TrustedServer PublishMemory::trustedServer(const QString& serverKey) const {
    const QJsonObject entry = readObject(trustFilePath()).value(serverKey).toObject();
    return {entry.value(QStringLiteral("fingerprint")).toString(),
            entry.value(QStringLiteral("pin")).toString()};
}

bool PublishMemory::trustServer(const QString& serverKey, const TrustedServer& server,
                                QString* reason) {
    QJsonObject all = readObject(trustFilePath());
    QJsonObject entry;
    entry.insert(QStringLiteral("fingerprint"), server.fingerprint);
    if (!server.pin.isEmpty())
        entry.insert(QStringLiteral("pin"), server.pin);
    all.insert(serverKey, entry);
    return writeObject(trustFilePath(), all, reason);
}

QString PublishMemory::stateFilePath(const QString& stateKey) const {
    // The key holds a file path and a URL; its digest makes a safe file name.
    const QByteArray name =
        QCryptographicHash::hash(stateKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return folder_ + QStringLiteral("/publish-state/") + QString::fromLatin1(name) +
           QStringLiteral(".json");
}

PublishMemory::Digests PublishMemory::digests(const QString& stateKey) const {
    const QJsonObject state = readObject(stateFilePath(stateKey));
    Digests result;
    // A digest file of another key (a collision of the shortened name) counts as none.
    if (state.value(QStringLiteral("key")).toString() != stateKey)
        return result;
    const QJsonObject files = state.value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        result.insert(it.key(), it.value().toString());
    return result;
}

bool PublishMemory::setDigests(const QString& stateKey, const Digests& digests, QString* reason) {
    QJsonObject files;
    for (auto it = digests.begin(); it != digests.end(); ++it)
        files.insert(it.key(), it.value());
    QJsonObject state;
    state.insert(QStringLiteral("key"), stateKey);
    state.insert(QStringLiteral("files"), files);
    return writeObject(stateFilePath(stateKey), state, reason);
}

} // namespace vellaro
