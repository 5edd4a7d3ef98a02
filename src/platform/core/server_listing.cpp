/*
 * Turns a server's folder listing into sizes and change times by file name, and tells whether two
 * such times can agree. Both parsers split the text with linesOf and skip lines that do not give a
 * regular file with a size, so an odd line costs only its own entry. Times stay text in the form
 * the server used, which SameListedTime has to tell apart.
 */
#include "server_listing.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace vellaro {

namespace {
QList<QByteArray> linesOf(const QByteArray& listing) {
    QList<QByteArray> lines = listing.split('\n');
    // Without this the carriage return of a CRLF line would become part of an MLSD file name.
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// A leading digit and at least fourteen characters tell "20261217180000" from "Dec 17 18:00".
bool isMlsdTime(const QString& time) {
    return time.size() >= 14 && time.at(0).isDigit();
}
} // namespace

QHash<QString, ListedFile> ParseMlsdListing(const QByteArray& listing) {
    QHash<QString, ListedFile> files;
    for (const QByteArray& line : linesOf(listing)) {
        // The facts end at the first blank; the name is everything after it, blanks included.
        const qsizetype blank = line.indexOf(' ');
        // Skips a line with no blank, no facts before it or no name after it.
        if (blank <= 0 || blank + 1 >= line.size())
            continue;
        bool isFile = false;
        ListedFile file;
        for (const QByteArray& fact : line.left(blank).split(';')) {
            const qsizetype equals = fact.indexOf('=');
            if (equals <= 0)
                continue;
            const QByteArray name = fact.left(equals).toLower();
            const QByteArray value = fact.mid(equals + 1);
            if (name == "type") {
                isFile = value.toLower() == "file";
            } else if (name == "size") {
                bool ok = false;
                file.size = value.toLongLong(&ok);
                // A failed conversion gives 0, which would pass for an empty file; -1 makes the
                // check below drop the entry.
                if (!ok)
                    file.size = -1;
            } else if (name == "modify") {
                static const QRegularExpression time(QStringLiteral(R"(^\d{14}(\.\d+)?$)"));
                const QString text = QString::fromLatin1(value);
                // A time in another form leaves changed empty, and the file is still listed.
                if (time.match(text).hasMatch())
                    file.changed = text;
            }
        }
        if (isFile && file.size >= 0)
            files.insert(QString::fromUtf8(line.mid(blank + 1)), file);
    }
    return files;
}

QHash<QString, ListedFile> ParseLongListing(const QByteArray& listing) {
    // Mode, links, owner, group, size, three fields of date, then the name to the end.
    static const QRegularExpression entry(
        QStringLiteral(R"(^-\S*\s+\d+\s+\S+\s+\S+\s+(\d+)\s+(\S+\s+\S+\s+\S+) (.+)$)"));
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    QHash<QString, ListedFile> files;
    for (const QByteArray& line : linesOf(listing)) {
        // The leading dash admits regular files only. The sample line in the header gives "3020",
        // "Dec 17 18:00" and "name"; exactly one blank is taken before the name, so further blanks
        // belong to it.
        const QRegularExpressionMatch match = entry.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        bool ok = false;
        ListedFile file;
        file.size = match.captured(1).toLongLong(&ok);
        if (!ok)
            continue;
        QStringList date = match.captured(2).split(blanks);
        // "Jan 02" and "Jan 2" are the same day, whichever the server writes.
        if (const int day = date.value(1).toInt(&ok); ok)
            date[1] = QString::number(day);
        file.changed = date.join(u' ');
        files.insert(match.captured(3), file);
    }
    return files;
}

bool SameListedTime(const QString& earlier, const QString& later) {
    if (earlier.isEmpty() || later.isEmpty())
        return true;
    // An MLSD time against a long-listing date counts as possibly the same.
    if (isMlsdTime(earlier) || isMlsdTime(later))
        return isMlsdTime(earlier) && isMlsdTime(later) ? earlier == later : true;
    const QStringList a = earlier.split(u' ');
    const QStringList b = later.split(u' ');
    if (a.size() != 3 || b.size() != 3)
        return earlier == later;
    if (a.at(0).compare(b.at(0), Qt::CaseInsensitive) != 0 || a.at(1) != b.at(1))
        return false;
    // The time of day for a recent file, the year for an older one: only the same kind compares.
    const bool aTime = a.at(2).contains(u':');
    const bool bTime = b.at(2).contains(u':');
    // "Dec 17 18:00" and "Dec 17 2026" can agree, as only month and day compare; "18:00" and
    // "18:05" on one day cannot.
    return aTime != bTime || a.at(2) == b.at(2);
}

} // namespace vellaro
