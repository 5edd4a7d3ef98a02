/*
 * Keeps the record of what a publish has on the server. The constructor loads the stored state
 * into state_, the methods change it as uploads and removals happen, and save() writes it back at
 * the end. notePlanned() is the exception: it writes to memory at once, so that temporary files
 * can still be found if the run never reaches save().
 */
#include "publish_ledger.h"

#include "text_helpers.h"

#include <QMap>
#include <algorithm>

namespace vellaro {

// Without a key nothing is loaded or saved. With a key but remember false, the earlier state is
// still loaded for comparison, and nothing is written.
PublishLedger::PublishLedger(PublishMemory& memory, QString stateKey, bool remember)
    : memory_(memory), stateKey_(std::move(stateKey)), remember_(remember && !stateKey_.isEmpty()) {
    if (!stateKey_.isEmpty())
        state_ = memory_.state(stateKey_);
    for (auto it = state_.files.keyBegin(); it != state_.files.keyEnd(); ++it)
        before_.insert(*it);
}

void PublishLedger::notePlanned(const QStringList& remotePaths) {
    if (!remember_)
        return;
    QStringList planned = state_.partFiles;
    for (const QString& path : remotePaths)
        if (!planned.contains(path))
            planned << path;
    if (planned == state_.partFiles)
        return;
    // The plan goes into a copy, and state_ keeps its own list. A later save() therefore replaces
    // the planned names with just the leftovers in state_ and those reported by temporaryLeft().
    PublishMemory::State planning = state_;
    planning.partFiles = planned;
    memory_.setState(stateKey_, planning, nullptr);
    changed_ = true;
}

void PublishLedger::leftoversRemoved() {
    state_.partFiles.clear();
}

void PublishLedger::foldersMade(const QStringList& folders) {
    for (const QString& folder : folders)
        if (!state_.folders.contains(folder)) {
            state_.folders << folder;
            changed_ = true;
        }
}

void PublishLedger::uploaded(const QString& remotePath, const QString& digest, qint64 size) {
    // A path not yet recorded starts from an empty record; a known one keeps the fields not set
    // here.
    PublishMemory::FileRecord record = state_.files.value(remotePath);
    record.digest = digest;
    record.size = size;
    // Learnt from the server once the uploads are done.
    record.serverTime.clear();
    state_.files.insert(remotePath, record);
    uploadedPaths_ << remotePath;
    changed_ = true;
}

void PublishLedger::removed(const QString& remotePath) {
    state_.files.remove(remotePath);
    removedPaths_ << remotePath;
    changed_ = true;
}

void PublishLedger::forget(const QString& remotePath) {
    // Unlike removed(), this leaves removedPaths_ alone, so a forgotten file does not make its
    // folder a candidate for removal.
    changed_ |= state_.files.remove(remotePath) > 0;
}

void PublishLedger::temporaryLeft(const QString& remotePath) {
    inFlight_ << remotePath;
}

bool PublishLedger::folderHoldsNothingOfOurs(const QString& folder,
                                             const QSet<QString>& current) const {
    // The slash keeps neighbours apart: for "news", the path "news/a.html" counts and
    // "newsletter.html" does not.
    const QString prefix = folder + u'/';
    const auto below = [&prefix](const QString& path) { return path.startsWith(prefix); };
    const QStringList kept = state_.files.keys();
    return std::none_of(kept.cbegin(), kept.cend(), below) &&
           std::none_of(current.cbegin(), current.cend(), below);
}

void PublishLedger::folderRemoved(const QString& folder) {
    state_.folders.removeAll(folder);
    // Listed among the removed paths so that the parent folder is considered in its turn.
    removedPaths_ << folder;
    changed_ = true;
}

void PublishLedger::learnServerTimes(const ListFolder& list,
                                     const std::function<bool()>& cancelled) {
    // Grouped so that each folder is listed once, however many files went into it: three uploads
    // to "img" cost one listing.
    QMap<QString, QStringList> byFolder;
    for (const QString& path : std::as_const(uploadedPaths_))
        byFolder[RemoteParentFolder(path)] << path;
    for (auto it = byFolder.cbegin(); it != byFolder.cend() && !cancelled(); ++it) {
        FolderListing listing;
        // A folder that cannot be listed is passed over, and its files keep the empty time
        // uploaded() gave them.
        if (list(it.key(), listing).status != TransferResult::Ok)
            continue;
        for (const QString& path : it.value()) {
            const ListedFile listed = listing.files.value(RemoteFileName(path));
            const auto record = state_.files.find(path);
            // The time is taken only when the listed size equals the size sent, so a file of
            // another length under that name does not lend its time to the record.
            if (record != state_.files.end() && listed.size == record->size)
                record->serverTime = listed.changed;
        }
    }
}

// Returns an empty string when there was nothing to write or the write succeeded, otherwise a
// message for the user.
QString PublishLedger::save() {
    if (!remember_ || !changed_)
        return QString();
    for (const QString& path : std::as_const(inFlight_))
        if (!state_.partFiles.contains(path))
            state_.partFiles << path;
    QString reason;
    if (memory_.setState(stateKey_, state_, &reason))
        return QString();
    return FormatText(QStringLiteral("The files arrived, but what was sent could not be "
                                     "remembered: %%"),
                      {reason});
}

} // namespace vellaro
