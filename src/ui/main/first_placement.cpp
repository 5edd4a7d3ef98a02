#include "first_placement.h"

#include <algorithm>
#include <cmath>

namespace vellaro {

namespace {
constexpr double ScreenShare = 0.8;
// The page list takes the upper part of the left column, the type and attribute lists the
// rest; the left column a fifth of the width, as stored placements have it.
constexpr float PageListPercent = 40.0f;
constexpr float LeftColumnPercent = 20.0f;
// The grid takes at least half of the height, and leaves the value box at least a quarter.
constexpr double GridLeast = 50.0;
constexpr double GridMost = 72.0;
} // namespace

FirstPlacement FirstWindowPlacement(const QRect& available, int gridHeight) {
    FirstPlacement placement;
    const QSize size(static_cast<int>(std::lround(available.width() * ScreenShare)),
                     static_cast<int>(std::lround(available.height() * ScreenShare)));
    placement.outer = QRect(QPoint(0, 0), size);
    placement.outer.moveCenter(available.center());
    const double gridPercent =
        size.height() > 0 ? std::clamp(100.0 * gridHeight / size.height(), GridLeast, GridMost)
                          : GridLeast;
    placement.splitters = {PageListPercent, LeftColumnPercent, static_cast<float>(gridPercent)};
    return placement;
}

} // namespace vellaro
