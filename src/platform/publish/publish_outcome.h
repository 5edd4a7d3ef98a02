#pragma once

#include "publish_memory.h"

#include <QMetaType>
#include <QString>

namespace vellaro {

enum class FileOutcome {
    Uploaded,
    Unchanged,
    WouldUpload, // dry run
    Failed,
    NotSent,  // the publish stopped before this file
    Skipped,  // left out on purpose (a hidden file, a link to a folder), never sent
    Removed,  // an old file, removed from the server
    ToRemove, // an old file, listed but left on the server
    Kept,     // an old file left on the server because it is not known to be as it was sent
};

// The word a file's line starts with in the publish window and on the command line.
QString FileOutcomeText(FileOutcome outcome);

struct PublishSummary {
    enum Ending { Completed, Cancelled, Stopped, NeedsTrust, TrustRefused };
    Ending ending = Completed;
    int uploaded = 0;
    int unchanged = 0;
    int wouldUpload = 0;
    int failed = 0;
    int notSent = 0;
    int skipped = 0;
    int removed = 0;
    int toRemove = 0;
    int kept = 0;
    QString message; // why the publish stopped, if it did
    // The identity to ask the user about, for NeedsTrust.
    PublishMemory::TrustedServer presented;

    void count(FileOutcome outcome);
    // Every file is on the server: uploaded now or unchanged since the last publish.
    bool everyFileArrived() const;
    QString line() const;
};

} // namespace vellaro

Q_DECLARE_METATYPE(vellaro::FileOutcome)
Q_DECLARE_METATYPE(vellaro::PublishSummary)
