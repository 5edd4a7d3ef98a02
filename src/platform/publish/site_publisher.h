#pragma once

#include "publish_memory.h"
#include "publish_outcome.h"
#include "publish_request.h"
#include "remote_location.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <deque>
#include <memory>

namespace vellaro {

class PublishLedger;
struct PublishPlan;
struct ServerCheck;

// Sends a site's files to its location over one or more connections. run() blocks; call it on a
// worker thread for a window (its signals then arrive queued) or directly from the command
// line. fileFinished, removalsFound and finished come from the thread that runs run();
// fileStarted and fileProgress may come from the threads that carry the transfers. cancel() may
// be called from any thread.
//
// A run goes through its phases in turn: plan (what changed, what is old), check the server
// (--verify, and the old files before any removal), transfer, remove, and remember.
class SitePublisher : public QObject {
    Q_OBJECT

public:
    SitePublisher(PublishRequest request, PublishMemory memory, QObject* parent = nullptr);
    // Publishes to this location instead of the one the request's location names.
    SitePublisher(PublishRequest request, PublishMemory memory,
                  std::unique_ptr<RemoteLocation> location, QObject* parent = nullptr);
    ~SitePublisher() override;

    void run();
    // The files to send, when they were not known at construction (built on the thread that
    // runs the publish). Call before run().
    void setFiles(QList<PublishFile> files, bool wholeSite) {
        request_.files = std::move(files);
        request_.wholeSite = wholeSite;
    }
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    const PublishSummary& summary() const { return summary_; }
    const PublishRequest& request() const { return request_; }

    static QString outcomeText(FileOutcome outcome) { return FileOutcomeText(outcome); }
    // Why a file was not sent when the publish stopped before it.
    static QString StoppedBeforeText();
    // Why an old file was kept: the server's listing shows another size or time than was sent.
    static QString ChangedOnServerText();

signals:
    // Old files to remove (or to list) were found; they are the files from firstIndex on, in
    // this order, and are reported by index like the others.
    void removalsFound(int firstIndex, const QStringList& remotePaths);
    void fileStarted(int index);
    void fileProgress(int index, qint64 sent, qint64 total);
    void fileFinished(int index, vellaro::FileOutcome outcome, const QString& reason);
    void finished(const vellaro::PublishSummary& summary);

private:
    void finish(int index, FileOutcome outcome, const QString& reason);
    void stopRemaining(int from, const QString& reason);
    // Ends the run before any file: every file is listed as not sent.
    void stopAll(PublishSummary::Ending ending, const QString& message);
    // Tells every file that needs no connection and queues the others.
    void tellWithoutConnection(const PublishPlan& plan, const ServerCheck& check,
                               PublishLedger& ledger, std::deque<int>& uploads,
                               std::deque<int>& removals);
    // Applies what a connection reported about a file; false when the publish must stop.
    // attempted false: the file was not sent at all (the check of the server stopped first).
    bool apply(int index, const TransferResult& result, PublishLedger& ledger,
               bool attempted = true);
    // The first reason to stop is the one told.
    void noteStop(const TransferResult& result);

    PublishRequest request_;
    PublishMemory memory_;
    std::unique_ptr<RemoteLocation> location_;
    PublishSummary summary_;
    std::atomic_bool cancelled_ = false;
};

} // namespace vellaro
