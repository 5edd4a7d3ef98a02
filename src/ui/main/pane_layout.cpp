/*
 * Places the main window's controls, handles splitter drags and carries the window's placement to
 * and from the settings. The rectangle of each control is kept in twips in one map, placed_, and
 * pixels are derived from it only when a control is placed, so rounding does not build up. A drag
 * moves just the grey bar; on release the rectangles go through PaneGeometry and back to the
 * widgets, and the placeholder panes then lay out the controls over them. The widgets must be
 * bound before any sizing. Loading the settings moves only the splitters, and the panes follow
 * when sizeControls runs.
 */
#include "pane_layout.h"

#include "address_notice_bar.h"
#include "app_settings.h"
#include "filter_bar.h"
#include "first_placement.h"
#include "html_view.h"
#include "item_grid_widget.h"
#include "settings_numbers.h"
#include "tab_strip.h"
#include "text_helpers.h"
#include "twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace vellaro {

namespace {

constexpr double PageListGap = 10.0;
// The value box keeps this share of its pane while the page is shown beside it.
constexpr double BesideShare = 0.5;
constexpr double BesideGap = 60.0;

constexpr float DefaultLeft = 1000.0f;
constexpr float DefaultTop = 1000.0f;
constexpr float DefaultWidth = 6500.0f;
constexpr float DefaultHeight = 6500.0f;
constexpr float DefaultSplitterPercent = 20.0f;
constexpr int FirstStartGridRows = 10;

// Values from the settings are taken as they are, only cut to what Qt can hold.
int pixels(double value) {
    constexpr double Limit = QWIDGETSIZE_MAX;
    return static_cast<int>(std::lround(std::clamp(value, -Limit, Limit)));
}

// Position and size are rounded separately here, unlike in applyPlacement. windowRect compares the
// real frame with this result, so it has to round exactly as setWindowRect did when it placed the
// window.
QRect toScreenPixels(const QRectF& twips, const QWidget* window) {
    return QRect(pixels(twips.left() / TwipsPerPixelX(window)),
                 pixels(twips.top() / TwipsPerPixelY(window)),
                 pixels(twips.width() / TwipsPerPixelX(window)),
                 pixels(twips.height() / TwipsPerPixelY(window)));
}

// The default serves twice: as the text for a missing key and as the fallback handed to the
// parser.
float readWindowValue(const char* key, float defaultValue, const QLocale& locale) {
    const QString text =
        GetSetting(QString::fromLatin1(key), FormatSettingNumber(defaultValue, locale));
    return ParseWindowValue(text, defaultValue, locale);
}

} // namespace

PaneLayout::PaneLayout(QMainWindow& window) : QObject(&window), window_(window) {}

// Needs widgets_ to be filled, and must run before sizeControls, which reaches the panes through
// these members. The Pic indices do not follow the order of the panes: 2 is top left, 0 bottom
// left and 1 bottom right. The top right pane is the grid itself, with no placeholder, which is
// why applyPlacement treats it specially.
void PaneLayout::bindPanes() {
    TopLeftPane = widgets_.Pic[2];
    BottomLeftPane = widgets_.Pic[0];
    TopRightPane = widgets_.lv;
    BottomRightPane = widgets_.Pic[1];
}

double PaneLayout::textHeightTwips() const {
    return PixelsToTwipsY(QFontMetrics(window_.font()).height(), &window_);
}

// The size hint is used rather than the actual height, so the result does not depend on the status
// bar having been laid out already. QMainWindow::statusBar creates a status bar if the window has
// none.
double PaneLayout::statusBarHeightTwips() const {
    return PixelsToTwipsY(window_.statusBar()->sizeHint().height(), &window_);
}

double PaneLayout::usableWidth() const {
    return PaneGeometry::usableWidth(windowRect().width());
}

double PaneLayout::usableHeight() const {
    return PaneGeometry::usableHeight(windowRect().height(), textHeightTwips(),
                                      statusBarHeightTwips());
}

