/*
 * Runs one publish from start to end and reports each file's outcome by signal. run() plans from
 * the remembered state, clears leftovers, checks the server's listing, settles the files that need
 * no transfer, sends the rest and then removes old files, and finally saves the ledger. Files are
 * known throughout by their index in the plan's list. Outcomes pass through finish(), which keeps
 * the summary and the signals in step, and results from a connection pass through apply(), which
 * also updates the ledger.
 */
#include "site_publisher.h"

#include "curl_upload_session.h"
#include "old_file_removal.h"
#include "parallel_transfers.h"
#include "publish_connections.h"
#include "publish_ledger.h"
#include "publish_plan.h"
#include "server_check.h"
#include "text_helpers.h"

#include <algorithm>
#include <functional>

namespace vellaro {

SitePublisher::SitePublisher(PublishRequest request, PublishMemory memory, QObject* parent)
    : SitePublisher(std::move(request), std::move(memory), nullptr, parent) {}

SitePublisher::SitePublisher(PublishRequest request, PublishMemory memory,
                             std::unique_ptr<RemoteLocation> location, QObject* parent)
    : QObject(parent), request_(std::move(request)), memory_(std::move(memory)),
      location_(std::move(location)) {
    // Without a location from the caller the publish goes over libcurl. It is built from request_,
    // because the parameter has already been moved from.
    if (!location_)
        location_ = std::make_unique<CurlLocation>(request_.location, request_.user,
                                                   request_.password, request_.timeouts);
    // Qt needs the types registered to pass them as signal arguments over a queued connection
    // between threads.
    qRegisterMetaType<vellaro::FileOutcome>();
    qRegisterMetaType<vellaro::PublishSummary>();
}

SitePublisher::~SitePublisher() = default;

void SitePublisher::finish(int index, FileOutcome outcome, const QString& reason) {
    summary_.count(outcome);
    emit fileFinished(index, outcome, reason);
}

// Files that would not have been sent anyway keep their own outcome and reason, and only the
// others are told as not sent.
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

// Meant for a stop before any file has been reported: it starts at index 0, so after an earlier
// finish() files would be counted twice.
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
    return vellaro::ChangedOnServerText();
}

