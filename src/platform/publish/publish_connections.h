#pragma once

#include "publish_memory.h"
#include "remote_location.h"

#include <QString>
#include <functional>
#include <memory>

namespace vellaro {

// The connections of one publish to its location. The first one (the lead) learns whether the
// server can be used and trusted before any other is opened; an identity the user accepted for
// this run is remembered there and then, so that the other connections trust it too.
class PublishConnections {
public:
    PublishConnections(RemoteLocation& location, PublishMemory& memory, QString serverKey,
                       QString acceptFingerprint, PublishMemory::TrustedServer trusted,
                       std::function<bool()> cancelled);

    RemoteConnection& lead();
    bool leadOpened() const { return lead_ != nullptr; }
    // Another connection, trusting what the lead has learnt to trust.
    std::unique_ptr<RemoteConnection> open();

    using Call = std::function<TransferResult(RemoteConnection&)>;
    // Makes a call on the lead. When the server shows an unknown identity that is the one the
    // user accepted, the identity is remembered and the call made again.
    TransferResult trusting(const Call& call);

private:
    RemoteLocation& location_;
    PublishMemory& memory_;
    QString serverKey_;
    QString acceptFingerprint_;
    PublishMemory::TrustedServer trusted_;
    std::function<bool()> cancelled_;
    std::unique_ptr<RemoteConnection> lead_;
};

} // namespace vellaro
