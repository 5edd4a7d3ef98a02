#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace vellaro {

// Geometry is kept in twips (1440 to the inch) and converted at the widget boundary with the
// screen's logical DPI (15 twips per pixel at 96 DPI).
double TwipsPerPixelX(const QWidget* widget = nullptr);
double TwipsPerPixelY(const QWidget* widget = nullptr);
int TwipsToPixelsX(double twips, const QWidget* widget = nullptr);
int TwipsToPixelsY(double twips, const QWidget* widget = nullptr);
double PixelsToTwipsX(int pixels, const QWidget* widget = nullptr);
double PixelsToTwipsY(int pixels, const QWidget* widget = nullptr);
QRect TwipsToPixels(double left, double top, double width, double height,
                    const QWidget* widget = nullptr);
// Places a widget at a rectangle given in twips (relative to its parent).
void PlaceInTwips(QWidget* widget, double left, double top, double width, double height);

} // namespace vellaro