void PaneLayout::sizeAll() {
    // Splitter 0 goes first because it puts the left panes at left 0, and splitter 1 measures
    // their widths from there.
    for (int index = 0; index < 3; ++index)
        sizeControls(index);
}

void PaneLayout::sizeControls(int index) {
    if (index < 0 || index > 2)
        return;
    // All ten rectangles are copied in, changed together and only then written back, so the
    // arithmetic never sees a half-moved layout. Placing a pane that did not change is harmless:
    // place lays out the controls over a placeholder only when its rectangle differs.
    PaneGeometry geometry;
    for (int slot = 0; slot < PaneGeometry::SlotCount; ++slot) {
        const auto which = static_cast<PaneGeometry::Slot>(slot);
        geometry.setRect(which, controlRect(slotWidget(which)));
    }
    geometry.sizeControls(index, usableWidth(), usableHeight());
    for (int slot = 0; slot < PaneGeometry::SlotCount; ++slot) {
        const auto which = static_cast<PaneGeometry::Slot>(slot);
        place(slotWidget(which), geometry.rect(which));
    }
}

QWidget* PaneLayout::slotWidget(PaneGeometry::Slot slot) const {
    using Slot = PaneGeometry::Slot;
    switch (slot) {
    case Slot::TopLeftPane:
        return TopLeftPane;
    case Slot::BottomLeftPane:
        return BottomLeftPane;
    case Slot::TopRightPane:
        return TopRightPane;
    case Slot::BottomRightPane:
        return BottomRightPane;
    case Slot::HitArea0:
    case Slot::HitArea1:
    case Slot::HitArea2:
        // The enum keeps the three hit areas in a row, as it does the three bars, so the distance
        // from the first one is the array index: HitArea2 - HitArea0 = 2. Reordering the enum
        // would break this.
        return widgets_.imgSplitter[int(slot) - int(Slot::HitArea0)];
    case Slot::Bar0:
    case Slot::Bar1:
    case Slot::Bar2:
        break;
    }
    return widgets_.picSplitter[int(slot) - int(Slot::Bar0)];
}

// Runs from place when a placeholder's rectangle has changed. The controls placed here are not
// placeholders themselves, so the calls back into place go no deeper.
void PaneLayout::placeholderResized(int index) {
    if (index < 0 || index > 2)
        return;
    if (index < 2) {
        // The tab block has to be placed first, since tabClientRect works from its stored
        // rectangle.
        place(widgets_.TabBlock[index], controlRect(widgets_.Pic[index]));
        const QRectF client = tabClientRect(index);
        if (index == 0) {
            // Both lists get the same area, one on top of the other; which of them shows is not
            // decided here.
            place(widgets_.lb[0], client);
            place(widgets_.lb[1], client);
        } else {
            const QRectF valueArea = valueAreaRect();
            place(widgets_.tb, valueArea);
            // The preview and the page view come from callbacks. One that is not set or returns
            // null is passed over, and the next layout asks again, so a view made later still gets
            // its place.
            if (QWidget* preview = widgets_.preview ? widgets_.preview() : nullptr)
                place(preview, valueArea);
            if (HtmlView* view = widgets_.pageView ? widgets_.pageView() : nullptr)
                place(view, valueArea);
            if (HtmlView* beside = besideView())
                place(beside, besideAreaRect());
        }
        return;
    }
    const QRectF pane = controlRect(widgets_.Pic[2]);
    // The drop-down keeps the height it was last placed with, so it must have been placed once
    // before. With a height of 315 in a pane 3000 high, the list starts 325 below the pane's top
    // and is 2675 high.
    const double dropDownHeight = controlRect(widgets_.cb).height();
    place(widgets_.cb, QRectF(pane.left(), pane.top(), pane.width(), dropDownHeight));
    place(widgets_.lb[2],
          QRectF(pane.left(), pane.top() + dropDownHeight + PageListGap, pane.width(),
                 std::abs(pane.height() - (dropDownHeight + PageListGap))));
}

