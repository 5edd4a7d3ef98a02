#pragma once

#include "ftp_script.h"
#include "ftp_transcript.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vellaro {

// One run of the command-line FTP client: the client started without waiting for it, its output
// passed on as it arrives (the password masked), and read whole to learn the outcome. Where the
// client reads its script from its standard input (Linux), the script goes through a pipe and
// never touches the disk; elsewhere it is a file in a private folder of its own, deleted with the
// folder as soon as the client has ended, or when this object goes.
class FtpClientRun : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Ended, NotStarted };

    explicit FtpClientRun(QObject* parent = nullptr);
    // A client still running is stopped; the script goes with its folder.
    ~FtpClientRun() override;

    // Hands the script for values to program and starts it. Returns false when the values cannot
    // be sent (FtpScriptProblem), the script could not be written or the client could not be
    // started; errorText() then says why, and no script is left behind. Either way ended()
    // follows once, so connect to it before starting.
    bool start(const QString& program, const FtpScriptValues& values);

    State state() const { return state_; }
    // Where the script file was written, also after it was deleted; empty when there was none.
    QString scriptPath() const { return scriptPath_; }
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
    // The client has ended, or could not be started (state() tells); the script is gone.
    void ended();

private:
    bool writeScript(const QByteArray& bytes);
    void readOutput();
    void emitLines(bool flushRest);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void processError(QProcess::ProcessError error);
    void removeScript();

    State state_ = State::Idle;
    std::unique_ptr<QTemporaryDir> folder_;
    QProcess* process_ = nullptr;
    QString scriptPath_;
    QString errorText_;
    QStringList secrets_; // the password as given and as written in the script
    QString pending_;     // output after the last line end
    QStringDecoder decoder_{QStringDecoder::System};
    FtpTranscript transcript_;
    int exitCode_ = 0;
    bool crashed_ = false;
};

} // namespace vellaro
