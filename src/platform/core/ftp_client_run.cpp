#include "ftp_client_run.h"

#include "text_helpers.h"

#include <unistd.h>

namespace vellaro {

namespace {

constexpr int StartTimeoutMs = 10000;

} // namespace

FtpClientRun::FtpClientRun(QObject* parent) : QObject(parent) {}

FtpClientRun::~FtpClientRun() {
    if (process_) {
        // Only the client's end should be reported, not the stop forced here.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(3000);
    }
}

bool FtpClientRun::start(const QString& program, const FtpScriptValues& values) {
    if (state_ != State::Idle)
        return false;
    secrets_ = QStringList{values.password, FtpScriptArgument(values.password)};
    secrets_.removeAll(QString());
    secrets_.removeDuplicates();
    errorText_ = FtpScriptProblem(values);
    const QByteArray script = FtpScriptBytes(FtpScriptLines(values));
    if (!errorText_.isEmpty()) {
        state_ = State::NotStarted;
        emit ended();
        return false;
    }

    process_ = new QProcess(this);
    process_->setProgram(program);
    process_->setArguments(FtpClientArguments());
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // Without a terminal of its own the client asks nothing on the user's terminal (where the
    // window would wait for an answer nobody sees); it reads every answer from the script.
    process_->setChildProcessModifier([] { ::setsid(); });
    connect(process_, &QProcess::readyReadStandardOutput, this, &FtpClientRun::readOutput);
    connect(process_, &QProcess::finished, this, &FtpClientRun::processEnded);
    connect(process_, &QProcess::errorOccurred, this, &FtpClientRun::processError);
    state_ = State::Running;
    process_->start();
    // Starting takes a fork and an exec; waiting for them tells a missing client at once.
    if (!process_->waitForStarted(StartTimeoutMs) && state_ == State::Running)
        processError(QProcess::FailedToStart);
    if (state_ == State::Running) {
        // The password stays in memory and the pipe; the client ends at the end of its input.
        process_->write(script);
        process_->closeWriteChannel();
    }
    return state_ != State::NotStarted;
}

void FtpClientRun::readOutput() {
    if (!process_)
        return;
    pending_ += decoder_.decode(process_->readAllStandardOutput());
    emitLines(false);
}

void FtpClientRun::emitLines(bool flushRest) {
    // Whole lines only, so that a secret split between two reads is still masked.
    const qsizetype end = flushRest ? pending_.size() : pending_.lastIndexOf(QLatin1Char('\n')) + 1;
    if (end <= 0)
        return;
    const QString text = pending_.left(end);
    pending_.remove(0, end);
    // The outcome is read from what the client really said; only what is shown is masked, so
    // a password such as "226" can neither fake a confirmation nor hide one.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        transcript_.addLine(line);
    emit outputArrived(masked(text));
}

QString FtpClientRun::masked(const QString& text) const {
    return MaskClientOutput(text, secrets_);
}

void FtpClientRun::processEnded(int exitCode, QProcess::ExitStatus status) {
    if (state_ != State::Running)
        return;
    readOutput();
    emitLines(true);
    exitCode_ = exitCode;
    crashed_ = status == QProcess::CrashExit;
    state_ = State::Ended;
    emit ended();
}

void FtpClientRun::processError(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || state_ != State::Running)
        return;
    errorText_ = FormatText(QStringLiteral("The FTP client \"%%\" could not be started: %%"),
                            {process_->program(), process_->errorString()});
    state_ = State::NotStarted;
    emit ended();
}

} // namespace vellaro
