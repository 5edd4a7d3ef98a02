#pragma once

#include "record_settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace vellaro {

class Prompts;
class StructureTable;

// The details of a page's feed: its file names and which attribute gives each entry's title,
// date, text and link, and how many entries it carries. Changes nothing itself: the page's
// properties take the settings on their own OK.
class frmFeedSettings : public QDialog {
    Q_OBJECT

public:
    frmFeedSettings(const StructureTable& table, qint32 pageId, Prompts& prompts,
                    QWidget* parent = nullptr);

    // True on OK; feed then holds the choice (its formats as they came).
    bool ShowFeedSettings(FeedSettings& feed);

    QLineEdit* txtRssFile = nullptr;
    QLineEdit* txtAtomFile = nullptr;
    QComboBox* cboTitle = nullptr;
    QComboBox* cboDate = nullptr;
    QComboBox* cboText = nullptr;
    QComboBox* cboLink = nullptr;
    QSpinBox* spnEntries = nullptr;

private:
    QComboBox* attributeChoice(const char* name, qint32 found);
    void confirm();
    // Why the file name cannot be a feed's, or empty.
    static QString fileNameProblem(const QString& name);

    const StructureTable& table_;
    qint32 pageId_ = 0;
    Prompts& prompts_;
};

} // namespace vellaro
