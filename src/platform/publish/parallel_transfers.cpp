/*
 * Takes jobs from one queue and hands each result to the caller's report on the calling thread.
 * The first job runs alone through the lead connection; after it, worker threads pull jobs and put
 * results in a shared list, which the calling thread empties. One mutex guards the queue, that
 * list, the stop flag and the count of running connections. What is left once the workers have
 * ended goes over the lead, one job at a time.
 */
#include "parallel_transfers.h"

#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace vellaro {

namespace {

// What a connection reports back about one job.
struct Done {
    int job = 0;
    TransferResult result;
    bool connected = false; // the connection had worked before this job
};

} // namespace

bool ParallelTransfers::run(std::deque<int>& queue, int count, const Work& work,
                            const Report& report) {
    if (queue.empty() || cancelled_())
        return true;
    const int first = queue.front();
    queue.pop_front();
    const TransferResult result =
        connections_.trusting([&](RemoteConnection& lead) { return work(lead, first); });
    if (!report(first, result))
        return false;
    if (queue.empty() || cancelled_())
        return true;
    return runParallel(queue, count, work, report);
}

bool ParallelTransfers::runParallel(std::deque<int>& queue, int count, const Work& work,
                                    const Report& report) {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Done> reported;
    bool stopping = false;
    // At least one connection and no more than there are jobs: a count of 4 with 2 jobs left gives
    // 2, and a count of 0 gives 1.
    const int connections = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 1)), queue.size()));
    // Set to the full number before a thread starts, so the waiting loop below cannot take a late
    // start for the end of the work.
    int running = connections;
    auto carry = [&](RemoteConnection* connection, bool connected) {
        for (;;) {
            int job = 0;
            {
                const std::lock_guard lock(mutex);
                if (stopping || cancelled_() || queue.empty()) {
                    --running;
                    break;
                }
                job = queue.front();
                queue.pop_front();
            }
            TransferResult result = work(*connection, job);
            const bool ends = !result.connectionGoesOn();
            {
                // The result is added and the count lowered under one lock. Otherwise the calling
                // thread could see no connection running and an empty list, and leave before the
                // last result came in.
                const std::lock_guard lock(mutex);
                reported.push_back({job, std::move(result), connected});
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

    std::vector<std::unique_ptr<RemoteConnection>> others;
    for (int i = 1; i < connections; ++i)
        others.push_back(connections_.open());
    QThreadPool pool;
    pool.setMaxThreadCount(connections);
    RemoteConnection* lead = &connections_.lead();
    pool.start([&carry, lead] { carry(lead, true); });
    for (const std::unique_ptr<RemoteConnection>& other : others) {
        RemoteConnection* connection = other.get();
        pool.start([&carry, connection] { carry(connection, false); });
    }

    bool goOn = true;
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return !reported.empty() || running == 0; });
        // Reached with an empty list only when no connection is running, so results still waiting
        // are dealt with before the loop ends.
        if (reported.empty())
            break;
        Done done = std::move(reported.front());
        reported.pop_front();
        const auto status = done.result.status;
        // A connection the server would not have goes back to the queue; whatever is left there
        // once every connection has ended is carried over the lead connection below.
        if (!stopping && (status == TransferResult::TooManyConnections ||
                          (status == TransferResult::ConnectionFailed && !done.connected))) {
            queue.push_front(done.job);
            continue;
        }
        // Report runs without the lock, so the other connections can go on taking jobs and handing
        // in results meanwhile.
        lock.unlock();
        const bool reportGoesOn = report(done.job, done.result);
        lock.lock();
        if (!reportGoesOn) {
            // Workers see this before their next job. Jobs already under way still finish, and
            // their results are still reported.
            stopping = true;
            goOn = false;
        }
    }
    lock.unlock();
    pool.waitForDone();
    // The threads have ended, so the queue needs no lock. A refusal is now reported like other
    // results instead of going back to the queue, so each round uses up a job and the loop ends.
    while (goOn && !queue.empty() && !cancelled_()) {
        const int job = queue.front();
        queue.pop_front();
        goOn = report(job, work(*lead, job));
    }
    return goOn;
}

} // namespace vellaro
