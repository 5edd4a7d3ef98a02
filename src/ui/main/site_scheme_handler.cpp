/*
 * Answers the web view's requests for a site's pages and files under a scheme of its own, building
 * pages from the structure table on demand. pageUrl puts the site's Id in the host and the page's
 * Id in the query; requestStarted reads them back and tries pages, list and item pages, static
 * files and the shown page's template folder in turn, the first match winning. serve has to name
 * the window and table before requests can be answered, and setShownPage supplies the text already
 * built for the page on view.
 */
#include "site_scheme_handler.h"

#include "item_addresses.h"
#include "item_page_build.h"
#include "page_builder.h"
#include "regular_file.h"
#include "site_build.h"
#include "static_files.h"
#include "structure_table.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <unistd.h>

namespace vellaro {

// Has to stay above Q_CONSTRUCTOR_FUNCTION in this file: statics are set up in the order they are
// written, and registerSiteScheme reads this one while the program loads.
const QByteArray SiteSchemeHandler::Scheme = QByteArrayLiteral("vellaro-site");

namespace {

const QString SiteHostPrefix = QStringLiteral("site");
const QString PageQueryKey = QStringLiteral("page");

// The web engine takes schemes only before it starts, so this runs as the program loads.
void registerSiteScheme() {
    QWebEngineUrlScheme scheme(SiteSchemeHandler::Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // LocalScheme keeps network content from loading these URLs; LocalAccessAllowed is then needed
    // for the site's own pages to load their images and styles.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}
Q_CONSTRUCTOR_FUNCTION(registerSiteScheme)

qint32 siteOf(const StructureTable& table, qint32 pageId) {
    const StructRecord* page = table.find(pageId);
    return page && page->Kind == StructKind::Page ? page->ParentId : 0;
}

QString uploadName(const StructRecord& page) {
    return page.FtpTarget.trimmed();
}

// The folder part of an upload name ("news/" for "news/index.html"), for references that a page
// makes relative to where it is published.
QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QByteArray errorPage(const QString& title, const QString& text) {
    // Both texts go in with a single arg call, so a %1 or %2 inside a message is left as it is;
    // escaping keeps markup in it from being rendered.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body style=\"font-family:sans-serif\"><h1>%1</h1>"
                          "<pre style=\"white-space:pre-wrap\">%2</pre></body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

void replyWith(QWebEngineUrlRequestJob* job, const QByteArray& mime, const QByteArray& bytes) {
    // The reply is read after this function has returned, so the buffer belongs to the job and
    // goes with it.
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime, buffer);
}

} // namespace

SiteSchemeHandler::SiteSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

SiteSchemeHandler* SiteSchemeHandler::of(QWebEngineProfile* profile) {
    if (auto* installed = qobject_cast<SiteSchemeHandler*>(
            const_cast<QWebEngineUrlSchemeHandler*>(profile->urlSchemeHandler(Scheme))))
        return installed;
    auto* handler = new SiteSchemeHandler(profile);
    profile->installUrlSchemeHandler(Scheme, handler);
    return handler;
}

void SiteSchemeHandler::serve(QObject* window, StructureTable& table) {
    window_ = window;
    // Kept by address, not copied: the table must outlive the requests served from it, and later
    // edits show in pages built afterwards.
    table_ = &table;
    shownPageId_ = 0;
    shown_ = PageText{};
}

// Page 7 of site 3, uploaded as news/index.html, at version 2 gets the host site3, the path
// /news/index.html and the query page=7&v=2. requestStarted does not read v; a new number just
// makes a different URL.
QUrl SiteSchemeHandler::pageUrl(const StructureTable& table, qint32 pageId, quint64 version) {
    QUrl url;
    url.setScheme(QString::fromLatin1(Scheme));
    url.setHost(SiteHostPrefix + QString::number(siteOf(table, pageId)));
    const StructRecord* page = table.find(pageId);
    const QString name = page ? uploadName(*page) : QString();
    // A page without an upload name still needs a place of its own for relative references.
    url.setPath(QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("index.html") : name));
    QUrlQuery query;
    query.addQueryItem(PageQueryKey, QString::number(pageId));
    query.addQueryItem(QStringLiteral("v"), QString::number(version));
    url.setQuery(query);
    return url;
}

void SiteSchemeHandler::setShownPage(qint32 pageId, const PageText& built) {
    shownPageId_ = pageId;
    shown_ = built;
}

void SiteSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (!window_) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QUrl url = job->requestUrl();
    bool ok = false;
    const qint32 siteId = url.host().startsWith(SiteHostPrefix)
                              ? url.host().mid(SiteHostPrefix.size()).toInt(&ok)
                              : 0;
    const StructRecord* site = ok ? table_->find(siteId) : nullptr;
    if (!site || site->Kind != StructKind::Site) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString pageQuery = QUrlQuery(url).queryItemValue(PageQueryKey);
    if (!pageQuery.isEmpty()) {
        replyWithPage(job, pageQuery.toInt());
        return;
    }
    // Decoded and without its leading slash, /news/a%20b.html becomes news/a b.html, which can be
    // compared with upload names.
    const QString path = url.path(QUrl::FullyDecoded).mid(1);
    // Another page of the site, by the name it is published under.
    for (const qint32 pageId : table_->ListChildren(StructKind::Page, siteId).ids) {
        const StructRecord* page = table_->find(pageId);
        // Without the check for an empty path, a request for the root would match a page that has
        // no upload name.
        if (page && !path.isEmpty() && uploadName(*page) == path) {
            replyWithPage(job, pageId);
            return;
        }
    }
    // A further list page of a split list, or an item's own page.
    if (!path.isEmpty() && replyWithListOrItemPage(job, siteId, path))
        return;
    // What the site publishes beside its pages.
    const QString staticFolder = StaticFilesFolder(*table_, *site);
    if (!staticFolder.isEmpty() && replyWithFile(job, staticFolder, path))
        return;
    // What the shown page's template refers to, relative to its own folder, as a browser opening
    // the built page beside its template would find it.
    if (const StructRecord* shown = table_->find(shownPageId_);
        shown && shown->ParentId == siteId && !shown->Template.isEmpty()) {
        const QString templateFolder = QFileInfo(table_->locate(shown->Template)).absolutePath();
        const QString pageFolder = folderOf(uploadName(*shown));
        // For a shown page uploaded as news/index.html, its reference logo.png arrives as
        // news/logo.png; without news/ it is logo.png again, to be looked for beside the template.
        // A path outside that folder is looked up as it stands.
        const QString besidePage = !pageFolder.isEmpty() && path.startsWith(pageFolder)
                                       ? path.mid(pageFolder.size())
                                       : path;
        if (replyWithFile(job, templateFolder, besidePage))
            return;
    }
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

void SiteSchemeHandler::replyWithPage(QWebEngineUrlRequestJob* job, qint32 pageId) {
    replyWithBuilt(job, pageId == shownPageId_ ? shown_ : BuildPageText(*table_, pageId));
}

// True means the job has been answered, even if with a failure or an error page, so the caller
// must leave it alone; false leaves it open for the next lookup.
bool SiteSchemeHandler::replyWithListOrItemPage(QWebEngineUrlRequestJob* job, qint32 siteId,
                                                const QString& path) {
    const SiteAddressMap map = SiteAddressMapOf(*table_, siteId);
    for (const PageAddresses& page : map.pages) {
        if (const qsizetype listPage = page.listPages.indexOf(path); listPage >= 0) {
            replyWithBuilt(job, BuildListPageText(*table_, page, int(listPage)));
            return true;
        }
        for (const ItemPageAddress& itemPage : page.itemPages)
            if (itemPage.remotePath == path) {
                replyWithBuilt(job, BuildItemPageText(*table_, page, itemPage.itemId));
                return true;
            }
    }
    return false;
}

// A page that was not found fails the job, while one that cannot be built gets a normal HTML reply
// listing the template problems, or the general reason when there are none.
void SiteSchemeHandler::replyWithBuilt(QWebEngineUrlRequestJob* job, const PageText& built) {
    const QByteArray html = QByteArrayLiteral("text/html;charset=utf-8");
    if (!built.found) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (!built.templateProblems.isEmpty() || !built.reason.isEmpty()) {
        QStringList lines;
        for (const TemplateProblem& problem : built.templateProblems)
            lines << DescribeTemplateProblem(*table_, problem);
        if (lines.isEmpty())
            lines << built.reason;
        replyWith(job, html,
                  errorPage(QStringLiteral("The page cannot be built"), lines.join('\n')));
        return;
    }
    replyWith(job, html, built.text.toUtf8());
}

bool SiteSchemeHandler::replyWithFile(QWebEngineUrlRequestJob* job, const QString& folder,
                                      const QString& path) {
    // Only what publishing that folder would send: no hidden files, nothing of the home folder
    // itself or of the program's own folders, links only to what lies inside.
    const QString target = PublishedStaticFile(folder, path);
    if (target.isEmpty())
        return false;
    const int fd = OpenRegularFile(target, nullptr);
    if (fd < 0)
        return false;
    auto* file = new QFile(job);
    // QFile takes over closing the descriptor only once this open has succeeded; until then it has
    // to be closed by hand.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        delete file;
        return false;
    }
    // The type comes from the file name alone; the file belongs to the job, which reads it after
    // this returns.
    job->reply(
        QMimeDatabase().mimeTypeForFile(target, QMimeDatabase::MatchExtension).name().toUtf8(),
        file);
    return true;
}

} // namespace vellaro
