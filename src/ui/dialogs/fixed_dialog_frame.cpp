#include "fixed_dialog_frame.h"

#include "twips.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace vellaro {

namespace {

// The frame is known only once the window system has decorated the window, which happens after
// the first show; until then the whole outer size goes to the client area.
class OuterSizeKeeper : public QObject {
public:
    OuterSizeKeeper(QDialog* dialog, QSize outerPixels)
        : QObject(dialog), dialog_(dialog), outer_(outerPixels) {
        dialog_->setFixedSize(outer_);
        dialog_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_) {
            if (event->type() == QEvent::Show) {
                fitToFrame();
                centreOnScreen();
            } else if (event->type() == QEvent::Move && frameSize() != appliedFrame_) {
                fitToFrame();
                centreOnScreen();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSize frameSize() const { return dialog_->frameGeometry().size() - dialog_->size(); }

    void fitToFrame() {
        appliedFrame_ = frameSize();
        const QSize client = (outer_ - appliedFrame_).expandedTo(QSize(1, 1));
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
        const QSize outer = dialog_->size() + appliedFrame_;
        dialog_->move(available.left() + (available.width() - outer.width()) / 2,
                      available.top() + (available.height() - outer.height()) / 2);
    }

    QDialog* dialog_;
    QSize outer_;
    QSize appliedFrame_;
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
