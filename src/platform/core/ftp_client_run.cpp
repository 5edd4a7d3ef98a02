#include "ftp_client_run.h"

#include "safe_file_writer.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vellaro {

namespace {

constexpr QFileDevice::Permissions OwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr int StartTimeoutMs = 10000;
constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

FtpClientRun::FtpClientRun(QObject* parent) : QObject(parent) {}

FtpClientRun::~FtpClientRun() {
    if (process_) {
        // Only the client's end should be reported, not the stop forced here.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(3000);
    }
    removeScript();
}

bool FtpClientRun::start(const QString& program, const FtpScriptValues& values) {
    if (state_ != State::Idle)
        return false;
    secrets_ = QStringList{values.password, FtpScriptArgument(values.password)};
    secrets_.removeAll(QString());
    secrets_.removeDuplicates();
    errorText_ = FtpScriptProblem(values);
    const QByteArray script = FtpScriptBytes(FtpScriptLines(values), FtpScriptLineEnd());
    const bool onStandardInput = FtpScriptOnStandardInput();
    if (!errorText_.isEmpty() || (!onStandardInput && !writeScript(script))) {
        removeScript();
        state_ = State::NotStarted;
        emit ended();
        return false;
    }

    process_ = new QProcess(this);
    process_->setProgram(program);
    process_->setArguments(FtpClientArguments(scriptPath_));
    process_->setProcessChannelMode(QProcess::MergedChannels);
    if (!onStandardInput)
        process_->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // Without a terminal of its own the client asks nothing on the user's terminal (where the
    // window would wait for an answer nobody sees); it reads every answer from the script.
    process_->setChildProcessModifier([] { ::setsid(); });
#endif
    connect(process_, &QProcess::readyReadStandardOutput, this, &FtpClientRun::readOutput);
    connect(process_, &QProcess::finished, this, &FtpClientRun::processEnded);
    connect(process_, &QProcess::errorOccurred, this, &FtpClientRun::processError);
    state_ = State::Running;
    process_->start();
    // Starting takes a fork and an exec; waiting for them tells a missing client at once, so
    // that its script does not outlive the attempt.
    if (!process_->waitForStarted(StartTimeoutMs) && state_ == State::Running)
        processError(QProcess::FailedToStart);
    if (state_ == State::Running && onStandardInput) {
        // The password stays in memory and the pipe; the client ends at the end of its input.
        process_->write(script);
        process_->closeWriteChannel();
    }
    return state_ != State::NotStarted;
}

bool FtpClientRun::writeScript(const QByteArray& bytes) {
    folder_ = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("vellaro-ftp-XXXXXX")));
    if (!folder_->isValid()) {
        errorText_ = FormatText(QStringLiteral("No private folder could be made for the FTP "
                                               "script: %%"),
                                {folder_->errorString()});
        return false;
    }
    // QTemporaryDir makes the folder owner-only already; the script must never be readable by
    // others, so it is not left to chance.
    if (!QFile::setPermissions(folder_->path(), OwnerOnlyFolder)) {
        errorText_ = FormatText(QStringLiteral("The folder %% could not be made private."),
                                {QDir::toNativeSeparators(folder_->path())});
        return false;
    }
    scriptPath_ = folder_->filePath(QString::fromLatin1(FtpScriptFileName));
    // Created with owner-only access, so the password is never readable by others.
    WriteOptions options;
    options.mode = WriteMode::CreateNew;
    options.newFilePermissions = OwnerOnlyFile;
    QString reason;
    if (!WriteFileSafely(scriptPath_, bytes, &reason, options)) {
        errorText_ = FormatText(QStringLiteral("The FTP script %% could not be written: %%"),
                                {QDir::toNativeSeparators(scriptPath_), reason});
        return false;
    }
    return true;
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
    removeScript();
    state_ = State::Ended;
    emit ended();
}

void FtpClientRun::processError(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || state_ != State::Running)
        return;
    errorText_ = FormatText(QStringLiteral("The FTP client \"%%\" could not be started: %%"),
                            {process_->program(), process_->errorString()});
    removeScript();
    state_ = State::NotStarted;
    emit ended();
}

void FtpClientRun::removeScript() {
    if (!folder_)
        return;
    folder_->remove();
    folder_.reset();
}

} // namespace vellaro
