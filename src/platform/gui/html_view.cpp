#include "html_view.h"

namespace vellaro {

HtmlView::HtmlView(QWidget* parent) : QWebEngineView(parent) {}

void HtmlView::showFile(const QString& path) {
    location_ = QUrl::fromLocalFile(path);
    setUrl(location_);
}

void HtmlView::showEmptyPage() {
    location_ = QUrl(QStringLiteral("about:blank"));
    setUrl(location_);
}

} // namespace vellaro
