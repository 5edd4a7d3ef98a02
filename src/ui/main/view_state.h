#pragma once

#include <QMetaType>

namespace vellaro {

// Where the main window's selections stood: the selected entry of the site drop-down and of the
// three lists, and the grid's current cell (-1 for none). After an undo or redo the table holds
// exactly the records it held then, so the same indices name the same records again.
struct ViewState {
    int site = -1;
    int page = -1;
    int itemType = -1;
    int attribute = -1;
    int gridRow = -1;
    int gridColumn = -1;
};

} // namespace vellaro

Q_DECLARE_METATYPE(vellaro::ViewState)
