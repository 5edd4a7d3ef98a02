#pragma once

#include <QString>
#include <QStringList>

namespace vellaro {

// Reads the console client's output line by line to learn how an upload went. The client exits
// with 0 whatever happened, so its replies are the only witness: the transfer counts as done
// only when the server confirmed it after the put began.
class FtpTranscript {
public:
    void addLine(const QString& line);

    bool transferConfirmed() const { return confirmed_; }
    // The first line that told of a failure, without the client's input prompts; it names the
    // cause, where later lines mostly follow from it. Empty when none was seen.
    QString firstErrorLine() const { return firstError_; }

private:
    bool putStarted_ = false;
    bool confirmed_ = false;
    QString firstError_;
};

// A server's reply line that tells of a failure: a 4xx or 5xx code, not a continuation line.
bool IsFtpErrorReply(const QString& line);

// Replaces every occurrence of secret in text that stands on its own (not inside a longer word
// or number), so that a password never reaches the screen and other text stays readable.
QString MaskSecret(const QString& text, const QString& secret);

// The client's output as it may be shown: each secret masked, the server's reply codes kept.
QString MaskClientOutput(const QString& text, const QStringList& secrets);

} // namespace vellaro
