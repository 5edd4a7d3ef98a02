#include "site_build.h"

#include "item_addresses.h"
#include "item_page_settings.h"
#include "page_builder.h"
#include "publish_digest.h"
#include "static_files.h"
#include "temp_files.h"
#include "text_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>

namespace vellaro {

namespace {

QString readFailure(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FormatText(QStringLiteral("Cannot read %%: %%"),
                          {QDir::toNativeSeparators(path), file.errorString()});
    bytes = file.readAll();
    return QString();
}

PublishFile buildPageFile(StructureTable& table, const StructRecord& page, SiteBuild& site,
                          QSet<QString>& names) {
    PublishFile file;
    file.remotePath = page.FtpTarget.trimmed();
    if (file.remotePath.isEmpty()) {
        file.remotePath = page.Name;
        file.failure =
            FormatText(QStringLiteral("The page '%%' has no FTP upload filename."), {page.Name});
        return file;
    }
    if (!IsSafeRemotePath(file.remotePath)) {
        file.failure = FormatText(
            QStringLiteral("'%%' is not a name a page can be uploaded under: use a relative "
                           "name without '..'."),
            {file.remotePath});
        return file;
    }
    if (names.contains(file.remotePath)) {
        file.failure = FormatText(QStringLiteral("Another page of the site is uploaded as '%%'."),
                                  {file.remotePath});
        return file;
    }
    names.insert(file.remotePath);

    const BuildResult built = BuildPage(table, page.Id, false);
    if (!built.outputFile.isEmpty()) {
        if (built.written())
            site.temporaryFiles << built.outputFile;
        const qsizetype extension = built.outputFile.lastIndexOf(u'.');
        if (extension > 0)
            site.temporaryFiles << built.outputFile.left(extension);
    }
    if (!built.templateProblems.isEmpty()) {
        QStringList problems;
        for (const TemplateProblem& problem : built.templateProblems)
            problems << FormatText(QStringLiteral("cannot read template %%: %%"),
                                   {QDir::toNativeSeparators(problem.path), problem.reason});
        file.failure = problems.join(QStringLiteral("; "));
        file.failure[0] = file.failure[0].toUpper();
        return file;
    }
    if (!built.written()) {
        file.failure = built.reason;
        return file;
    }
    file.localPath = built.outputFile;
    QByteArray bytes;
    file.failure = readFailure(file.localPath, bytes);
    if (file.failure.isEmpty())
        file.digest = BuiltPageDigest(bytes);
    return file;
}

// A list page after the first, or an item page: built into a file of its own in the program's
// temporary folder, under the same checks as a page's own upload name.
PublishFile buildAddressFile(StructureTable& table, const PageAddresses& addresses,
                             const QString& remotePath, int listPage, qint32 itemId,
                             SiteBuild& site, QSet<QString>& names) {
    PublishFile file;
    file.remotePath = remotePath;
    if (!IsSafeRemotePath(remotePath)) {
        file.failure = FormatText(
            QStringLiteral("'%%' is not a name a page can be uploaded under: use a relative "
                           "name without '..'."),
            {remotePath});
        return file;
    }
    if (names.contains(remotePath)) {
        file.failure = FormatText(QStringLiteral("Another page of the site is uploaded as '%%'."),
                                  {remotePath});
        return file;
    }
    names.insert(remotePath);
    QBuffer built;
    built.open(QIODevice::WriteOnly);
    const BuildResult result = itemId != 0 ? BuildItemPageInto(table, addresses, itemId, built)
                                           : BuildListPageInto(table, addresses, listPage, built);
    if (!result.templateProblems.isEmpty()) {
        QStringList problems;
        for (const TemplateProblem& problem : result.templateProblems)
            problems << FormatText(QStringLiteral("cannot read template %%: %%"),
                                   {QDir::toNativeSeparators(problem.path), problem.reason});
        file.failure = problems.join(QStringLiteral("; "));
        file.failure[0] = file.failure[0].toUpper();
        return file;
    }
    if (!result.written()) {
        file.failure = result.reason;
        return file;
    }
    const QString folder = ProgramTempFolder();
    QTemporaryFile out((folder.isEmpty() ? QDir::tempPath() : folder) +
                       QStringLiteral("/IMGXXXXXX.tmp.htm"));
    out.setAutoRemove(false);
    if (!out.open() || out.write(built.data()) != built.data().size() || !out.flush()) {
        file.failure = FormatText(QStringLiteral("Cannot write a temporary file for %%: %%"),
                                  {remotePath, out.errorString()});
        if (!out.fileName().isEmpty())
            site.temporaryFiles << out.fileName();
        return file;
    }
    file.localPath = out.fileName();
    site.temporaryFiles << file.localPath;
    file.digest = BuiltPageDigest(built.data());
    return file;
}

// The page's list pages after its first and its items' pages, when it has them.
void addListAndItemPages(StructureTable& table, const PageAddresses& addresses, SiteBuild& site,
                         QSet<QString>& names, QList<BuiltPageRef>& builtPages) {
    for (const QString& problem : addresses.problems)
        site.notes << problem;
    for (qsizetype k = 1; k < addresses.listPages.size(); ++k) {
        builtPages << BuiltPageRef{addresses.pageId, site.files.size(), false};
        site.files << buildAddressFile(table, addresses, addresses.listPages.at(k), int(k), 0, site,
                                       names);
    }
    for (const ItemPageAddress& itemPage : addresses.itemPages) {
        builtPages << BuiltPageRef{addresses.pageId, site.files.size(), false};
        site.files << buildAddressFile(table, addresses, itemPage.remotePath, 0, itemPage.itemId,
                                       site, names);
    }
}

} // namespace

QString StaticFilesFolder(const StructureTable& table, const StructRecord& site) {
    return table.locate(site.Template.trimmed());
}

SiteBuild BuildSite(StructureTable& table, qint32 siteId, qint32 onlyPageId,
                    const SiteFilesOptions& options) {
    SiteBuild site;
    const StructRecord* siteRecord = table.find(siteId);
    if (!siteRecord || siteRecord->Kind != StructKind::Site)
        return site;
    const QString staticFolder = StaticFilesFolder(table, *siteRecord);
    QSet<QString> pageNames;
    QList<BuiltPageRef> builtPages;
    const SiteAddressMap addresses = SiteAddressMapOf(table, siteId);
    for (const qint32 pageId : table.ListChildren(StructKind::Page, siteId).ids) {
        const StructRecord* page = table.find(pageId);
        if (page && (onlyPageId == 0 || pageId == onlyPageId)) {
            builtPages << BuiltPageRef{pageId, site.files.size()};
            const PublishFile first = buildPageFile(table, *page, site, pageNames);
            site.files << first;
            // A page that cannot be published has none of its other pages published either.
            const PageAddresses* own = addresses.page(pageId);
            if (own && first.failure.isEmpty() && HasItemPagesOrSplitList(table, pageId))
                addListAndItemPages(table, *own, site, pageNames, builtPages);
        }
    }
    if (onlyPageId != 0)
        return site;
    if (!staticFolder.isEmpty())
        site.files << CollectStaticFiles(staticFolder, pageNames);
    // Found again: building a page may have changed the table's storage.
    if (const StructRecord* current = table.find(siteId))
        AddSitemapAndFeeds(table, *current, builtPages, site, options, &addresses);
    site.wholeSite = true;
    return site;
}

std::shared_ptr<StructureTable> CopyTableForBuilding(const StructureTable& table) {
    auto copy = std::make_shared<StructureTable>();
    copy->compilationFolder = table.compilationFolder;
    copy->ReserveRecords(table.StructureCount());
    for (int position = 1; position <= table.StructureCount(); ++position) {
        const StructRecord& from = table.record(position);
        StructRecord record;
        record.Id = from.Id;
        record.ParentId = from.ParentId;
        record.TypeId = from.TypeId;
        record.Name = from.Name;
        record.Kind = from.Kind;
        record.Template = from.Template;
        record.FtpTarget = from.FtpTarget;
        record.FtpUser = from.FtpUser;
        record.FtpPassword = from.FtpPassword;
        record.FtpPort = from.FtpPort;
        record.AttributeIds = from.AttributeIds;
        record.Values = from.Values;
        record.Tag = from.Tag;
        record.Settings = from.Settings;
        record.Order = from.Order;
        copy->AppendRecord(std::move(record));
    }
    copy->counters = table.counters;
    return copy;
}

void RemoveSiteBuild(const SiteBuild& build) {
    for (const QString& path : build.temporaryFiles)
        QFile::remove(path);
}

} // namespace vellaro