QRectF PaneLayout::tabClientRect(int index) const {
    if (index < 0 || index > 1)
        return QRectF();
    const QRectF strip = controlRect(widgets_.TabBlock[index]);
    const QMargins margins = widgets_.TabBlock[index]->clientMargins();
    const double left = PixelsToTwipsX(margins.left(), &window_);
    const double top = PixelsToTwipsY(margins.top(), &window_);
    const double across = PixelsToTwipsX(margins.left() + margins.right(), &window_);
    const double down = PixelsToTwipsY(margins.top() + margins.bottom(), &window_);
    // A strip smaller than its margins gives an empty area and not a negative size.
    return QRectF(strip.left() + left, strip.top() + top, std::max(0.0, strip.width() - across),
                  std::max(0.0, strip.height() - down));
}

QRectF PaneLayout::valueAreaRect() const {
    const QRectF client = tabClientRect(1);
    if (!besideView())
        return client;
    // The value box gives up room only while there is a view beside it. The width is rounded down
    // to whole twips: of 5001 it keeps 2500.
    return QRectF(client.left(), client.top(), std::floor(client.width() * BesideShare),
                  client.height());
}

QRectF PaneLayout::besideAreaRect() const {
    const QRectF client = tabClientRect(1);
    const QRectF valueArea = valueAreaRect();
    // With a client area 5001 wide starting at 0, the value area ends at 2500, the view beside it
    // starts at 2560 and is 2441 wide. In an area too narrow for the gap the width becomes 0.
    const double left = valueArea.right() + BesideGap;
    return QRectF(left, client.top(), std::max(0.0, client.right() - left), client.height());
}

// ---- Dragging a splitter ----

void PaneLayout::splitterMouseDown(int index, double, double) {
    if (index < 0 || index > 2)
        return;
    QWidget* bar = widgets_.picSplitter[index];
    // The bar starts exactly over the hit area, so a press and release without a move leaves the
    // splitter where it was.
    place(bar, hitArea(index));
    bar->raise();
    bar->show();
    Dragging = true;
}

void PaneLayout::splitterMouseMove(int index, double x, double y) {
    if (!Dragging || index < 0 || index > 2)
        return;
    const QRectF hit = hitArea(index);
    // The mouse position is relative to the hit area, which stays put during the drag while only
    // the bar moves. Adding its corner therefore gives client coordinates: a hit area at 1300 and
    // x = 200 make 1500. If the hit area moved along, the offset would be counted twice.
    const double clientX = hit.left() + x;
    const double clientY = hit.top() + y;
    const QRectF outer = windowRect();
    // A point outside the limits is ignored, so the bar waits at the last place it was allowed to
    // reach.
    if (PaneGeometry::dragMayReach(clientX, clientY, outer.width(), outer.height(),
                                   textHeightTwips(), statusBarHeightTwips())) {
        if (PaneGeometry::isHorizontalSplitter(index))
            setControlTop(widgets_.picSplitter[index], clientY);
        else
            setControlLeft(widgets_.picSplitter[index], clientX);
    }
}

void PaneLayout::splitterMouseUp(int index, double, double) {
    if (index < 0 || index > 2)
        return;
    // sizeControls reads the place of the bar, which is what the drag has moved; the hit area
    // joins it there.
    sizeControls(index);
    widgets_.picSplitter[index]->hide();
    Dragging = false;
}

bool PaneLayout::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 3; ++i) {
        if (watched != widgets_.imgSplitter[i])
            continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt reports the second press of a quick pair as a double click and not as a press. It has
        // to start a drag too, or that press would do nothing.
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            break;
        default:
            return false;
        }
        // The cast relies on the switch above having let only mouse events through. Positions
        // arrive in pixels and the drag works in twips.
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        const double x = at.x() * TwipsPerPixelX(&window_);
        const double y = at.y() * TwipsPerPixelY(&window_);
        if (event->type() == QEvent::MouseMove)
            splitterMouseMove(i, x, y);
        else if (event->type() == QEvent::MouseButtonRelease)
            splitterMouseUp(i, x, y);
        else
            splitterMouseDown(i, x, y);
        // The event is consumed, so the hit area's own mouse handling does not run.
        return true;
    }
    return false;
}

