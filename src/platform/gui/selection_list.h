#pragma once

#include <QListWidget>

namespace vellaro {

// A list box whose current entry is always a selected one, as the lists of a classic desktop
// program behave: where nothing is selected there is no current entry either, so commands
// that read the current row never act on an entry the list does not show as chosen, and the
// first Down or Up key selects the first entry.
//
// Qt would otherwise keep a current but unselected entry after a click on empty space, after
// Ctrl+click on the selected entry, after taking the focus, and after Ctrl+arrow keys.
class SelectionList : public QListWidget {
    Q_OBJECT
public:
    explicit SelectionList(QWidget* parent = nullptr);

    // The selected entry whose row commands use; -1 when none is selected. In a list with
    // extended selection, the first selected entry.
    int selectedRow() const;

signals:
    // The selected entry changed, by the user or by the program; -1 when none is selected.
    // Blocked with the list's other signals, so a refill under a QSignalBlocker is silent.
    void selectedRowChanged(int row);

protected:
    void reset() override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    // Makes the current entry the selected one, or none.
    void followSelection();

    bool following_ = false;
    int lastSelected_ = -1;
};

} // namespace vellaro
