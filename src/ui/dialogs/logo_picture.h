#pragma once

#include <QWidget>

class QSvgRenderer;

namespace vellaro {

// The product logo drawn from SVG on a black background, scaled to the widget with its
// proportions kept.
class LogoPicture : public QWidget {
    Q_OBJECT

public:
    explicit LogoPicture(QWidget* parent = nullptr);

    bool hasPicture() const;
    QSize pictureSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* renderer_;
};

} // namespace vellaro
