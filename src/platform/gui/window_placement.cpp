#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vellaro {

namespace {

// Before the window manager has framed a window its frame is unknown; the frame of the window
// it is placed over is the best guess, else a common title bar and border.
QMargins frameOf(const QWidget* window) {
    if (window && window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (!frame.isNull())
            return frame;
    }
    return QMargins(4, 28, 4, 4);
}

} // namespace

QRect CentredInside(const QSize& clientSize, const QMargins& frame, const QRect& over,
                    const QRect& available) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const QSize size(std::clamp(clientSize.width(), 1, std::max(1, room.width())),
                     std::clamp(clientSize.height(), 1, std::max(1, room.height())));
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(over.center());
    const int minLeft = available.left() + frame.left();
    const int minTop = available.top() + frame.top();
    const int maxLeft = available.right() - frame.right() - size.width() + 1;
    const int maxTop = available.bottom() - frame.bottom() - size.height() + 1;
    placed.moveTopLeft(QPoint(std::clamp(placed.left(), minLeft, std::max(minLeft, maxLeft)),
                              std::clamp(placed.top(), minTop, std::max(minTop, maxTop))));
    return placed;
}

void PlaceOverWindow(QWidget* window, const QWidget* over) {
    if (!window)
        return;
    QScreen* screen = over ? over->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect anchor = over && over->isVisible() ? over->frameGeometry() : available;
    window->ensurePolished();
    // The size it was given, else the one its contents ask for, never below its minimum.
    const QSize wanted =
        window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    const QSize size =
        wanted.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    const QMargins frame = frameOf(over);
    const QRect client = CentredInside(size, frame, anchor, available);
    window->resize(client.size());
    // A top-level window's position is that of its frame.
    window->move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace vellaro
