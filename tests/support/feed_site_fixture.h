/*
 * Builds a small fixed site for tests and checks feed and sitemap files with outside programs.
 * FeedSite::write puts the templates on disk and fills a StructureTable with records under fixed
 * ids, so a test can address any of them by constant. ReadFeed and SitemapProblems share no state
 * with it: each takes a path, runs one process to its end and returns the findings. Their failures
 * come back as values instead of ending the test, so a comparison shows the reason.
 */
#pragma once

// A site with a home page, an about page and a news page whose items make a feed, written into a
// folder whose templates are named relative to it; and a reader of feeds and sitemaps through
// real tools (feedparser, xmllint).

#include "compilation_file.h"
#include "file_bytes.h"
#include "record_settings.h"
#include "table_builder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace vellaro::test {

// The ids are fixed so that records can refer to each other before a test looks them up: pages are
// added under SiteId, and attributes, item types and items under NewsId.
struct FeedSite {
    static constexpr qint32 SiteId = 2;
    static constexpr qint32 HomeId = 3;
    static constexpr qint32 AboutId = 4;
    static constexpr qint32 NewsId = 5;
    static constexpr qint32 TitleId = 6;
    static constexpr qint32 DateId = 7;
    static constexpr qint32 TextId = 8;
    static constexpr qint32 LinkId = 9;
    static constexpr qint32 NewsTypeId = 10;
    static constexpr qint32 IntroTypeId = 11;
    static constexpr qint32 IntroItemId = 20;
    static constexpr qint32 FirstNewsId = 21; // then 22, 23

    // Templates in folder/tpl; the table holds the site; the news page offers both feeds.
    static void write(const QString& folder, StructureTable& table) {
        const QDir dir(folder);
        dir.mkpath(QStringLiteral("tpl"));
        WriteFixture(dir.filePath(QStringLiteral("tpl/page.htm")),
                     "<html>\r\n<head>\r\n<!--VLRO:FEEDLINKS-->\r\n</head>\r\n<!--VLRO:BODY-->"
                     "\r\n</html>\r\n");
        // The marker names must equal the tags given to the attributes below. The link attribute
        // has a tag but no marker here, so its value does not come from this template.
        WriteFixture(dir.filePath(QStringLiteral("tpl/news.htm")),
                     "<h2><!--VLRO:title--></h2><time><!--VLRO:date--></time><!--VLRO:text-->");
        WriteFixture(dir.filePath(QStringLiteral("tpl/intro.htm")), "<p><!--VLRO:text--></p>");

        // Starts from an empty table, so the fixed ids cannot meet records that are already there.
        table.ClearStructures();
        addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("c"));
        addWithId(table, SiteId, StructKind::Site, 1, QStringLiteral("Bakery"));
        SetSetting(*table.findForEdit(SiteId), SettingSiteAddress,
                   QStringLiteral("https://bakery.example/"));
        page(table, HomeId, QStringLiteral("Home"), QStringLiteral("index.html"));
        page(table, AboutId, QStringLiteral("About"), QStringLiteral("about.html"));
        page(table, NewsId, QStringLiteral("News"), QStringLiteral("news/index.html"));
        attribute(table, TitleId, QStringLiteral("Title"), QStringLiteral("title"));
        attribute(table, DateId, QStringLiteral("Date"), QStringLiteral("date"));
        attribute(table, TextId, QStringLiteral("Text"), QStringLiteral("text"));
        attribute(table, LinkId, QStringLiteral("More"), QStringLiteral("link"));
        // This order also fixes the order of values in each news item below: title, date, text,
        // link.
        addItemType(table, NewsTypeId, NewsId, {TitleId, DateId, TextId, LinkId},
                    QStringLiteral("News"));
        // The type has to be added first, because the result of findForEdit is dereferenced
        // without a check.
        table.findForEdit(NewsTypeId)->Template = QStringLiteral("tpl/news.htm");
        addItemType(table, IntroTypeId, NewsId, {TextId}, QStringLiteral("Intro"));
        table.findForEdit(IntroTypeId)->Template = QStringLiteral("tpl/intro.htm");
        // One value only, since the intro type has just the text attribute. The news page thus
        // mixes items with and without a title and date.
        addItem(table, IntroItemId, NewsId, IntroTypeId, {QStringLiteral("All our news.")});
        // The three news items differ on purpose in their dates: "3 May" lacks a year,
        // "2026-04-12" is complete and "soon" is no date. This title holds an HTML entity, and
        // only the second item has a link.
        addItem(table, FirstNewsId, NewsId, NewsTypeId,
                {QStringLiteral("Tarts &amp; buns"), QStringLiteral("3 May"),
                 QStringLiteral("<p>Our <b>spring</b> favourite.</p>"), QString()});
        addItem(table, FirstNewsId + 1, NewsId, NewsTypeId,
                {QStringLiteral("New hours"), QStringLiteral("2026-04-12"),
                 QStringLiteral("<p>Open on Sundays.</p>"), QStringLiteral("hours.html")});
        addItem(table, FirstNewsId + 2, NewsId, NewsTypeId,
                {QStringLiteral("Baking class"), QStringLiteral("soon"),
                 QStringLiteral("<p>Shape a pretzel.</p>"), QString()});
        FeedSettings feed;
        feed.rss = true;
        feed.atom = true;
        // Changes the News record in place, so that page must exist by now; the other two pages
        // get no feed settings.
        StoreFeedSettings(*table.findForEdit(NewsId), feed);
    }

private:
    // All pages share one template and differ in name and upload path. "news/index.html" lies a
    // folder deeper than the other two, so the site is not flat.
    static void page(StructureTable& table, qint32 id, const QString& name, const QString& upload) {
        addWithId(table, id, StructKind::Page, SiteId, name);
        table.findForEdit(id)->Template = QStringLiteral("tpl/page.htm");
        table.findForEdit(id)->FtpTarget = upload;
    }
    // The tag, not the name, ties an attribute to its marker: the one named "More" has the tag
    // "link".
    static void attribute(StructureTable& table, qint32 id, const QString& name,
                          const QString& tag) {
        addWithId(table, id, StructKind::Attribute, NewsId, name);
        table.findForEdit(id)->Tag = tag;
    }
};

// What feedparser reads from a feed file (see tests/data/read_feed.py).
inline QJsonObject ReadFeed(const QString& path) {
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELLARO_TEST_DATA "/read_feed.py"), path});
    // A timeout, a failed start or a non-zero exit gives an object with the single key "failed".
    // Its text may be empty, so test for the key.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return QJsonObject{
            {QStringLiteral("failed"), QString::fromUtf8(reader.readAllStandardError())}};
    // Output that is not a JSON object gives an empty object, without the "failed" key.
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// xmllint's verdict on a sitemap against the sitemaps.org 0.9 schema: empty when it validates.
inline QString SitemapProblems(const QString& path) {
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                           QStringLiteral(VELLARO_TEST_DATA "/sitemap.xsd"), path});
    // Also taken when xmllint cannot be started, as waitForFinished returns false then too.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    // The exit code means something only after a normal exit, so both are tested.
    if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0)
        return {};
    // The exit code is appended even when xmllint printed nothing, so a failure never looks like
    // the empty text of success.
    return QString::fromUtf8(lint.readAllStandardError()) + QStringLiteral(" (exit ") +
           QString::number(lint.exitCode()) + QStringLiteral(")");
}

} // namespace vellaro::test
