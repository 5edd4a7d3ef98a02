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

bool IsFtpErrorReply(const QString& line) {
    return replyCode(line.trimmed()) >= 400;
}

QString MaskSecret(const QString& text, const QString& secret) {
    if (secret.isEmpty())
        return text;
    // An occurrence inside a longer word or number is not the secret: a password "2" must not
    // turn "226 Transfer complete." into noise. Where the secret begins or ends with a letter or
    // digit, the neighbouring character must not be one.
    auto isWordCharacter = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    const bool checkBefore = isWordCharacter(secret.front());
    const bool checkAfter = isWordCharacter(secret.back());
    QString masked;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
        if (at < from)
            continue;
        const qsizetype end = at + secret.size();
        if ((checkBefore && at > 0 && isWordCharacter(text.at(at - 1))) ||
            (checkAfter && end < text.size() && isWordCharacter(text.at(end))))
            continue;
        // A fixed mask, so that the length of the secret does not show either.
        masked += text.mid(from, at - from);
        masked += QStringLiteral("********");
        from = end;
    }
    return masked + text.mid(from);
}

QString MaskClientOutput(const QString& text, const QStringList& secrets) {
    // The reply code leading a server line (after the client's prompts) is the server's own, so a
    // password "226" leaves "226 Transfer complete." readable.
    static const QRegularExpression replyStart(QStringLiteral(
        R"(^(?:\((?:to|username|local-file|remote-file)\) |Password: ?)*[1-5]\d\d(?=[ -]|$))"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines) {
        const QRegularExpressionMatch reply = replyStart.match(line);
        const qsizetype kept = reply.hasMatch() ? reply.capturedLength() : 0;
        QString rest = line.mid(kept);
        for (const QString& secret : secrets)
            rest = MaskSecret(rest, secret);
        shown.append(line.left(kept) + rest);
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace vellaro
