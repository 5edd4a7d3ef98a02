/*
 * Holds the state of a pretend server in one MemoryServer and lets connections put, list and
 * remove against it, with refusals a test can switch on. MemoryLocation hands out a
 * MemoryConnection for each connect(), and all of them work on the same MemoryServer by reference,
 * so that object has to outlive them. An operation first passes login(), which takes a connection
 * slot and checks the identity, and then locks the server's mutex for its own work. Since login()
 * locks the same non-recursive mutex, it must be called before the operation takes the lock.
 */
#pragma once

// A location kept in memory, for the publish phases: a server whose files, folders and refusals
// a test sets and reads back. Safe to use from the threads of parallel transfers.

#include "remote_location.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace vellaro::test {

struct MemoryServer {
    struct File {
        QByteArray bytes;
        QString time;
    };
    // Mutable so that logged(), which is const, can lock it.
    mutable std::mutex mutex;
    QMap<QString, File> files;  // remote path -> file
    QSet<QString> folders;      // every folder there, "" being the location's folder
    QStringList leftovers;      // unfinished puts, by remote path
    QStringList log;            // "put a/b", "remove x", "rmdir a", "list a", in order
    int maxConnections = 64;    // more at once are refused as too many
    int open = 0;               // connections open now
    int opened = 0;             // connections ever opened
    int mostOpen = 0;           // the most open at once
    QString fingerprint;        // not empty: the identity shown, unknown until trusted
    QSet<QString> failingPaths; // puts that fail (the connection goes on)
    QSet<QString> unlistable;   // folders whose listing fails
    QString time = QStringLiteral("20260101120000");

    // The location's own folder exists from the start, so listing "" on an empty server does not
    // report it as missing.
    MemoryServer() { folders.insert(QString()); }

    // Sets up a file as if it were already there: no connection is needed and nothing is logged.
    // An empty at gives the file the server's current time value.
    void place(const QString& path, const QByteArray& bytes, const QString& at = QString()) {
        const std::lock_guard lock(mutex);
        files.insert(path, {bytes, at.isEmpty() ? time : at});
        // Adds each parent folder of the path: "a/b/c.txt" adds "a" and then "a/b". A name without
        // a slash adds none, because indexOf returns -1 and the loop ends at once.
        for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
            folders.insert(path.left(slash));
    }
    // Returns a copy made under the lock, so a test can look at it while transfers go on
    // appending.
    QStringList logged() const {
        const std::lock_guard lock(mutex);
        return log;
    }
};

class MemoryConnection : public RemoteConnection {
public:
    MemoryConnection(MemoryServer& server, PublishMemory::TrustedServer trusted)
        : server_(server), trusted_(std::move(trusted)) {}
    // Gives the slot back only if login() took one; a connection that was refused or never used
    // must not lower the count.
    ~MemoryConnection() override {
        const std::lock_guard lock(server_.mutex);
        if (counted_)
            --server_.open;
    }

    void setTrusted(const PublishMemory::TrustedServer& trusted) override { trusted_ = trusted; }

