// The four panes, the three splitters and the window's frame: the pane layout places them.
#include "frmmain.h"
#include "pane_layout.h"

namespace vellaro {

// Hands the window's layout calls to panes_, which does the measuring, placing and storing, and
// ties it to Qt's window events. Rectangles cross this border in twips, not in pixels. The show,
// move and resize events go through panes_ as well, so it has to exist before the first of them
// arrives. Each event is given to QMainWindow first and to the pane layout after that.
void frmMain::BindPanes() {
    panes_->bindPanes();
}

double frmMain::UsableWidth() const {
    return panes_->usableWidth();
}

double frmMain::UsableHeight() const {
    return panes_->usableHeight();
}

void frmMain::Form_Resize() {
    panes_->sizeAll();
}

void frmMain::SizeControls(qint16 index) {
    panes_->sizeControls(index);
}

void frmMain::imgSplitter_MouseDown(int index, double x, double y) {
    panes_->splitterMouseDown(index, x, y);
}

void frmMain::imgSplitter_MouseMove(int index, double x, double y) {
    panes_->splitterMouseMove(index, x, y);
}

void frmMain::imgSplitter_MouseUp(int index, double x, double y) {
    panes_->splitterMouseUp(index, x, y);
}

QRectF frmMain::paneRectTwips(Pane pane) const {
    return panes_->paneRect(pane);
}

QRectF frmMain::hitAreaTwips(int index) const {
    return panes_->hitArea(index);
}

QRectF frmMain::splitterBarTwips(int index) const {
    return panes_->splitterBar(index);
}

QRectF frmMain::controlRectTwips(const QWidget* control) const {
    return panes_->controlRect(control);
}

void frmMain::placeControl(QWidget* control, const QRectF& twips) {
    panes_->place(control, twips);
}

QRectF frmMain::tabClientRectTwips(int index) const {
    return panes_->tabClientRect(index);
}

QRectF frmMain::valueAreaRectTwips() const {
    return panes_->valueAreaRect();
}

QRectF frmMain::windowRectTwips() const {
    return panes_->windowRect();
}

void frmMain::setWindowRectTwips(const QRectF& outer) {
    panes_->setWindowRect(outer);
}

void frmMain::LoadWindowSettings() {
    panes_->loadWindowSettings();
}

void frmMain::SaveWindowSettings() {
    panes_->saveWindowSettings();
}

float frmMain::SplitterPercent(int index) const {
    return panes_->splitterPercent(index);
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    panes_->correctForWindowFrame();
}

void frmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    panes_->correctForWindowFrame();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The frame is corrected first and the panes are sized second, so that sizeAll works with
    // whatever the correction has set. Showing or moving the window changes no pane sizes here, so
    // those events stop at the correction.
    panes_->correctForWindowFrame();
    Form_Resize();
}

} // namespace vellaro
