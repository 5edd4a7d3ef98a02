#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace vellaro {

// The bar over the item grid that tells of a change the user may want to take back: a warning
// sign, the text, Undo and a button that closes it. Hidden until told something; it takes no
// focus, so typing goes on where it was.
class AddressNoticeBar : public QWidget {
    Q_OBJECT

public:
    explicit AddressNoticeBar(QWidget* parent = nullptr);

    QLabel* textLabel() const { return text_; }
    QPushButton* undoButton() const { return undo_; }
    QToolButton* closeButton() const { return close_; }

    void showNotice(const QString& text);
    void setVisible(bool visible) override;

signals:
    // The bar was shown or hidden: the grid below makes room or takes it back.
    void shownChanged();
    void undoRequested();

private:
    QLabel* text_;
    QPushButton* undo_;
    QToolButton* close_;
};

} // namespace vellaro
