/*
 * Tells whether a remote path keeps to relative folders and plain characters.
 */
#include "publish_file.h"

#include <QStringList>

namespace vellaro {

bool IsSafeRemotePath(const QString& remotePath) {
    if (remotePath.isEmpty() || remotePath.startsWith(u'/') || remotePath.endsWith(u'/'))
        return false;
    for (const QChar c : remotePath)
        if (c == u'\r' || c == u'\n' || c.unicode() == 0 || c == u'\\')
            return false;
    // split() keeps empty parts, so "a//b" gives "a", "" and "b" and is refused.
    for (const QString& part : remotePath.split(u'/'))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace vellaro
