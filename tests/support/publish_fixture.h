/*
 * Builds a small structure table with its templates and static files, and saves it as site.vl in a
 * folder the test chooses. write() creates everything from the names and bytes that staticFiles()
 * and pageNames() return, so a test can compare a result with the same lists. changeNews() then
 * loads the saved file, alters one item and saves it again, and so needs an earlier write() to the
 * same folder.
 */
#pragma once

// A compilation with one site of two pages and a static files folder, written to a folder
// whose templates are named relative to it, for the publish and site build tests.

#include "compilation_file.h"
#include "file_bytes.h"
#include "table_builder.h"

#include <QDir>
#include <QString>

namespace vellaro::test {

struct PublishFixture {
    // The records share one set of ids: compilation 1, site 2, pages 3 and 4, then 10 to 12 for
    // the home page's content and 20 to 22 for the news page's.
    static constexpr qint32 SiteId = 2;
    static constexpr qint32 HomePageId = 3;
    static constexpr qint32 NewsPageId = 4;
    static constexpr qint32 NewsItemId = 22;

    // Static files, relative to the static folder, with their bytes.
    static QList<QPair<QString, QByteArray>> staticFiles() {
        QByteArray binary;
        // Since 7 and 256 have no common factor, each run of 256 bytes holds every byte value
        // once, zero and line ends included: i = 36 gives 252 and i = 37 wraps to 3. Any text
        // conversion on the way would therefore change the content.
        for (int i = 0; i < 3000; ++i)
            binary.append(static_cast<char>(i * 7 % 256));
        return {{QStringLiteral("css/site.css"), "body { margin: 0 }\r\n"},
                {QStringLiteral("img/logo.bin"), binary},
                {QStringLiteral("robots.txt"), "User-agent: *\n"}};
    }
    // The order counts: write() gives the first name to the home page and the second to the news
    // page.
    static QStringList pageNames() {
        return {QStringLiteral("index.html"), QStringLiteral("news/latest.html")};
    }

    // Writes templates, static files and site.vl into folder; location and user go to the site.
    static bool write(const QString& folder, const QString& location, const QString& user,
                      qint32 port = 0) {
        const QDir dir(folder);
        // mkpath creates missing parents and also succeeds when the folder is already there, so
        // write() can be repeated in one folder.
        if (!dir.mkpath(QStringLiteral("tpl")) || !dir.mkpath(QStringLiteral("static/css")) ||
            !dir.mkpath(QStringLiteral("static/img")))
            return false;
        WriteFixture(dir.filePath(QStringLiteral("tpl/page.htm")),
                     "<html>\r\n<!--VLRO:BODY-->\r\n</html>\r\n");
        // The t in the marker is the Tag that addPage() gives each page's attribute; change them
        // together.
        WriteFixture(dir.filePath(QStringLiteral("tpl/item.htm")), "<p><!--VLRO:t--></p>");
        for (const auto& [name, bytes] : staticFiles())
            WriteFixture(dir.filePath(QStringLiteral("static/") + name), bytes);

        StructureTable table;
        addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("c"));
        addWithId(table, SiteId, StructKind::Site, 1, QStringLiteral("Demo site"));
        StructRecord* site = table.findForEdit(SiteId);
        site->FtpTarget = location;
        site->FtpUser = user;
        site->FtpPort = port;
        // Names the folder made above, relative to where site.vl is saved.
        site->Template = QStringLiteral("static");
        addPage(table, HomePageId, pageNames().at(0), 10, 12, QStringLiteral("Welcome"));
        addPage(table, NewsPageId, pageNames().at(1), 20, NewsItemId, QStringLiteral("News"));
        QString message;
        return SaveCompilation(table, dir.filePath(QStringLiteral("site.vl")), nullptr, &message);
    }

    // Changes the news item's text in the saved compilation.
    static bool changeNews(const QString& folder, const QString& text) {
        const QString path = QDir(folder).filePath(QStringLiteral("site.vl"));
        StructureTable table;
        QString message;
        if (!LoadCompilation(table, path, FormatV12, nullptr, &message))
            return false;
        // Replaces the whole value list. One entry is enough because the item's type has a single
        // attribute.
        table.findForEdit(NewsItemId)->Values = QStringList{text};
        return SaveCompilation(table, path, nullptr, &message);
    }

private:
    // Adds a page with one type, one attribute and one item. The attribute takes typeId + 1, so
    // itemId must be another free id: type 20 has attribute 21 and item 22, which is NewsItemId.
    static void addPage(StructureTable& table, qint32 pageId, const QString& uploadName,
                        qint32 typeId, qint32 itemId, const QString& text) {
        addWithId(table, pageId, StructKind::Page, SiteId, uploadName);
        table.findForEdit(pageId)->Template = QStringLiteral("tpl/page.htm");
        // The upload name serves both as the record's name and as its target.
        table.findForEdit(pageId)->FtpTarget = uploadName;
        addItemType(table, typeId, pageId, {typeId + 1}, QStringLiteral("type"));
        table.findForEdit(typeId)->Template = QStringLiteral("tpl/item.htm");
        addWithId(table, typeId + 1, StructKind::Attribute, pageId, QStringLiteral("a"));
        table.findForEdit(typeId + 1)->Tag = QStringLiteral("t");
        addItem(table, itemId, pageId, typeId, {text});
    }
};

} // namespace vellaro::test
