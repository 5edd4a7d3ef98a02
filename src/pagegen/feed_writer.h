#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace vellaro {

// One entry as a feed carries it: every address absolute, the date settled.
struct FeedItem {
    QString id;     // stable: the same after an edit of the item
    QString title;  // plain text
    QString html;   // HTML text
    QString link;   // absolute address
    QDateTime when; // UTC
};

struct FeedHead {
    QString title;   // plain text
    QString pageUrl; // the page the feed belongs to
    QString feedUrl; // the feed's own address
    QString author;  // who writes the site (Atom wants one)
};

// RSS 2.0: the text as CDATA in <description>, the id as a guid that is no permalink. Nothing
// in it depends on when it was made, so an unchanged feed keeps its bytes.
QByteArray RssFeed(const FeedHead& head, const QList<FeedItem>& items);
// Atom 1.0: the text as escaped HTML (type="html") with the page as its base; the feed's
// <updated> is its newest entry's date.
QByteArray AtomFeed(const FeedHead& head, const QList<FeedItem>& items);

// 2026-05-03T00:00:00Z and Sun, 03 May 2026 00:00:00 +0000.
QString Rfc3339(const QDateTime& when);
QString Rfc822(const QDateTime& when);

} // namespace vellaro
