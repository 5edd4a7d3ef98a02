#pragma once

#include "struct_record.h"

#include <QString>

namespace vellaro {

// Keys of the settings a record keeps in StructRecord::Settings. Each is stored as one code 14
// record of the record's group (Number: the key, Text: the value), written only when set.
enum SettingKey : qint32 {
    SettingSiteAddress = 1,       // Site: public address, an absolute http(s) URL
    SettingLeaveOutOfSitemap = 2, // Page: "1" keeps the page out of sitemap.xml
    SettingFeedFormats = 3,       // Page: "rss", "atom" or "rss atom"
    SettingRssFileName = 4,       // Page: the RSS feed's upload name
    SettingAtomFileName = 5,      // Page: the Atom feed's upload name
    SettingFeedTitle = 6,         // Page: the attribute (Id) that gives an entry's title
    SettingFeedDate = 7,          // ... its date
    SettingFeedText = 8,          // ... its text (HTML)
    SettingFeedLink = 9,          // ... its link
    SettingFeedMaxEntries = 10,   // Page: most entries a feed carries
    SettingItemPageTemplate = 11, // Item type: the item page template; set: item pages are on
    SettingItemPageName = 12,     // Item type: the attribute (Id) whose value names each page
    SettingItemPageFolder = 13,   // Item type: the item pages' folder, below the page's folder
    SettingItemsPerListPage = 14, // Page: items per list page; unset: one list
};

// Sets a setting, or removes it when value is empty.
void SetSetting(StructRecord& record, qint32 key, const QString& value);

QString SiteAddress(const StructRecord& site);
bool LeftOutOfSitemap(const StructRecord& page);

// Which attribute gives a part of a feed entry: found from the attributes' names and tags, none,
// or an attribute's Id.
inline constexpr qint32 FeedAttributeFound = 0;
inline constexpr qint32 FeedAttributeNone = -1;
inline constexpr int DefaultFeedEntries = 20;
inline constexpr int MaxFeedEntries = 1000;

struct FeedSettings {
    bool rss = false;
    bool atom = false;
    QString rssFile;  // empty: "feed.xml" beside the page
    QString atomFile; // empty: "atom.xml" beside the page
    qint32 title = FeedAttributeFound;
    qint32 date = FeedAttributeFound;
    qint32 text = FeedAttributeFound;
    qint32 link = FeedAttributeFound;
    int maxEntries = DefaultFeedEntries;

    bool any() const { return rss || atom; }
    bool operator==(const FeedSettings&) const = default;
};

FeedSettings FeedSettingsOf(const StructRecord& page);
// Stores the settings; those at their defaults are removed, so they are not written.
void StoreFeedSettings(StructRecord& page, const FeedSettings& feed);

} // namespace vellaro
