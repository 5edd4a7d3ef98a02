/*
 * Feeds the text of a client run into a read-only box as it arrives and, when the run ends, turns
 * its state and transcript into one line of outcome. The constructor connects both signals of the
 * run before start() can launch it, so no output and no end is missed. refuse() reaches the same
 * ended state by hand, for an upload that never gets a client. On both ways the flags and the
 * label are set before uploadEnded() is emitted, so a listener can read them at once.
 */
#include "upload_window.h"

#include "ftp_client_run.h"
#include "text_helpers.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vellaro {

namespace {
constexpr int ConsoleColumns = 80;
constexpr int ConsoleLines = 16;
} // namespace

UploadWindow::UploadWindow(const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(new FtpClientRun(this)), output_(new QPlainTextEdit(this)),
      outcome_(new QLabel(this)), closeButton_(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("UploadWindow"));
    // close() deletes the window and with it run_, which is its child, so a plain pointer kept
    // elsewhere dangles from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    output_->setObjectName(QStringLiteral("output"));
    output_->setReadOnly(true);
    output_->setLineWrapMode(QPlainTextEdit::NoWrap);
    output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(output_->font());
    output_->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('M')) * ConsoleColumns,
                            metrics.lineSpacing() * ConsoleLines);
    outcome_->setObjectName(QStringLiteral("outcome"));
    outcome_->setText(QStringLiteral("Uploading..."));
    // The outcome may quote a line of the transcript; as plain text, characters such as angle
    // brackets in it are shown and not taken for markup.
    outcome_->setTextFormat(Qt::PlainText);
    outcome_->setWordWrap(true);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    closeButton_->setObjectName(QStringLiteral("close"));
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(outcome_, 1);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(output_, 1);
    layout->addLayout(buttons);

    connect(run_, &FtpClientRun::outputArrived, this, &UploadWindow::appendOutput);
    connect(run_, &FtpClientRun::ended, this, &UploadWindow::showOutcome);
}

UploadWindow::~UploadWindow() = default;

void UploadWindow::start(const QString& program, const FtpScriptValues& values) {
    run_->start(program, values);
}

void UploadWindow::refuse(const QString& details, const QString& outcome) {
    appendOutput(details + QLatin1Char('\n'));
    outcome_->setText(outcome);
    ended_ = true;
    succeeded_ = false;
    emit uploadEnded();
}

QString UploadWindow::outputText() const {
    return output_->toPlainText();
}

QString UploadWindow::outcomeText() const {
    return outcome_->text();
}

// Text arrives in pieces that need not end at a line end, so it is inserted at the end of the
// document as it is: "Upl" and "oad" become one word, where appending paragraphs would break the
// line. The separate cursor keeps a selection made by the user from being overwritten.
void UploadWindow::appendOutput(const QString& text) {
    QTextCursor cursor(output_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    output_->moveCursor(QTextCursor::End);
    output_->ensureCursorVisible();
}

// The order of the cases decides. A client that did not start has only its own error text; a
// confirmed transfer counts as success even if the transcript holds an error line, but not if the
// client crashed; an error line says more than the bare fact of a crash and so comes before it.
void UploadWindow::showOutcome() {
    ended_ = true;
    const FtpTranscript& transcript = run_->transcript();
    QString text;
    if (run_->state() == FtpClientRun::State::NotStarted) {
        text = FormatText(QStringLiteral("Upload failed: %%"), {run_->errorText()});
    } else if (transcript.transferConfirmed() && !run_->crashed()) {
        succeeded_ = true;
        text = QStringLiteral("Upload finished");
    } else if (!transcript.firstErrorLine().isEmpty()) {
        text = FormatText(QStringLiteral("Upload failed: %%"),
                          {run_->masked(transcript.firstErrorLine())});
    } else if (run_->crashed()) {
        text = QStringLiteral("Upload failed: the FTP client stopped unexpectedly.");
    } else {
        text = QStringLiteral("Upload failed: the server did not confirm the transfer.");
    }
    outcome_->setText(text);
    emit uploadEnded();
}

} // namespace vellaro
