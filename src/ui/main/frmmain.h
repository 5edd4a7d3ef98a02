#pragma once

#include "compilation_document.h"
#include "file_stamp.h"
#include "item_import.h"
#include "main_services.h"
#include "pane_layout.h"
#include "secret_store.h"
#include "selection_list.h"
#include "view_state.h"

#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QFileSystemWatcher;
class QTimer;
class QLabel;
class QLockFile;
class QListWidget;
class QMenu;
class QMouseEvent;
class QPlainTextEdit;
class QUndoStack;

namespace vellaro {

class AddressNoticeBar;
class CompilationFileLock;
class ItemAddressWatch;
class CrashRecovery;
class FileCommands;
class FilterBar;
class FindingsController;
class StructureCommands;
class ValueEditorPanel;
class ValuePreview;
class frmFindReplace;
class RecoveryController;
class frmCheckPage;
class HtmlView;
class ItemGridController;
class NavigatorController;
class PageViewController;
class PublishController;
class ItemGridWidget;
class Prompts;
class SiteSchemeHandler;
class StructureTable;
class TabStrip;

// The program's main window. Each group below is one concern and has its own source file
// (frmmain_<concern>.cpp), so that the concerns can change independently. Controls and
// menus carry their short names as object names (lb_2 for the third list), so tests find them.
class frmMain : public QMainWindow {
    Q_OBJECT

    // First of the members: the names of the open compilation below refer into it.
    std::unique_ptr<CompilationDocument> document_;
    std::unique_ptr<CompilationFileLock> fileLock_;
    PaneLayout* panes_;          // the window's child; the pane names below refer into it
    ValuePreview* valuePreview_; // the same, for the preview's names

public:
    // Runs the start-up sequence; the window is shown by the caller.
    frmMain(MainServices services, const QString& commandLineArgument, QWidget* parent = nullptr);
    ~frmMain() override;

    StructureTable& table() const { return services_.table; }
    Prompts& prompts() const { return services_.prompts; }
    SecretStore* secrets() const { return services_.secrets; }

    // ---- The open compilation: the document owns it; these names refer into it ----
    CompilationDocument& document() const { return *document_; }
    QString& CompilationPath; // the file Save writes to; shown in the caption
    qint32& RootId;           // Id of the Compilation record
    bool& Modified;           // changes not saved yet

    // ---- Shell: start-up, closing, caption, status bar (frmmain_shell.cpp) ----
    void RefreshAll();
    void UpdateCaption();
    void NewCompilation();
    // The caption as composed; the title bar may show it escaped.
    QString caption() const { return caption_; }
    // Panels count from 1.
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString& text);

    // ---- Help menu (frmmain_shell.cpp) ----
    void mnuhAbout_Click();
    void mnuhVisit_Click();
    void mnuhDump_Click();
    void mnuhKillLog_Click();
    void mnuhImport_Click();

    // ---- Layout: panes, splitters and the window's frame (pane_layout.cpp) ----
    using Pane = PaneLayout::Pane;
    void BindPanes();
    void SizeControls(qint16 index);
    double UsableWidth() const;
    double UsableHeight() const;
    // Mouse positions in twips relative to the hit area's top-left corner.
    void imgSplitter_MouseDown(int index, double x, double y);
    void imgSplitter_MouseMove(int index, double x, double y);
    void imgSplitter_MouseUp(int index, double x, double y);
    QRectF paneRectTwips(Pane pane) const;
    QRectF hitAreaTwips(int index) const;
    QRectF splitterBarTwips(int index) const;
    // Any control the layout placed, relative to the client area (the central widget).
    QRectF controlRectTwips(const QWidget* control) const;
    // Places a control in twips relative to the client area.
    void placeControl(QWidget* control, const QRectF& twips);
    // The client area of tab strip TabBlock(index), below its tabs, in client twips.
    QRectF tabClientRectTwips(int index) const;
    // Where the value box and the views of its tabs go: TabBlock(1)'s client area, less the part
    // the page beside the editor takes while it is shown.
    QRectF valueAreaRectTwips() const;
    // The outer frame of the window in screen twips.
    QRectF windowRectTwips() const;
    void setWindowRectTwips(const QRectF& outer);
    void LoadWindowSettings();
    void SaveWindowSettings();
    // The bar's position in percent of the window's outer height (splitters 0, 2) or width (1).
    float SplitterPercent(int index) const;
    QWidget*& TopLeftPane;
    QWidget*& BottomLeftPane;
    QWidget*& TopRightPane;
    QWidget*& BottomRightPane;
    bool& Dragging; // a splitter drag is in progress