void SitePublisher::run() {
    summary_ = PublishSummary();
    // Refused before anything is built into a command or a connection is made.
    if (const QString problem = CredentialProblem(request_.user, request_.password);
        !problem.isEmpty()) {
        stopAll(PublishSummary::Stopped, problem);
        return;
    }

    PublishLedger ledger(memory_, request_.stateKey, !request_.dryRun);
    const PublishPlan plan = PlanPublish(request_, ledger.state());
    // From here on request_.files is the plan's list, since apply() and the transfers look files
    // up in it by the plan's indexes. removalsFound goes out before any outcome, so a receiver
    // knows the added indexes when their outcomes arrive.
    request_.files = plan.files;
    if (!plan.oldPaths.isEmpty())
        emit removalsFound(plan.firstRemoval, plan.oldPaths);

    const QString serverKey = request_.location.serverKey();
    PublishMemory::TrustedServer trusted;
    // A location without an identity to check is not concerned by a damaged list.
    if (QString why; !request_.dryRun && location_->hasIdentity() &&
                     !memory_.trustedServer(serverKey, trusted, &why)) {
        stopAll(PublishSummary::Stopped, why);
        return;
    }
    const std::function<bool()> cancelled = [this] { return cancelled_.load(); };
    PublishConnections connections(*location_, memory_, serverKey, request_.acceptFingerprint,
                                   trusted, cancelled);

    if (ledger.remembers()) {
        ledger.notePlanned(plan.changedPaths());
        // What an earlier publish left under temporary names goes first.
        if (!ledger.leftovers().isEmpty() && !cancelled_ &&
            connections.lead().removeLeftovers(ledger.leftovers()))
            ledger.leftoversRemoved();
    }

    ServerCheck check;
    if (!request_.dryRun && !cancelled_) {
        // When removals are refused the old files are only listed in the report, so their folders
        // need no look on the server.
        const bool checkRemovals = request_.removeOld && plan.removalsRefused.isEmpty();
        check = CheckServer(plan, ledger.state(), request_.verify, checkRemovals,
                            [&connections](const QString& folder, FolderListing& listing) {
                                return connections.trusting([&](RemoteConnection& lead) {
                                    return lead.list(folder, listing);
                                });
                            });
        // The listing failed before any file was touched, so attempted is false and the ledger
        // keeps what it remembers of this one.
        if (check.stopped())
            apply(check.stoppedAt, check.stop, ledger, false);
    }

    // Both queues hold plan indexes. What is still in them after the transfers was never taken by
    // a connection and is reported further down.
    std::deque<int> uploads;
    std::deque<int> removals;
    tellWithoutConnection(plan, check, ledger, uploads, removals);

    const auto report = [this, &ledger](int index, const TransferResult& result) {
        return apply(index, result, ledger);
    };
    const auto upload = [this, &ledger](RemoteConnection& connection, int index) {
        const PublishFile& file = request_.files.at(index);
        emit fileStarted(index);
        return connection.put(
            file.localPath, file.remotePath,
            [this, index](qint64 sent, qint64 total) { emit fileProgress(index, sent, total); },
            ledger.uploadedBefore(file.remotePath));
    };
    const auto remove = [this, &check](RemoteConnection& connection, int index) {
        emit fileStarted(index);
        return RemoveOldFile(connection, request_.files.at(index).remotePath,
                             check.confirmedRemovals.contains(index));
    };
    // A request for 0 connections gets 1, and one for 40 gets 16.
    const int count = std::clamp(request_.connections, 1, MaxConnections);
    ParallelTransfers transfers(connections, cancelled);
    // Old files go only once the site's own files are in place.
    if (!check.stopped() && transfers.run(uploads, count, upload, report))
        transfers.run(removals, count, remove, report);

    // leadOpened() is asked first so that no connection is opened merely to learn times, for
    // instance when everything was unchanged.
    if (ledger.remembers() && connections.leadOpened() && !cancelled_ &&
        summary_.ending == PublishSummary::Completed)
        ledger.learnServerTimes(
            [&connections](const QString& folder, FolderListing& listing) {
                return connections.lead().list(folder, listing);
            },
            cancelled);

    // Files no connection took: the publish stopped or was cancelled before them.
    if ((!uploads.empty() || !removals.empty()) && cancelled_ &&
        summary_.ending == PublishSummary::Completed)
        summary_.ending = PublishSummary::Cancelled;
    const QString notSentBecause = summary_.ending == PublishSummary::Cancelled
                                       ? QStringLiteral("Cancelled.")
                                       : StoppedBeforeText();
    for (const std::deque<int>* left : {&uploads, &removals})
        for (const int index : *left)
            finish(index, FileOutcome::NotSent, notSentBecause);

    // This is handed the ledger and so has to come before save(), which writes back what changed.
    if (!ledger.removedPaths().isEmpty() && connections.leadOpened() && !cancelled_)
        RemoveEmptiedFolders(connections.lead(), ledger, plan.current);

    // save() runs in every case, also after a stop or a cancel, so that the files which did arrive
    // are remembered. Its reason is shown only if no earlier message would be lost, and it leaves
    // ending as it is.
    if (const QString notRemembered = ledger.save();
        !notRemembered.isEmpty() && summary_.message.isEmpty())
        summary_.message = notRemembered;
    emit finished(summary_);
}

// Settles what can be told without a transfer and queues the rest. The order of the tests matters:
// a file's own skip or failure comes before anything the server said, and old files that are only
// listed are settled before the check's results are read.
void SitePublisher::tellWithoutConnection(const PublishPlan& plan, const ServerCheck& check,
                                          PublishLedger& ledger, std::deque<int>& uploads,
                                          std::deque<int>& removals) {
    for (int i = 0; i < plan.files.size(); ++i) {
        const PublishFile& file = plan.files.at(i);
        std::deque<int>& queue = file.removal ? removals : uploads;
        // apply() has already reported this file, and a second outcome would count it twice.
        // Without a stop the value is -1, which matches no index.
        if (i == check.stoppedAt)
            continue;
        if (!file.skipped.isEmpty())
            finish(i, FileOutcome::Skipped, file.skipped);
        else if (!file.failure.isEmpty())
            finish(i, FileOutcome::Failed, file.failure);
        else if (file.removal &&
                 (request_.dryRun || !request_.removeOld || !plan.removalsRefused.isEmpty()))
            finish(i, FileOutcome::ToRemove, request_.removeOld ? plan.removalsRefused : QString());
        else if (check.kept.contains(i)) {
            // A file changed since it was sent is no longer this program's to remove.
            if (check.notOurs.contains(i))
                ledger.forget(file.remotePath);
            finish(i, FileOutcome::Kept, check.kept.value(i));
        } else if (check.gone.contains(i)) {
            // The goal is met although nothing was deleted now, so the file leaves the ledger and
            // counts as removed.
            ledger.removed(file.remotePath);
            finish(i, FileOutcome::Removed, QStringLiteral("It was no longer on the server."));
        } else if (check.stopped())
            queue.push_back(i);
        else if (!file.removal && plan.isUnchanged(i) && !check.resend.contains(i))
            finish(i, FileOutcome::Unchanged, QString());
        else if (request_.dryRun)
            finish(i, FileOutcome::WouldUpload, QString());
        else
            queue.push_back(i);
    }
}

