/*
 * Builds the files of a site one after another and gathers them, with their digests and failures,
 * in a SiteBuild. BuildSite walks the pages in table order; for each, SiteFileBuild reserves the
 * upload name, builds the page and leaves its bytes with the writer or in a temporary file. Static
 * files come next, then the sitemap and feeds, which need the finished list of pages. Building may
 * move the table's records, so record pointers are looked up again instead of being kept across a
 * build. The temporary files stay until RemoveSiteBuild is called.
 */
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

// An empty result means the file could be opened; bytes is touched only then.
QString readFailure(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FormatText(QStringLiteral("Cannot read %%: %%"),
                          {QDir::toNativeSeparators(path), file.errorString()});
    bytes = file.readAll();
    return QString();
}

// Why no file can go up under remotePath (unsafe, or another file of the site has it); empty
// when one can, and then the name is taken.
QString takeUploadName(const QString& remotePath, QSet<QString>& names) {
    if (!IsSafeRemotePath(remotePath))
        return FormatText(QStringLiteral("'%%' is not a name a page can be uploaded under: use a "
                                         "relative name without '..'."),
                          {remotePath});
    if (names.contains(remotePath))
        return FormatText(QStringLiteral("Another page of the site is uploaded as '%%'."),
                          {remotePath});
    // The name stays taken even when the build of its page fails later, so a second page of the
    // same name is refused either way.
    names.insert(remotePath);
    return QString();
}

// Why a build wrote nothing: the templates it could not read, else its own reason.
QString buildFailure(const BuildResult& built) {
    if (built.templateProblems.isEmpty())
        return built.reason;
    QStringList problems;
    for (const TemplateProblem& problem : built.templateProblems)
        problems << FormatText(QStringLiteral("cannot read template %%: %%"),
                               {QDir::toNativeSeparators(problem.path), problem.reason});
    QString failure = problems.join(QStringLiteral("; "));
    // There is at least one problem here, so the text has a first character to raise.
    failure[0] = failure[0].toUpper();
    return failure;
}

// The pages of one site build, each built into one buffer that keeps its room from page to
// page, and then handed to the writer, or else kept in a file of its own in the program's
// temporary folder.
class SiteFileBuild {
public:
    SiteFileBuild(StructureTable& table, SiteBuild& site, const BuiltPageWriter& writer)
        : table_(table), site_(site), writer_(writer) {
        // What is written to buffer_ lands in bytes_, where place reads it for the digest and the
        // output.
        buffer_.setBuffer(&bytes_);
    }

    // A page's own file, its first list page (from addresses when it has item pages or a split
    // list). Without a writer it is built as the window builds it, into the page's OutputFile.
    PublishFile pageFile(const StructRecord& page, const PageAddresses* addresses) {
        PublishFile file;
        file.remotePath = page.FtpTarget.trimmed();
        if (file.remotePath.isEmpty()) {
            // The page's name stands in so that the failure has something to be listed under. It
            // is not an upload name and is not reserved.
            file.remotePath = page.Name;
            file.failure = FormatText(QStringLiteral("The page '%%' has no FTP upload filename."),
                                      {page.Name});
            return file;
        }
        // The name is checked before building, so a refused page costs no build and leaves no
        // file.
        file.failure = takeUploadName(file.remotePath, names_);
        if (!file.failure.isEmpty())
            return file;
        if (writer_) {
            // The Id is copied because page refers to a record in the table, whose storage the
            // build may change.
            const qint32 pageId = page.Id;
            place(file, [&](QIODevice& sink) {
                return addresses ? BuildListPageInto(table_, *addresses, 0, sink)
                                 : BuildPageInto(table_, pageId, sink);
            });
            return file;
        }
        const BuildResult built = BuildPage(table_, page.Id, false);
        if (!built.outputFile.isEmpty()) {
            if (built.written())
                site_.temporaryFiles << built.outputFile;
            // The file that reserved the name has the same path without the last extension:
            // "x.tmp.htm" gives "x.tmp". It is listed even after a failed build, so that it is
            // deleted too.
            const qsizetype extension = built.outputFile.lastIndexOf(u'.');
            if (extension > 0)
                site_.temporaryFiles << built.outputFile.left(extension);
        }
        if (!built.written()) {
            file.failure = buildFailure(built);
            return file;
        }
        file.localPath = built.outputFile;
        QByteArray bytes;
        // BuildPage leaves the page in a file, so the bytes are read back for the digest.
        file.failure = readFailure(file.localPath, bytes);
        if (file.failure.isEmpty())
            file.digest = BuiltPageDigest(bytes);
        return file;
    }

