#include "site_publisher.h"

#include "server_fingerprint.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vellaro {

bool PublishSummary::everyFileArrived() const {
    return ending == Completed && failed == 0 && notSent == 0 && wouldUpload == 0;
}

QString PublishSummary::line() const {
    QStringList parts;
    if (wouldUpload > 0)
        parts << FormatText(QStringLiteral("%% to upload"), {wouldUpload});
    parts << FormatText(QStringLiteral("%% uploaded"), {uploaded});
    parts << FormatText(QStringLiteral("%% unchanged"), {unchanged});
    parts << FormatText(QStringLiteral("%% failed"), {failed});
    if (skipped > 0)
        parts << FormatText(QStringLiteral("%% skipped"), {skipped});
    if (removed > 0)
        parts << FormatText(QStringLiteral("%% removed"), {removed});
    if (toRemove > 0)
        parts << FormatText(QStringLiteral("%% to remove"), {toRemove});
    if (kept > 0)
        parts << FormatText(QStringLiteral("%% kept"), {kept});
    if (notSent > 0)
        parts << FormatText(QStringLiteral("%% not sent"), {notSent});
    QString text = parts.join(QStringLiteral(", ")) + u'.';
    switch (ending) {
    case Cancelled:
        text = QStringLiteral("Cancelled: ") + text;
        break;
    case Stopped:
    case NeedsTrust:
    case TrustRefused:
        text = QStringLiteral("Stopped: ") + text;
        break;
    default:
        break;
    }
    return text;
}

SitePublisher::SitePublisher(PublishRequest request, PublishMemory memory, QObject* parent)
    : QObject(parent), request_(std::move(request)), memory_(std::move(memory)) {
    qRegisterMetaType<vellaro::FileOutcome>();
    qRegisterMetaType<vellaro::PublishSummary>();
}

QString SitePublisher::outcomeText(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::Uploaded:
        return QStringLiteral("uploaded");
    case FileOutcome::Unchanged:
        return QStringLiteral("unchanged");
    case FileOutcome::WouldUpload:
        return QStringLiteral("to upload");
    case FileOutcome::Failed:
        return QStringLiteral("failed");
    case FileOutcome::NotSent:
        return QStringLiteral("not sent");
    case FileOutcome::Skipped:
        return QStringLiteral("skipped");
    case FileOutcome::Removed:
        return QStringLiteral("removed");
    case FileOutcome::ToRemove:
        return QStringLiteral("to remove");
    case FileOutcome::Kept:
        return QStringLiteral("kept");
    }
    return QString();
}

void SitePublisher::finish(int index, FileOutcome outcome, const QString& reason) {
    switch (outcome) {
    case FileOutcome::Uploaded:
        ++summary_.uploaded;
        break;
    case FileOutcome::Unchanged:
        ++summary_.unchanged;
        break;
    case FileOutcome::WouldUpload:
        ++summary_.wouldUpload;
        break;
    case FileOutcome::Failed:
        ++summary_.failed;
        break;
    case FileOutcome::NotSent:
        ++summary_.notSent;
        break;
    case FileOutcome::Skipped:
        ++summary_.skipped;
        break;
    case FileOutcome::Removed:
        ++summary_.removed;
        break;
    case FileOutcome::ToRemove:
        ++summary_.toRemove;
        break;
    case FileOutcome::Kept:
        ++summary_.kept;
        break;
    }
    emit fileFinished(index, outcome, reason);
}

void SitePublisher::stopRemaining(int from, const QString& reason) {
    for (int i = from; i < request_.files.size(); ++i) {
        const PublishFile& file = request_.files.at(i);
        if (!file.skipped.isEmpty())
            finish(i, FileOutcome::Skipped, file.skipped);
        else if (file.removal && !request_.removeOld)
            finish(i, FileOutcome::ToRemove, QString());
        else if (!file.failure.isEmpty())
            finish(i, FileOutcome::Failed, file.failure);
        else
            finish(i, FileOutcome::NotSent, reason);
    }
}

void SitePublisher::stopAll(PublishSummary::Ending ending, const QString& message) {
    summary_.ending = ending;
    summary_.message = message;
    stopRemaining(0, StoppedBeforeText());
    emit finished(summary_);
}

QString SitePublisher::StoppedBeforeText() {
    return QStringLiteral("The publish stopped before this file.");
}

QString SitePublisher::ChangedOnServerText() {
    return QStringLiteral("Changed on the server since it was sent.");
}

