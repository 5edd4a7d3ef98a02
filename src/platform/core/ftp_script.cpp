#include "ftp_script.h"

#include "publish_location.h"
#include "text_helpers.h"

#include <QStringEncoder>

namespace vellaro {

namespace {

// Fills each "%%" of the pattern in turn without searching the inserted values again: a user
// name holding "%%" must not pull the password into its place.
QString fillScriptLine(const QString& pattern, const QStringList& values) {
    const QString placeholder = QStringLiteral("%%");
    QString line;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = pattern.indexOf(placeholder, from);
        if (at < 0)
            break;
        line += pattern.mid(from, at - from) + value;
        from = at + placeholder.size();
    }
    return line + pattern.mid(from);
}

// A NUL would end the value early in the client, whatever follows it.
bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

} // namespace

QStringList FtpScriptLines(const FtpScriptValues& values) {
    // Port 0 leaves the place empty, so the line ends in a blank and the client uses its default.
    const QString port = values.port == 0 ? QString() : QString::number(values.port);
    QStringList lines = {
        fillScriptLine(QStringLiteral("open %% %%"), {FtpScriptArgument(values.host), port}),
        fillScriptLine(QStringLiteral("user %% %%"),
                       {FtpScriptArgument(values.user), FtpScriptArgument(values.password)}),
        fillScriptLine(QStringLiteral("put %% %%"),
                       {FtpScriptArgument(values.localFile), FtpScriptArgument(values.remoteFile)}),
        QStringLiteral("close"),
    };
    // An empty argument cannot be written for tnftp, so it asks for the password and reads the
    // answer from the script: an empty line. Were no password asked for, the client would take
    // the line as an empty command and do nothing.
    if (values.password.isEmpty())
        lines.insert(2, QString());
    return lines;
}

QString FtpScriptArgument(const QString& value) {
    QString argument;
    argument.reserve(value.size());
    for (const QChar c : value) {
        if (c == u' ' || c == u'\t' || c == u'"' || c == u'\'' || c == u'\\')
            argument += u'\\';
        argument += c;
    }
    return argument;
}

QString FtpScriptProblem(const FtpScriptValues& values) {
    // The client would ask for the name and take the next script line as the answer.
    if (values.user.isEmpty())
        return QStringLiteral("The site has no FTP user name. Enter one in the site's properties.");
    return CredentialProblem(values.user, values.password);
}

bool FtpValuesHaveLineBreak(const FtpScriptValues& values) {
    return hasLineBreak(values.host) || hasLineBreak(values.user) ||
           hasLineBreak(values.password) || hasLineBreak(values.localFile) ||
           hasLineBreak(values.remoteFile);
}

QByteArray FtpScriptBytes(const QStringList& lines) {
    // tnftp keeps a CR as part of a host name or password, so the lines end in LF.
    QStringEncoder encoder(QStringEncoder::System);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += '\n';
    }
    return bytes;
}

QStringList FtpClientArguments() {
    // -n: the script logs in; -v: the replies are the only account of the upload the window gets.
    return {QStringLiteral("-n"), QStringLiteral("-v")};
}

} // namespace vellaro
