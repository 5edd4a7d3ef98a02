/*
 * Lays out a caption, a text box, a count label and a button in one row, and leaves the filtering
 * itself to whoever listens to the box. The button and Escape both run clearAndHide and then emit
 * dismissed; a program calling clearAndHide directly causes no dismissed. Showing and hiding pass
 * through the setVisible override, the one place that emits shownChanged.
 */
#include "filter_bar.h"

#include "text_helpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace vellaro {

FilterBar::FilterBar(QWidget* parent)
    : QWidget(parent), box_(new QLineEdit(this)), count_(new QLabel(this)),
      clear_(new QToolButton(this)) {
    setObjectName(QStringLiteral("filterBar"));
    // The bar is drawn over the grid's place: it needs a background of its own.
    setAutoFillBackground(true);
    auto* caption = new QLabel(QStringLiteral("&Filter items:"), this);
    caption->setBuddy(box_);
    box_->setObjectName(QStringLiteral("txtFilter"));
    box_->setPlaceholderText(QStringLiteral("Text in any value"));
    count_->setObjectName(QStringLiteral("lblFilterCount"));
    count_->setTextFormat(Qt::PlainText);
    clear_->setObjectName(QStringLiteral("cmdFilterClear"));
    clear_->setText(QStringLiteral("Clear filter"));
    clear_->setToolTip(QStringLiteral("Show all items (Escape)"));
    clear_->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(caption);
    row->addWidget(box_, 1);
    row->addWidget(count_);
    row->addWidget(clear_);

    connect(clear_, &QToolButton::clicked, this, [this] {
        clearAndHide();
        emit dismissed();
    });
    box_->installEventFilter(this);
    // Hidden explicitly, because Qt shows a child that was never hidden together with its parent.
    hide();
}

void FilterBar::open() {
    show();
    box_->setFocus(Qt::ShortcutFocusReason);
    box_->selectAll();
}

void FilterBar::clearAndHide() {
    // Emptied before hiding, so listeners to the box hear of the cleared text before shownChanged.
    box_->clear();
    hide();
}

void FilterBar::showCount(int shown, int total) {
    // The noun follows total, not shown: with text in the box, 0 of 1 gives "0 of 1 item".
    const QString items = total == 1 ? QStringLiteral("item") : QStringLiteral("items");
    count_->setText(box_->text().isEmpty()
                        ? FormatText(QStringLiteral("%% %%"), {total, items})
                        : FormatText(QStringLiteral("%% of %% %%"), {shown, total, items}));
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        clearAndHide();
        emit dismissed();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FilterBar::setVisible(bool visible) {
    // Shown or hidden by the program, also while the window itself is not shown yet.
    const bool wasShown = !isHidden();
    QWidget::setVisible(visible);
    // Hiding a hidden bar emits nothing. isVisible would not do here: it stays false while the
    // parent is not shown.
    if (wasShown != !isHidden())
        emit shownChanged();
}

} // namespace vellaro
