#pragma once

#include <QMargins>
#include <QStringList>
#include <QWidget>

class QTabBar;

namespace vellaro {

// A row of tabs over an empty framed client area. The controls a tab stands for are not its
// children: the window lays them over the client area and shows the one of the selected tab.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    TabStrip(const QStringList& captions, QWidget* parent);

    QTabBar* tabBar() const { return tabs_; }
    // Tabs count from 1.
    int selectedTab() const;
    // The program's choice of tab; unlike a user's choice it does not emit clicked().
    void selectTab(int tab);
    // Distances of the client area from the strip's edges, in pixels.
    QMargins clientMargins() const;

signals:
    // The user chose a tab.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* tabs_;
    bool selecting_ = false;
};

} // namespace vellaro