    // ---- Structure navigator: the site drop-down and the three lists (navigator_controller.cpp)
    NavigatorController& navigator() const { return *navigator_; }
    void FillStructureList(QWidget* list, qint32 kind, qint32 parent);
    void FillSiteList();
    void FillPageList();
    void FillItemTypeList();
    void FillAttributeList();
    // x, y in twips relative to the list's top-left corner.
    void ShowContextMenu(QWidget* list, double x, double y);
    void lb_DblClick(int index);
    void mnuSiteProp_Click();
    void mnuPageProp_Click();
    void mnupItemTypeProp_Click();
    void mnupAttributeProp_Click();
    // The Id attached to the selected entry of cb, lb(2), lb(0) and lb(1); 0 when none is.
    qint32 SelectedSiteId() const;
    qint32 SelectedPageId() const;
    qint32 SelectedItemTypeId() const;
    qint32 SelectedAttributeId() const;
    // Selects entry index of cb or of a list as the user's choice would, so the list's click
    // behaviour runs; an index the list does not have leaves it without a selection.
    void SelectListEntry(QWidget* list, int index);

    // ---- Item grid, value editor and filter (item_grid_controller.cpp) ----
    ItemGridController& grid() const { return *grid_; }
    void FillGrid(qint32 pageId);
    void CommitCell(QPlainTextEdit* editor);
    // Brings the "HTML Code" tab, and with it the value box, to the front.
    void ShowValueBox();
    // The value box's tools: formatting, pictures, highlighting and spelling.
    ValueEditorPanel& valueEditor() const { return *valueEditor_; }
    // The Id a grid row (an Item) or column (an Attribute) carries; 0 for the header row,
    // column 0 and anything outside the grid.
    qint32 GridRowId(int row) const;
    qint32 GridColumnId(int column) const;

    // ---- Structure editing commands (structure_commands.cpp, item_tools.cpp) ----
    StructureCommands& commands() const { return *commands_; }
    void AddSite();
    void DeleteSite();
    void AddPage();
    void DeletePage();
    void AddItem(qint32 itemTypeId);
    void DeleteItem();
    void AddAttribute();
    void DeleteAttribute();
    void AddItemType();
    void DeleteItemType();
    void MoveItemUp();
    void MoveItemDown();
    void mnuSiteAdd_Click();
    void mnuSiteDel_Click();
    void mnuPageAdd_Click();
    void mnuPageDel_Click();
    void mnuItemAdd_Click();
    void mnuItemDel_Click();
    void mnuItemUp_Click();
    void mnuItemDown_Click();
    void mnupItemTypeAdd_Click();
    void mnupItemTypeDel_Click();
    void mnupItemTypeItemAdd_Click();
    void mnupAttributeAdd_Click();
    void mnupAttributeDel_Click();

    // ---- Keyboard access to the panes (frmmain_keyboard.cpp) ----
    void GoToPages();
    void GoToItemTypes();
    void GoToAttributes();
    void GoToGrid();
    QAction* mnuvGoPages = nullptr;
    QAction* mnuvGoItemTypes = nullptr;
    QAction* mnuvGoAttributes = nullptr;
    QAction* mnuvGoGrid = nullptr;

    // ---- Undo and redo (frmmain_undo.cpp) ----
    // Edit > Cut, Copy and Paste: on the text box with the focus, or on the grid's cells.
    enum class ClipboardCommand { Cut, Copy, Paste };
    void EditClipboard(ClipboardCommand command);
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    // Find and replace across values (findings_controller.cpp).
    void mnuEditReplace_Click();
    frmFindReplace* findReplaceWindow() const; // made on first use
    // Changes since the compilation was created, opened or last saved: the undo stack is not at
    // its clean state. Undoing back to the saved state leaves none.
    bool HasUnsavedChanges() const;
    // The compilation now matches its file (saved).
    void MarkClean();
    QUndoStack* UndoStack = nullptr; // the document's

