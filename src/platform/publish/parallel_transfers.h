#pragma once

#include "publish_connections.h"
#include "remote_location.h"

#include <deque>
#include <functional>

namespace vellaro {

// Carries out one kind of job (uploads, removals) over the connections of a publish. The first
// job goes alone over the lead connection, so that a server that cannot be used or trusted is
// known before others are opened; the rest go over up to `count` connections at once, each on a
// thread of its own. A connection the server refuses while others work ("too many connections",
// or a first connect that fails) leaves its job to the others, and the publish goes on with
// fewer.
class ParallelTransfers {
public:
    // Runs on a connection's thread.
    using Work = std::function<TransferResult(RemoteConnection& connection, int job)>;
    // Runs on the thread that called run(), one result at a time; false stops the run.
    using Report = std::function<bool(int job, const TransferResult& result)>;

    ParallelTransfers(PublishConnections& connections, std::function<bool()> cancelled)
        : connections_(connections), cancelled_(std::move(cancelled)) {}

    // Takes jobs from the front of the queue; the jobs no connection took (the run stopped or
    // was cancelled) are left in it. False when a report stopped the run.
    bool run(std::deque<int>& queue, int count, const Work& work, const Report& report);

private:
    bool runParallel(std::deque<int>& queue, int count, const Work& work, const Report& report);

    PublishConnections& connections_;
    std::function<bool()> cancelled_;
};

} // namespace vellaro
