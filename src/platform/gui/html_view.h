#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineView>

namespace vellaro {

// The embedded HTML view: shown a local file, or an empty page when there is none to show.
class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);

    void showFile(const QString& path);
    void showEmptyPage();
    // The location the view was last pointed at.
    QUrl location() const { return location_; }

private:
    QUrl location_;
};

} // namespace vellaro