    // A list page after the first (listPage), or an item page (itemId not 0).
    PublishFile addressFile(const PageAddresses& addresses, const QString& remotePath, int listPage,
                            qint32 itemId) {
        PublishFile file;
        file.remotePath = remotePath;
        file.failure = takeUploadName(remotePath, names_);
        if (!file.failure.isEmpty())
            return file;
        if (itemId == 0) {
            place(file, [&](QIODevice& sink) {
                return BuildListPageInto(table_, addresses, listPage, sink);
            });
            return file;
        }
        // One builder serves all item pages that follow each other with the same address map, and
        // is replaced when another map comes. Maps are told apart by their address in memory, so
        // they must outlive this object.
        if (!itemPages_ || itemPagesOf_ != &addresses) {
            itemPages_ = std::make_unique<ItemPageBuilder>(table_, addresses);
            itemPagesOf_ = &addresses;
        }
        place(file, [&](QIODevice& sink) { return itemPages_->build(itemId, sink); });
        return file;
    }

    const QSet<QString>& names() const { return names_; }

private:
    // Builds into the buffer and takes the bytes to their place: the writer, or a new file.
    template <typename Build> void place(PublishFile& file, Build&& build) {
        // Opening a QBuffer with WriteOnly alone starts at position 0 but does not truncate.
        // Without this line a shorter page would keep the tail of the one before it.
        bytes_.resize(0);
        buffer_.open(QIODevice::WriteOnly);
        const BuildResult built = build(buffer_);
        buffer_.close();
        if (!built.written()) {
            file.failure = buildFailure(built);
            return;
        }
        file.digest = BuiltPageDigest(bytes_);
        if (writer_) {
            // The writer puts its reason straight into file.failure. When it returns false without
            // one, a general text is set, so a page that was not written always carries a failure.
            if (writer_(file.remotePath, bytes_, file.failure))
                site_.writtenFiles.insert(file.remotePath);
            else if (file.failure.isEmpty())
                file.failure = FormatText(QStringLiteral("Cannot write %%."), {file.remotePath});
            return;
        }
        const QString folder = ProgramTempFolder();
        QTemporaryFile out((folder.isEmpty() ? QDir::tempPath() : folder) +
                           QStringLiteral("/IMGXXXXXX.tmp.htm"));
        // The file has to outlive this function; with automatic removal it would vanish when out
        // is destroyed.
        out.setAutoRemove(false);
        // flush brings out an error that buffered writing would otherwise hide until the file
        // closes.
        if (!out.open() || out.write(bytes_) != bytes_.size() || !out.flush()) {
            file.failure = FormatText(QStringLiteral("Cannot write a temporary file for %%: %%"),
                                      {file.remotePath, out.errorString()});
            file.digest.clear();
            // The file may exist although writing to it failed, so it is still listed for
            // deletion.
            if (!out.fileName().isEmpty())
                site_.temporaryFiles << out.fileName();
            return;
        }
        file.localPath = out.fileName();
        site_.temporaryFiles << file.localPath;
    }

    StructureTable& table_;
    SiteBuild& site_;
    const BuiltPageWriter& writer_;
    QSet<QString> names_;
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<ItemPageBuilder> itemPages_;
    const PageAddresses* itemPagesOf_ = nullptr;
};

