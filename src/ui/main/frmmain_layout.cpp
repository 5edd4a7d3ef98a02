// The four panes, the three splitters and the controls laid over the panes. Positions are kept
// in twips relative to the client area and turned into pixels only when a control is placed.
#include "frmmain.h"
#include "html_view.h"
#include "item_grid_widget.h"
#include "pane_geometry.h"
#include "tab_strip.h"
#include "twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

namespace vellaro {

namespace {

constexpr double PageListGap = 10.0;

// A pixel edge; values from the settings are taken as they are, only cut to what Qt can hold.
int pixelEdge(double twips, double twipsPerPixel) {
    constexpr double Limit = QWIDGETSIZE_MAX;
    return static_cast<int>(std::lround(std::clamp(twips / twipsPerPixel, -Limit, Limit)));
}

} // namespace

void frmMain::BindPanes() {
    TopLeftPane = Pic[2];
    BottomLeftPane = Pic[0];
    TopRightPane = lv;
    BottomRightPane = Pic[1];
}

double frmMain::textHeightTwips() const {
    return PixelsToTwipsY(QFontMetrics(font()).height(), this);
}

double frmMain::statusBarHeightTwips() const {
    return PixelsToTwipsY(statusBar()->sizeHint().height(), this);
}

double frmMain::UsableWidth() const {
    return PaneGeometry::usableWidth(windowRectTwips().width());
}

double frmMain::UsableHeight() const {
    return PaneGeometry::usableHeight(windowRectTwips().height(), textHeightTwips(),
                                      statusBarHeightTwips());
}

void frmMain::Form_Resize() {
    SizeControls(0);
    SizeControls(1);
    SizeControls(2);
}

void frmMain::SizeControls(qint16 index) {
    if (index < 0 || index > 2)
        return;
    PaneGeometry geometry;
    for (int slot = 0; slot < PaneGeometry::SlotCount; ++slot) {
        const auto which = static_cast<PaneGeometry::Slot>(slot);
        geometry.setRect(which, controlRectTwips(slotWidget(which)));
    }
    geometry.sizeControls(index, UsableWidth(), UsableHeight());
    for (int slot = 0; slot < PaneGeometry::SlotCount; ++slot) {
        const auto which = static_cast<PaneGeometry::Slot>(slot);
        placeControl(slotWidget(which), geometry.rect(which));
    }
}

QWidget* frmMain::slotWidget(PaneGeometry::Slot slot) const {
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
        return imgSplitter[int(slot) - int(Slot::HitArea0)];
    case Slot::Bar0:
    case Slot::Bar1:
    case Slot::Bar2:
        break;
    }
    return picSplitter[int(slot) - int(Slot::Bar0)];
}

void frmMain::Pic_Resize(int index) {
    if (index < 0 || index > 2)
        return;
    if (index < 2) {
        placeControl(TabBlock[index], controlRectTwips(Pic[index]));
        const QRectF client = tabClientRectTwips(index);
        if (index == 0) {
            placeControl(lb[0], client);
            placeControl(lb[1], client);
        } else {
            placeControl(tb, client);
            if (prev)
                placeControl(prev, client);
            if (HtmlView* view = pageView())
                placeControl(view, client);
        }
        return;
    }
    const QRectF pane = controlRectTwips(Pic[2]);
    const double dropDownHeight = controlRectTwips(cb).height();
    placeControl(cb, QRectF(pane.left(), pane.top(), pane.width(), dropDownHeight));
    placeControl(lb[2], QRectF(pane.left(), pane.top() + dropDownHeight + PageListGap, pane.width(),
                               std::abs(pane.height() - (dropDownHeight + PageListGap))));
}

QRectF frmMain::tabClientRectTwips(int index) const {
    if (index < 0 || index > 1)
        return QRectF();
    const QRectF strip = controlRectTwips(TabBlock[index]);
    const QMargins margins = TabBlock[index]->clientMargins();
    const double left = PixelsToTwipsX(margins.left(), this);
    const double top = PixelsToTwipsY(margins.top(), this);
    const double across = PixelsToTwipsX(margins.left() + margins.right(), this);
    const double down = PixelsToTwipsY(margins.top() + margins.bottom(), this);
    return QRectF(strip.left() + left, strip.top() + top, std::max(0.0, strip.width() - across),
                  std::max(0.0, strip.height() - down));
}

// ---- Dragging a splitter ----

