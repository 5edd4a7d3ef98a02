/*
 * Converts lengths between twips and pixels, each axis with its own DPI. Both directions go
 * through the twips per pixel, taken from the logical DPI of the widget's screen, or of the
 * primary screen when no widget is given.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace vellaro {

namespace {
constexpr double TwipsPerInch = 1440.0;

double logicalDpi(const QWidget* widget, bool horizontal) {
    const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    // Without a screen or a positive DPI, 96 stands in: 1440 / 96 = 15 twips per pixel, and no
    // division by zero.
    if (!screen)
        return 96.0;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}
} // namespace

double TwipsPerPixelX(const QWidget* widget) {
    return TwipsPerInch / logicalDpi(widget, true);
}
double TwipsPerPixelY(const QWidget* widget) {
    return TwipsPerInch / logicalDpi(widget, false);
}

int TwipsToPixelsX(double twips, const QWidget* widget) {
    // Rounds to the nearest pixel, so a round trip can change the value: at 96 DPI, 100 twips
    // become 7 pixels, which give back 105.
    return static_cast<int>(std::lround(twips / TwipsPerPixelX(widget)));
}
int TwipsToPixelsY(double twips, const QWidget* widget) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelY(widget)));
}
double PixelsToTwipsX(int pixels, const QWidget* widget) {
    return pixels * TwipsPerPixelX(widget);
}
double PixelsToTwipsY(int pixels, const QWidget* widget) {
    return pixels * TwipsPerPixelY(widget);
}

QRect TwipsToPixels(double left, double top, double width, double height, const QWidget* widget) {
    return QRect(TwipsToPixelsX(left, widget), TwipsToPixelsY(top, widget),
                 TwipsToPixelsX(width, widget), TwipsToPixelsY(height, widget));
}

void PlaceInTwips(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(TwipsToPixels(left, top, width, height, widget));
}

} // namespace vellaro