// ---- Geometry in twips ----

QRectF PaneLayout::paneRect(Pane pane) const {
    switch (pane) {
    case Pane::TopLeft:
        return controlRect(TopLeftPane);
    case Pane::TopRight:
        return controlRect(TopRightPane);
    case Pane::BottomRight:
        return controlRect(BottomRightPane);
    case Pane::BottomLeft:
        break;
    }
    return controlRect(BottomLeftPane);
}

QRectF PaneLayout::hitArea(int index) const {
    return index >= 0 && index < 3 ? controlRect(widgets_.imgSplitter[index]) : QRectF();
}

QRectF PaneLayout::splitterBar(int index) const {
    return index >= 0 && index < 3 ? controlRect(widgets_.picSplitter[index]) : QRectF();
}

QRectF PaneLayout::controlRect(const QWidget* control) const {
    // Reads the stored twips, not the widget's geometry. A control that was never placed, or a
    // null one, gives an empty rectangle at 0, 0.
    return placed_.value(control);
}

void PaneLayout::place(QWidget* control, const QRectF& twips) {
    if (!control)
        return;
    const QRectF before = placed_.value(control);
    // The rectangle is stored before anything else because both applyPlacement and
    // placeholderResized read it from the map. The pixels are applied even when the twips are
    // unchanged, since the scale or the bars over the grid may have changed meanwhile.
    placed_.insert(control, twips);
    applyPlacement(control);
    if (before == twips)
        return;
    // A placeholder lays out the controls over it whenever its rectangle changes.
    for (int i = 0; i < 3; ++i)
        if (control == widgets_.Pic[i])
            placeholderResized(i);
}

void PaneLayout::applyPlacement(QWidget* control) {
    const QRectF twips = placed_.value(control);
    // Edges are rounded rather than sizes, so that neighbours meet without gaps.
    const double perPixelX = TwipsPerPixelX(&window_);
    const double perPixelY = TwipsPerPixelY(&window_);
    // At 15 twips per pixel, a control at 100 with a width of 100 covers pixels 7 to 13, and its
    // neighbour at 200 starts at 13. Rounding the width by itself would give 7 and make the two
    // overlap by one pixel.
    const int left = pixels(twips.left() / perPixelX);
    const int top = pixels(twips.top() / perPixelY);
    const int right = pixels((twips.left() + twips.width()) / perPixelX);
    const int bottom = pixels((twips.top() + twips.height()) / perPixelY);
    QRect rect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    // The grid's pane keeps its twips; the filter bar and the address notice, while shown, take
    // the top of it, one below the other.
    if (control == widgets_.lv)
        for (QWidget* bar : {static_cast<QWidget*>(widgets_.filterBar),
                             static_cast<QWidget*>(widgets_.addressNotice)}) {
            // isHidden tells whether the bar itself was hidden, so a bar meant to show gets its
            // room even before the window is visible.
            if (!bar || bar->isHidden())
                continue;
            const int wanted = bar->hasHeightForWidth() ? bar->heightForWidth(rect.width())
                                                        : bar->sizeHint().height();
            // A bar is at least as high as its size hint but never higher than what is left of the
            // pane. If it takes everything, the grid is left with height 0.
            const int barHeight =
                std::min(std::max(wanted, bar->sizeHint().height()), rect.height());
            bar->setGeometry(rect.left(), rect.top(), rect.width(), barHeight);
            bar->raise();
            // Only the top edge moves and the bottom stays, so the next bar, and finally the grid,
            // get the rest: of 300 pixels a bar of 40 leaves 260.
            rect.setTop(rect.top() + barHeight);
        }
    control->setGeometry(rect);
}

// Lays out the grid again from its unchanged twips, as needed when a bar over it appears,
// disappears or changes height. Before the first placement it does nothing, since the empty
// default rectangle would shrink the grid to nothing.
void PaneLayout::placeGrid() {
    if (placed_.contains(widgets_.lv))
        applyPlacement(widgets_.lv);
}

