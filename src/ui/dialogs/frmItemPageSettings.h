#pragma once

#include "item_page_settings.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace vellaro {

class Prompts;

// The item pages of an item type: the template each item's page is built from, the attribute
// whose value names the page, and the folder the pages go into. Changes nothing itself: the
// item type's properties take the settings on their own OK.
class frmItemPageSettings : public QDialog {
    Q_OBJECT

public:
    frmItemPageSettings(Prompts& prompts, const QString& programFolder, QWidget* parent = nullptr);

    // attributeIds and attributeNames: the type's attributes as its properties list them now.
    // True on OK; settings then holds the choice.
    bool ShowItemPageSettings(ItemPageSettings& settings, const QList<qint32>& attributeIds,
                              const QStringList& attributeNames);

    // The folder as it is stored: '/' between folders, none at either end. Empty with the
    // reason in problem when it cannot be an item page folder.
    static QString CheckedFolder(const QString& typed, QString* problem);

    QLineEdit* txtTemplate = nullptr;
    QToolButton* cmdBrowseTemplate = nullptr;
    QComboBox* cboNameAttribute = nullptr;
    QLineEdit* txtFolder = nullptr;

private:
    void browse();
    void confirm();

    Prompts& prompts_;
    QString programFolder_;
};

} // namespace vellaro
