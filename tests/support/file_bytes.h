#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

namespace vellaro::test {

// A file's bytes; a marker text when it cannot be read, so that a comparison shows why.
inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes a test fixture, making its folders; a fixture that cannot be written ends the test run.
inline void WriteFixture(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

// Makes folder the current one for as long as it lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : saved_(QDir::currentPath()) {
        if (!QDir::setCurrent(folder))
            qFatal("cannot enter %s", qPrintable(folder));
    }
    ~CurrentFolder() { QDir::setCurrent(saved_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString saved_;
};

} // namespace vellaro::test
