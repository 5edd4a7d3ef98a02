/*
 * Keeps two kinds of JSON files under one folder: a single list of trusted servers, and one state
 * file for each publish key. They treat damage differently. A state file that cannot be read
 * counts as empty, which costs only a repeated upload, while an unreadable trust list makes the
 * call fail, so that it is neither taken for an empty list nor overwritten. Both are written
 * through writeObject(), which replaces the whole content, so trustServer() reads the list before
 * it adds to it.
 */
#include "publish_memory.h"

#include "regular_file.h"
#include "safe_file_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace vellaro {

namespace {
// What is remembered of a location; one that cannot be read (damaged, not a file, too large)
// counts as none, which only means sending everything once more.
QJsonObject readObject(const QString& path) {
    const WholeFile file = ReadWholeRegularFile(path, PublishMemory::MaxStateBytes);
    if (!file.read())
        return {};
    // Damaged JSON gives a null document, and object() on that or on an array is empty, so neither
    // needs a check of its own.
    return QJsonDocument::fromJson(file.bytes).object();
}

bool writeObject(const QString& path, const QJsonObject& object, QString* reason) {
    // mkpath() also succeeds when the folder is already there. It is needed on the first write, as
    // nothing else here creates the folder or its "publish-state" subfolder.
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

namespace {
// Reads the trust list. A missing file is an empty list; a file that exists but cannot be read
// or is not a JSON object fails.
bool readTrustList(const QString& path, QJsonObject& list, QString* reason) {
    // Cleared first, so a missing file or a failure leaves no entries from the caller's object
    // behind.
    list = QJsonObject();
    const WholeFile file = ReadWholeRegularFile(path, PublishMemory::MaxTrustListBytes);
    // Only a missing file may pass as empty. If damage did too, trustServer() would write a list
    // holding just the new server over the old one.
    if (file.failure == ReadFailure::Missing)
        return true;
    auto fail = [&](const QString& why) {
        if (reason)
            *reason = QStringLiteral("The list of trusted servers %1 cannot be read (%2); nothing "
                                     "was sent. Repair the file or remove it to be asked again "
                                     "about every server.")
                          .arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    if (!file.read())
        return fail(file.reason);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    // An empty file ends up here as well, since no bytes at all are not valid JSON.
    if (error.error != QJsonParseError::NoError)
        return fail(error.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("not a list of servers"));
    list = document.object();
    return true;
}
} // namespace

// True means only that the list could be read, not that the server is known: for an unknown server
// both fields come back empty. The caller has to look at the fields as well as the result.
bool PublishMemory::trustedServer(const QString& serverKey, TrustedServer& server,
                                  QString* reason) const {
    server = TrustedServer();
    QJsonObject list;
    if (!readTrustList(trustFilePath(), list, reason))
        return false;
    // A missing key gives an undefined value, whose toObject() is empty, so both strings below are
    // empty too.
    const QJsonObject entry = list.value(serverKey).toObject();
    server = {entry.value(QStringLiteral("fingerprint")).toString(),
              entry.value(QStringLiteral("pin")).toString()};
    return true;
}

bool PublishMemory::trustServer(const QString& serverKey, const TrustedServer& server,
                                QString* reason) {
    // A damaged list is never written over: the identities in it would be lost unseen.
    QJsonObject all;
    if (!readTrustList(trustFilePath(), all, reason))
        return false;
    QJsonObject entry;
    entry.insert(QStringLiteral("fingerprint"), server.fingerprint);
    if (!server.pin.isEmpty())
        entry.insert(QStringLiteral("pin"), server.pin);
    // Replaces the server's whole entry and keeps the others. An old pin does not survive when the
    // new identity has none; trustedServer() then reads the pin as empty.
    all.insert(serverKey, entry);
    return writeObject(trustFilePath(), all, reason);
}

// The name is the first 32 of the digest's 64 hex digits. As it is shortened and cannot be turned
// back into the key, setState() stores the full key inside the file and state() compares it.
QString PublishMemory::stateFilePath(const QString& stateKey) const {
    // The key holds a file path and a URL; its digest makes a safe file name.
    const QByteArray name =
        QCryptographicHash::hash(stateKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return folder_ + QStringLiteral("/publish-state/") + QString::fromLatin1(name) +
           QStringLiteral(".json");
}

namespace {
PublishMemory::FileRecord FileRecordFromJson(const QJsonValue& value) {
    PublishMemory::FileRecord record;
    // Version 1 kept the digest alone.
    if (value.isString()) {
        // A file stored as "page.html": "ab12" becomes a record with only the digest set; the next
        // setState() writes it as an object. The two forms are told apart by the value's type, not
        // by the stored version number.
        record.digest = value.toString();
        return record;
    }
    // take() removes each known field from the copy, so more ends up with just the fields this
    // code does not know. FileRecordToJson() starts from them, and they survive being read and
    // written again.
    record.more = value.toObject();
    record.digest = record.more.take(QStringLiteral("digest")).toString();
    const QJsonValue size = record.more.take(QStringLiteral("size"));
    // A missing, non-numeric or negative size leaves the record's initial value in place.
    if (size.isDouble() && size.toDouble() >= 0)
        record.size = static_cast<qint64>(size.toDouble());
    record.serverTime = record.more.take(QStringLiteral("serverTime")).toString();
    return record;
}

// Known fields are inserted over more, so they win if a name occurs in both.
QJsonObject FileRecordToJson(const PublishMemory::FileRecord& record) {
    QJsonObject object = record.more;
    object.insert(QStringLiteral("digest"), record.digest);
    // JSON numbers are doubles here, exact for whole numbers up to 2^53 bytes. A negative size
    // stands for none and is left out.
    if (record.size >= 0)
        object.insert(QStringLiteral("size"), static_cast<double>(record.size));
    if (!record.serverTime.isEmpty())
        object.insert(QStringLiteral("serverTime"), record.serverTime);
    return object;
}

// A missing or non-array value gives an empty list, and items that are not strings are dropped.
QStringList stringsOf(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& item : value.toArray())
        if (item.isString())
            strings << item.toString();
    return strings;
}
} // namespace

PublishMemory::State PublishMemory::state(const QString& stateKey) const {
    const QJsonObject stored = readObject(stateFilePath(stateKey));
    State result;
    // A digest file of another key (a collision of the shortened name) counts as none.
    if (stored.value(QStringLiteral("key")).toString() != stateKey)
        return result;
    const QJsonObject files = stored.value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it)
        result.files.insert(it.key(), FileRecordFromJson(it.value()));
    result.partFiles = stringsOf(stored.value(QStringLiteral("parts")));
    result.folders = stringsOf(stored.value(QStringLiteral("folders")));
    return result;
}

// Replaces everything stored for the key, so state must be complete: a file left out of it is
// forgotten.
bool PublishMemory::setState(const QString& stateKey, const State& state, QString* reason) {
    QJsonObject files;
    for (auto it = state.files.begin(); it != state.files.end(); ++it)
        files.insert(it.key(), FileRecordToJson(it.value()));
    QJsonObject stored;
    stored.insert(QStringLiteral("version"), StateVersion);
    stored.insert(QStringLiteral("key"), stateKey);
    stored.insert(QStringLiteral("files"), files);
    // Empty lists are left out; state() reads a missing one as empty, so nothing is lost.
    if (!state.partFiles.isEmpty())
        stored.insert(QStringLiteral("parts"), QJsonArray::fromStringList(state.partFiles));
    if (!state.folders.isEmpty())
        stored.insert(QStringLiteral("folders"), QJsonArray::fromStringList(state.folders));
    return writeObject(stateFilePath(stateKey), stored, reason);
}

} // namespace vellaro