    // ---- Compilation file commands (file_commands.cpp) ----
    FileCommands& files() const { return *files_; }
    CompilationFileLock& fileLock() const { return *fileLock_; }
    bool OpenCompilationFile(const QString& path);
    void SaveCompilationFile();
    bool ConfirmDiscardChanges();
    // Returns the chosen path (empty when cancelled); formatNumber gets the entry chosen, from 1.
    QString AskCompilationToOpen(const QString& initialFolder, int& formatNumber);
    QString AskCompilationToSave(const QString& initialFolder, const QString& proposedName);
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    // Writes a new compilation from a starter site and shows its home page (frmNewFromStarter).
    void mnuFileNewFromStarter_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    // Opened while another Vellaro has the file: Save does not write over it.
    bool& ReadOnly;

    // ---- Crash recovery (recovery_controller.cpp) and files changed on disk ----
    CrashRecovery& recovery() const;

    // ---- Tab strips, the value preview (value_preview.cpp) and preview in the browser ----
    // Acts on the selected tab of TabBlock(index), for a user's click and a program's call alike.
    void TabBlock_Click(int index);
    void mnuvCodeHTML_Click();
    void PreviewCellText();
    // The page in the browser; with the grid or the value box at an item that has a page of its
    // own, that page.
    void PreviewInBrowser();
    void mnupPreview_Click();
    // The item whose own page Ctrl+P shows now, or 0 for the selected page.
    qint32 itemPageToPreview() const;
    bool CodeViewShown = false;
    QWidget*& prev; // the embedded HTML view, created on the first switch to "Preview"
    // The file PreviewCellText wrote last; the switch back to "HTML Code" deletes it.
    QString& PreviewFile;

    // ---- Publishing: F12 and Publish site (publish_controller.cpp) ----
    void UploadPage();
    void mnupPageUploadFTP_Click();
    void PublishSite();
    void mnuSitePublish_Click();
    PublishController& publishing() const { return *publisher_; }
    // The addresses of item pages, and the bar over the grid that warns when a change moves a
    // published one.
    ItemAddressWatch& itemAddresses() const { return *itemAddresses_; }
    AddressNoticeBar* addressNotice = nullptr;

    // ---- Item tools: duplicate, sort, import (item_tools.cpp), and the filter ----
    void mnuItemDuplicate_Click();
    void mnuItemSort_Click();
    void mnuItemImport_Click();
    void mnuvFilter_Click();
    FilterBar* filterBar = nullptr; // over the grid while it is shown
    QLineEdit* txtFilter = nullptr; // its text box
    QAction* mnuItemDuplicate = nullptr;
    QAction* mnuItemSort = nullptr;
    QAction* mnuItemImport = nullptr;
    QAction* mnuItemCopy = nullptr;
    QAction* mnuItemPaste = nullptr;
    QAction* mnuvFilter = nullptr;

    // ---- The "Page" tab: the selected page as built, kept current (page_view_controller.cpp) ----
    // Rebuilds the page shown soon, when the tab shows it.
    void PageChanged();
    void RefreshPageView();
    HtmlView* pageView() const; // made on the first switch to "Page"
    QString PageViewText() const;
    // The page as built beside the value box (View > "Page beside the editor", F8): it follows
    // every stored change and the current item, while the value box stays in front.
    void mnuvPageBeside_Click();
    void setPageBeside(bool shown);
    HtmlView* pageBesideView() const; // while it is shown, else none
    PageViewController& pageBeside() const { return *besideViewer_; }
    QAction* mnuvPageBeside = nullptr;

    // ---- Recent compilations and Exit (frmmain_recent.cpp) ----
    void RememberCompilation(const QString& path);
    void FillRecentMenu();
    void OpenRecentCompilation(const QString& path);
    void mnuFileExit_Click();
    QList<QAction*> mnuFileRecent;       // "&1 path" ... "&8 path"
    QAction* mnuFileRecentEnd = nullptr; // the separator after them
    QAction* mnuFileExit = nullptr;