// Records one result in the ledger and the summary. True means the connection can take further
// files, which holds for Ok and Failed; any other status also sets the ending through noteStop().
bool SitePublisher::apply(int index, const TransferResult& result, PublishLedger& ledger,
                          bool attempted) {
    const PublishFile& file = request_.files.at(index);
    // Comes before the status is looked at, because folders made for a file exist on the server
    // even if the file itself failed.
    ledger.foldersMade(result.createdFolders);
    if (result.status == TransferResult::Ok) {
        if (file.removal) {
            ledger.removed(file.remotePath);
            finish(index, FileOutcome::Removed, QString());
        } else {
            // With digestOfBytes the digest taken while sending is remembered. If the file was
            // edited between planning and sending, the next publish then compares it with what
            // really went up.
            ledger.uploaded(file.remotePath, file.digestOfBytes ? result.sentDigest : file.digest,
                            result.sentSize);
            finish(index, FileOutcome::Uploaded, QString());
        }
        return true;
    }
    // Remembering the path lets the next publish remove the unfinished upload.
    if (result.temporaryLeft)
        ledger.temporaryLeft(file.remotePath);
    // Whatever is on the server now, it is not known to be this file. A file that was to be
    // removed stays remembered, so it is removed another time.
    if (!file.removal && attempted)
        ledger.forget(file.remotePath);
    if (result.status == TransferResult::Failed) {
        finish(index, FileOutcome::Failed, result.message);
        return true;
    }
    noteStop(result);
    // A server that is not trusted was sent nothing: the file is not sent, not failed.
    const bool notSent = result.status == TransferResult::Cancelled ||
                         result.status == TransferResult::UnknownServer ||
                         result.status == TransferResult::ChangedServer;
    finish(index, notSent ? FileOutcome::NotSent : FileOutcome::Failed, result.message);
    return false;
}

// The first stop decides. Several connections may fail one after another, and a later result must
// not replace the reason already noted.
void SitePublisher::noteStop(const TransferResult& result) {
    if (summary_.ending != PublishSummary::Completed)
        return;
    switch (result.status) {
    case TransferResult::Cancelled:
        summary_.ending = PublishSummary::Cancelled;
        break;
    case TransferResult::UnknownServer:
        // The user is asked only if no fingerprint was given for this run. If one was given and
        // the server is still unknown, it did not match, and the publish is refused.
        summary_.ending = request_.acceptFingerprint.isEmpty() ? PublishSummary::NeedsTrust
                                                               : PublishSummary::TrustRefused;
        summary_.presented = result.presented;
        break;
    // An identity that differs from the trusted one is refused without a question, whether or not
    // a fingerprint was given. It is passed on in presented so that it can be shown.
    case TransferResult::ChangedServer:
        summary_.ending = PublishSummary::TrustRefused;
        summary_.presented = result.presented;
        break;
    default:
        summary_.ending = PublishSummary::Stopped;
        break;
    }
    summary_.message = result.message;
    // Naming the given fingerprint lets the user see why the acceptance had no effect.
    if (result.status == TransferResult::UnknownServer && !request_.acceptFingerprint.isEmpty())
        summary_.message +=
            FormatText(QStringLiteral(" It is not the fingerprint %% that was given to trust."),
                       {request_.acceptFingerprint});
}

} // namespace vellaro
