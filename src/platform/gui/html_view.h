#pragma once

#include <QString>
#include <QWebEngineView>

namespace vellaro {

// The embedded HTML view: shown a local file, or an empty page when there is none to show.
// url() tells the location it was pointed at.
class HtmlView : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);

    void showFile(const QString& path);
    void showEmptyPage();
};

} // namespace vellaro
