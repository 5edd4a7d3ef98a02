#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace vellaro {

// Where a window of clientSize (frame not included) goes: centred on over, shrunk to fit and
// moved so that it lies wholly, frame included, inside available. Returns the client area.
QRect CentredInside(const QSize& clientSize, const QMargins& frame, const QRect& over,
                    const QRect& available);

// Places a top-level window, before it is shown, centred on another window (the main window)
// and wholly on the available part of that window's screen.
void PlaceOverWindow(QWidget* window, const QWidget* over);

} // namespace vellaro