    TransferResult put(const QString& localPath, const QString& remotePath,
                       const Progress& progress, bool) override {
        TransferResult result;
        if (!login(result))
            return result;
        // The local file is read and progress is called before the lock is taken, so a progress
        // callback may itself use the server without a deadlock. A file that cannot be read leaves
        // no log entry.
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly)) {
            result.message = QStringLiteral("cannot read ") + localPath;
            return result;
        }
        const QByteArray bytes = file.readAll();
        // Progress comes once, with the full size, and also for a put that is refused below.
        if (progress)
            progress(bytes.size(), bytes.size());
        const std::lock_guard lock(server_.mutex);
        // Logged before the refusal check, so failed attempts show up in the log as well.
        server_.log << QStringLiteral("put ") + remotePath;
        if (server_.failingPaths.contains(remotePath)) {
            result.message = QStringLiteral("refused");
            return result;
        }
        QString folder;
        // Walks the folder parts only: "a/b/c.txt" has two slashes, so mid(0, 2) keeps "a" and
        // "b", and folder becomes "a", then "a/b". Folders that were not there are reported parent
        // first.
        for (const QString& part : remotePath.split(u'/').mid(0, remotePath.count(u'/'))) {
            folder = folder.isEmpty() ? part : folder + u'/' + part;
            if (!server_.folders.contains(folder)) {
                server_.folders.insert(folder);
                result.createdFolders << folder;
            }
        }
        server_.files.insert(remotePath, {bytes, server_.time});
        result.status = TransferResult::Ok;
        result.sentSize = bytes.size();
        return result;
    }

    bool removeLeftovers(const QStringList& remotePaths) override {
        TransferResult result;
        if (!login(result))
            return false;
        const std::lock_guard lock(server_.mutex);
        // removeAll drops repeated entries too, and a path that is not among the leftovers is
        // ignored; the result is true either way.
        for (const QString& path : remotePaths)
            server_.leftovers.removeAll(path);
        return true;
    }

    TransferResult list(const QString& remoteFolder, FolderListing& listing) override {
        TransferResult result;
        if (!login(result))
            return result;
        const std::lock_guard lock(server_.mutex);
        server_.log << QStringLiteral("list ") + remoteFolder;
        if (server_.unlistable.contains(remoteFolder)) {
            result.message = QStringLiteral("no listing");
            return result;
        }
        // A folder that does not exist is no failure: the status is still Ok, and missing tells it
        // apart from an empty folder.
        listing.missing = !server_.folders.contains(remoteFolder);
        const QString prefix = remoteFolder.isEmpty() ? QString() : remoteFolder + u'/';
        for (auto it = server_.files.cbegin(); it != server_.files.cend(); ++it) {
            // Keeps direct children only. For folder "a", "a/x.txt" leaves "x.txt" and is listed,
            // while "a/b/y.txt" leaves "b/y.txt" and is skipped for its slash.
            const QString rest = it.key().mid(prefix.size());
            if (it.key().startsWith(prefix) && !rest.contains(u'/'))
                listing.files.insert(rest, {it->bytes.size(), it->time});
        }
        result.status = TransferResult::Ok;
        return result;
    }

    TransferResult remove(const QString& remotePath) override {
        TransferResult result;
        if (!login(result))
            return result;
        const std::lock_guard lock(server_.mutex);
        server_.log << QStringLiteral("remove ") + remotePath;
        // Removing a file that is not there also ends with Ok.
        server_.files.remove(remotePath);
        result.status = TransferResult::Ok;
        return result;
    }

    bool removeFolder(const QString& remoteFolder) override {
        TransferResult result;
        if (!login(result))
            return false;
        const std::lock_guard lock(server_.mutex);
        // The slash keeps siblings apart: a file "ab/x" does not stop the removal of "a".
        const QString prefix = remoteFolder + u'/';
        for (auto it = server_.files.cbegin(); it != server_.files.cend(); ++it)
            if (it.key().startsWith(prefix))
                return false;
        // Subfolders block the removal even when they are empty, so nested folders have to be
        // removed deepest first. A blocked removal is not logged.
        for (const QString& folder : std::as_const(server_.folders))
            if (folder.startsWith(prefix))
                return false;
        server_.log << QStringLiteral("rmdir ") + remoteFolder;
        return server_.folders.remove(remoteFolder);
    }

private:
    // Connects on first use, as a real connection does.
    bool login(TransferResult& result) {
        const std::lock_guard lock(server_.mutex);
        // The slot is taken once and kept until the connection is destroyed. With maxConnections 2
        // and two open, a third gets TooManyConnections; counted_ stays false, so its next
        // operation tries again.
        if (!counted_) {
            if (server_.open >= server_.maxConnections) {
                result.status = TransferResult::TooManyConnections;
                result.message = QStringLiteral("421 Too many connections");
                return false;
            }
            counted_ = true;
            ++server_.opened;
            server_.mostOpen = std::max(server_.mostOpen, ++server_.open);
        }
        // Checked on each operation, after the slot is taken, so an untrusted connection counts as
        // open. The caller can pass the presented fingerprint to setTrusted() and repeat the
        // operation on the same connection.
        if (!server_.fingerprint.isEmpty() && trusted_.fingerprint != server_.fingerprint) {
            result.status = trusted_.fingerprint.isEmpty() ? TransferResult::UnknownServer
                                                           : TransferResult::ChangedServer;
            result.presented.fingerprint = server_.fingerprint;
            result.message = QStringLiteral("The server is not known.");
            return false;
        }
        return true;
    }

    MemoryServer& server_;
    PublishMemory::TrustedServer trusted_;
    bool counted_ = false;
};

class MemoryLocation : public RemoteLocation {
public:
    explicit MemoryLocation(MemoryServer& server) : server_(server) {}
    bool hasIdentity() const override { return !server_.fingerprint.isEmpty(); }
    // Never refuses by itself; the connection limit and the identity come into play at the first
    // operation. The callback is ignored.
    std::unique_ptr<RemoteConnection> connect(const PublishMemory::TrustedServer& trusted,
                                              std::function<bool()>) override {
        return std::make_unique<MemoryConnection>(server_, trusted);
    }

private:
    MemoryServer& server_;
};

} // namespace vellaro::test
