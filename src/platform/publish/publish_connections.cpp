/*
 * Opens the connections of a publish with the server identity held in trusted_. The lead is made
 * on first use and kept, while connections from open() belong to the caller. trusting() can change
 * trusted_, so it has to run before further connections are opened if they are to get the accepted
 * identity.
 */
#include "publish_connections.h"

#include "server_fingerprint.h"

namespace vellaro {

PublishConnections::PublishConnections(RemoteLocation& location, PublishMemory& memory,
                                       QString serverKey, QString acceptFingerprint,
                                       PublishMemory::TrustedServer trusted,
                                       std::function<bool()> cancelled)
    : location_(location), memory_(memory), serverKey_(std::move(serverKey)),
      acceptFingerprint_(std::move(acceptFingerprint)), trusted_(std::move(trusted)),
      cancelled_(std::move(cancelled)) {}

RemoteConnection& PublishConnections::lead() {
    if (!lead_)
        lead_ = open();
    return *lead_;
}

std::unique_ptr<RemoteConnection> PublishConnections::open() {
    return location_.connect(trusted_, cancelled_);
}

TransferResult PublishConnections::trusting(const Call& call) {
    TransferResult result = call(lead());
    if (result.status != TransferResult::UnknownServer ||
        !SameFingerprint(acceptFingerprint_, result.presented.fingerprint))
        return result;
    trusted_ = result.presented;
    QString reason;
    // The identity must be stored before the call is repeated; if that fails, the reason is
    // returned as a failed connection.
    if (!memory_.trustServer(serverKey_, trusted_, &reason)) {
        result = TransferResult();
        result.status = TransferResult::ConnectionFailed;
        result.message = reason;
        return result;
    }
    lead_->setTrusted(trusted_);
    // Repeated once only, so a second refusal goes back to the caller.
    return call(*lead_);
}

} // namespace vellaro
