#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vellaro {

// What the FTP client script carries: the site's access and the page's files.
struct FtpScriptValues {
    QString host;    // the site's FTP location
    qint32 port = 0; // 0: the client's default port
    QString user;
    QString password;
    QString localFile;  // the built page
    QString remoteFile; // the page's upload name
};

// The script lines, without line ends: open, user, put, close, each value quoted as the client
// parses it (FtpScriptArgument). With the Linux client an empty password is answered on a line of
// its own, which the client reads when it asks for the password (see FtpClientRun).
QStringList FtpScriptLines(const FtpScriptValues& values);

// A value as one whole argument of a client command. The client (tnftp) splits commands at
// blanks and tabs, takes '"' as opening a quoted stretch and a backslash as taking the next
// character literally, so these are escaped.
QString FtpScriptArgument(const QString& value);

// Why the values cannot be handed to the client, in words for the user; empty when they can.
// A line break is not among them: it is refused silently before (FtpValuesHaveLineBreak).
QString FtpScriptProblem(const FtpScriptValues& values);

// A CR or LF in any value would start a command of its own in the script; a NUL would cut it.
bool FtpValuesHaveLineBreak(const FtpScriptValues& values);

// The script's bytes in the system's encoding, every line ended by LF.
QByteArray FtpScriptBytes(const QStringList& lines);

// The client's arguments; the script goes to its standard input.
QStringList FtpClientArguments();

} // namespace vellaro
