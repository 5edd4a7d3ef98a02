#pragma once

#include <QDir>
#include <QString>
#include <unistd.h>

namespace vellaro::test {

// Where the program keeps built pages and previews when the temporary directory is tmpdir.
inline QString ProgramTempFolderIn(const QString& tmpdir) {
    return QDir(tmpdir).filePath(QStringLiteral("vellaro-") + QString::number(::getuid()));
}

} // namespace vellaro::test
