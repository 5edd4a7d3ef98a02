#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vellaro::test {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs vellaro-cli without a reachable secret service or display, so that no test touches a
// real one. exitCode stays -1 when it did not end normally within a minute.
inline CliRun RunCli(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/vellaro-test-bus"));
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli"), arguments);
    CliRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace vellaro::test
