#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QFileSystemWatcher;
class QTimer;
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
    // selectedPage tells which page the window shows (0: none).
    PageViewController(CompilationDocument& document, QWidget* host,
                       std::function<qint32()> selectedPage);

    // The view, made on first use so that start-up does not pay for the web engine.
    HtmlView* view();
    HtmlView* existingView() const { return view_; }

    // The tab came to the front (the page is built now) or went behind another.
    void setShown(bool shown);
    // Rebuilds the page soon, when the tab shows it; changes come in bursts.
    void pageChanged();
    void refresh();

    // The text last shown and the page it belongs to.
    QString text() const { return text_; }
    qint32 pageId() const { return pageId_; }

signals:
    // What the status bar should say about the page now (empty: nothing); replacing is what
    // this view said last, so that a message of someone else is not cleared.
    void statusChanged(const QString& text, const QString& replacing);

private:
    void watchTemplates(qint32 pageId);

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
};

} // namespace vellaro
