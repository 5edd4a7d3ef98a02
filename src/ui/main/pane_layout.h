#pragma once

#include "first_placement.h"
#include "pane_geometry.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <array>
#include <functional>
#include <optional>

class QMainWindow;
class QWidget;

namespace vellaro {

class FilterBar;
class HtmlView;
class ItemGridWidget;
class TabStrip;

// The controls the layout places, named as the window names them. Views made on first use are
// asked for each time they are placed.
struct PaneWidgets {
    std::array<QWidget*, 3> Pic{}; // pane placeholders
    ItemGridWidget* lv = nullptr;  // the item grid, itself the top-right pane
    FilterBar* filterBar = nullptr;
    QWidget* addressNotice = nullptr; // the moved-page warning, below the filter bar
    QWidget* cb = nullptr;
    std::array<QWidget*, 3> lb{};
    QWidget* tb = nullptr;
    std::array<TabStrip*, 2> TabBlock{};
    std::array<QWidget*, 3> imgSplitter{};
    std::array<QWidget*, 3> picSplitter{};
    std::function<QWidget*()> preview;
    std::function<HtmlView*()> pageView;
    std::function<HtmlView*()> pageBesideView;
};

// Places the main window's controls over its four panes, in twips relative to the client area,
// and keeps the window's own frame in screen twips: splitter drags, the controls inside each
// pane and tab strip, and the window placement kept in the user's settings. Pixels appear only
// when a control is placed, so stored twips come back exactly as they were stored.
class PaneLayout : public QObject {
    Q_OBJECT

public:
    enum class Pane { TopLeft, TopRight, BottomRight, BottomLeft };

    // The controls come with setWidgets, once they exist.
    explicit PaneLayout(QMainWindow& window);
    void setWidgets(PaneWidgets widgets) { widgets_ = std::move(widgets); }

    // Names the controls that serve as the four panes.
    void bindPanes();
    // Splitter index was released: the panes beside it follow its bar.
    void sizeControls(int index);
    // All three, as after the window was resized.
    void sizeAll();
    // The grid's pane again, after the filter bar over it was shown or hidden.
    void placeGrid();
    double usableWidth() const;
    double usableHeight() const;
    // Lays out the controls over placeholder Pic(index) after it was resized.
    void placeholderResized(int index);

    // Mouse positions in twips relative to the hit area's top-left corner.
    void splitterMouseDown(int index, double x, double y);
    void splitterMouseMove(int index, double x, double y);
    void splitterMouseUp(int index, double x, double y);

    QRectF paneRect(Pane pane) const;
    QRectF hitArea(int index) const;
    QRectF splitterBar(int index) const;
    QRectF controlRect(const QWidget* control) const;
    void place(QWidget* control, const QRectF& twips);
    // The client area of tab strip TabBlock(index), below its tabs.
    QRectF tabClientRect(int index) const;
    // TabBlock(1)'s client area, split while the page is shown beside the editor: the value
    // box's part at the left, the page's at the right.
    QRectF valueAreaRect() const;
    QRectF besideAreaRect() const;

    // The outer frame of the window in screen twips.
    QRectF windowRect() const;
    void setWindowRect(const QRectF& outer);
    // Once the window manager has framed the window, the frame is taken off the client size.
    void correctForWindowFrame();

    void loadWindowSettings();
    void saveWindowSettings();
    // The bar's position in percent of the window's outer height (splitters 0, 2) or width (1).
    float splitterPercent(int index) const;

    QWidget* TopLeftPane = nullptr;
    QWidget* BottomLeftPane = nullptr;
    QWidget* TopRightPane = nullptr;
    QWidget* BottomRightPane = nullptr;
    bool Dragging = false; // a splitter drag is in progress

    // Drags on the splitters' hit areas.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setControlLeft(QWidget* control, double left);
    void setControlTop(QWidget* control, double top);
    QWidget* slotWidget(PaneGeometry::Slot slot) const;
    void applyPlacement(QWidget* control);
    HtmlView* besideView() const {
        return widgets_.pageBesideView ? widgets_.pageBesideView() : nullptr;
    }
    double textHeightTwips() const;
    double statusBarHeightTwips() const;
    // The placement for a first start; nothing when the settings hold a placement.
    std::optional<FirstPlacement> firstPlacement() const;

    QMainWindow& window_;
    PaneWidgets widgets_;
    QHash<const QWidget*, QRectF> placed_; // every laid-out control, in client twips
    QRectF windowTwips_;                   // the outer frame last set, in screen twips
    QSize requestedClientSize_;            // what the last placement asked of the window
    bool frameCorrectionPending_ = false;
};

} // namespace vellaro