// The page's list pages after its first and its items' pages, when it has them.
void addListAndItemPages(SiteFileBuild& files, const PageAddresses& addresses, SiteBuild& site,
                         QList<BuiltPageRef>& builtPages) {
    for (const QString& problem : addresses.problems)
        site.notes << problem;
    // Index 0 is the page's own file, which pageFile has already added, so the loop starts at 1.
    for (qsizetype k = 1; k < addresses.listPages.size(); ++k) {
        // The reference is made before the file is added, when size() is still the index the file
        // will get: with 5 files listed, it is 5. The false marks it as not the page itself, which
        // keeps the feeds from being made once more for it.
        builtPages << BuiltPageRef{addresses.pageId, site.files.size(), false};
        site.files << files.addressFile(addresses, addresses.listPages.at(k), int(k), 0);
    }
    for (const ItemPageAddress& itemPage : addresses.itemPages) {
        builtPages << BuiltPageRef{addresses.pageId, site.files.size(), false};
        site.files << files.addressFile(addresses, itemPage.remotePath, 0, itemPage.itemId);
    }
}

} // namespace

QString StaticFilesFolder(const StructureTable& table, const StructRecord& site) {
    return table.locate(site.Template.trimmed());
}

SiteBuild BuildSite(StructureTable& table, qint32 siteId, qint32 onlyPageId,
                    const SiteFilesOptions& options, const BuiltPageWriter& writePage) {
    SiteBuild site;
    const StructRecord* siteRecord = table.find(siteId);
    // For an unknown Id or a record that is not a site the result is empty and wholeSite stays
    // false, so no published file counts as one the site has lost.
    if (!siteRecord || siteRecord->Kind != StructKind::Site)
        return site;
    // Worked out before the first build, while siteRecord is sure to be valid.
    const QString staticFolder = StaticFilesFolder(table, *siteRecord);
    SiteFileBuild files(table, site, writePage);
    QList<BuiltPageRef> builtPages;
    // Kept for the whole build, since files holds a pointer into it between calls.
    const SiteAddressMap addresses = SiteAddressMapOf(table, siteId);
    for (const qint32 pageId : table.ListChildren(StructKind::Page, siteId).ids) {
        // Looked up anew on each round, as the build of the page before may have moved the
        // records.
        const StructRecord* page = table.find(pageId);
        if (page && (onlyPageId == 0 || pageId == onlyPageId)) {
            builtPages << BuiltPageRef{pageId, site.files.size()};
            // nullptr means an ordinary page with a single file and no item pages.
            const PageAddresses* own =
                HasItemPagesOrSplitList(table, pageId) ? addresses.page(pageId) : nullptr;
            const PublishFile first = files.pageFile(*page, own);
            site.files << first;
            // A page that cannot be published has none of its other pages published either.
            if (own && first.failure.isEmpty())
                addListAndItemPages(files, *own, site, builtPages);
        }
    }
    // A single page leaves wholeSite false, so the files absent from this list are not taken for
    // removed ones.
    if (onlyPageId != 0)
        return site;
    // Must follow the pages, because names() is complete only once all of them have reserved
    // theirs.
    if (!staticFolder.isEmpty())
        site.files << CollectStaticFiles(staticFolder, files.names());
    // Found again: building a page may have changed the table's storage.
    if (const StructRecord* current = table.find(siteId))
        AddSitemapAndFeeds(table, *current, builtPages, site, options, &addresses);
    site.wholeSite = true;
    return site;
}

// Fields are copied one by one, so a new field of StructRecord reaches the copy only when it is
// added here.
std::shared_ptr<StructureTable> CopyTableForBuilding(const StructureTable& table) {
    auto copy = std::make_shared<StructureTable>();
    copy->compilationFolder = table.compilationFolder;
    copy->ReserveRecords(table.StructureCount());
    // Positions count from 1 up to and including StructureCount(), and the copy keeps their order.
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
    // Set after the records are appended, so the copy ends with the same counters whatever
    // appending did to them.
    copy->counters = table.counters;
    return copy;
}

// To be called once the files have been used, as their localPath leads nowhere afterwards. A path
// that is already gone is passed over, because the result of remove is not looked at.
void RemoveSiteBuild(const SiteBuild& build) {
    for (const QString& path : build.temporaryFiles)
        QFile::remove(path);
}

} // namespace vellaro
