#include "shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace vellaro {

namespace {

QUrl targetUrl(const QString& target) {
    if (!QDir::isAbsolutePath(target)) {
        const QUrl url(target, QUrl::StrictMode);
        // One-letter schemes are drive letters on other systems, never URLs.
        if (url.isValid() && url.scheme().size() > 1)
            return url;
    }
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

} // namespace

bool ShellOpen(const QString& target) {
    if (target.isEmpty())
        return false;
    return QDesktopServices::openUrl(targetUrl(target));
}

} // namespace vellaro
