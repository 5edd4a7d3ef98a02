/*
 * Reads and writes the site, page and feed settings that records keep as text under numeric keys.
 * Defaults are represented by absence: storing one removes its key, and reading a missing or
 * unusable value gives the default back. Everything stored here goes through SetSetting, which is
 * what keeps empty entries out of the record.
 */
#include "record_settings.h"

namespace vellaro {

namespace {
qint32 attributeSetting(const StructRecord& record, qint32 key) {
    bool ok = false;
    const qint32 id = record.Settings.value(key).toInt(&ok);
    // "7" gives 7 and "-1" gives FeedAttributeNone, while "-5", "abc" and a missing setting all
    // give FeedAttributeFound.
    return ok && id >= FeedAttributeNone ? id : FeedAttributeFound;
}

QString attributeText(qint32 id) {
    // FeedAttributeNone is a real choice and is stored as "-1"; only FeedAttributeFound becomes
    // empty and so is removed.
    return id == FeedAttributeFound ? QString() : QString::number(id);
}
} // namespace

void SetSetting(StructRecord& record, qint32 key, const QString& value) {
    if (value.isEmpty())
        record.Settings.remove(key);
    else
        record.Settings.insert(key, value);
}

QString SiteAddress(const StructRecord& site) {
    return site.Settings.value(SettingSiteAddress);
}

bool LeftOutOfSitemap(const StructRecord& page) {
    // Only the exact text "1" counts; any other value leaves the page in.
    return page.Settings.value(SettingLeaveOutOfSitemap) == QLatin1String("1");
}

FeedSettings FeedSettingsOf(const StructRecord& page) {
    FeedSettings feed;
    const QStringList formats =
        page.Settings.value(SettingFeedFormats).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Whole words are compared, in lower case and in either order; unknown words are ignored.
    feed.rss = formats.contains(QLatin1String("rss"));
    feed.atom = formats.contains(QLatin1String("atom"));
    feed.rssFile = page.Settings.value(SettingRssFileName);
    feed.atomFile = page.Settings.value(SettingAtomFileName);
    feed.title = attributeSetting(page, SettingFeedTitle);
    feed.date = attributeSetting(page, SettingFeedDate);
    feed.text = attributeSetting(page, SettingFeedText);
    feed.link = attributeSetting(page, SettingFeedLink);
    bool ok = false;
    const int entries = page.Settings.value(SettingFeedMaxEntries).toInt(&ok);
    // An unusable count falls back to the default instead of the nearest limit: "0" and "1001"
    // both give 20.
    feed.maxEntries =
        ok && entries >= 1 && entries <= MaxFeedEntries ? entries : DefaultFeedEntries;
    return feed;
}

void StoreFeedSettings(StructRecord& page, const FeedSettings& feed) {
    // Always built with rss first, so equal settings give equal text; with both off the text is
    // empty and the key goes.
    QStringList formats;
    if (feed.rss)
        formats << QStringLiteral("rss");
    if (feed.atom)
        formats << QStringLiteral("atom");
    SetSetting(page, SettingFeedFormats, formats.join(QLatin1Char(' ')));
    SetSetting(page, SettingRssFileName, feed.rssFile);
    SetSetting(page, SettingAtomFileName, feed.atomFile);
    SetSetting(page, SettingFeedTitle, attributeText(feed.title));
    SetSetting(page, SettingFeedDate, attributeText(feed.date));
    SetSetting(page, SettingFeedText, attributeText(feed.text));
    SetSetting(page, SettingFeedLink, attributeText(feed.link));
    // A count of 20 is left unstored, and FeedSettingsOf supplies it again.
    SetSetting(page, SettingFeedMaxEntries,
               feed.maxEntries == DefaultFeedEntries ? QString()
                                                     : QString::number(feed.maxEntries));
}

} // namespace vellaro