void PaneLayout::setControlLeft(QWidget* control, double left) {
    QRectF rect = controlRect(control);
    rect.moveLeft(left);
    place(control, rect);
}

void PaneLayout::setControlTop(QWidget* control, double top) {
    QRectF rect = controlRect(control);
    rect.moveTop(top);
    place(control, rect);
}

// ---- The window's frame and its settings ----

QRectF PaneLayout::windowRect() const {
    const QRect actual = window_.frameGeometry();
    // Twips are kept as set while the window still stands where they put it, so a stored
    // 6500 is written back as 6500 and not as the nearest whole number of pixels.
    if (toScreenPixels(windowTwips_, &window_) == actual)
        return windowTwips_;
    // Reached once the frame no longer matches the stored twips, for instance after the user moved
    // or resized the window. From here on the values are whole pixels: 433 pixels at 15 twips each
    // are 6495, where the stored value may have been 6500.
    return QRectF(PixelsToTwipsX(actual.x(), &window_), PixelsToTwipsY(actual.y(), &window_),
                  PixelsToTwipsX(actual.width(), &window_),
                  PixelsToTwipsY(actual.height(), &window_));
}

void PaneLayout::setWindowRect(const QRectF& outer) {
    windowTwips_ = outer;
    const QRect screen = toScreenPixels(outer, &window_);
    // The values are outer sizes; Qt sizes the client area, so the frame (known once the
    // window is shown) is taken off.
    const QSize frame =
        window_.isVisible() ? window_.frameGeometry().size() - window_.size() : QSize(0, 0);
    window_.move(screen.topLeft());
    requestedClientSize_ = screen.size() - frame;
    window_.resize(requestedClientSize_);
    // A zero frame means that its size is not known yet, so the window is now too large by the
    // frame. correctForWindowFrame takes that off later.
    frameCorrectionPending_ = frame.isNull();
}

// Finishes what setWindowRect could not do before the window was shown. It can be called
// repeatedly: it does nothing unless a correction is pending and the window stands visible in its
// normal state, neither maximized nor minimized.
void PaneLayout::correctForWindowFrame() {
    if (!frameCorrectionPending_ || !window_.isVisible() ||
        window_.windowState() != Qt::WindowNoState)
        return;
    if (window_.size() != requestedClientSize_) {
        // Someone else sized the window meanwhile; that size stands.
        frameCorrectionPending_ = false;
        return;
    }
    const QSize frame = window_.frameGeometry().size() - window_.size();
    // The frame is still not reported, so the correction stays pending for a later call.
    if (frame.isNull())
        return;
    frameCorrectionPending_ = false;
    // The size is worked out again from the twips and not from the current size. An outer width of
    // 433 pixels with 16 pixels of frame leaves 417 for the client area.
    requestedClientSize_ = toScreenPixels(windowTwips_, &window_).size() - frame;
    window_.resize(requestedClientSize_);
}

std::optional<FirstPlacement> PaneLayout::firstPlacement() const {
    // One stored value is enough to count as an earlier placement; the missing ones then get their
    // defaults in loadWindowSettings.
    for (const char* key : {SettingKeys::MainLeft, SettingKeys::MainTop, SettingKeys::MainWidth,
                            SettingKeys::MainHeight})
        if (HasSetting(QString::fromLatin1(key)))
            return std::nullopt;
    const QScreen* screen = window_.screen();
    if (!screen)
        return std::nullopt;
    // The grid's header, ten rows, its frame and a horizontal scroll bar.
    const ItemGridWidget* grid = widgets_.lv;
    const int gridHeight = grid->horizontalHeader()->sizeHint().height() +
                           FirstStartGridRows * grid->verticalHeader()->defaultSectionSize() +
                           2 * grid->frameWidth() +
                           grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    return FirstWindowPlacement(screen->availableGeometry(), gridHeight);
}

