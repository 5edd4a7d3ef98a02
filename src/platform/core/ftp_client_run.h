#pragma once

#include "ftp_transcript.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vellaro {

// One run of the command-line FTP client: the script in a private folder of its own, the client
// started without waiting for it, its output passed on as it arrives (the secret masked), and
// the script deleted with its folder as soon as the client has ended, or when this object goes.
class FtpClientRun : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Ended, NotStarted };

    explicit FtpClientRun(QObject* parent = nullptr);
    // A client still running is stopped; the script goes with its folder.
    ~FtpClientRun() override;

    // Writes the script lines and starts program. Returns false when the script could not be
    // written or the client could not be started; errorText() then says why, and no script is
    // left behind. Either way ended() follows once, so connect to it before starting.
    bool start(const QString& program, const QStringList& scriptLines, const QString& secret);

    State state() const { return state_; }
    // Where the script was written, also after it was deleted; empty before.
    QString scriptPath() const { return scriptPath_; }
    QString errorText() const { return errorText_; }
    const FtpTranscript& transcript() const { return transcript_; }
    int exitCode() const { return exitCode_; }
    bool crashed() const { return crashed_; }

signals:
    // Whole lines of output (with their line ends), the secret masked.
    void outputArrived(const QString& text);
    // The client has ended, or could not be started (state() tells); the script is gone.
    void ended();

private:
    bool writeScript(const QStringList& scriptLines);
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
    QString secret_;
    QString pending_; // output after the last line end
    QStringDecoder decoder_{QStringDecoder::System};
    FtpTranscript transcript_;
    int exitCode_ = 0;
    bool crashed_ = false;
};

} // namespace vellaro
