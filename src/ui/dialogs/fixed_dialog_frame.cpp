#include "fixed_dialog_frame.h"

#include "twips.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace vellaro {

namespace {

// Room kept beyond the right and bottom edges of the last controls where the client area has to
// grow to hold them.
constexpr double ControlMarginTwips = 120.0;

bool isPlainContainer(const QWidget* widget) {
    return widget->metaObject() == &QWidget::staticMetaObject;
}

// Sizes and centres the dialog once, when it is first shown, and never again: a later move
// (the user's, or the window manager's once it has put its frame around the dialog) neither
// shrinks the dialog nor sends it back to the centre.
class OuterSizeKeeper : public QObject {
public:
    OuterSizeKeeper(QDialog* dialog, QSize outerPixels)
        : QObject(dialog), dialog_(dialog), outer_(outerPixels) {
        dialog_->setFixedSize(outer_);
        dialog_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::Show && !placed_) {
            placed_ = true;
            fit();
            centreOnScreen();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSize frameSize() const { return dialog_->frameGeometry().size() - dialog_->size(); }

    // The client area every visible control needs, from the top-left corner of the dialog.
    QSize neededForControls() const {
        int right = 0;
        int bottom = 0;
        const QList<QWidget*> widgets = dialog_->findChildren<QWidget*>();
        for (const QWidget* widget : widgets) {
            const QWidget* parent = widget->parentWidget();
            // Panels only hold controls; the parts of a composite control lie inside it.
            if (isPlainContainer(widget) || !widget->isVisibleTo(dialog_) ||
                (parent != dialog_ && !isPlainContainer(parent)) || widget->isWindow())
                continue;
            const QRect placed(widget->mapTo(dialog_, QPoint(0, 0)), widget->size());
            right = qMax(right, placed.right() + 1);
            bottom = qMax(bottom, placed.bottom() + 1);
        }
        return QSize(right, bottom);
    }

    // The outer size is what the window asks for; where the window system's frame is known it
    // is taken off, but never so far that a control is cut off. A client area grown for the
    // controls keeps a margin beyond them.
    void fit() {
        QSize client = outer_ - frameSize();
        const QSize needed = neededForControls();
        const QSize margin(TwipsToPixelsX(ControlMarginTwips, dialog_),
                           TwipsToPixelsY(ControlMarginTwips, dialog_));
        if (client.width() < needed.width())
            client.setWidth(needed.width() + margin.width());
        if (client.height() < needed.height())
            client.setHeight(needed.height() + margin.height());
        if (client != dialog_->size())
            dialog_->setFixedSize(client);
    }

    void centreOnScreen() {
        const QScreen* screen = dialog_->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        const QSize outer = dialog_->size() + frameSize();
        dialog_->move(available.left() + (available.width() - outer.width()) / 2,
                      available.top() + (available.height() - outer.height()) / 2);
    }

    QDialog* dialog_;
    QSize outer_;
    bool placed_ = false;
};

} // namespace

void MakeFixedDialog(QDialog* dialog, double outerWidthTwips, double outerHeightTwips) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    const QSize outer(TwipsToPixelsX(outerWidthTwips, dialog),
                      TwipsToPixelsY(outerHeightTwips, dialog));
    new OuterSizeKeeper(dialog, outer);
}

} // namespace vellaro
