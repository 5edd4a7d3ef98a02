#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QtGlobal>

namespace vellaro::test {

// Runs dbus-run-session -- ARGUMENTS with the environment and returns its exit code, or 1 when
// it fails or does not end within four minutes, so no test leaves a session bus behind.
inline int RunInPrivateDbusSession(const QProcessEnvironment& environment,
                                   const QStringList& arguments) {
    QProcess session;
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::ForwardedChannels);
    session.start(QStringLiteral("dbus-run-session"),
                  QStringList{QStringLiteral("--")} + arguments);
    if (!session.waitForFinished(240000)) {
        qCritical("the private session did not finish");
        session.kill();
        session.waitForFinished();
        return 1;
    }
    return session.exitStatus() == QProcess::NormalExit ? session.exitCode() : 1;
}

} // namespace vellaro::test
