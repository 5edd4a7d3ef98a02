/*
 * Points the web view at a local file or at about:blank, through setUrl() in both cases.
 */
#include "html_view.h"

#include <QUrl>

namespace vellaro {

HtmlView::HtmlView(QWidget* parent) : QWebEngineView(parent) {}

void HtmlView::showFile(const QString& path) {
    setUrl(QUrl::fromLocalFile(path));
}

void HtmlView::showEmptyPage() {
    setUrl(QUrl(QStringLiteral("about:blank")));
}

} // namespace vellaro