    // ---- Check page (findings_controller.cpp) ----
    void CheckPage();
    void mnuPageCheck_Click();
    QAction* mnuPageCheck = nullptr;
    frmCheckPage* checkPageWindow() const; // made on first use

    // ---- Controls (created by frmmain_controls.cpp) ----
    std::array<QWidget*, 3> Pic{};         // pane placeholders
    ItemGridWidget* lv = nullptr;          // the item grid, itself the top-right pane
    QComboBox* cb = nullptr;               // site drop-down
    std::array<SelectionList*, 3> lb{};    // item types, attributes, pages
    QPlainTextEdit* tb = nullptr;          // value editor, plain text
    std::array<TabStrip*, 2> TabBlock{};   // "Item types"/"Attributes", "HTML Code"/"Preview"
    std::array<QWidget*, 3> imgSplitter{}; // invisible hit areas
    std::array<QWidget*, 3> picSplitter{}; // grey drag bars, shown while dragging
    std::array<QLabel*, 2> sbPanel{};      // status bar panels 1 and 2

    // ---- Menus (created by frmmain_menus.cpp) ----
    QMenu* mnuFile = nullptr;
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileNewFromStarter = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveAs = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    QAction* mnuEditCut = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditPaste = nullptr;
    QAction* mnuEditPasteCells = nullptr;
    QAction* mnuEditReplace = nullptr;
    QMenu* mnuFormat = nullptr; // the value editor's
    QMenu* mnuSite = nullptr;
    QAction* mnuSiteAdd = nullptr;
    QAction* mnuSiteDel = nullptr;
    QAction* mnuSiteProp = nullptr;
    QAction* mnuSitePublish = nullptr;
    QMenu* mnuPage = nullptr;
    QAction* mnuPageAdd = nullptr;
    QAction* mnuPageDel = nullptr;
    QAction* mnupPreview = nullptr;
    QAction* mnupPageUploadFTP = nullptr;
    QAction* mnuPageProp = nullptr;
    QMenu* mnuItem = nullptr;
    QAction* mnuItemAdd = nullptr;
    QAction* mnuItemDel = nullptr;
    QAction* mnuItemUp = nullptr;
    QAction* mnuItemDown = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuvCodeHTML = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuhAbout = nullptr;
    QAction* mnuhVisit = nullptr;
    QAction* mnuhDump = nullptr;
    QAction* mnuhKillLog = nullptr;
    QAction* mnuhImport = nullptr;
    // Pop-up menus of lb(0) and lb(1), never in the menu bar.
    QMenu* mnupItemType = nullptr;
    QAction* mnupItemTypeAdd = nullptr;
    QAction* mnupItemTypeDel = nullptr;
    QAction* mnupItemTypeItemAdd = nullptr;
    QAction* mnupItemTypeProp = nullptr;
    QMenu* mnupAttribute = nullptr;
    QAction* mnupAttributeAdd = nullptr;
    QAction* mnupAttributeDel = nullptr;
    QAction* mnupAttributeProp = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Controls and menus (frmmain_controls.cpp, frmmain_menus.cpp).
    void createControls();
    void createMenus();
    void connectControls();

    void Form_Resize();
    void ShowAboutBox();

    // The controllers, and the document's views following it (frmmain_shell.cpp).
    void createControllers();
    void createGridController();
    void createNavigator();
    void createStructureCommands();
    void createFileCommands();
    void createFindings();
    void showProgress(const QString& text);
    // Panel 2 shows text; an empty text clears it only while it still shows replacing.
    void replaceStatus(const QString& text, const QString& replacing);
    void compilationReplaced(CompilationDocument::Origin origin);
    RecoveryController* recovery_ = nullptr;
    ItemGridController* grid_ = nullptr;
    NavigatorController* navigator_ = nullptr;
    StructureCommands* commands_ = nullptr;
    ValueEditorPanel* valueEditor_ = nullptr;
    FileCommands* files_ = nullptr;
    FindingsController* findings_ = nullptr;

    MainServices services_;
    QString caption_;

    PageViewController* pageViewer_ = nullptr;
    PageViewController* besideViewer_ = nullptr;
    PublishController* publisher_ = nullptr;
    ItemAddressWatch* itemAddresses_ = nullptr;
};

} // namespace vellaro
