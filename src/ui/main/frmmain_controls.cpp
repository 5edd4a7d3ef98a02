// The controls of the main window and the routing of their events to the concerns' handlers.
#include "frmmain.h"
#include "item_grid_widget.h"
#include "selection_list.h"
#include "tab_strip.h"
#include "text_helpers.h"
#include "twips.h"
#include "value_editor.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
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
    tb = named(new QPlainTextEdit(client), QStringLiteral("tb"));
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
}

void frmMain::connectControls() {
    connect(cb, &QComboBox::currentIndexChanged, this, [this] { cb_Click(); });
    for (int i = 0; i < 3; ++i) {
        // The selection, not Qt's current row, is what the user chose.
        connect(lb[i], &SelectionList::selectedRowChanged, this, [this, i] { lb_Click(i); });
        lb[i]->viewport()->installEventFilter(this);
        // Enter and the context menu keys.
        lb[i]->installEventFilter(this);
    }
    connect(lv, &ItemGridWidget::currentCellChanged, this, [this] { lv_EnterCell(); });
    // A click on the cell being edited enters nothing; the typing goes on in the value box.
    connect(lv, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() == lv->currentRow() && index.column() == lv->currentColumn() &&
            !TrimSpaces(EditorTag(tb)).isEmpty() && !GridRangeChosen() && !tb->isHidden())
            tb->setFocus(Qt::MouseFocusReason);
    });
    lv->installEventFilter(this);
    lv->viewport()->installEventFilter(this);
    tb->installEventFilter(this);
    for (int i = 0; i < 2; ++i)
        connect(TabBlock[i], &TabStrip::clicked, this, [this, i] { TabBlock_Click(i); });
    for (QWidget* hitArea : imgSplitter)
        hitArea->installEventFilter(this);
    // The window watches its own activation: by then the window manager has framed it.
    installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == this) {
        if (type == QEvent::WindowActivate)
            correctForWindowFrame();
        return QMainWindow::eventFilter(watched, event);
    }
    if (splitterEventFilter(watched, event))
        return true;
    for (int i = 0; i < 3; ++i) {
        if (watched == lb[i])
            return lb_KeyEvent(i, event) || QMainWindow::eventFilter(watched, event);
        if (watched != lb[i]->viewport())
            continue;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only the left button double-clicks; a quick second press of another button is a
            // press, so two right clicks show the menu twice and open no dialog.
            if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
                lb_DblClick(i);
            else
                return lb_MouseDown(i, mouse);
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched == tb && type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The value box's own keys are not shortcuts of the window.
        if (tbKeyIsItsOwn(key)) {
            event->accept();
            return true;
        }
        return tbShortcutOverride(key);
    }
    if (watched == tb && type == QEvent::KeyPress)
        return tb_KeyDown(static_cast<QKeyEvent*>(event));
    if (watched == lv && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        // The view would take these keys for its own one-cell copy; the grid's are the rows'.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        if (copy || key->matches(QKeySequence::Paste)) {
            if (type == QEvent::KeyPress)
                copy ? CopyCells() : PasteCells();
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress)
            return lv_KeyDown(key);
    }
    if (watched == lv && type == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key as the platform reports it; the mouse's menu comes with the press.
        if (!mnuItem->isVisible()) {
            QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
            lv_KeyDown(&menuKey);
        }
        return true;
    }
    if (watched == lv->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // As on the lists: a quick second right press is a press and keeps the current cell.
        if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
            lv_DblClick();
        else
            return lv_MouseDown(mouse);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::tbKeyIsItsOwn(const QKeyEvent* event) const {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape)
        return true;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::ControlModifier)
        return true;
    return GridRangeChosen() &&
           (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste));
}

bool frmMain::lb_KeyEvent(int index, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (menuEvent->reason() != QContextMenuEvent::Keyboard)
            return false;
        showListMenuFromKeyboard(index);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (isContextMenuKey(key)) {
        showListMenuFromKeyboard(index);
        return true;
    }
    // Enter opens the chosen entry's properties, as a double click does.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        lb_DblClick(index);
        return true;
    }
    return false;
}

void frmMain::showListMenuFromKeyboard(int index) {
    SelectionList* list = lb[index];
    // The menu opens beside the chosen entry, or at the list's corner when none is chosen.
    const int row = list->selectedRow();
    const QRect entry = row >= 0 ? list->visualItemRect(list->item(row)) : QRect();
    const QPoint at = entry.isValid()
                          ? list->viewport()->mapTo(list, entry.center())
                          : QPoint(TwipsToPixelsX(120, list), TwipsToPixelsY(120, list));
    QMenu* menu = index == 2 ? mnuPage : index == 0 ? mnupItemType : mnupAttribute;
    if (menu->isVisible())
        return;
    ShowContextMenu(list, PixelsToTwipsX(at.x(), list), PixelsToTwipsY(at.y(), list));
    ActivateFirstEntry(menu);
}

} // namespace vellaro
