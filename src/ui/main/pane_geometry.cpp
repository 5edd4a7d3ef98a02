/*
 * Works out where the main window's panes and splitter areas go after a splitter is moved, purely
 * on rectangles in twips. The usable size is the outer frame less fixed allowances and the heights
 * of the bars, and the same heights limit how far a drag may go. sizeControls expects the
 * rectangles to be filled in first; it takes over the released bar's place and derives the
 * neighbouring panes from it.
 */
#include "pane_geometry.h"

#include <cmath>

namespace vellaro {

namespace {

constexpr double WidthAllowance = 150.0;
constexpr double HeightAllowance = 350.0;
constexpr double DragMargin = 450.0;

// Halves go to the even neighbour (the default rounding mode).
double roundedTwips(double twips) {
    return std::nearbyint(twips);
}

} // namespace

double PaneGeometry::usableWidth(double outerWidth) {
    return roundedTwips(outerWidth - WidthAllowance);
}

double PaneGeometry::usableHeight(double outerHeight, double textHeight, double statusBarHeight) {
    // The caption's and the menu's text heights stand in for the title bar and the menu bar.
    return roundedTwips(outerHeight - textHeight - textHeight - statusBarHeight - HeightAllowance);
}

// The limits are exclusive. With an outer size of 6500 by 6500, a text height of 240 and a status
// bar of 330, x must lie between 450 and 6050, and y between 450 and 5240 (6500 - 450 - 810).
bool PaneGeometry::dragMayReach(double clientX, double clientY, double outerWidth,
                                double outerHeight, double textHeight, double statusBarHeight) {
    const double above = roundedTwips(statusBarHeight + textHeight * 2);
    return clientX > DragMargin && clientX < outerWidth - DragMargin && clientY > DragMargin &&
           clientY < outerHeight - DragMargin - above;
}

void PaneGeometry::sizeControls(int splitter, double usableWidth, double usableHeight) {
    if (splitter < 0 || splitter > 2)
        return;
    // This comes before the reads below, so that they see the released position and not the old
    // one.
    setRect(hitArea(splitter), rect(bar(splitter)));

    const QRectF hit0 = rect(Slot::HitArea0);
    const QRectF hit1 = rect(Slot::HitArea1);
    const QRectF hit2 = rect(Slot::HitArea2);
    const double t0 = hit0.top(), h0 = hit0.height();
    const double l1 = hit1.left(), w1 = hit1.width();
    const double t2 = hit2.top(), h2 = hit2.height();
    const double r = l1 + w1;

    switch (splitter) {
    case 0:
        setLeft(Slot::TopLeftPane, 0);
        setHeight(Slot::TopLeftPane, std::abs(t0 - rect(Slot::TopLeftPane).top()));
        setLeft(Slot::BottomLeftPane, 0);
        setTop(Slot::BottomLeftPane, t0 + h0);
        setHeight(Slot::BottomLeftPane, std::abs(usableHeight - (t0 + h0)));
        break;
    case 1:
        setTop(Slot::TopLeftPane, 0);
        setWidth(Slot::TopLeftPane, std::abs(l1 - rect(Slot::TopLeftPane).left()));
        setTop(Slot::BottomLeftPane, t0 + h0);
        setWidth(Slot::BottomLeftPane, std::abs(l1 - rect(Slot::BottomLeftPane).left()));
        setHeight(Slot::BottomLeftPane, std::abs(usableHeight - (t0 + h0)));
        // With the hit area at 1300, 60 wide, and a usable width of 6350, the right panes start at
        // 1360 and are 4990 wide.
        setLeft(Slot::TopRightPane, r);
        setWidth(Slot::TopRightPane, std::abs(usableWidth - r));
        setLeft(Slot::BottomRightPane, r);
        setWidth(Slot::BottomRightPane, std::abs(usableWidth - r));
        break;
    default:
        setHeight(Slot::TopRightPane, std::abs(t2 - rect(Slot::TopRightPane).top()));
        setLeft(Slot::BottomRightPane, rect(Slot::TopRightPane).left());
        setTop(Slot::BottomRightPane, t2 + h2);
        setHeight(Slot::BottomRightPane, std::abs(usableHeight - (t2 + h2)));
        break;
    }

    // The hit areas span the panes they divide.
    setWidth(Slot::HitArea0, std::abs(l1));
    setHeight(Slot::HitArea1, std::abs(usableHeight));
    setLeft(Slot::HitArea2, r);
    setWidth(Slot::HitArea2, std::abs(usableWidth - r));
}

void PaneGeometry::setLeft(Slot slot, double left) {
    // moveLeft shifts the rectangle and keeps its width; QRectF::setLeft would move the left edge
    // alone and stretch it.
    rects_[static_cast<int>(slot)].moveLeft(left);
}

void PaneGeometry::setTop(Slot slot, double top) {
    rects_[static_cast<int>(slot)].moveTop(top);
}

void PaneGeometry::setWidth(Slot slot, double width) {
    rects_[static_cast<int>(slot)].setWidth(width);
}

void PaneGeometry::setHeight(Slot slot, double height) {
    rects_[static_cast<int>(slot)].setHeight(height);
}

} // namespace vellaro
