#pragma once

#include "record_settings.h"
#include "structure_table.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vellaro {

// The attributes that give a page's feed entries their parts; 0 where none does.
struct FeedAttributes {
    qint32 title = 0;
    qint32 date = 0;
    qint32 text = 0;
    qint32 link = 0;
};

// The chosen attributes, or where the choice is "found", the page's first attribute whose name
// or tag is one of the usual words for the part (title, date, text or description, link).
FeedAttributes ResolveFeedAttributes(const StructureTable& table, const StructRecord& page,
                                     const FeedSettings& feed);

struct FeedEntry {
    qint32 itemId = 0;
    int row = 0;      // the item's row on the page, from 1
    QString title;    // plain text
    QString html;     // the entry's text, HTML as the page shows it
    QString link;     // as the value gives it (may be relative); empty: none
    QString dateText; // the date as written
    QDate date;       // null when there is no date or it cannot be read
};

// The page's items that make entries, in the page's order: those whose item type carries the
// title attribute (or, without one, the text attribute) and that have a title or a text. At most
// feed.maxEntries when limited.
QList<FeedEntry> CollectFeedEntries(const StructureTable& table, const StructRecord& page,
                                    const FeedSettings& feed, const QDate& today,
                                    bool limited = true);

// The upload names of a page's feeds: the chosen file name (or feed.xml / atom.xml) in the page's
// folder. Empty for a format the page does not offer.
QString RssRemotePath(const StructRecord& page, const FeedSettings& feed);
QString AtomRemotePath(const StructRecord& page, const FeedSettings& feed);

// The <link rel="alternate"> lines that announce the page's feeds, one per feed, joined by CR LF;
// empty when the page has none.
QString FeedLinkLines(const StructRecord& page);

// Text without its tags and with the common character references read, for titles.
QString PlainText(const QString& html);

} // namespace vellaro
