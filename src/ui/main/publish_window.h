#pragma once

#include "site_build.h"
#include "site_publisher.h"

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThread;
class QTreeWidget;

namespace vellaro {

class Prompts;

// What one run of a publish needs: where it goes, and how to build the site afresh. problem,
// when not empty, says why nothing can be published.
struct PreparedPublish {
    PublishRequest request; // its files come from build
    // Runs on the publish's worker thread: it must not touch what the window edits.
    std::function<SiteBuild()> build;
    QString problem;
};

// Publishes one site: the files with their outcomes (and the old files an earlier publish left
// that the site no longer has), a progress bar, Cancel, and a one-line summary at the end. The
// number of connections is a program setting; whether old files are removed is remembered per
// site and location. Transfers run on a worker thread, so the program stays responsive. Not
// modal, deleted when closed.
class PublishWindow : public QWidget {
    Q_OBJECT
public:
    // prepare builds the site for each run (the first, a repeat after trusting a server, and
    // "Publish all"); memory is where trust and digests are remembered.
    PublishWindow(const QString& title, std::function<PreparedPublish()> prepare,
                  PublishMemory memory, Prompts& prompts, QWidget* parent = nullptr);
    ~PublishWindow() override;

    // Starts a run: only changed files, or every file.
    void start(bool all);
    void cancel();
    // Cancels a running publish and returns once it has ended, temporary uploads removed where
    // the server allows.
    void stopAndWait();
    bool isRunning() const { return thread_ != nullptr; }
    const PublishSummary& lastSummary() const { return summary_; }
    QString summaryText() const;

signals:
    void publishEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void run(const PreparedPublish& prepared);
    void onBuilt(const SiteBuild& build);
    void onRemovalsFound(int firstIndex, const QStringList& remotePaths);
    void onFileStarted(int index);
    void onFileProgress(int index, qint64 sent, qint64 total);
    void onFileFinished(int index, FileOutcome outcome, const QString& reason);
    void onFinished(const PublishSummary& summary);
    void setRunning(bool running);

    std::function<PreparedPublish()> prepare_;
    PublishMemory memory_;
    Prompts& prompts_;
    bool all_ = false;
    QString acceptFingerprint_;
    // Where the "remove" choice of this site and location is remembered; empty: nowhere.
    QString removeSettingKey_;
    SiteBuild build_;
    PublishSummary summary_;
    SitePublisher* publisher_ = nullptr;
    QThread* thread_ = nullptr;
    int done_ = 0;

    QLabel* heading_;
    QProgressBar* progress_;
    QTreeWidget* files_;
    QLabel* summaryLabel_;
    QSpinBox* connections_;
    QCheckBox* verify_;
    QCheckBox* removeOld_;
    QPushButton* publishButton_;
    QPushButton* publishAllButton_;
    QPushButton* cancelButton_;
    QPushButton* closeButton_;
};

} // namespace vellaro
