/*
 * Builds a warning bar that starts hidden and is filled and shown by showNotice. Its Undo button
 * only passes the request on as a signal and leaves the bar open; the close button hides it.
 * Showing and hiding both pass through setVisible, which reports real changes to whoever lays out
 * the surroundings.
 */
#include "address_notice_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace vellaro {

AddressNoticeBar::AddressNoticeBar(QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), undo_(new QPushButton(this)),
      close_(new QToolButton(this)) {
    setObjectName(QStringLiteral("addressNotice"));
    // Drawn over the grid's place: it needs a background of its own, one that stands out.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCE));
    shade.setColor(QPalette::WindowText, QColor(0x3B, 0x2F, 0x00));
    setPalette(shade);

    auto* sign = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    sign->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    text_->setObjectName(QStringLiteral("lblAddressNotice"));
    // Markup in a notice is shown as typed, not interpreted.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    undo_->setObjectName(QStringLiteral("cmdAddressNoticeUndo"));
    undo_->setText(QStringLiteral("Undo"));
    undo_->setFocusPolicy(Qt::NoFocus);
    close_->setObjectName(QStringLiteral("cmdAddressNoticeClose"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 4, 3);
    row->addWidget(sign, 0, Qt::AlignTop);
    // The only item with a stretch factor: the text takes the spare width and wraps within it.
    row->addWidget(text_, 1);
    row->addWidget(undo_, 0, Qt::AlignVCenter);
    row->addWidget(close_, 0, Qt::AlignVCenter);

    connect(undo_, &QPushButton::clicked, this, &AddressNoticeBar::undoRequested);
    connect(close_, &QToolButton::clicked, this, &QWidget::hide);
    // An explicit hide keeps the bar hidden when its parent is shown later.
    hide();
}

void AddressNoticeBar::showNotice(const QString& text) {
    text_->setText(text);
    text_->setToolTip(text);
    undo_->setEnabled(true);
    show();
    // Puts the bar above sibling widgets that would otherwise cover it.
    raise();
}

void AddressNoticeBar::setVisible(bool visible) {
    // isHidden tells the bar's own state, whereas isVisible would also depend on the parents. A
    // second notice while the bar is open therefore sends no signal.
    const bool wasShown = !isHidden();
    QWidget::setVisible(visible);
    if (wasShown != !isHidden())
        emit shownChanged();
}

} // namespace vellaro
