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
    }
    emit fileFinished(index, outcome, reason);
}

void SitePublisher::stopRemaining(int from, const QString& reason) {
    for (int i = from; i < request_.files.size(); ++i) {
        const PublishFile& file = request_.files.at(i);
        if (!file.failure.isEmpty())
            finish(i, FileOutcome::Failed, file.failure);
        else
            finish(i, FileOutcome::NotSent, reason);
    }
}

void SitePublisher::run() {
    summary_ = PublishSummary();
    const bool remember = !request_.stateKey.isEmpty() && !request_.dryRun;
    PublishMemory::Digests digests;
    if (!request_.stateKey.isEmpty())
        digests = memory_.digests(request_.stateKey);
    const QString serverKey = request_.location.serverKey();
    PublishMemory::TrustedServer trusted = memory_.trustedServer(serverKey);

    std::unique_ptr<CurlUploadSession> session;
    auto openSession = [&] {
        if (!session)
            session = std::make_unique<CurlUploadSession>(
                request_.location, request_.user, request_.password, request_.timeouts, trusted,
                [this] { return cancelled_.load(); });
        return session.get();
    };

    bool digestsChanged = false;
    for (int i = 0; i < request_.files.size(); ++i) {
        const PublishFile& file = request_.files.at(i);
        if (cancelled_) {
            summary_.ending = PublishSummary::Cancelled;
            stopRemaining(i, QStringLiteral("Cancelled."));
            break;
        }
        emit fileStarted(i);
        if (!file.failure.isEmpty()) {
            finish(i, FileOutcome::Failed, file.failure);
            continue;
        }
        if (!request_.all && !file.digest.isEmpty() &&
            digests.value(file.remotePath) == file.digest) {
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
                stopRemaining(i, reason);
                break;
            }
            session->setTrusted(trusted);
            result = session->upload(
                file.localPath, file.remotePath,
                [this, i](qint64 sent, qint64 total) { emit fileProgress(i, sent, total); });
        }

        switch (result.status) {
        case TransferResult::Ok:
            digests.insert(file.remotePath, file.digest);
            digestsChanged = true;
            finish(i, FileOutcome::Uploaded, QString());
            continue;
        case TransferResult::Failed:
            // Whatever is on the server now, it is not known to be this file.
            digestsChanged |= digests.remove(file.remotePath) > 0;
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
        summary_.message = result.message;
        digestsChanged |= digests.remove(file.remotePath) > 0;
        finish(i,
               summary_.ending == PublishSummary::Cancelled ? FileOutcome::NotSent
                                                            : FileOutcome::Failed,
               result.message);
        stopRemaining(i + 1, summary_.ending == PublishSummary::Cancelled
                                 ? QStringLiteral("Cancelled.")
                                 : QStringLiteral("Not sent: the publish stopped."));
        break;
    }

    if (remember && digestsChanged) {
        QString reason;
        if (!memory_.setDigests(request_.stateKey, digests, &reason) && summary_.message.isEmpty())
            summary_.message = FormatText(
                QStringLiteral("The files arrived, but what was sent could not be remembered: "
                               "%%"),
                {reason});
    }
    emit finished(summary_);
}

} // namespace vellaro
