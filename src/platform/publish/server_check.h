#pragma once

#include "publish_memory.h"
#include "publish_plan.h"
#include "remote_location.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

namespace vellaro {

// What the server's listing says about the files a publish must check there: unchanged files it
// does not hold as they were sent go up again, and an old file is removed only where it is still
// as it was sent, since someone may have put their own file there since (another compilation
// publishing to the same folder, a person).
struct ServerCheck {
    QSet<int> resend;
    QHash<int, QString> kept; // old files left on the server, and why
    QSet<int> notOurs;        // kept ones the server holds another file under the name of
    QSet<int> gone;           // old files the server no longer has
    QSet<int> confirmedRemovals;
    // The listing could not go on (the server cannot be used, is not trusted, or the publish
    // was cancelled): told on the file stoppedAt, the first of its folder.
    int stoppedAt = -1;
    TransferResult stop;

    bool stopped() const { return stoppedAt >= 0; }
};

// Why an old file was kept: the server's listing shows another size or time than was sent.
QString ChangedOnServerText();

using ListFolder = std::function<TransferResult(const QString& folder, FolderListing& listing)>;

// Lists each folder that holds a file to check once: with verify, the unchanged files to send;
// with checkRemovals, the old files.
ServerCheck CheckServer(const PublishPlan& plan, const PublishMemory::State& state, bool verify,
                        bool checkRemovals, const ListFolder& list);

// The folder a remote path lies in, without a trailing slash; empty for the location's folder.
QString RemoteParentFolder(const QString& remotePath);
QString RemoteFileName(const QString& remotePath);

} // namespace vellaro
