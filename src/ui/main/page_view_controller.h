#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <functional>

class QFileSystemWatcher;
class QTimer;
class QWebEngineProfile;
class QWidget;

namespace vellaro {

class CompilationDocument;
class HtmlView;
class SiteSchemeHandler;

// The "Page" tab: the selected page as built, in an embedded view, served at an address of its
// site so that links to other pages, style sheets and pictures work. While the tab is in front,
// every change of the document and of the page's template files rebuilds it, keeping the scroll
// position.
class PageViewController : public QObject {
    Q_OBJECT

public:
    // What a rebuild reads: the table with the value being typed stored first (for the tab,
    // which is never in front while a value is typed), or the stored values alone (beside the
    // editor, where storing the typing would take Escape's undo away).
    enum class Reading { StorePendingEdit, StoredValues };

    // selectedPage tells which page the window shows (0: none).
    PageViewController(CompilationDocument& document, QWidget* host,
                       std::function<qint32()> selectedPage,
                       Reading reading = Reading::StorePendingEdit);

    // The view, made on first use so that start-up does not pay for the web engine.
    HtmlView* view();
    HtmlView* existingView() const { return view_; }

    // The tab came to the front (the page is built now) or went behind another.
    void setShown(bool shown);
    // Rebuilds the page soon, when the tab shows it; changes come in bursts.
    void pageChanged();
    void refresh();
    // Brings the item's place on the page into view, now and after the next rebuild: where the
    // built page marks it with the anchor "item-<Id>", else where the page first shows text,
    // a piece of the item's own text. 0 follows no item.
    void followItem(qint32 itemId, const QString& text = QString());

    // The address of a page of the site as the view serves it, for references relative to the
    // page (a picture in the site's static files folder) in a view of the same profile. Empty
    // for no page.
    QUrl addressOf(qint32 pageId, QWebEngineProfile* profile);

    // The text last shown and the page it belongs to.
    QString text() const { return text_; }
    qint32 pageId() const { return pageId_; }

signals:
    // What the status bar should say about the page now (empty: nothing); replacing is what
    // this view said last, so that a message of someone else is not cleared.
    void statusChanged(const QString& text, const QString& replacing);

private:
    void watchTemplates(qint32 pageId);
    void serveFrom(QWebEngineProfile* profile);
    void loadFinished();
    void scrollToFollowedItem();

    CompilationDocument& document_;
    QWidget* host_;
    std::function<qint32()> selectedPage_;
    HtmlView* view_ = nullptr;
    QFileSystemWatcher* templateWatcher_;
    QTimer* refreshTimer_;
    SiteSchemeHandler* scheme_ = nullptr;
    quint64 version_ = 0;
    bool shown_ = false;
    QString text_;
    qint32 pageId_ = 0;
    QString status_;
    Reading reading_;
    // Where the user left the page shown; kept through rebuilds, which start at the top.
    QPointF scroll_;
    bool loading_ = false;
    bool restorePending_ = false;
    qint32 followedItem_ = 0;
    QString followedText_;
    bool anchorPending_ = false;
};

} // namespace vellaro
