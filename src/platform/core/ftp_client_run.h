#pragma once

#include "ftp_script.h"
#include "ftp_transcript.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace vellaro {

// One run of the command-line FTP client: the client started without waiting for it, its output
// passed on as it arrives (the password masked), and read whole to learn the outcome. The
// script goes to the client's standard input through a pipe and never touches the disk.
class FtpClientRun : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Ended, NotStarted };

    explicit FtpClientRun(QObject* parent = nullptr);
    // A client still running is stopped.
    ~FtpClientRun() override;

    // Hands the script for values to program and starts it. Returns false when the values cannot
    // be sent (FtpScriptProblem) or the client could not be started; errorText() then says why.
    // Either way ended() follows once, so connect to it before starting.
    bool start(const QString& program, const FtpScriptValues& values);

    State state() const { return state_; }
    QString errorText() const { return errorText_; }
    // The client's output as it was, to judge the outcome; never show it unmasked.
    const FtpTranscript& transcript() const { return transcript_; }
    // text with the password masked, as outputArrived() gives the output.
    QString masked(const QString& text) const;
    int exitCode() const { return exitCode_; }
    bool crashed() const { return crashed_; }

signals:
    // Whole lines of output (with their line ends), the secret masked.
    void outputArrived(const QString& text);
    // The client has ended, or could not be started (state() tells).
    void ended();

private:
    void readOutput();
    void emitLines(bool flushRest);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void processError(QProcess::ProcessError error);

    State state_ = State::Idle;
    QProcess* process_ = nullptr;
    QString errorText_;
    QStringList secrets_; // the password as given and as written in the script
    QString pending_;     // output after the last line end
    QStringDecoder decoder_{QStringDecoder::System};
    FtpTranscript transcript_;
    int exitCode_ = 0;
    bool crashed_ = false;
};

} // namespace vellaro
