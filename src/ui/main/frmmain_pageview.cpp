// The "Page" tab: the selected page as built, in the embedded view, built in memory and served
// at an address of its site, so that links to other pages, styles and images work.
// Changes to values, items and template files rebuild it, keeping the scroll position.
#include "frmmain.h"
#include "html_view.h"
#include "page_builder.h"
#include "site_scheme_handler.h"
#include "structure_table.h"
#include "tab_strip.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace vellaro {

namespace {

constexpr int PageTab = 3;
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

} // namespace

void frmMain::createPageViewWatch() {
    templateWatcher_ = new QFileSystemWatcher(this);
    pageRefreshTimer_ = new QTimer(this);
    pageRefreshTimer_->setSingleShot(true);
    pageRefreshTimer_->setInterval(RefreshDelayMs);
    connect(pageRefreshTimer_, &QTimer::timeout, this, &frmMain::RefreshPageView);
    connect(templateWatcher_, &QFileSystemWatcher::fileChanged, this, &frmMain::PageChanged);
    connect(templateWatcher_, &QFileSystemWatcher::directoryChanged, this, &frmMain::PageChanged);
}

void frmMain::PageChanged() {
    if (pageRefreshTimer_ && TabBlock[1]->selectedTab() == PageTab)
        pageRefreshTimer_->start();
}

void frmMain::RefreshPageView() {
    if (!pageView || TabBlock[1]->selectedTab() != PageTab)
        return;
    // A value typed in the value box and not yet stored belongs in the page shown.
    document_->read();
    const qint32 pageId = SelectedPageId();
    const QStringList watched = templateWatcher_->files() + templateWatcher_->directories();
    if (!watched.isEmpty())
        templateWatcher_->removePaths(watched);
    if (pageId <= 0) {
        PageViewPageId = 0;
        PageViewText.clear();
        pageView->showEmptyPage();
        return;
    }
    const PageText built = BuildPageText(table(), pageId);
    if (const QStringList paths = templatePaths(table(), pageId); !paths.isEmpty())
        templateWatcher_->addPaths(paths);

    // The same page again keeps its place; another page starts at the top.
    const bool samePage = pageId == PageViewPageId;
    PageViewPageId = pageId;
    PageViewText = built.text;
    const QPointF scroll = samePage ? pageView->page()->scrollPosition() : QPointF();
    if (!siteScheme_) {
        siteScheme_ = SiteSchemeHandler::of(pageView->page()->profile());
        siteScheme_->serve(this, table());
    }
    siteScheme_->setShownPage(pageId, built);
    if (!scroll.isNull()) {
        auto restore = std::make_shared<QMetaObject::Connection>();
        *restore = connect(pageView, &QWebEngineView::loadFinished, this, [this, scroll, restore] {
            disconnect(*restore);
            pageView->page()->runJavaScript(
                QStringLiteral("window.scrollTo(%1, %2);").arg(scroll.x()).arg(scroll.y()));
        });
    }
    pageView->setUrl(SiteSchemeHandler::pageUrl(table(), pageId, ++pageViewVersion_));
    const QString problemPrefix = QStringLiteral("Cannot read template ");
    if (!built.templateProblems.isEmpty())
        setStatusPanelText(2, problemPrefix + FormatText(QStringLiteral("%%: %%"),
                                                         {built.templateProblems.first().path,
                                                          built.templateProblems.first().reason}));
    else if (!built.reason.isEmpty())
        setStatusPanelText(2, built.reason);
    else if (statusPanelText(2).startsWith(problemPrefix) || statusPanelText(2) == PageViewReason)
        setStatusPanelText(2, QString());
    PageViewReason = built.templateProblems.isEmpty() ? built.reason : QString();
}

} // namespace vellaro
