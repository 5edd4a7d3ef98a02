/*
 * Paints an SVG resource centred on a black widget.
 */
#include "logo_picture.h"

#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are registered by hand, outside any namespace.
static void registerDialogResources() {
    Q_INIT_RESOURCE(dialogs);
}

namespace vellaro {

LogoPicture::LogoPicture(QWidget* parent) : QWidget(parent) {
    // The resource has to be registered before the renderer opens its path.
    registerDialogResources();
    renderer_ = new QSvgRenderer(QStringLiteral(":/vellaro/dialogs/vellaro-logo.svg"), this);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

bool LogoPicture::hasPicture() const {
    return renderer_->isValid();
}

QSize LogoPicture::pictureSize() const {
    return renderer_->defaultSize();
}

void LogoPicture::paintEvent(QPaintEvent*) {
    // Without a valid picture only the black background shows.
    if (!renderer_->isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 200 x 100 picture in a 300 x 300 widget becomes 300 x 150 and starts 75 pixels down.
    const QSize fitted = renderer_->defaultSize().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    renderer_->render(&painter, target);
}

} // namespace vellaro
