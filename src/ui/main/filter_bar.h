#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace vellaro {

// The bar over the item grid that filters its rows: the text to look for, how many items it
// shows of how many, and a button that clears it. Hidden until asked for; clearing it (the
// button or Escape in the box) empties the text and hides the bar again.
class FilterBar : public QWidget {
    Q_OBJECT

public:
    explicit FilterBar(QWidget* parent = nullptr);

    QLineEdit* box() const { return box_; }
    QLabel* countLabel() const { return count_; }
    QToolButton* clearButton() const { return clear_; }

    // Shows the bar with the focus in its box, the text there selected.
    void open();
    // Empties the box and hides the bar.
    void clearAndHide();
    // "2 of 17 items" while a text filters, "17 items" without one.
    void showCount(int shown, int total);
    void setVisible(bool visible) override;

signals:
    // The bar was shown or hidden: the grid below makes room or takes it back.
    void shownChanged();
    // The user cleared the filter: the focus goes back to the grid.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    QLabel* count_;
    QToolButton* clear_;
};

} // namespace vellaro
