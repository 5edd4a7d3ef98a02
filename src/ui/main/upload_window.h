#pragma once

#include "ftp_script.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vellaro {

class FtpClientRun;

// The console of one upload: the FTP client's output as it arrives, then the outcome. Not
// modal, deleted when closed; closing it while the client runs stops the client, as closing a
// console window would.
class UploadWindow : public QWidget {
    Q_OBJECT
public:
    explicit UploadWindow(const QString& title, QWidget* parent = nullptr);
    ~UploadWindow() override;

    // Hands the script to the client and starts it. The password is masked wherever the client's
    // output would show it.
    void start(const QString& program, const FtpScriptValues& values);
    // Ends the window without starting a client: the details go where the client's output
    // would, the outcome below them.
    void refuse(const QString& details, const QString& outcome);

    bool hasEnded() const { return ended_; }
    bool succeeded() const { return succeeded_; }
    QString outputText() const;
    QString outcomeText() const;

signals:
    void uploadEnded();

private:
    void appendOutput(const QString& text);
    void showOutcome();

    FtpClientRun* run_;
    QPlainTextEdit* output_;
    QLabel* outcome_;
    QPushButton* closeButton_;
    bool ended_ = false;
    bool succeeded_ = false;
};

} // namespace vellaro
