#pragma once

#include <QRect>
#include <array>

namespace vellaro {

// Where the main window opens when the settings hold no placement (the first start): most of
// the screen's available area, centred, with the item grid tall enough for gridHeight pixels
// (its header and ten rows) where the screen allows.
struct FirstPlacement {
    QRect outer;                      // the window's frame, in screen pixels
    std::array<float, 3> splitters{}; // percentages, as the settings store them
};

FirstPlacement FirstWindowPlacement(const QRect& available, int gridHeight);

} // namespace vellaro
