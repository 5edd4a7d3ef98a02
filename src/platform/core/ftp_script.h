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

// The script's name inside its private folder.
inline constexpr const char* FtpScriptFileName = "___a.txt";

// The script lines, without line ends: open, user, put, close, each value quoted as the client
// parses it (FtpScriptArgument). With the Linux client an empty password is answered on a line of
// its own, which the client reads when it asks for the password (see FtpClientRun).
QStringList FtpScriptLines(const FtpScriptValues& values);

// A value as one whole argument of a client command. The Linux client (tnftp) splits commands at
// blanks and tabs, takes '"' as opening a quoted stretch and a backslash as taking the next
// character literally, so these are escaped; elsewhere the value stays as it is.
QString FtpScriptArgument(const QString& value);

// Why the values cannot be handed to the client, in words for the user; empty when they can.
// A line break is not among them: it is refused silently before (FtpValuesHaveLineBreak).
QString FtpScriptProblem(const FtpScriptValues& values);

// A CR or LF in any value would start a command of its own in the script; a NUL would cut it.
bool FtpValuesHaveLineBreak(const FtpScriptValues& values);

// The script file's bytes in the system's encoding, every line ended by lineEnd.
QByteArray FtpScriptBytes(const QStringList& lines, const QByteArray& lineEnd);

// Line ends the platform's client reads: the Linux client (tnftp) keeps a CR as part of a
// host name or password, so there the lines end in LF.
QByteArray FtpScriptLineEnd();

// The client's arguments for a script at scriptPath. On Linux the script goes to the client's
// standard input instead (FtpScriptOnStandardInput()).
QStringList FtpClientArguments(const QString& scriptPath);
bool FtpScriptOnStandardInput();

} // namespace vellaro
