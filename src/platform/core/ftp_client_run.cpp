#include "ftp_client_run.h"

#include "ftp_script.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>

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

bool FtpClientRun::start(const QString& program, const QStringList& scriptLines,
                         const QString& secret) {
    if (state_ != State::Idle)
        return false;
    secret_ = secret;
    if (!writeScript(scriptLines)) {
        removeScript();
        state_ = State::NotStarted;
        emit ended();
        return false;
    }

    process_ = new QProcess(this);
    process_->setProgram(program);
    process_->setArguments(FtpClientArguments(scriptPath_));
    process_->setProcessChannelMode(QProcess::MergedChannels);
    if (FtpScriptOnStandardInput())
        process_->setStandardInputFile(scriptPath_);
    else
        process_->setStandardInputFile(QProcess::nullDevice());
    connect(process_, &QProcess::readyReadStandardOutput, this, &FtpClientRun::readOutput);
    connect(process_, &QProcess::finished, this, &FtpClientRun::processEnded);
    connect(process_, &QProcess::errorOccurred, this, &FtpClientRun::processError);
    state_ = State::Running;
    process_->start();
    // Starting takes a fork and an exec; waiting for them tells a missing client at once, so
    // that its script does not outlive the attempt.
    if (!process_->waitForStarted(StartTimeoutMs) && state_ == State::Running)
        processError(QProcess::FailedToStart);
    return state_ != State::NotStarted;
}

bool FtpClientRun::writeScript(const QStringList& scriptLines) {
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
    QFile script(scriptPath_);
    // Created with owner-only access, so the password is never readable by others.
    if (!script.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnlyFile)) {
        errorText_ = FormatText(QStringLiteral("The FTP script %% could not be written: %%"),
                                {QDir::toNativeSeparators(scriptPath_), script.errorString()});
        return false;
    }
    const QByteArray bytes = FtpScriptBytes(scriptLines, FtpScriptLineEnd());
    if (script.write(bytes) != bytes.size() || !script.flush()) {
        errorText_ = FormatText(QStringLiteral("The FTP script %% could not be written: %%"),
                                {QDir::toNativeSeparators(scriptPath_), script.errorString()});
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
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        transcript_.addLine(MaskSecret(line, secret_));
    emit outputArrived(MaskSecret(text, secret_));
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
