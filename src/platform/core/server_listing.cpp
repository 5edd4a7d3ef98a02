#include "server_listing.h"

#include <QList>
#include <QRegularExpression>

namespace vellaro {

namespace {
QList<QByteArray> linesOf(const QByteArray& listing) {
    QList<QByteArray> lines = listing.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}
} // namespace

QHash<QString, qint64> ParseMlsdListing(const QByteArray& listing) {
    QHash<QString, qint64> files;
    for (const QByteArray& line : linesOf(listing)) {
        // The facts end at the first blank; the name is everything after it, blanks included.
        const qsizetype blank = line.indexOf(' ');
        if (blank <= 0 || blank + 1 >= line.size())
            continue;
        bool isFile = false;
        qint64 size = -1;
        for (const QByteArray& fact : line.left(blank).split(';')) {
            const qsizetype equals = fact.indexOf('=');
            if (equals <= 0)
                continue;
            const QByteArray name = fact.left(equals).toLower();
            const QByteArray value = fact.mid(equals + 1);
            if (name == "type")
                isFile = value.toLower() == "file";
            else if (name == "size") {
                bool ok = false;
                size = value.toLongLong(&ok);
                if (!ok)
                    size = -1;
            }
        }
        if (isFile && size >= 0)
            files.insert(QString::fromUtf8(line.mid(blank + 1)), size);
    }
    return files;
}

QHash<QString, qint64> ParseLongListing(const QByteArray& listing) {
    // Mode, links, owner, group, size, three fields of date, then the name to the end.
    static const QRegularExpression entry(
        QStringLiteral(R"(^-\S*\s+\d+\s+\S+\s+\S+\s+(\d+)\s+\S+\s+\S+\s+\S+ (.+)$)"));
    QHash<QString, qint64> files;
    for (const QByteArray& line : linesOf(listing)) {
        const QRegularExpressionMatch match = entry.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 size = match.captured(1).toLongLong(&ok);
        if (ok)
            files.insert(match.captured(2), size);
    }
    return files;
}

} // namespace vellaro
