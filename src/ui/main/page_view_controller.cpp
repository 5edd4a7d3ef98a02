#include "page_view_controller.h"

#include "compilation_document.h"
#include "html_view.h"
#include "page_builder.h"
#include "site_scheme_handler.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace vellaro {

namespace {

// Changes come in bursts (a paste, an editor saving a template); one rebuild serves them all.
constexpr int RefreshDelayMs = 150;

// The files a page is built from, and their folders (an editor may replace a file, which a
// watch on the file alone can miss).
QStringList templatePaths(const StructureTable& table, qint32 pageId) {
    QSet<QString> paths;
    const auto add = [&paths, &table](const QString& path) {
        if (path.isEmpty())
            return;
        const QFileInfo info(table.locate(path));
        paths.insert(info.absoluteFilePath());
        paths.insert(info.absolutePath());
    };
    if (const StructRecord* page = table.find(pageId))
        add(page->Template);
    for (const qint32 typeId : table.ListChildren(StructKind::ItemType, pageId).ids)
        add(table.find(typeId)->Template);
    return QStringList(paths.begin(), paths.end());
}

QString statusOf(const PageText& built) {
    if (!built.templateProblems.isEmpty())
        return QStringLiteral("Cannot read template ") +
               FormatText(QStringLiteral("%%: %%"), {built.templateProblems.first().path,
                                                     built.templateProblems.first().reason});
    return built.reason;
}

} // namespace

PageViewController::PageViewController(CompilationDocument& document, QWidget* host,
                                       std::function<qint32()> selectedPage, Reading reading)
    : QObject(host), document_(document), host_(host), selectedPage_(std::move(selectedPage)),
      templateWatcher_(new QFileSystemWatcher(this)), refreshTimer_(new QTimer(this)),
      reading_(reading) {
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(RefreshDelayMs);
    connect(refreshTimer_, &QTimer::timeout, this, &PageViewController::refresh);
    connect(templateWatcher_, &QFileSystemWatcher::fileChanged, this,
            &PageViewController::pageChanged);
    connect(templateWatcher_, &QFileSystemWatcher::directoryChanged, this,
            &PageViewController::pageChanged);
    connect(&document_, &CompilationDocument::changed, this, &PageViewController::pageChanged);
}

HtmlView* PageViewController::view() {
    if (!view_) {
        view_ = new HtmlView(host_);
        view_->setObjectName(QStringLiteral("pageView"));
        QWebEnginePage* page = view_->page();
        // Only the user's scrolling counts: a page being loaded again reads as scrolled to the
        // top until its place is given back.
        connect(page, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF& at) {
            if (!loading_)
                scroll_ = at;
        });
        connect(page, &QWebEnginePage::loadStarted, this, [this] { loading_ = true; });
        connect(page, &QWebEnginePage::loadFinished, this, &PageViewController::loadFinished);
    }
    return view_;
}

void PageViewController::loadFinished() {
    loading_ = false;
    // Only a rebuild of the page shown gives its place back, not a page a link opened.
    const bool restore = restorePending_;
    restorePending_ = false;
    if (anchorPending_) {
        scrollToFollowedItem();
        return;
    }
    if (restore && !scroll_.isNull())
        view_->page()->runJavaScript(
            QStringLiteral("window.scrollTo(%1, %2);").arg(scroll_.x()).arg(scroll_.y()));
}

void PageViewController::followItem(qint32 itemId, const QString& text) {
    if (itemId == followedItem_)
        return;
    followedItem_ = itemId;
    followedText_ = text;
    anchorPending_ = itemId > 0;
    if (view_ && shown_ && !loading_ && anchorPending_)
        scrollToFollowedItem();
}

void PageViewController::scrollToFollowedItem() {
    anchorPending_ = false;
    if (!view_ || followedItem_ <= 0)
        return;
    // A page that shows the item neither way stays where it is.
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonArray{followedText_.simplified()}).toJson(QJsonDocument::Compact));
    view_->page()->runJavaScript(
        QStringLiteral(
            "(function(id, text) {"
            " var at = document.getElementById(id);"
            " if (!at && text.length > 2 && document.body) {"
            "  var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
            "  for (var node = walk.nextNode(); node; node = walk.nextNode())"
            "   if (node.nodeValue.replace(/\\s+/g, ' ').indexOf(text) >= 0) {"
            "    at = node.parentElement; break; }"
            " }"
            " if (at) at.scrollIntoView({block: 'start'});"
            "})('item-%1', %2[0]);")
            .arg(followedItem_)
            .arg(text));
}

void PageViewController::serveFrom(QWebEngineProfile* profile) {
    if (scheme_)
        return;
    scheme_ = SiteSchemeHandler::of(profile);
    scheme_->serve(this, document_.table());
}

QUrl PageViewController::addressOf(qint32 pageId, QWebEngineProfile* profile) {
    const StructRecord* page = document_.table().find(pageId);
    if (!page || page->Kind != StructKind::Page || !profile)
        return QUrl();
    serveFrom(profile);
    QUrl address = SiteSchemeHandler::pageUrl(document_.table(), pageId, 0);
    address.setQuery(QString());
    return address;
}

void PageViewController::setShown(bool shown) {
    shown_ = shown;
    if (!shown) {
        refreshTimer_->stop();
        if (view_)
            view_->hide();
        return;
    }
    refresh();
}

void PageViewController::pageChanged() {
    if (shown_)
        refreshTimer_->start();
}

void PageViewController::watchTemplates(qint32 pageId) {
    const QStringList watched = templateWatcher_->files() + templateWatcher_->directories();
    if (!watched.isEmpty())
        templateWatcher_->removePaths(watched);
    if (pageId <= 0)
        return;
    if (const QStringList paths = templatePaths(document_.table(), pageId); !paths.isEmpty())
        templateWatcher_->addPaths(paths);
}

void PageViewController::refresh() {
    if (!view_ || !shown_)
        return;
    // A value typed in the value box and not yet stored belongs in the page the tab shows.
    StructureTable& table =
        reading_ == Reading::StorePendingEdit ? document_.read() : document_.table();
    const qint32 pageId = selectedPage_();
    watchTemplates(pageId);
    if (pageId <= 0) {
        pageId_ = 0;
        text_.clear();
        view_->showEmptyPage();
        return;
    }
    const PageText built = BuildPageText(table, pageId);

    // The same page again keeps its place (given back when it has loaded, also when one
    // rebuild follows another before it loaded); another page starts at the top, or at the
    // item followed.
    if (pageId != pageId_) {
        scroll_ = QPointF();
        anchorPending_ = followedItem_ > 0;
    }
    restorePending_ = true;
    pageId_ = pageId;
    text_ = built.text;
    serveFrom(view_->page()->profile());
    scheme_->setShownPage(pageId, built);
    view_->setUrl(SiteSchemeHandler::pageUrl(table, pageId, ++version_));
    const QString status = statusOf(built);
    if (status != status_ || !status.isEmpty())
        emit statusChanged(status, status_);
    status_ = status;
}

} // namespace vellaro