void frmMain::imgSplitter_MouseDown(int index, double, double) {
    if (index < 0 || index > 2)
        return;
    placeControl(picSplitter[index], hitAreaTwips(index));
    picSplitter[index]->raise();
    picSplitter[index]->show();
    Dragging = true;
}

void frmMain::imgSplitter_MouseMove(int index, double x, double y) {
    if (!Dragging || index < 0 || index > 2)
        return;
    const QRectF hit = hitAreaTwips(index);
    const double clientX = hit.left() + x;
    const double clientY = hit.top() + y;
    const QRectF outer = windowRectTwips();
    if (PaneGeometry::dragMayReach(clientX, clientY, outer.width(), outer.height(),
                                   textHeightTwips(), statusBarHeightTwips())) {
        if (PaneGeometry::isHorizontalSplitter(index))
            setControlTop(picSplitter[index], clientY);
        else
            setControlLeft(picSplitter[index], clientX);
    }
}

void frmMain::imgSplitter_MouseUp(int index, double, double) {
    if (index < 0 || index > 2)
        return;
    SizeControls(static_cast<qint16>(index));
    picSplitter[index]->hide();
    Dragging = false;
}

bool frmMain::splitterEventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 3; ++i) {
        if (watched != imgSplitter[i])
            continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            break;
        default:
            return false;
        }
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        const double x = at.x() * TwipsPerPixelX(this);
        const double y = at.y() * TwipsPerPixelY(this);
        if (event->type() == QEvent::MouseMove)
            imgSplitter_MouseMove(i, x, y);
        else if (event->type() == QEvent::MouseButtonRelease)
            imgSplitter_MouseUp(i, x, y);
        else
            imgSplitter_MouseDown(i, x, y);
        return true;
    }
    return false;
}

// ---- Geometry in twips ----

QRectF frmMain::paneRectTwips(Pane pane) const {
    switch (pane) {
    case Pane::TopLeft:
        return controlRectTwips(TopLeftPane);
    case Pane::TopRight:
        return controlRectTwips(TopRightPane);
    case Pane::BottomRight:
        return controlRectTwips(BottomRightPane);
    case Pane::BottomLeft:
        break;
    }
    return controlRectTwips(BottomLeftPane);
}

QRectF frmMain::hitAreaTwips(int index) const {
    return index >= 0 && index < 3 ? controlRectTwips(imgSplitter[index]) : QRectF();
}

QRectF frmMain::splitterBarTwips(int index) const {
    return index >= 0 && index < 3 ? controlRectTwips(picSplitter[index]) : QRectF();
}

QRectF frmMain::controlRectTwips(const QWidget* control) const {
    return placed_.value(control);
}

void frmMain::placeControl(QWidget* control, const QRectF& twips) {
    if (!control)
        return;
    const QRectF before = placed_.value(control);
    placed_.insert(control, twips);
    applyPlacement(control);
    if (before == twips)
        return;
    // A placeholder lays out the controls over it whenever its rectangle changes.
    for (int i = 0; i < 3; ++i)
        if (control == Pic[i])
            Pic_Resize(i);
}

void frmMain::applyPlacement(QWidget* control) {
    const QRectF twips = placed_.value(control);
    // Edges are rounded rather than sizes, so that neighbours meet without gaps.
    const double perPixelX = TwipsPerPixelX(this);
    const double perPixelY = TwipsPerPixelY(this);
    const int left = pixelEdge(twips.left(), perPixelX);
    const int top = pixelEdge(twips.top(), perPixelY);
    const int right = pixelEdge(twips.left() + twips.width(), perPixelX);
    const int bottom = pixelEdge(twips.top() + twips.height(), perPixelY);
    control->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void frmMain::setControlLeft(QWidget* control, double left) {
    QRectF rect = controlRectTwips(control);
    rect.moveLeft(left);
    placeControl(control, rect);
}

void frmMain::setControlTop(QWidget* control, double top) {
    QRectF rect = controlRectTwips(control);
    rect.moveTop(top);
    placeControl(control, rect);
}

void frmMain::setControlWidth(QWidget* control, double width) {
    QRectF rect = controlRectTwips(control);
    rect.setWidth(width);
    placeControl(control, rect);
}

void frmMain::setControlHeight(QWidget* control, double height) {
    QRectF rect = controlRectTwips(control);
    rect.setHeight(height);
    placeControl(control, rect);
}

} // namespace vellaro
