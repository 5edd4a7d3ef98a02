#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vellaro::test {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// How a run differs from the test's own process: variables added to its environment, the folder
// it runs in, and how long it may take.
struct CliSetting {
    QHash<QString, QString> environment;
    QString workingDirectory;
    int timeoutMs = 60000;
};

// Runs vellaro-cli without a reachable secret service or display, so that no test touches a
// real one. exitCode stays -1 when it did not end normally in time.
inline CliRun RunCli(const QStringList& arguments, const CliSetting& setting = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/vellaro-test-bus"));
    environment.remove(QStringLiteral("DISPLAY"));
    for (auto it = setting.environment.begin(); it != setting.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    if (!setting.workingDirectory.isEmpty())
        process.setWorkingDirectory(setting.workingDirectory);
    process.start(QStringLiteral(VELLARO_BINARY_DIR "/src/vellaro-cli"), arguments);
    CliRun run;
    if (!process.waitForFinished(setting.timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// What follows word on each line of text that starts with it, sorted: files sent over several
// connections are reported in the order they arrive.
inline QStringList SortedLinesStartingWith(const QString& text, const QString& word) {
    QStringList found;
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(word + u' '))
            found << line.mid(word.size()).trimmed();
    found.sort();
    return found;
}

} // namespace vellaro::test
