#pragma once

#include "publish_memory.h"
#include "publish_request.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vellaro {

// What a publish will do before it connects anywhere: the site's files and the old files to
// remove, and which of them changed since the last publish to the location.
struct PublishPlan {
    // The request's files, then, from firstRemoval on, the files an earlier publish here
    // uploaded that the site no longer has (removal set), in the memory's order.
    QList<PublishFile> files;
    int firstRemoval = 0;
    QStringList oldPaths;
    // The remote paths the site has now.
    QSet<QString> current;
    // Not empty: no old file is removed, and why.
    QString removalsRefused;
    // The files whose digest is the one remembered for their path (never with "all").
    QSet<int> unchanged;

    // A file of the site that can go up (not skipped, not failed, not an old one).
    bool isToSend(int index) const;
    bool isUnchanged(int index) const { return unchanged.contains(index); }
    // The site's files that go up unless the server says otherwise.
    QStringList changedPaths() const;
};

// Only what this program uploaded (the memory's files) is ever listed as old, whatever else the
// server holds, and only for a request that lists every file of the site.
PublishPlan PlanPublish(const PublishRequest& request, const PublishMemory::State& state);

} // namespace vellaro
