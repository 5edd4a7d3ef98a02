/*
 * Publishes a site from a window of its own, one run at a time, with a row for each file. A run
 * takes a fresh request from prepare_, then builds and uploads on a worker thread; queued calls
 * bring rows, progress and outcomes back, so the widgets are touched only on the window's thread.
 * thread_ marks a run in progress: run() sets it and onFinished() clears it, then either runs
 * again with a server the user has just trusted or emits publishEnded. The last build is kept
 * until the next run or the destructor removes it.
 */
#include "publish_window.h"

#include "app_settings.h"
#include "product.h"
#include "prompts.h"
#include "text_helpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vellaro {

namespace {
// The order must match the header labels and the texts each row is created with.
enum Column { FileColumn = 0, OutcomeColumn = 1 };

const QString ConnectionsSetting = QStringLiteral("PublishConnections");

// A stored value that is no number or lies outside 1 to MaxConnections is replaced by the default,
// not moved to the nearest limit: both "abc" and "0" give DefaultConnections.
int savedConnections() {
    bool ok = false;
    const int saved =
        GetSetting(ConnectionsSetting, QString::number(DefaultConnections)).toInt(&ok);
    return ok && saved >= 1 && saved <= MaxConnections ? saved : DefaultConnections;
}
} // namespace

PublishWindow::PublishWindow(const QString& title, std::function<PreparedPublish()> prepare,
                             PublishMemory memory, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), prepare_(std::move(prepare)), memory_(std::move(memory)),
      prompts_(prompts), heading_(new QLabel(this)), progress_(new QProgressBar(this)),
      files_(new QTreeWidget(this)), summaryLabel_(new QLabel(this)),
      connections_(new QSpinBox(this)),
      verify_(new QCheckBox(QStringLiteral("Check the server first"), this)),
      removeOld_(new QCheckBox(QStringLiteral("Remove them from the server"), this)),
      publishButton_(new QPushButton(QStringLiteral("Publish"), this)),
      publishAllButton_(new QPushButton(QStringLiteral("Publish all"), this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)),
      closeButton_(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("PublishWindow"));
    // Closing destroys the window, so whoever created it with new need not delete it, and the
    // destructor then removes the last build.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    heading_->setObjectName(QStringLiteral("heading"));
    // Plain text, because locations and messages shown in the labels could otherwise be taken for
    // rich text.
    heading_->setTextFormat(Qt::PlainText);
    heading_->setWordWrap(true);
    progress_->setObjectName(QStringLiteral("progress"));
    files_->setObjectName(QStringLiteral("files"));
    files_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Outcome")});
    files_->setRootIsDecorated(false);
    files_->setUniformRowHeights(true);
    files_->header()->setSectionResizeMode(FileColumn, QHeaderView::ResizeToContents);
    files_->header()->setStretchLastSection(true);
    files_->setMinimumSize(560, 260);
    summaryLabel_->setObjectName(QStringLiteral("summary"));
    summaryLabel_->setTextFormat(Qt::PlainText);
    summaryLabel_->setWordWrap(true);
    summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connections_->setObjectName(QStringLiteral("connections"));
    connections_->setRange(1, MaxConnections);
    // Set after the range, which would otherwise clamp it, and before the signal is connected, so
    // that loading the saved number does not write it back.
    connections_->setValue(savedConnections());
    connections_->setToolTip(
        QStringLiteral("Files sent at once, each over a connection of its own"));
    connect(connections_, &QSpinBox::valueChanged, this,
            [](int value) { SaveSetting(ConnectionsSetting, QString::number(value)); });
    auto* connectionsLabel = new QLabel(QStringLiteral("&Connections:"), this);
    connectionsLabel->setBuddy(connections_);
    verify_->setObjectName(QStringLiteral("verify"));
    verify_->setToolTip(QStringLiteral("List the server's files and upload every file that is "
                                       "missing there or whose size or time differs, changed or "
                                       "not"));
    removeOld_->setObjectName(QStringLiteral("removeOld"));
    removeOld_->setToolTip(QStringLiteral("Remove the files an earlier publish uploaded that the "
                                          "site no longer has (listed as \"to remove\") where the "
                                          "server still holds them as they were sent; no other "
                                          "file on the server is touched"));
    connect(removeOld_, &QCheckBox::toggled, this, [this](bool on) {
        // The key is empty while run() loads the box for another site, and for a publish that has
        // no state key; in both cases a toggle must not be saved.
        if (!removeSettingKey_.isEmpty())
            SaveSetting(removeSettingKey_, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    publishButton_->setObjectName(QStringLiteral("publish"));
    publishButton_->setToolTip(QStringLiteral("Upload the files that changed"));
    connect(publishButton_, &QPushButton::clicked, this, [this] { start(false); });
    publishAllButton_->setObjectName(QStringLiteral("publishAll"));
    publishAllButton_->setToolTip(QStringLiteral("Upload every file, changed or not"));
    cancelButton_->setObjectName(QStringLiteral("cancel"));
    closeButton_->setObjectName(QStringLiteral("close"));
    connect(publishAllButton_, &QPushButton::clicked, this, [this] { start(true); });
    connect(cancelButton_, &QPushButton::clicked, this, &PublishWindow::cancel);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

    auto* choices = new QHBoxLayout;
    choices->addWidget(connectionsLabel);
    choices->addWidget(connections_);
    choices->addSpacing(12);
    choices->addWidget(verify_);
    choices->addSpacing(12);
    choices->addWidget(removeOld_);
    choices->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summaryLabel_, 1);
    buttons->addWidget(publishButton_);
    buttons->addWidget(publishAllButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(progress_);
    layout->addWidget(files_, 1);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    setRunning(false);
}

// The worker uses the publisher and the build, so it has to end before the build is removed.
// Cancelling first keeps the wait from lasting for the whole rest of the upload.
PublishWindow::~PublishWindow() {
    if (thread_) {
        publisher_->cancel();
        thread_->wait();
    }
    RemoveSiteBuild(build_);
}

QString PublishWindow::summaryText() const {
    return summaryLabel_->text();
}

// Cancel is enabled exactly when the other controls are not. The choices are locked during a run
// because run() has already copied them into the request.
void PublishWindow::setRunning(bool running) {
    publishButton_->setEnabled(!running);
    publishAllButton_->setEnabled(!running);
    connections_->setEnabled(!running);
    verify_->setEnabled(!running);
    removeOld_->setEnabled(!running);
    cancelButton_->setEnabled(running);
    closeButton_->setEnabled(!running);
}

// Begins a run at the user's wish; a call during a run does nothing. A fingerprint accepted for an
// earlier run is forgotten here, while onFinished() calls run() directly to keep it.
void PublishWindow::start(bool all) {
    if (thread_)
        return;
    all_ = all;
    acceptFingerprint_.clear();
    run(prepare_());
}

// Expects that no worker is active, since it discards the previous build and overwrites thread_
// and publisher_. Without a usable build it reports the problem and emits publishEnded at once,
// with no thread started.
void PublishWindow::run(const PreparedPublish& prepared) {
    RemoveSiteBuild(build_);
    build_ = SiteBuild();
    files_->clear();
    done_ = 0;
    summary_ = PublishSummary();
    if (!prepared.problem.isEmpty() || !prepared.build) {
        heading_->setText(prepared.problem);
        progress_->setRange(0, 1);
        progress_->setValue(0);
        summaryLabel_->setText(QStringLiteral("Nothing was published."));
        summary_.ending = PublishSummary::Stopped;
        summary_.message = prepared.problem;
        emit publishEnded();
        return;
    }
    // A copy, because the window's own choices are added to it below.
    PublishRequest request = prepared.request;
    // The choice to remove old files belongs to the site and its location.
    const QString settingKey =
        request.stateKey.isEmpty()
            ? QString()
            : QStringLiteral("PublishRemoveOld-") +
                  QString::fromLatin1(QCryptographicHash::hash(request.stateKey.toUtf8(),
                                                               QCryptographicHash::Sha256)
                                          .toHex()
                                          .left(32));
    // Reloaded only when the key changes, so a second run for the same site and location keeps the
    // tick as the user left it.
    if (settingKey != removeSettingKey_) {
        // Cleared before the box is set and assigned afterwards: with the old key in place, the
        // toggled handler would store this site's choice under the previous site's key.
        removeSettingKey_.clear();
        removeOld_->setChecked(!settingKey.isEmpty() &&
                               GetSetting(settingKey, QStringLiteral("0")) == QLatin1String("1"));
        removeSettingKey_ = settingKey;
    }
    // all_ is a member so that the run repeated after a trust question publishes the same way,
    // changed files or every file, as the one it replaces.
    request.all = all_;
    request.connections = connections_->value();
    request.verify = verify_->isChecked();
    request.removeOld = removeOld_->isChecked();
    request.acceptFingerprint = acceptFingerprint_;
    heading_->setText(FormatText(all_ ? QStringLiteral("Publishing every file to %%")
                                      : QStringLiteral("Publishing changed files to %%"),
                                 {request.location.key()}));
    // Building and reading the files happen on the worker: a large or odd static file must
    // not stop the window.
    progress_->setRange(0, 0);
    summaryLabel_->setText(QStringLiteral("Building the site..."));

    // The publisher has no parent and is deleted in onFinished(). Its signals raised on the worker
    // reach these slots through the window's event queue, in the order they were sent.
    publisher_ = new SitePublisher(request, memory_);
    connect(publisher_, &SitePublisher::removalsFound, this, &PublishWindow::onRemovalsFound);
    connect(publisher_, &SitePublisher::fileStarted, this, &PublishWindow::onFileStarted);
    connect(publisher_, &SitePublisher::fileProgress, this, &PublishWindow::onFileProgress);
    connect(publisher_, &SitePublisher::fileFinished, this, &PublishWindow::onFileFinished);
    connect(publisher_, &SitePublisher::finished, this, &PublishWindow::onFinished);
    // The worker gets its own copies: prepared is gone once run() returns, and the member
    // publisher_ belongs to the window's thread.
    SitePublisher* publisher = publisher_;
    const std::function<SiteBuild()> build = prepared.build;
    thread_ = QThread::create([this, publisher, build] {
        const SiteBuild built = build();
        // Queued before any of the publisher's signals, so the rows are there when they come.
        QMetaObject::invokeMethod(
            this, [this, built] { onBuilt(built); }, Qt::QueuedConnection);
        // The files must be handed over before run(), and both calls stay on the worker, after the
        // build they depend on.
        publisher->setFiles(built.files, built.wholeSite);
        publisher->run();
    });
    setRunning(true);
    thread_->start();
}

// Adds one row for each file in build order, so the index in the publisher's signals is also the
// row number. The build is stored so that it can be removed later.
void PublishWindow::onBuilt(const SiteBuild& build) {
    build_ = build;
    for (const PublishFile& file : build.files)
        new QTreeWidgetItem(files_, {file.remotePath, QString()});
    // Ends the busy display that a range of 0 to 0 gives. The maximum is at least 1, since an
    // empty build would bring that display back.
    progress_->setRange(0, qMax(1, static_cast<int>(build.files.size())));
    progress_->setValue(0);
    if (thread_)
        summaryLabel_->setText(QStringLiteral("Publishing..."));
}

// Blank rows fill a gap so that indexes keep matching: with 3 rows and firstIndex 5, two blanks
// are added and the first old path becomes row 5. The bar's range then grows to count the old
// files as well.
void PublishWindow::onRemovalsFound(int firstIndex, const QStringList& remotePaths) {
    // The rows of old files follow the site's own, in the publisher's numbering.
    while (files_->topLevelItemCount() < firstIndex)
        new QTreeWidgetItem(files_, {QString(), QString()});
    for (const QString& path : remotePaths)
        new QTreeWidgetItem(files_, {path, QString()});
    progress_->setRange(0, qMax(1, files_->topLevelItemCount()));
}

// Blocks the window's thread until the worker has ended. Meanwhile its signals can only pile up in
// the queue, so they are delivered by hand afterwards; this lets onFinished() clear thread_ before
// the call returns.
void PublishWindow::stopAndWait() {
    if (!thread_)
        return;
    cancel();
    thread_->wait();
    // What the worker said last is still queued; it ends the run here and now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Only asks the publisher to stop. The run is over when onFinished() arrives, and until then the
// button stays disabled so the request is not repeated.
void PublishWindow::cancel() {
    if (publisher_)
        publisher_->cancel();
    cancelButton_->setEnabled(false);
    summaryLabel_->setText(QStringLiteral("Cancelling..."));
}

void PublishWindow::onFileStarted(int index) {
    if (QTreeWidgetItem* row = files_->topLevelItem(index)) {
        row->setText(OutcomeColumn, QStringLiteral("sending"));
        files_->scrollToItem(row);
    }
}

// A total of zero or less is left out, which also avoids dividing by zero. The percentage is
// rounded down: 512 of 2048 bytes reads 25%, and 999 of 1000 reads 99%. The product is computed in
// 64 bits and only the result is narrowed to int.
void PublishWindow::onFileProgress(int index, qint64 sent, qint64 total) {
    QTreeWidgetItem* row = files_->topLevelItem(index);
    if (!row || total <= 0)
        return;
    // Only the server's confirmation completes a file; until then it never reads 100%.
    if (sent >= total)
        row->setText(OutcomeColumn, QStringLiteral("waiting for the server to confirm"));
    else
        row->setText(
            OutcomeColumn,
            QStringLiteral("sending %1%").arg(qMin(99, static_cast<int>(sent * 100 / total))));
}

void PublishWindow::onFileFinished(int index, FileOutcome outcome, const QString& reason) {
    QTreeWidgetItem* row = files_->topLevelItem(index);
    if (row) {
        QString text = SitePublisher::outcomeText(outcome);
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        row->setText(OutcomeColumn, text);
        // The tooltip gives the whole text when a long reason does not fit the column.
        row->setToolTip(OutcomeColumn, text);
    }
    // The bar shows what is done: a file that failed or was not sent does not fill it.
    if (outcome != FileOutcome::Failed && outcome != FileOutcome::NotSent)
        progress_->setValue(++done_);
}

// Ends a run on the window's thread. The signal can arrive while the worker is still returning
// from the publisher's run(), so the thread is waited for before either object is deleted. Both
// pointers are cleared before anything else can start or close, because start() and closeEvent()
// decide by thread_.
void PublishWindow::onFinished(const PublishSummary& summary) {
    summary_ = summary;
    thread_->wait();
    thread_->deleteLater();
    thread_ = nullptr;
    publisher_->deleteLater();
    publisher_ = nullptr;
    setRunning(false);
    QString text = summary.line();
    if (!summary.message.isEmpty())
        text += u' ' + summary.message;
    if (summary.toRemove > 0 && !removeOld_->isChecked())
        text += QStringLiteral(" Tick \"Remove them from the server\" and publish again to "
                               "remove the files the site no longer has.");

    // Yes starts a new run and returns without publishEnded, so listeners hear only of the final
    // end. No, or a missing fingerprint, falls through to the ordinary summary.
    if (summary.ending == PublishSummary::NeedsTrust && !summary.presented.fingerprint.isEmpty()) {
        // Nothing has ended yet while the user decides.
        summaryLabel_->setText(QStringLiteral("Waiting for your answer about the server..."));
        const QString question = FormatText(
            QStringLiteral("%%\n\nCheck this fingerprint with the server's administrator. Do "
                           "you trust this server and publish to it? It will be remembered for "
                           "this location."),
            {summary.message});
        if (prompts_.message(this, QString::fromLatin1(ProductName), question,
                             Prompts::Icon::Question,
                             Prompts::Buttons::YesNo) == Prompts::Answer::Yes) {
            // The fingerprint travels in the next request. Everything is prepared and built
            // afresh, since run() discards the build of the stopped attempt.
            acceptFingerprint_ = summary.presented.fingerprint;
            run(prepare_());
            return;
        }
    }
    summaryLabel_->setText(text);
    emit publishEnded();
}

void PublishWindow::closeEvent(QCloseEvent* event) {
    if (thread_) {
        // Closing while files go up cancels them; the window goes once the worker stopped.
        cancel();
        // onFinished() emits publishEnded after clearing thread_, so this second close passes the
        // check above and is accepted. The connection serves once.
        connect(this, &PublishWindow::publishEnded, this, &QWidget::close,
                Qt::SingleShotConnection);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace vellaro
