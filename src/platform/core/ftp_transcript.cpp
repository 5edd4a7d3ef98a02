#include "ftp_transcript.h"

#include <QRegularExpression>
#include <QStringList>

namespace vellaro {

namespace {

// The client asks for a missing argument and reads the answer from its script; the question
// stays at the head of the next line of output.
QString withoutPrompts(QString line) {
    static const QRegularExpression prompt(
        QStringLiteral(R"(^(?:\((?:to|username|local-file|remote-file)\) |Password: ?)+)"));
    line.remove(prompt);
    return line.trimmed();
}

// A reply line: three digits and a blank or a hyphen.
int replyCode(const QString& line) {
    static const QRegularExpression reply(QStringLiteral(R"(^([1-5]\d\d)(?:[ -]|$))"));
    const QRegularExpressionMatch match = reply.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool isClientError(const QString& line) {
    static const QStringList starts = {
        QStringLiteral("ftp: "),
        QStringLiteral("Not connected"),
        QStringLiteral("Login failed"),
        QStringLiteral("usage: "),
        QStringLiteral("?Invalid"),
        QStringLiteral("?Ambiguous"),
        QStringLiteral("No control connection"),
        QStringLiteral("Lost connection"),
    };
    for (const QString& start : starts)
        if (line.startsWith(start))
            return true;
    return false;
}

} // namespace

void FtpTranscript::addLine(const QString& rawLine) {
    const QString line = withoutPrompts(rawLine);
    if (line.isEmpty())
        return;
    // tnftp announces a put with the two names before it sends the file.
    if (line.startsWith(QStringLiteral("local: ")) && line.contains(QStringLiteral(" remote: "))) {
        putStarted_ = true;
        return;
    }
    const int code = replyCode(line);
    // 226 closes the data connection after a complete transfer; some servers answer a store
    // with 250 instead.
    if (putStarted_ && (code == 226 || code == 250)) {
        confirmed_ = true;
        return;
    }
    const bool failed = code >= 400 || isClientError(line);
    if (failed && firstError_.isEmpty())
        firstError_ = line;
}

QString MaskSecret(const QString& text, const QString& secret) {
    if (secret.isEmpty())
        return text;
    QString masked = text;
    // A fixed mask, so that the length of the secret does not show either.
    masked.replace(secret, QStringLiteral("********"));
    return masked;
}

} // namespace vellaro