void PaneLayout::loadWindowSettings() {
    const QLocale locale;
    // With no placement stored (the first start) the window fits the screen; a stored one is
    // taken as it is, each missing value at its default.
    const std::optional<FirstPlacement> first = firstPlacement();
    float left = DefaultLeft;
    float top = DefaultTop;
    float width = DefaultWidth;
    float height = DefaultHeight;
    if (first) {
        const QRect& outer = first->outer;
        left = static_cast<float>(PixelsToTwipsX(outer.left(), &window_));
        top = static_cast<float>(PixelsToTwipsY(outer.top(), &window_));
        width = static_cast<float>(PixelsToTwipsX(outer.width(), &window_));
        height = static_cast<float>(PixelsToTwipsY(outer.height(), &window_));
    } else {
        left = readWindowValue(SettingKeys::MainLeft, DefaultLeft, locale);
        top = readWindowValue(SettingKeys::MainTop, DefaultTop, locale);
        width = readWindowValue(SettingKeys::MainWidth, DefaultWidth, locale);
        height = readWindowValue(SettingKeys::MainHeight, DefaultHeight, locale);
    }
    setWindowRect(QRectF(left, top, width, height));

    for (int i = 0; i < 3; ++i) {
        // Only the default depends on the first placement. A stored splitter percentage is used
        // even when the window's own placement is not stored.
        const float defaultPercent = first ? first->splitters[i] : DefaultSplitterPercent;
        const QString text =
            GetSetting(SettingKeys::Splitter(i), FormatSettingNumber(defaultPercent, locale));
        const double percent = LeadingDecimalNumber(text);
        // Positions are single-precision twips, computed in double and rounded once.
        if (PaneGeometry::isHorizontalSplitter(i)) {
            // The percentage refers to the outer size of the window, not to the usable one, just
            // as splitterPercent computes it: 20 percent of 6500 is 1300.
            const auto position = static_cast<float>(percent / 100.0 * height);
            // Hit area and bar move together, because sizeControls puts the hit area where the bar
            // stands and would otherwise undo this position.
            setControlTop(widgets_.imgSplitter[i], position);
            setControlTop(widgets_.picSplitter[i], position);
        } else {
            const auto position = static_cast<float>(percent / 100.0 * width);
            setControlLeft(widgets_.imgSplitter[i], position);
            setControlLeft(widgets_.picSplitter[i], position);
        }
    }
}

void PaneLayout::saveWindowSettings() {
    // A minimized window writes nothing, so the placement stored before is kept.
    if (window_.isMinimized())
        return;
    const QLocale locale;
    const QRectF outer = windowRect();
    SaveSetting(QString::fromLatin1(SettingKeys::MainLeft),
                FormatSettingNumber(static_cast<float>(outer.left()), locale));
    SaveSetting(QString::fromLatin1(SettingKeys::MainTop),
                FormatSettingNumber(static_cast<float>(outer.top()), locale));
    SaveSetting(QString::fromLatin1(SettingKeys::MainWidth),
                FormatSettingNumber(static_cast<float>(outer.width()), locale));
    SaveSetting(QString::fromLatin1(SettingKeys::MainHeight),
                FormatSettingNumber(static_cast<float>(outer.height()), locale));
    for (int i = 0; i < 3; ++i)
        SaveSetting(SettingKeys::Splitter(i), FormatSettingNumber(splitterPercent(i), locale));
}

// The inverse of the splitter step in loadWindowSettings: a bar at 1300 in an outer extent of 6500
// gives 20. Both must use the same outer extent, or the splitters would drift a little with every
// start.
float PaneLayout::splitterPercent(int index) const {
    const QRectF outer = windowRect();
    const QRectF bar = splitterBar(index);
    const double extent =
        PaneGeometry::isHorizontalSplitter(index) ? outer.height() : outer.width();
    const double position = PaneGeometry::isHorizontalSplitter(index) ? bar.top() : bar.left();
    // A window without extent has no percentage; 0 keeps the stored text a number.
    if (extent == 0.0)
        return 0.0f;
    // Rounded to single precision once, at the end: a third is 33.33333, not 33.33334.
    return static_cast<float>(position / extent * 100.0);
}

} // namespace vellaro