namespace {

// What a connection reports back about one file.
struct Done {
    int index = 0;
    TransferResult result;
    bool connected = false; // the connection had worked before this file
};

QString folderOf(const QString& remotePath) {
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : remotePath.left(slash);
}

bool isBelow(const QString& path, const QString& folder) {
    return path.startsWith(folder + u'/');
}

QString nameOf(const QString& remotePath) {
    return remotePath.mid(remotePath.lastIndexOf(u'/') + 1);
}

// Whether the server still holds a file as it was sent; the time only where both the memory and
// the listing have it.
bool holdsAsSent(const ListedFile& listed, qint64 sentSize, const QString& sentTime) {
    return listed.size == sentSize && SameListedTime(sentTime, listed.changed);
}

} // namespace

void SitePublisher::run() {
    summary_ = PublishSummary();
    // Refused before anything is built into a command or a connection is made.
    if (const QString problem = CredentialProblem(request_.user, request_.password);
        !problem.isEmpty()) {
        stopAll(PublishSummary::Stopped, problem);
        return;
    }
    const bool remember = !request_.stateKey.isEmpty() && !request_.dryRun;
    PublishMemory::State state;
    if (!request_.stateKey.isEmpty())
        state = memory_.state(request_.stateKey);

    // Files an earlier publish here uploaded that the site no longer has. Only what this
    // program uploaded is ever listed, whatever else the server holds.
    QSet<QString> current;
    for (const PublishFile& file : std::as_const(request_.files))
        current.insert(file.remotePath);
    QStringList old;
    if (request_.wholeSite)
        for (auto it = state.files.keyBegin(); it != state.files.keyEnd(); ++it)
            if (!current.contains(*it) && IsSafeRemotePath(*it))
                old << *it;
    // A site that could not be built completely (a folder that cannot be read, a page without
    // its upload name) may lack files it still has: nothing is removed then.
    QString keptBecause;
    for (const PublishFile& file : std::as_const(request_.files))
        if (!file.failure.isEmpty())
            keptBecause = QStringLiteral("Not removed: the site could not be built completely.");
    const int firstRemoval = static_cast<int>(request_.files.size());
    for (const QString& path : std::as_const(old)) {
        PublishFile file;
        file.remotePath = path;
        file.removal = true;
        request_.files << file;
    }
    if (!old.isEmpty())
        emit removalsFound(firstRemoval, old);
    const QList<PublishFile>& files = request_.files;
    // Read by the connections while the memory changes: a copy of what was uploaded before.
    uploadedBefore_.clear();
    for (auto it = state.files.keyBegin(); it != state.files.keyEnd(); ++it)
        uploadedBefore_.insert(*it);

    const QString serverKey = request_.location.serverKey();
    PublishMemory::TrustedServer trusted;
    // Plain FTP has no identity to check, so a damaged list does not concern it.
    if (QString why; !request_.dryRun && request_.location.scheme != PublishLocation::Ftp &&
                     !memory_.trustedServer(serverKey, trusted, &why)) {
        stopAll(PublishSummary::Stopped, why);
        return;
    }

    std::vector<std::unique_ptr<CurlUploadSession>> sessions;
    auto newSession = [&] {
        sessions.push_back(std::make_unique<CurlUploadSession>(
            request_.location, request_.user, request_.password, request_.timeouts, trusted,
            [this] { return cancelled_.load(); }));
        return sessions.back().get();
    };
    // The first connection: it learns whether the server can be used and trusted before any
    // other is opened.
    CurlUploadSession* lead = nullptr;
    auto leadSession = [&] {
        if (!lead)
            lead = newSession();
        return lead;
    };
    // Calls on the first connection; an identity the user accepted is remembered and the call
    // made again.
    auto trusting = [&](const std::function<TransferResult()>& call) {
        TransferResult result = call();
        if (result.status == TransferResult::UnknownServer &&
            SameFingerprint(request_.acceptFingerprint, result.presented.fingerprint)) {
            trusted = result.presented;
            QString reason;
            if (!memory_.trustServer(serverKey, trusted, &reason)) {
                result = TransferResult();
                result.status = TransferResult::ConnectionFailed;
                result.message = reason;
                return result;
            }
            lead->setTrusted(trusted);
            result = call();
        }
        return result;
    };
    auto isUnchanged = [&](const PublishFile& file) {
        if (request_.all || file.digest.isEmpty())
            return false;
        const auto known = state.files.constFind(file.remotePath);
        return known != state.files.constEnd() && known->digest == file.digest;
    };
    auto isToSend = [&](const PublishFile& file) {
        return !file.removal && file.skipped.isEmpty() && file.failure.isEmpty();
    };

    bool stateChanged = false;
    QStringList inFlight; // temporary uploads that may lie on the server now
    if (remember) {
        // Written down before anything goes up, so that even a publish that never ends (a
        // crash, a kill) leaves the names of its temporary uploads for the next one to remove.
        QStringList planned = state.partFiles;
        for (const PublishFile& file : files)
            if (isToSend(file) && !isUnchanged(file) && !planned.contains(file.remotePath))
                planned << file.remotePath;
        if (planned != state.partFiles) {
            PublishMemory::State planning = state;
            planning.partFiles = planned;
            memory_.setState(request_.stateKey, planning, nullptr);
            stateChanged = true;
        }
        // What an earlier publish left under temporary names goes first.
        if (!state.partFiles.isEmpty() && !cancelled_ &&
            leadSession()->removeTemporaries(state.partFiles))
            state.partFiles.clear();
    }

    // Applies what a connection reported about a file; false when the publish must stop.
    QStringList removedPaths;
    QStringList uploadedPaths;
    // attempted false: the file was not sent at all (the check of the server stopped first).
    auto apply = [&](int index, const TransferResult& result, bool attempted = true) {
        const PublishFile& file = files.at(index);
        for (const QString& folder : result.createdFolders)
            if (!state.folders.contains(folder)) {
                state.folders << folder;
                stateChanged = true;
            }
        if (result.status == TransferResult::Ok) {
            if (file.removal) {
                state.files.remove(file.remotePath);
                removedPaths << file.remotePath;
                finish(index, FileOutcome::Removed, QString());
            } else {
                PublishMemory::FileRecord record = state.files.value(file.remotePath);
                record.digest = file.digestOfBytes ? result.sentDigest : file.digest;
                record.size = result.sentSize;
                // Learnt from the server once the uploads are done.
                record.serverTime.clear();
                state.files.insert(file.remotePath, record);
                uploadedPaths << file.remotePath;
                finish(index, FileOutcome::Uploaded, QString());
            }
            stateChanged = true;
            return true;
        }
        if (result.temporaryLeft)
            inFlight << file.remotePath;
        // Whatever is on the server now, it is not known to be this file. A file that was to
        // be removed stays remembered, so it is removed another time.
        if (!file.removal && attempted)
            stateChanged |= state.files.remove(file.remotePath) > 0;
        if (result.status == TransferResult::Failed) {
            finish(index, FileOutcome::Failed, result.message);
            return true;
        }
        // The first reason to stop is the one told.
        if (summary_.ending == PublishSummary::Completed) {
            switch (result.status) {
            case TransferResult::Cancelled:
                summary_.ending = PublishSummary::Cancelled;
                break;
            case TransferResult::UnknownServer:
                summary_.ending = request_.acceptFingerprint.isEmpty()
                                      ? PublishSummary::NeedsTrust
                                      : PublishSummary::TrustRefused;
                summary_.presented = result.presented;
                break;
            case TransferResult::ChangedServer:
                summary_.ending = PublishSummary::TrustRefused;
                summary_.presented = result.presented;
                break;
            default:
                summary_.ending = PublishSummary::Stopped;
                break;
            }
            summary_.message = result.message;
            if (result.status == TransferResult::UnknownServer &&
                !request_.acceptFingerprint.isEmpty())
                summary_.message += FormatText(
                    QStringLiteral(" It is not the fingerprint %% that was given to trust."),
                    {request_.acceptFingerprint});
        }
        // A server that is not trusted was sent nothing: the file is not sent, not failed.
        const bool notSent = result.status == TransferResult::Cancelled ||
                             result.status == TransferResult::UnknownServer ||
                             result.status == TransferResult::ChangedServer;
        finish(index, notSent ? FileOutcome::NotSent : FileOutcome::Failed, result.message);
        return false;
    };

    // Checking the server: unchanged files it does not hold as they were sent go up again, and
    // an old file is removed only where it is still as it was sent: someone may have put their
    // own file there since (another compilation publishing to the same folder, a person).
    QSet<int> resend;
    QHash<int, QString> keptOld; // old files left on the server, and why
    QSet<int> notOurs;           // kept ones the server holds another file under the name of
    QSet<int> gone;              // old files the server no longer has
    confirmedRemovals_.clear();
    const bool checkRemovals = request_.removeOld && keptBecause.isEmpty();
    bool stopped = false;
    int toldFirst = -1; // the file a stop while checking was told on
    if (!request_.dryRun && !cancelled_) {
        QMap<QString, QList<int>> byFolder;
        for (int i = 0; i < files.size(); ++i) {
            const PublishFile& file = files.at(i);
            if ((request_.verify && isToSend(file) && isUnchanged(file)) ||
                (checkRemovals && file.removal))
                byFolder[folderOf(file.remotePath)] << i;
        }
        for (auto it = byFolder.cbegin(); it != byFolder.cend() && !stopped; ++it) {
            FolderListing listing;
            const TransferResult listed =
                trusting([&] { return leadSession()->listFolder(it.key(), listing); });
            if (listed.status != TransferResult::Ok && listed.status != TransferResult::Failed) {
                // Told on the folder's first file; the rest are not sent.
                toldFirst = it.value().first();
                apply(toldFirst, listed, false);
                stopped = true;
                break;
            }
            for (const int i : it.value()) {
                const PublishFile& file = files.at(i);
                const PublishMemory::FileRecord sent = state.files.value(file.remotePath);
                const auto found = listing.files.constFind(nameOf(file.remotePath));
                const bool listedHere = listed.status == TransferResult::Ok && !listing.missing &&
                                        found != listing.files.constEnd();
                if (file.removal) {
                    if (listed.status != TransferResult::Ok)
                        keptOld.insert(i,
                                       FormatText(QStringLiteral("Its folder on the server could "
                                                                 "not be listed to check it: %%"),
                                                  {listed.message}));
                    else if (!listedHere)
                        gone.insert(i);
                    else if (sent.size < 0)
                        keptOld.insert(i,
                                       QStringLiteral("It was sent by an older version, which did "
                                                      "not remember its size, so it is not known "
                                                      "to be as it was sent."));
                    else if (!holdsAsSent(*found, sent.size, sent.serverTime)) {
                        keptOld.insert(i, ChangedOnServerText());
                        notOurs.insert(i);
                    } else
                        confirmedRemovals_.insert(i);
                    continue;
                }
                const qint64 expected =
                    sent.size >= 0 ? sent.size : QFileInfo(file.localPath).size();
                // A folder that could not be listed cannot vouch for its files either.
                if (!listedHere || !holdsAsSent(*found, expected, sent.serverTime))
                    resend.insert(i);
            }
        }
    }

    // Everything that needs no connection is told at once; the rest waits for one.
    std::deque<int> queue;
    for (int i = 0; i < files.size(); ++i) {
        const PublishFile& file = files.at(i);
        if (i == toldFirst)
            continue;
        if (!file.skipped.isEmpty())
            finish(i, FileOutcome::Skipped, file.skipped);
        else if (!file.failure.isEmpty())
            finish(i, FileOutcome::Failed, file.failure);
        else if (file.removal && (request_.dryRun || !request_.removeOld || !keptBecause.isEmpty()))
            finish(i, FileOutcome::ToRemove, request_.removeOld ? keptBecause : QString());
        else if (keptOld.contains(i)) {
            // A file changed since it was sent is no longer this program's to remove.
            if (notOurs.contains(i))
                stateChanged |= state.files.remove(file.remotePath) > 0;
            finish(i, FileOutcome::Kept, keptOld.value(i));
        } else if (gone.contains(i)) {
            state.files.remove(file.remotePath);
            removedPaths << file.remotePath;
            stateChanged = true;
            finish(i, FileOutcome::Removed, QStringLiteral("It was no longer on the server."));
        } else if (stopped)
            queue.push_back(i);
        else if (!file.removal && isUnchanged(file) && !resend.contains(i))
            finish(i, FileOutcome::Unchanged, QString());
        else if (request_.dryRun)
            finish(i, FileOutcome::WouldUpload, QString());
        else
            queue.push_back(i);
    }

    if (!stopped && !queue.empty() && !cancelled_) {
        const int first = queue.front();
        queue.pop_front();
        const TransferResult result = trusting([&] { return transfer(*leadSession(), first); });
        stopped = !apply(first, result);
    }

    if (!stopped && !queue.empty() && !cancelled_) {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Done> reported;
        bool stopping = false;
        const int connections = static_cast<int>(std::min<std::size_t>(
            static_cast<std::size_t>(std::clamp(request_.connections, 1, MaxConnections)),
            queue.size()));
        int running = connections;
        auto work = [&](CurlUploadSession* session, bool connected) {
            for (;;) {
                int index = 0;
                {
                    const std::lock_guard lock(mutex);
                    if (stopping || cancelled_ || queue.empty()) {
                        --running;
                        break;
                    }
                    index = queue.front();
                    queue.pop_front();
                }
                TransferResult result = transfer(*session, index);
                const bool ends =
                    result.status != TransferResult::Ok && result.status != TransferResult::Failed;
                {
                    const std::lock_guard lock(mutex);
                    reported.push_back({index, std::move(result), connected});
                    if (ends)
                        --running;
                }
                wake.notify_one();
                if (ends)
                    return;
                connected = true;
            }
            wake.notify_one();
        };
        std::vector<std::thread> threads;
        threads.emplace_back(work, lead, true);
        for (int i = 1; i < connections; ++i)
            threads.emplace_back(work, newSession(), false);
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !reported.empty() || running == 0; });
            if (reported.empty())
                break;
            Done done = std::move(reported.front());
            reported.pop_front();
            // A connection the server would not take while others work: the file waits for
            // one of them, and the publish goes on with fewer.
            const auto status = done.result.status;
            if (!stopping && running > 0 &&
                (status == TransferResult::TooManyConnections ||
                 (status == TransferResult::ConnectionFailed && !done.connected))) {
                queue.push_front(done.index);
                continue;
            }
            lock.unlock();
            const bool goOn = apply(done.index, done.result);
            lock.lock();
            if (!goOn)
                stopping = true;
        }
        lock.unlock();
        for (std::thread& thread : threads)
            thread.join();
    }

    // The server's time of each file that went up, so that a later removal can tell the file
    // from another of the same size put there since. Without it the size alone is compared.
    if (remember && lead && !uploadedPaths.isEmpty() && !cancelled_ &&
        summary_.ending == PublishSummary::Completed) {
        QMap<QString, QStringList> byFolder;
        for (const QString& path : std::as_const(uploadedPaths))
            byFolder[folderOf(path)] << path;
        for (auto it = byFolder.cbegin(); it != byFolder.cend() && !cancelled_; ++it) {
            FolderListing listing;
            if (lead->listFolder(it.key(), listing).status != TransferResult::Ok)
                continue;
            for (const QString& path : it.value()) {
                const ListedFile listed = listing.files.value(nameOf(path));
                const auto record = state.files.find(path);
                if (record != state.files.end() && listed.size == record->size)
                    record->serverTime = listed.changed;
            }
        }
    }

    // Files no connection took: the publish stopped or was cancelled before them.
    if (!queue.empty() && cancelled_ && summary_.ending == PublishSummary::Completed)
        summary_.ending = PublishSummary::Cancelled;
    for (const int index : queue)
        finish(index, FileOutcome::NotSent,
               summary_.ending == PublishSummary::Cancelled ? QStringLiteral("Cancelled.")
                                                            : StoppedBeforeText());

    // Folders this program made that a removal left without any file of the site: deepest
    // first, and only what the server agrees is empty.
    if (!removedPaths.isEmpty() && lead && !cancelled_) {
        QStringList folders = state.folders;
        std::sort(folders.begin(), folders.end(),
                  [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
        for (const QString& folder : std::as_const(folders)) {
            const auto below = [&folder](const QString& path) { return isBelow(path, folder); };
            if (std::none_of(removedPaths.cbegin(), removedPaths.cend(), below))
                continue;
            const QStringList kept = state.files.keys();
            if (std::any_of(kept.cbegin(), kept.cend(), below) ||
                std::any_of(current.cbegin(), current.cend(), below))
                continue;
            if (lead->removeFolder(folder)) {
                state.folders.removeAll(folder);
                removedPaths << folder;
                stateChanged = true;
            }
        }
    }

    if (remember && stateChanged) {
        for (const QString& path : std::as_const(inFlight))
            if (!state.partFiles.contains(path))
                state.partFiles << path;
        QString reason;
        if (!memory_.setState(request_.stateKey, state, &reason) && summary_.message.isEmpty())
            summary_.message = FormatText(
                QStringLiteral("The files arrived, but what was sent could not be remembered: "
                               "%%"),
                {reason});
    }
    emit finished(summary_);
}

TransferResult SitePublisher::transfer(CurlUploadSession& session, int index) {
    const PublishFile& file = request_.files.at(index);
    emit fileStarted(index);
    if (file.removal) {
        // Only what the server's listing showed as it was sent is ever removed.
        if (!confirmedRemovals_.contains(index)) {
            TransferResult refused;
            refused.message = QStringLiteral("Not removed: not checked on the server.");
            return refused;
        }
        return session.removeFile(file.remotePath);
    }
    return session.upload(
        file.localPath, file.remotePath,
        [this, index](qint64 sent, qint64 total) { emit fileProgress(index, sent, total); },
        uploadedBefore_.contains(file.remotePath));
}

} // namespace vellaro
