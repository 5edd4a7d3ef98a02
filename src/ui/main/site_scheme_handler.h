#pragma once

#include "page_builder.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace vellaro {

// Serves the "Page" tab: the selected page as built, at an address of its own site
// ("vellaro-site://site3/news/index.html"), so that a link to another page of the site opens
// that page, built (also the further pages of a split list and the items' own pages), and style
// sheets and pictures come from the site's static files folder or from beside the page's template:
// from either only what publishing that folder would send. Pages reach the view through the handler
// rather than as a string, which the web engine limits to 2 MB.
class SiteSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    static const QByteArray Scheme;

    // The profile's handler, made and installed on first use; it lives as long as the profile.
    static SiteSchemeHandler* of(QWebEngineProfile* profile);

    // The window whose table the handler serves from now on; nothing is served after that
    // window is gone.
    void serve(QObject* window, StructureTable& table);

    // The address of a page of the table. version makes each rebuild a new address, so the view
    // loads it again rather than keeping what it has.
    static QUrl pageUrl(const StructureTable& table, qint32 pageId, quint64 version);

    // The page the window built for the tab: served as it is (or its failure told), not built a
    // second time.
    void setShownPage(qint32 pageId, const PageText& built);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    void replyWithPage(QWebEngineUrlRequestJob* job, qint32 pageId);
    void replyWithBuilt(QWebEngineUrlRequestJob* job, const PageText& built);
    // A list page after a split list's first, or an item's own page, at its address in the
    // site; false when no page of the site has that address.
    bool replyWithListOrItemPage(QWebEngineUrlRequestJob* job, qint32 siteId, const QString& path);
    bool replyWithFile(QWebEngineUrlRequestJob* job, const QString& folder, const QString& path);

    explicit SiteSchemeHandler(QObject* parent);

    QPointer<QObject> window_;
    StructureTable* table_ = nullptr;
    qint32 shownPageId_ = 0;
    PageText shown_;
};

} // namespace vellaro
