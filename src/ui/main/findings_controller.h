#pragma once

#include <QObject>

class QWidget;

namespace vellaro {

class CompilationDocument;
class ItemGridController;
class NavigatorController;
class frmCheckPage;
class frmFindReplace;

// Page > Check page and Edit > Find and replace: their findings and matches stay open in windows
// of their own, beside the main window; choosing one selects its place in the navigator or the
// grid.
class FindingsController : public QObject {
    Q_OBJECT

public:
    FindingsController(CompilationDocument& document, NavigatorController& navigator,
                       ItemGridController& grid, QWidget* window);

    // Checks the selected page and shows the findings.
    void checkPage();
    // Shows the find and replace window for the selected page and site.
    void findAndReplace();
    // Selects the place a finding names: the page, an item type, an attribute or a grid cell.
    void selectPlace(qint32 recordId, qint32 attributeId);

    // Made on first use.
    frmCheckPage* checkPageWindow = nullptr;
    frmFindReplace* findReplaceWindow = nullptr;

signals:
    // The list of item types (tab 1) or attributes (tab 2) must be in front.
    void listTabWanted(int tab);
    // Values were replaced: the caption shows the unsaved mark.
    void captionChanged();

private:
    CompilationDocument& document_;
    NavigatorController& navigator_;
    ItemGridController& grid_;
    QWidget* window_;
};

} // namespace vellaro
