#pragma once

#include "curl_upload_session.h"
#include "publish_location.h"
#include "publish_memory.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>

namespace vellaro {

// One file a publish may send: a built page or a static file.
struct PublishFile {
    QString remotePath; // relative to the location's folder, '/' between folders
    QString localPath;  // the file to send
    QString digest;     // decides whether the file changed since the last publish
    QString failure;    // not empty: the file cannot be published, and why
    QString skipped;    // not empty: the entry is left out on purpose, and why
    // The digest is the SHA-256 of the file's bytes (a static file), so the digest of what
    // was actually sent is remembered; otherwise (a built page) digest itself is.
    bool digestOfBytes = false;
    // An earlier publish uploaded this path and the site no longer has it: a file to remove,
    // never to send. The publisher adds these itself.
    bool removal = false;
};

// How many connections a publish opens at once, unless told otherwise.
inline constexpr int DefaultConnections = 4;
inline constexpr int MaxConnections = 16;

struct PublishRequest {
    PublishLocation location;
    QString user;
    QString password;
    QList<PublishFile> files;
    // Where the digests of this location are remembered; empty: nothing is remembered, so
    // every file is sent.
    QString stateKey;
    bool all = false;    // send unchanged files too
    bool dryRun = false; // tell what would be sent, connect to nothing
    // A server identity the user accepted for this run ("--trust", or the window's question).
    QString acceptFingerprint;
    TransferTimeouts timeouts;
    // Connections used at once, 1 to MaxConnections; a server that allows fewer gets fewer.
    int connections = DefaultConnections;
    // The files are all the site has, so what an earlier publish here uploaded and they lack
    // is a file the site no longer has. Not so for one page published alone.
    bool wholeSite = false;
    // Remove from the server the files an earlier publish to this location uploaded and the
    // site no longer has, where the server's listing shows them as they were sent (the size,
    // and the time where the server gives it); without it they are only listed.
    bool removeOld = false;
    // List the server first and send again every file that is missing there or whose size
    // is not what was sent, even when it is unchanged here.
    bool verify = false;
};

enum class FileOutcome {
    Uploaded,
    Unchanged,
    WouldUpload, // dry run
    Failed,
    NotSent,  // the publish stopped before this file
    Skipped,  // left out on purpose (a hidden file, a link to a folder), never sent
    Removed,  // an old file, removed from the server
    ToRemove, // an old file, listed but left on the server
    Kept,     // an old file left on the server because it is not known to be as it was sent
};

struct PublishSummary {
    enum Ending { Completed, Cancelled, Stopped, NeedsTrust, TrustRefused };
    Ending ending = Completed;
    int uploaded = 0;
    int unchanged = 0;
    int wouldUpload = 0;
    int failed = 0;
    int notSent = 0;
    int skipped = 0;
    int removed = 0;
    int toRemove = 0;
    int kept = 0;
    QString message; // why the publish stopped, if it did
    // The identity to ask the user about, for NeedsTrust.
    PublishMemory::TrustedServer presented;

    // Every file is on the server: uploaded now or unchanged since the last publish.
    bool everyFileArrived() const;
    QString line() const;
};

// Sends a site's files to its location over one or more connections. run() blocks; call it on a
// worker thread for a window (its signals then arrive queued) or directly from the command
// line. fileFinished, removalsFound and finished come from the thread that runs run();
// fileStarted and fileProgress may come from the threads that carry the transfers. cancel() may
// be called from any thread.
class SitePublisher : public QObject {
    Q_OBJECT

public:
    SitePublisher(PublishRequest request, PublishMemory memory, QObject* parent = nullptr);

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

    static QString outcomeText(FileOutcome outcome);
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
    // Sends one file, or removes it, over a connection.
    TransferResult transfer(CurlUploadSession& session, int index);
    void stopRemaining(int from, const QString& reason);
    // Ends the run before any file: every file is listed as not sent.
    void stopAll(PublishSummary::Ending ending, const QString& message);

    PublishRequest request_;
    PublishMemory memory_;
    PublishSummary summary_;
    std::atomic_bool cancelled_ = false;
    // The paths an earlier publish uploaded to this location, as the run began.
    QSet<QString> uploadedBefore_;
    // The old files the server's listing showed as they were sent: the only ones removed.
    QSet<int> confirmedRemovals_;
};

} // namespace vellaro

Q_DECLARE_METATYPE(vellaro::FileOutcome)
Q_DECLARE_METATYPE(vellaro::PublishSummary)
