/*
 * Wraps a QTabBar, translating its indexes to tabs counted from 1, reporting the user's changes of
 * tab and drawing the frame below the bar.
 */
#include "tab_strip.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

namespace vellaro {

namespace {
constexpr int ClientInset = 2;
}

TabStrip::TabStrip(const QStringList& captions, QWidget* parent)
    : QWidget(parent), tabs_(new QTabBar(this)) {
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    for (const QString& caption : captions)
        tabs_->addTab(caption);
    tabs_->setCurrentIndex(0);
    // Connected after the first tab is made current, so construction emits nothing. currentChanged
    // also fires for selectTab, which selecting_ filters out.
    connect(tabs_, &QTabBar::currentChanged, this, [this] {
        if (!selecting_)
            emit clicked();
    });
}

// Gives 0 when the strip has no tabs, as QTabBar's index is then -1.
int TabStrip::selectedTab() const {
    return tabs_->currentIndex() + 1;
}

void TabStrip::selectTab(int tab) {
    selecting_ = true;
    tabs_->setCurrentIndex(tab - 1);
    selecting_ = false;
}

QMargins TabStrip::clientMargins() const {
    return QMargins(ClientInset, tabs_->sizeHint().height() + ClientInset, ClientInset,
                    ClientInset);
}

void TabStrip::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts at the bar's lower edge, matching the top margin of clientMargins.
    frame.rect = rect().marginsRemoved(QMargins(0, tabs_->sizeHint().height(), 0, 0));
    frame.tabBarSize = tabs_->sizeHint();
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

void TabStrip::resizeEvent(QResizeEvent* event) {
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
    QWidget::resizeEvent(event);
}

} // namespace vellaro
