#include "page_view_controller.h"

#include "compilation_document.h"
#include "html_view.h"
#include "page_builder.h"
#include "site_scheme_handler.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

namespace vellaro {

namespace {

// Changes come in bursts (a paste, an editor saving a template); one rebuild serves them all.
constexpr int RefreshDelayMs = 150;

// The files a page is built from, and their folders (an editor may replace a file, which a
// watch on the file alone can miss).
QStringList templatePaths(const StructureTable& table, qint32 pageId) {
    QSet<QString> paths;
    const auto add = [&paths](const QString& path) {
        if (path.isEmpty())
            return;
        const QFileInfo info(path);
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
                                       std::function<qint32()> selectedPage)
    : QObject(host), document_(document), host_(host), selectedPage_(std::move(selectedPage)),
      templateWatcher_(new QFileSystemWatcher(this)), refreshTimer_(new QTimer(this)) {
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
    }
    return view_;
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
    // A value typed in the value box and not yet stored belongs in the page shown.
    StructureTable& table = document_.read();
    const qint32 pageId = selectedPage_();
    watchTemplates(pageId);
    if (pageId <= 0) {
        pageId_ = 0;
        text_.clear();
        view_->showEmptyPage();
        return;
    }
    const PageText built = BuildPageText(table, pageId);

    // The same page again keeps its place; another page starts at the top.
    const bool samePage = pageId == pageId_;
    pageId_ = pageId;
    text_ = built.text;
    const QPointF scroll = samePage ? view_->page()->scrollPosition() : QPointF();
    if (!scheme_) {
        scheme_ = SiteSchemeHandler::of(view_->page()->profile());
        scheme_->serve(this, table);
    }
    scheme_->setShownPage(pageId, built);
    if (!scroll.isNull()) {
        auto restore = std::make_shared<QMetaObject::Connection>();
        *restore = connect(view_, &QWebEngineView::loadFinished, this, [this, scroll, restore] {
            disconnect(*restore);
            view_->page()->runJavaScript(
                QStringLiteral("window.scrollTo(%1, %2);").arg(scroll.x()).arg(scroll.y()));
        });
    }
    view_->setUrl(SiteSchemeHandler::pageUrl(table, pageId, ++version_));
    const QString status = statusOf(built);
    if (status != status_ || !status.isEmpty())
        emit statusChanged(status, status_);
    status_ = status;
}

} // namespace vellaro
