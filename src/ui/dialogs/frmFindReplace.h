#pragma once

#include "value_replace.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace vellaro {

// Find and replace across values: the matches of the text in the selected page, the selected
// site or the whole compilation, each with its page, item, attribute and the text around it,
// and "Replace all" as one change that the caller records (one undo step). Stays open beside
// the window; activating a match asks the caller to go to its value.
class frmFindReplace : public QDialog {
    Q_OBJECT
public:
    // Runs change (which changes the table and returns the step's name) as one undo step; false
    // when nothing changed. The window passes its document's record(); there is always one, so
    // that no replacement changes the table without an undo step.
    using ChangeRecorder = std::function<bool(const std::function<QString()>& change)>;

    frmFindReplace(StructureTable& table, ChangeRecorder record, QWidget* parent = nullptr);

    // The page and site selected in the window (0: none, and that scope cannot be chosen);
    // the scope chosen stays unless it is no longer available.
    void SetSelection(qint32 pageId, qint32 siteId);
    ValueScope Scope() const;
    ValueSearch Search() const;

    // Lists the matches of the options as they stand; false when the search cannot run (the
    // reason is shown).
    bool FindAll();
    // Replaces every match as one recorded change and shows the count.
    bool ReplaceAll();
    // What activating match row does.
    void SelectMatch(int row);

    QLineEdit* txtFind = nullptr;
    QLineEdit* txtReplace = nullptr;
    QComboBox* cboMode = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QRadioButton* optPage = nullptr;
    QRadioButton* optSite = nullptr;
    QRadioButton* optCompilation = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdReplaceAll = nullptr;
    QTreeWidget* lstMatches = nullptr;
    QLabel* lblStatus = nullptr;

signals:
    // A match was activated: the window selects the item's row and the attribute's column.
    void matchActivated(qint32 itemId, qint32 attributeId);
    // Replace all changed values.
    void replaced(int replacements, int values);

private:
    QString nameOf(qint32 id) const;

    StructureTable& table_;
    ChangeRecorder record_;
    qint32 pageId_ = 0;
    qint32 siteId_ = 0;
    QList<ValueMatch> matches_;
};

} // namespace vellaro
