#pragma once

#include "publish_memory.h"
#include "remote_location.h"
#include "server_check.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace vellaro {

// What a publish remembers about its location: the state read as it began, changed as files go
// up and are removed, and written back at the end. Without a key (an unsaved compilation, a dry
// run) nothing is written.
class PublishLedger {
public:
    PublishLedger(PublishMemory& memory, QString stateKey, bool remember);

    const PublishMemory::State& state() const { return state_; }
    bool remembers() const { return remember_; }
    // The paths an earlier publish uploaded to this location, as the run began. Read by the
    // connections while the state changes.
    bool uploadedBefore(const QString& remotePath) const { return before_.contains(remotePath); }

    // Written down before anything goes up, so that even a publish that never ends (a crash, a
    // kill) leaves the names of its temporary uploads for the next one to remove.
    void notePlanned(const QStringList& remotePaths);
    // What earlier publishes left under temporary names, to remove first.
    QStringList leftovers() const { return state_.partFiles; }
    void leftoversRemoved();

    void foldersMade(const QStringList& folders);
    void uploaded(const QString& remotePath, const QString& digest, qint64 size);
    void removed(const QString& remotePath);
    // The server holds something else under the name now (or may): not this program's file.
    void forget(const QString& remotePath);
    void temporaryLeft(const QString& remotePath);

    QStringList uploadedPaths() const { return uploadedPaths_; }
    QStringList removedPaths() const { return removedPaths_; }
    // The folders this program made that no remembered file and none of current lies below.
    bool folderHoldsNothingOfOurs(const QString& folder, const QSet<QString>& current) const;
    void folderRemoved(const QString& folder);

    // The server's time of each file that went up, so that a later removal can tell the file
    // from another of the same size put there since. Without it the size alone is compared.
    void learnServerTimes(const ListFolder& list, const std::function<bool()>& cancelled);

    // Writes the state back where anything changed; the reason when it could not be.
    QString save();

private:
    PublishMemory& memory_;
    QString stateKey_;
    bool remember_;
    PublishMemory::State state_;
    QSet<QString> before_;
    bool changed_ = false;
    QStringList inFlight_;
    QStringList uploadedPaths_;
    QStringList removedPaths_;
};

} // namespace vellaro
