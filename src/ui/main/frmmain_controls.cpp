// The controls of the main window and the routing of their events to the concerns' handlers.
#include "address_notice_bar.h"
#include "filter_bar.h"
#include "frmmain.h"
#include "item_grid_widget.h"
#include "pane_layout.h"
#include "selection_list.h"
#include "tab_strip.h"
#include "text_helpers.h"
#include "twips.h"
#include "value_box.h"
#include "value_editor.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace vellaro {

namespace {
constexpr double StatusPanelWidth = 1440.0;
constexpr QRgb DragBarColour = 0x808080;
constexpr double HorizontalBarHeight = 120.0;
constexpr double VerticalBarWidth = 72.0;

template <typename Control> Control* named(Control* control, const QString& name) {
    control->setObjectName(name);
    return control;
}
} // namespace

void frmMain::createControls() {
    auto* client = named(new QWidget(this), QStringLiteral("clientArea"));
    setCentralWidget(client);

    // Creation order is the stacking order: placeholders at the bottom, the splitters on top.
    for (int i = 0; i < 3; ++i)
        Pic[i] = named(new QWidget(client), QStringLiteral("Pic_%1").arg(i));

    lv = named(new ItemGridWidget(client), QStringLiteral("lv"));
    // The row header shows which item row is current: Delete Item and the moves act on it.
    lv->verticalHeader()->setSectionsClickable(false);
    lv->verticalHeader()->setHighlightSections(false);
    lv->horizontalHeader()->hide();

    TabBlock[0] =
        named(new TabStrip({QStringLiteral("Item types"), QStringLiteral("Attributes")}, client),
              QStringLiteral("TabBlock_0"));
    TabBlock[1] = named(new TabStrip({QStringLiteral("HTML Code"), QStringLiteral("Preview"),
                                      QStringLiteral("Page")},
                                     client),
                        QStringLiteral("TabBlock_1"));

    for (int i = 0; i < 2; ++i) {
        lb[i] = named(new SelectionList(client), QStringLiteral("lb_%1").arg(i));
        lb[i]->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    tb = named(new ValueBox(client), QStringLiteral("tb"));
    // Until a cell is entered the box edits nothing.
    tb->setReadOnly(true);
    tb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    cb = named(new QComboBox(client), QStringLiteral("cb"));
    cb->setEditable(false);
    lb[2] = named(new SelectionList(client), QStringLiteral("lb_2"));
    lb[2]->setSelectionMode(QAbstractItemView::SingleSelection);

    for (int i = 0; i < 3; ++i) {
        imgSplitter[i] = named(new QWidget(client), QStringLiteral("imgSplitter_%1").arg(i));
        imgSplitter[i]->setCursor(i == 1 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
    for (int i = 0; i < 3; ++i) {
        picSplitter[i] = named(new QWidget(client), QStringLiteral("picSplitter_%1").arg(i));
        QPalette palette = picSplitter[i]->palette();
        palette.setColor(QPalette::Window, QColor(DragBarColour));
        picSplitter[i]->setPalette(palette);
        picSplitter[i]->setAutoFillBackground(true);
        picSplitter[i]->hide();
    }
    // The bars' thickness is fixed; their other edges come from the settings and from drags,
    // their lengths from the layout. Each hit area starts on its bar.
    const QRectF bars[3] = {QRectF(0, 0, 0, HorizontalBarHeight), QRectF(0, 0, VerticalBarWidth, 0),
                            QRectF(0, 0, 0, HorizontalBarHeight)};
    for (int i = 0; i < 3; ++i) {
        placeControl(picSplitter[i], bars[i]);
        placeControl(imgSplitter[i], bars[i]);
    }
    placeControl(cb, QRectF(0, 0, 0, PixelsToTwipsY(cb->sizeHint().height(), this)));

    // The filter bar takes the top of the grid's pane while it is shown.
    filterBar = new FilterBar(client);
    txtFilter = filterBar->box();
    // So does the warning about a published item page that moved, below the filter bar.
    addressNotice = new AddressNoticeBar(client);

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sb"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i)
        sbPanel[i] = named(new QLabel(bar), QStringLiteral("sbPanel_%1").arg(i + 1));
    sbPanel[0]->setFixedWidth(TwipsToPixelsX(StatusPanelWidth, this));
    bar->addWidget(sbPanel[0]);
    // The progress and failure texts are longer than the mark; panel 2 takes the rest of the
    // bar, and its tool tip holds the whole text where the window is too narrow for it.
    sbPanel[1]->setMinimumWidth(TwipsToPixelsX(StatusPanelWidth, this));
    sbPanel[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sbPanel[1]->setTextFormat(Qt::PlainText);
    bar->addWidget(sbPanel[1], 1);

    PaneWidgets widgets;
    widgets.Pic = Pic;
    widgets.lv = lv;
    widgets.filterBar = filterBar;
    widgets.addressNotice = addressNotice;
    widgets.cb = cb;
    std::copy(lb.begin(), lb.end(), widgets.lb.begin());
    widgets.tb = tb;
    widgets.TabBlock = TabBlock;
    widgets.imgSplitter = imgSplitter;
    widgets.picSplitter = picSplitter;
    widgets.preview = [this]() -> QWidget* { return prev; };
    widgets.pageView = [this] { return pageView(); };
    widgets.pageBesideView = [this] { return pageBesideView(); };
    panes_->setWidgets(std::move(widgets));
}

void frmMain::connectControls() {
    for (int i = 0; i < 2; ++i)
        connect(TabBlock[i], &TabStrip::clicked, this, [this, i] { TabBlock_Click(i); });
    for (QWidget* hitArea : imgSplitter)
        hitArea->installEventFilter(panes_);
    connect(filterBar, &FilterBar::shownChanged, panes_, &PaneLayout::placeGrid);
    connect(addressNotice, &AddressNoticeBar::shownChanged, panes_, &PaneLayout::placeGrid);
    connect(filterBar, &FilterBar::dismissed, this, [this] { lv->setFocus(Qt::OtherFocusReason); });
    // The window watches its own activation: by then the window manager has framed it.
    installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == this) {
        if (type == QEvent::WindowActivate)
            panes_->correctForWindowFrame();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace vellaro
