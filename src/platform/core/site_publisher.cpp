#include "site_publisher.h"

#include "server_fingerprint.h"
#include "text_helpers.h"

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
    }
    emit fileFinished(index, outcome, reason);
}

void SitePublisher::stopRemaining(int from, const QString& reason) {
    for (int i = from; i < request_.files.size(); ++i) {
        const PublishFile& file = request_.files.at(i);
        if (!file.skipped.isEmpty())
            finish(i, FileOutcome::Skipped, file.skipped);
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
    PublishMemory::Digests& digests = state.digests;
    const QString serverKey = request_.location.serverKey();
    PublishMemory::TrustedServer trusted;
    // Plain FTP has no identity to check, so a damaged list does not concern it.
    if (QString why; !request_.dryRun && request_.location.scheme != PublishLocation::Ftp &&
                     !memory_.trustedServer(serverKey, trusted, &why)) {
        stopAll(PublishSummary::Stopped, why);
        return;
    }

    std::unique_ptr<CurlUploadSession> session;
    auto openSession = [&] {
        if (!session)
            session = std::make_unique<CurlUploadSession>(
                request_.location, request_.user, request_.password, request_.timeouts, trusted,
                [this] { return cancelled_.load(); });
        return session.get();
    };
    auto isUnchanged = [&](const PublishFile& file) {
        return !request_.all && !file.digest.isEmpty() &&
               digests.value(file.remotePath) == file.digest;
    };

    bool stateChanged = false;
    QStringList inFlight; // temporary uploads that may lie on the server now
    if (remember) {
        // Written down before anything goes up, so that even a publish that never ends (a
        // crash, a kill) leaves the names of its temporary uploads for the next one to remove.
        QStringList planned = state.partFiles;
        for (const PublishFile& file : request_.files)
            if (file.skipped.isEmpty() && file.failure.isEmpty() && !isUnchanged(file) &&
                !planned.contains(file.remotePath))
                planned << file.remotePath;
        if (planned != state.partFiles) {
            PublishMemory::State planning = state;
            planning.partFiles = planned;
            memory_.setState(request_.stateKey, planning, nullptr);
            stateChanged = true;
        }
        // What an earlier publish left under temporary names goes first.
        if (!state.partFiles.isEmpty() && !cancelled_ &&
            openSession()->removeTemporaries(state.partFiles))
            state.partFiles.clear();
    }

    for (int i = 0; i < request_.files.size(); ++i) {
        const PublishFile& file = request_.files.at(i);
        if (cancelled_) {
            summary_.ending = PublishSummary::Cancelled;
            stopRemaining(i, QStringLiteral("Cancelled."));
            break;
        }
        emit fileStarted(i);
        if (!file.skipped.isEmpty()) {
            finish(i, FileOutcome::Skipped, file.skipped);
            continue;
        }
        if (!file.failure.isEmpty()) {
            finish(i, FileOutcome::Failed, file.failure);
            continue;
        }
        if (isUnchanged(file)) {
            finish(i, FileOutcome::Unchanged, QString());
            continue;
        }
        if (request_.dryRun) {
            finish(i, FileOutcome::WouldUpload, QString());
            continue;
        }

        TransferResult result = openSession()->upload(
            file.localPath, file.remotePath,
            [this, i](qint64 sent, qint64 total) { emit fileProgress(i, sent, total); });
        if (result.status == TransferResult::UnknownServer &&
            SameFingerprint(request_.acceptFingerprint, result.presented.fingerprint)) {
            // The user accepted exactly this identity: remember it and send again.
            trusted = result.presented;
            QString reason;
            if (!memory_.trustServer(serverKey, trusted, &reason)) {
                summary_.ending = PublishSummary::Stopped;
                summary_.message = reason;
                stopRemaining(i, StoppedBeforeText());
                break;
            }
            session->setTrusted(trusted);
            result = session->upload(
                file.localPath, file.remotePath,
                [this, i](qint64 sent, qint64 total) { emit fileProgress(i, sent, total); });
        }

        switch (result.status) {
        case TransferResult::Ok:
            digests.insert(file.remotePath, file.digestOfBytes ? result.sentDigest : file.digest);
            stateChanged = true;
            finish(i, FileOutcome::Uploaded, QString());
            continue;
        case TransferResult::Failed:
            // Whatever is on the server now, it is not known to be this file.
            stateChanged |= digests.remove(file.remotePath) > 0;
            if (result.temporaryLeft)
                inFlight << file.remotePath;
            finish(i, FileOutcome::Failed, result.message);
            continue;
        case TransferResult::Cancelled:
            summary_.ending = PublishSummary::Cancelled;
            break;
        case TransferResult::UnknownServer:
            summary_.ending = request_.acceptFingerprint.isEmpty() ? PublishSummary::NeedsTrust
                                                                   : PublishSummary::TrustRefused;
            if (!request_.acceptFingerprint.isEmpty())
                result.message += FormatText(
                    QStringLiteral(" It is not the fingerprint %% that was given to trust."),
                    {request_.acceptFingerprint});
            summary_.presented = result.presented;
            break;
        case TransferResult::ChangedServer:
            summary_.ending = PublishSummary::TrustRefused;
            summary_.presented = result.presented;
            break;
        case TransferResult::ConnectionFailed:
            summary_.ending = PublishSummary::Stopped;
            break;
        }
        if (result.temporaryLeft)
            inFlight << file.remotePath;
        summary_.message = result.message;
        stateChanged |= digests.remove(file.remotePath) > 0;
        // A server that is not trusted was sent nothing: the file is not sent, not failed.
        const bool notSent = summary_.ending == PublishSummary::Cancelled ||
                             summary_.ending == PublishSummary::NeedsTrust ||
                             summary_.ending == PublishSummary::TrustRefused;
        finish(i, notSent ? FileOutcome::NotSent : FileOutcome::Failed, result.message);
        stopRemaining(i + 1, summary_.ending == PublishSummary::Cancelled
                                 ? QStringLiteral("Cancelled.")
                                 : StoppedBeforeText());
        break;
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

} // namespace vellaro
