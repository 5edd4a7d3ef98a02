#pragma once

#include "html_formatting.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace vellaro {

class CompilationDocument;
class HtmlHighlighter;
class NavigatorController;
class Prompts;
class SpellChecker;
class ValueBox;

// Help writing HTML in the value box: the formatting tools above it and in the Format menu, the
// picture insertion (from a file or a drop), HTML highlighting and spelling. Every command works
// on the box's text as one step of the box's own undo, so that the value is stored, as any
// typing, when the cell is left.
class ValueEditorPanel : public QObject {
    Q_OBJECT

public:
    ValueEditorPanel(ValueBox* box, CompilationDocument& document, NavigatorController& navigator,
                     Prompts& prompts, QWidget* window);
    ~ValueEditorPanel() override;

    // The menu of the formatting commands, the picture and the spelling language.
    QMenu* formatMenu() const { return formatMenu_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The command's action, by its object name ("mnuFormatBold").
    QAction* action(const QString& name) const;

    void format(HtmlFormat format);
    // Asks for the address, then wraps the selection in a link.
    void link();
    // Asks for a picture file, then inserts it.
    void insertImage();
    // Brings the picture into the site's static folder when it is outside it and inserts its
    // <img> tag at the cursor; false when nothing was inserted.
    bool insertPicture(const QString& path);

    SpellChecker& spelling() const { return *spelling_; }
    HtmlHighlighter* highlighter() const;
    // The dictionary to check with ("en_US"; empty: none), kept in the settings.
    void setSpellingLanguage(const QString& language);

    // The questions this panel asks; tests answer them. Empty optional: cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& label,
                                         const QString& text)>
        askText;
    std::function<QString(const QString& title, const QString& startFolder)> askFolder;

signals:
    void statusMessage(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addCommand(const char* name, const QString& caption, const QString& toolTip,
                        const QKeySequence& shortcut, const std::function<void()>& run);
    bool editable() const;
    // Loads the dictionary without storing the choice; false when it is not installed.
    bool useSpellingLanguage(const QString& language);
    void fillLanguageMenu();
    void addSpelling(QMenu* menu, int position);
    // The site's static files folder, chosen now when it has none; empty when the user gives up.
    QString staticFolderFor(qint32 siteId);

    ValueBox* box_;
    CompilationDocument& document_;
    NavigatorController& navigator_;
    Prompts& prompts_;
    QWidget* window_;
    QToolBar* toolBar_;
    QMenu* formatMenu_;
    QMenu* languageMenu_;
    std::unique_ptr<SpellChecker> spelling_;
    // Belongs to the box's document, which may go first when the window closes.
    QPointer<HtmlHighlighter> highlighter_;
};

} // namespace vellaro
