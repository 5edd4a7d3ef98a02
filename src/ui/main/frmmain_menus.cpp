// The menu bar and the two pop-up menus of the main window. Every entry stays enabled: the
// commands check their own preconditions.
#include "frmmain.h"
#include "item_grid_controller.h"
#include "item_grid_widget.h"
#include "value_editor_panel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QUndoStack>
#include <type_traits>

namespace vellaro {

namespace {

// Builds the menus once and connects each entry to a handler of the window or to a call into a
// controller. createMenus makes the entries through two local helpers: one for ordinary commands,
// one for Undo and Redo, whose actions come from the undo stack. Keys work in the whole window
// unless an entry is limited to the widgets that hold it, which is how the grid and the text boxes
// keep their own clipboard and arrow keys. The menu bar is filled near the end, and the two pop-up
// menus stay out of it.
QMenu* newMenu(QWidget* parent, const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

} // namespace

// The undo stack, the value editor, lv and tb have to exist before this runs, since all of them
// are used right away. grid_ is different: the lambdas read it only when their entry is triggered.
void frmMain::createMenus() {
    // command: a handler of the window, or a call into one of its controllers.
    const auto entry = [this](QMenu* menu, const char* name, const QString& caption, auto command,
                              const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(caption);
        // The object name lets an entry be looked up with findChild, whatever its caption says.
        action->setObjectName(QString::fromLatin1(name));
        // The default is an empty sequence, which leaves the entry without a key.
        action->setShortcut(shortcut);
        // command is captured by value because the connection outlives this call. The lambda takes
        // no argument, so the checked state that triggered carries is dropped and the handlers
        // need no parameter for it.
        connect(action, &QAction::triggered, this, [this, command] {
            // A member function pointer has to be called on the window, a lambda by itself. The
            // choice is made at compile time, because the call for one kind does not compile for
            // the other.
            if constexpr (std::is_member_function_pointer_v<decltype(command)>)
                (this->*command)();
            else
                command();
        });
        return action;
    };

    mnuFile = newMenu(this, "mnuFile", QStringLiteral("&File"));
    mnuFileNew = entry(mnuFile, "mnuFileNew", QStringLiteral("&New compilation"),
                       &frmMain::mnuFileNew_Click, QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileNewFromStarter =
        entry(mnuFile, "mnuFileNewFromStarter", QStringLiteral("New from s&tarter site..."),
              &frmMain::mnuFileNewFromStarter_Click);
    mnuFileOpen = entry(mnuFile, "mnuFileOpen", QStringLiteral("&Open..."),
                        &frmMain::mnuFileOpen_Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = entry(mnuFile, "mnuFileSave", QStringLiteral("&Save..."),
                        &frmMain::mnuFileSave_Click, QKeySequence(Qt::Key_F2));
    // setShortcuts replaces the single key set by entry, so F2 has to be named again beside
    // Ctrl+S. The first in the list is the one shown in the menu.
    mnuFileSave->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_S)});
    mnuFileSaveAs = entry(mnuFile, "mnuFileSaveAs", QStringLiteral("Save &as..."),
                          &frmMain::mnuFileSaveAs_Click);
    // This separator and the next mark the two ends of the place for recent files. They are added
    // back to back, so nothing stands between them at first; the end mark is kept in a member, as
    // new entries can be inserted before it.
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFileRecentStart"));
    mnuFileRecentEnd = mnuFile->addSeparator();
    mnuFileRecentEnd->setObjectName(QStringLiteral("mnuFileRecentEnd"));
    mnuFileExit = entry(mnuFile, "mnuFileExit", QStringLiteral("E&xit"),
                        &frmMain::mnuFileExit_Click, QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Undo and Redo name the change they act on and are enabled only when there is one.
    mnuEdit = newMenu(this, "mnuEdit", QStringLiteral("&Edit"));
    // The undo stack keeps these entries' texts ("&Undo Add Site") and states; they act through
    // the document, which stores a value being typed before it undoes or redoes.
    const auto historyEntry = [this](QAction* action, const char* name, auto command,
                                     const QList<QKeySequence>& shortcuts) {
        // The stack connects its own undo or redo to the action when it creates it. If that
        // connection stayed, one click would act twice: once on the stack directly and once
        // through the window's handler.
        disconnect(action, &QAction::triggered, UndoStack, nullptr);
        connect(action, &QAction::triggered, this, command);
        action->setObjectName(QString::fromLatin1(name));
        // Set as a list because Redo answers to two keys, Ctrl+Y and Ctrl+Shift+Z, while Undo has
        // one.
        action->setShortcuts(shortcuts);
        mnuEdit->addAction(action);
        return action;
    };
    // The stack puts the given prefix before the name of the change, so the ampersand in "&Undo"
    // keeps U as the access key whatever change follows it.
    mnuEditUndo =
        historyEntry(UndoStack->createUndoAction(this, QStringLiteral("&Undo")), "mnuEditUndo",
                     &frmMain::mnuEditUndo_Click, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    mnuEditRedo = historyEntry(
        UndoStack->createRedoAction(this, QStringLiteral("&Redo")), "mnuEditRedo",
        &frmMain::mnuEditRedo_Click,
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mnuEdit->addSeparator();
    // The text boxes and the grid take these keys themselves; the entries act on the control
    // with the focus, as the keys would.
    mnuEditCut = entry(
        mnuEdit, "mnuEditCut", QStringLiteral("Cu&t"),
        [this] { EditClipboard(ClipboardCommand::Cut); }, QKeySequence::Cut);
    mnuEditCopy = entry(
        mnuEdit, "mnuEditCopy", QStringLiteral("&Copy"),
        [this] { EditClipboard(ClipboardCommand::Copy); }, QKeySequence::Copy);
    mnuEditPaste = entry(
        mnuEdit, "mnuEditPaste", QStringLiteral("&Paste"),
        [this] { EditClipboard(ClipboardCommand::Paste); }, QKeySequence::Paste);
    // In this context a key works only while a widget that holds the action has the focus, and
    // these three are added to no text box or grid. The menu still shows the keys, but the key
    // press itself is left to the control. With the window-wide default, Copy and Paste would also
    // compete with the grid's entries of the same keys below.
    for (QAction* keyOfTheControls : {mnuEditCut, mnuEditCopy, mnuEditPaste})
        keyOfTheControls->setShortcutContext(Qt::WidgetShortcut);
    // Has no key of its own. It runs the same paste as the Item menu's entry, but can be chosen
    // whichever control has the focus.
    mnuEditPasteCells = entry(mnuEdit, "mnuEditPasteCells", QStringLiteral("Paste c&ells"),
                              [this] { grid_->pasteClipboard(); });
    mnuEdit->addSeparator();
    mnuEditReplace = entry(mnuEdit, "mnuEditReplace", QStringLiteral("Find and &replace..."),
                           &frmMain::mnuEditReplace_Click, QKeySequence(Qt::CTRL | Qt::Key_H));

    mnuSite = newMenu(this, "mnuSite", QStringLiteral("&Site"));
    mnuSiteAdd =
        entry(mnuSite, "mnuSiteAdd", QStringLiteral("Add Site"), &frmMain::mnuSiteAdd_Click);
    mnuSiteDel =
        entry(mnuSite, "mnuSiteDel", QStringLiteral("Delete Site"), &frmMain::mnuSiteDel_Click);
    mnuSite->addSeparator();
    mnuSiteProp =
        entry(mnuSite, "mnuSiteProp", QStringLiteral("Properties"), &frmMain::mnuSiteProp_Click);
    mnuSite->addSeparator();
    mnuSitePublish = entry(mnuSite, "mnuSitePublish", QStringLiteral("Publish site"),
                           &frmMain::mnuSitePublish_Click, QKeySequence(Qt::CTRL | Qt::Key_F12));

    mnuPage = newMenu(this, "mnuPage", QStringLiteral("&Page"));
    mnuPageAdd =
        entry(mnuPage, "mnuPageAdd", QStringLiteral("Add Page"), &frmMain::mnuPageAdd_Click);
    mnuPageDel =
        entry(mnuPage, "mnuPageDel", QStringLiteral("Delete Page"), &frmMain::mnuPageDel_Click);
    mnuPage->addSeparator();
    mnupPreview = entry(mnuPage, "mnupPreview", QStringLiteral("Preview in browser..."),
                        &frmMain::mnupPreview_Click, QKeySequence(Qt::CTRL | Qt::Key_P));
    mnupPageUploadFTP = entry(mnuPage, "mnupPageUploadFTP", QStringLiteral("Upload to FTP"),
                              &frmMain::mnupPageUploadFTP_Click, QKeySequence(Qt::Key_F12));
    mnuPageCheck = entry(mnuPage, "mnuPageCheck", QStringLiteral("Check page"),
                         &frmMain::mnuPageCheck_Click, QKeySequence(Qt::Key_F7));
    mnuPage->addSeparator();
    mnuPageProp =
        entry(mnuPage, "mnuPageProp", QStringLiteral("Properties"), &frmMain::mnuPageProp_Click);

    mnuItem = newMenu(this, "mnuItem", QStringLiteral("&Item"));
    mnuItemAdd = entry(mnuItem, "mnuItemAdd", QStringLiteral("Add Item"),
                       &frmMain::mnuItemAdd_Click, QKeySequence(Qt::Key_F4));
    mnuItemDel =
        entry(mnuItem, "mnuItemDel", QStringLiteral("Delete Item"), &frmMain::mnuItemDel_Click);
    mnuItemUp = entry(mnuItem, "mnuItemUp", QStringLiteral("Move Item Up"),
                      &frmMain::mnuItemUp_Click, QKeySequence(Qt::ALT | Qt::Key_Up));
    mnuItemDown = entry(mnuItem, "mnuItemDown", QStringLiteral("Move Item Down"),
                        &frmMain::mnuItemDown_Click, QKeySequence(Qt::ALT | Qt::Key_Down));
    // The moves' keys belong to the item area (keypad + and - do the same there); elsewhere
    // Alt with an arrow keeps its meaning, such as opening the site drop-down.
    for (QAction* move : {mnuItemUp, mnuItemDown}) {
        move->setShortcutContext(Qt::WidgetShortcut);
        // A widget shortcut is heard only by the widgets that hold the action, so being in the
        // menu is not enough: without these two calls Alt+Up and Alt+Down would do nothing in the
        // grid or in the value box.
        lv->addAction(move);
        tb->addAction(move);
    }
    mnuItem->addSeparator();
    // Unlike the moves above, this key keeps the window-wide default, so Ctrl+D duplicates the
    // grid's current item even when the focus is in one of the lists.
    mnuItemDuplicate = entry(mnuItem, "mnuItemDuplicate", QStringLiteral("Duplicate item"),
                             &frmMain::mnuItemDuplicate_Click, QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuItemSort = entry(mnuItem, "mnuItemSort", QStringLiteral("Sort items by\u2026"),
                        &frmMain::mnuItemSort_Click);
    mnuItemImport = entry(mnuItem, "mnuItemImport", QStringLiteral("Import items\u2026"),
                          &frmMain::mnuItemImport_Click, QKeySequence(Qt::CTRL | Qt::Key_I));
    // Copy and paste belong to the grid; the value editor keeps its own.
    mnuItemCopy = entry(
        mnuItem, "mnuItemCopy", QStringLiteral("Copy cells"), [this] { grid_->copyCells(); },
        QKeySequence::Copy);
    mnuItemPaste = entry(
        mnuItem, "mnuItemPaste", QStringLiteral("Paste cells"), [this] { grid_->pasteClipboard(); },
        QKeySequence::Paste);
    for (QAction* gridOnly : {mnuItemCopy, mnuItemPaste}) {
        gridOnly->setShortcutContext(Qt::WidgetShortcut);
        // Added to lv alone and not to tb: in the value box the same keys must copy and paste
        // text, not cells.
        lv->addAction(gridOnly);
    }

    mnuView = newMenu(this, "mnuView", QStringLiteral("&View"));
    mnuvCodeHTML = entry(mnuView, "mnuvCodeHTML", QStringLiteral("Code View / HTML View"),
                         &frmMain::mnuvCodeHTML_Click, QKeySequence(Qt::Key_F6));
    mnuvFilter = entry(mnuView, "mnuvFilter", QStringLiteral("Filter items"),
                       &frmMain::mnuvFilter_Click, QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuvPageBeside = entry(mnuView, "mnuvPageBeside", QStringLiteral("Page beside the editor"),
                           &frmMain::mnuvPageBeside_Click, QKeySequence(Qt::Key_F8));
    // Qt flips the check mark itself before triggered is sent, so the handler runs with the new
    // state already set. Code that switches the view by another way has to set the mark too.
    mnuvPageBeside->setCheckable(true);
    // Tab moves between cells in the value box, so the panes have keys of their own.
    mnuView->addSeparator();
    mnuvGoPages = entry(mnuView, "mnuvGoPages", QStringLiteral("Go to pages"), &frmMain::GoToPages,
                        QKeySequence(Qt::CTRL | Qt::Key_1));
    mnuvGoItemTypes = entry(mnuView, "mnuvGoItemTypes", QStringLiteral("Go to item types"),
                            &frmMain::GoToItemTypes, QKeySequence(Qt::CTRL | Qt::Key_2));
    mnuvGoAttributes = entry(mnuView, "mnuvGoAttributes", QStringLiteral("Go to attributes"),
                             &frmMain::GoToAttributes, QKeySequence(Qt::CTRL | Qt::Key_3));
    mnuvGoGrid = entry(mnuView, "mnuvGoGrid", QStringLiteral("Go to items"), &frmMain::GoToGrid,
                       QKeySequence(Qt::CTRL | Qt::Key_4));

    mnuHelp = newMenu(this, "mnuHelp", QStringLiteral("&Help"));
    mnuhAbout = entry(mnuHelp, "mnuhAbout", QStringLiteral("About"), &frmMain::mnuhAbout_Click);
    mnuhVisit =
        entry(mnuHelp, "mnuhVisit", QStringLiteral("Visit homepage"), &frmMain::mnuhVisit_Click);
    mnuhDump = entry(mnuHelp, "mnuhDump", QStringLiteral("Dump"), &frmMain::mnuhDump_Click);
    mnuhKillLog =
        entry(mnuHelp, "mnuhKillLog", QStringLiteral("Kill log"), &frmMain::mnuhKillLog_Click);
    mnuhImport = entry(mnuHelp, "mnuhImport", QStringLiteral("Import"), &frmMain::mnuhImport_Click);
    // These three are created and connected like the others but not shown. They have no keys
    // either, so making one visible is what brings it within the user's reach.
    for (QAction* hidden : {mnuhDump, mnuhKillLog, mnuhImport})
        hidden->setVisible(false);

    // The Format menu is made by the value editor and only placed here, so its entries are not to
    // be looked for in this method.
    mnuFormat = valueEditor_->formatMenu();
    // The order of this list is the order in the menu bar, not the order of creation: Format comes
    // from elsewhere and still stands between Item and View. A new menu has to be added here to be
    // seen in the bar.
    for (QMenu* menu : {mnuFile, mnuEdit, mnuSite, mnuPage, mnuItem, mnuFormat, mnuView, mnuHelp})
        menuBar()->addMenu(menu);

    // This menu and the next are left out of the menu bar and have to be popped up by other code.
    // The window is their parent and deletes them with itself.
    mnupItemType = newMenu(this, "mnupItemType", QStringLiteral("<itemtype>"));
    mnupItemTypeAdd = entry(mnupItemType, "mnupItemTypeAdd", QStringLiteral("Add Item type"),
                            &frmMain::mnupItemTypeAdd_Click);
    mnupItemTypeDel = entry(mnupItemType, "mnupItemTypeDel", QStringLiteral("Delete Item type"),
                            &frmMain::mnupItemTypeDel_Click);
    mnupItemType->addSeparator();
    // Adds an item to the page, not a type, and so stands between separators, apart from the
    // entries that change the item type itself.
    mnupItemTypeItemAdd =
        entry(mnupItemType, "mnupItemTypeItemAdd", QStringLiteral("Add Item to Page"),
              &frmMain::mnupItemTypeItemAdd_Click);
    mnupItemType->addSeparator();
    mnupItemTypeProp = entry(mnupItemType, "mnupItemTypeProp", QStringLiteral("Properties"),
                             &frmMain::mnupItemTypeProp_Click);

    mnupAttribute = newMenu(this, "mnupAttribute", QStringLiteral("<attribute>"));
    mnupAttributeAdd = entry(mnupAttribute, "mnupAttributeAdd", QStringLiteral("Add Attribute"),
                             &frmMain::mnupAttributeAdd_Click);
    mnupAttributeDel = entry(mnupAttribute, "mnupAttributeDel", QStringLiteral("Delete Attribute"),
                             &frmMain::mnupAttributeDel_Click);
    mnupAttribute->addSeparator();
    mnupAttributeProp = entry(mnupAttribute, "mnupAttributeProp", QStringLiteral("Properties"),
                              &frmMain::mnupAttributeProp_Click);
}

} // namespace vellaro
