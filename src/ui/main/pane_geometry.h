#pragma once

#include <QRectF>
#include <array>

namespace vellaro {

// The main window's four panes and three splitters as plain rectangles in client twips, and the
// arithmetic that moves them when a splitter is released. No widgets: the window reads the
// rectangles from its controls, lets this class move them, and places the controls again.
class PaneGeometry {
public:
    enum class Slot {
        TopLeftPane,
        BottomLeftPane,
        TopRightPane,
        BottomRightPane,
        HitArea0, // the invisible areas the user drags
        HitArea1,
        HitArea2,
        Bar0, // the grey bars shown while dragging
        Bar1,
        Bar2,
    };
    static constexpr int SlotCount = 10;

    QRectF rect(Slot slot) const { return rects_[static_cast<int>(slot)]; }
    void setRect(Slot slot, const QRectF& rect) { rects_[static_cast<int>(slot)] = rect; }
    static Slot hitArea(int splitter) { return static_cast<Slot>(int(Slot::HitArea0) + splitter); }
    static Slot bar(int splitter) { return static_cast<Slot>(int(Slot::Bar0) + splitter); }

    // Splitters 0 and 2 run across the window (they move up and down); splitter 1 runs down.
    static bool isHorizontalSplitter(int splitter) { return splitter != 1; }

    // What the panes may fill, from the window's outer frame.
    static double usableWidth(double outerWidth);
    static double usableHeight(double outerHeight, double textHeight, double statusBarHeight);

    // Whether a dragged bar may follow the mouse to this point of the client area.
    static bool dragMayReach(double clientX, double clientY, double outerWidth, double outerHeight,
                             double textHeight, double statusBarHeight);

    // Splitter index (0 to 2) was released where its bar now stands: its hit area moves there
    // and the panes on both sides follow. Other indices change nothing.
    void sizeControls(int splitter, double usableWidth, double usableHeight);

private:
    void setLeft(Slot slot, double left);
    void setTop(Slot slot, double top);
    void setWidth(Slot slot, double width);
    void setHeight(Slot slot, double height);

    std::array<QRectF, SlotCount> rects_{};
};

} // namespace vellaro
