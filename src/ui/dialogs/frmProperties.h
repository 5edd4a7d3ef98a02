#pragma once

#include "item_page_settings.h"
#include "record_settings.h"
#include "struct_record.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace vellaro {

class Prompts;
class StructureTable;

// Edits the properties of one Site, Page, ItemType or Attribute record. The record is rewritten
// only when the user presses OK; marking the compilation as modified is the caller's business.
class frmProperties : public QDialog {
    Q_OBJECT

public:
    frmProperties(StructureTable& table, Prompts& prompts, QWidget* parent = nullptr);

    // Each returns true when the user closed the dialog with OK (the record has been rewritten),
    // false otherwise, also when the Id names no record of that kind.
    bool OpenSite(qint32 id);
    bool OpenPage(qint32 id);
    bool OpenItemType(qint32 id);
    bool OpenAttribute(qint32 id);

    // The record's name as the dialog found it.
    QString NameBefore() const { return nameBefore_; }

    // Templates chosen below this folder are stored relative to it. Defaults to the folder of
    // the program's executable.
    void SetProgramFolder(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Panel { SitePanel = 0, PagePanel = 1, ItemTypePanel = 2, AttributePanel = 3 };
    // After the indexes the original fields and the attribute list's label take.
    static constexpr int StaticFolderField = 13;

    void buildSitePanel();
    void buildPagePanel();
    void buildItemTypePanel();
    void buildAttributePanel();
    QLineEdit* addField(Panel panel, int index, const QString& caption, int left, int top,
                        int width);
    QToolButton* addBrowseButton(Panel panel, int index);

    bool openRecord(qint32 id, StructKind kind, Panel panel, const QString& caption);
    void loadFields(const StructRecord& record);
    void appendAttributeEntry(qint32 attributeId);
    bool listsAttribute(qint32 attributeId) const;

    void confirm();
    bool writeSite(StructRecord& site);
    void writePage(StructRecord& page);
    void editFeedDetails();
    void writeItemType(StructRecord& itemType);
    bool checkItemsPerListPage();
    // The item pages of the type being edited: the box turned on asks for a template when there
    // is none yet, the button shows all the settings.
    void itemPagesToggled(bool on);
    bool editItemPageSettings();

    void addAttributes();
    void removeSelectedAttributes();
    // Moves the chosen entries of the attribute list one place up (-1) or down (+1).
    void moveSelectedAttributes(int step);
    void browse(int index);
    QString ShowOpenDialog(const QString& title, const QString& filter,
                           const QString& initialFolder);

    StructureTable& table_;
    Prompts& prompts_;
    QString programFolder_;
    // The file dialog hands back its previous answer when cancelled.
    QString lastOpenedPath_;

    std::array<QWidget*, 4> pic_{};
    std::array<QLineEdit*, 14> tb_{};
    std::array<QLabel*, 14> l_{};
    QListWidget* attributeList_ = nullptr; // lb(0)
    QPushButton* addAttributeButton_ = nullptr;
    QPushButton* removeAttributeButton_ = nullptr;
    QPushButton* upAttributeButton_ = nullptr;
    QPushButton* downAttributeButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

public:
    // The site's public address; a page's sitemap and feed choices.
    QLineEdit* txtSiteAddress = nullptr;
    QCheckBox* chkLeaveOutOfSitemap = nullptr;
    QComboBox* cboFeed = nullptr;
    QPushButton* cmdFeedDetails = nullptr;
    // A page's items per list page (empty or 0: one list); an item type's item pages.
    QLineEdit* txtItemsPerListPage = nullptr;
    QCheckBox* chkItemPages = nullptr;
    QPushButton* cmdItemPageSettings = nullptr;

private:
    // The page's feed settings as the details dialog left them.
    FeedSettings feed_;
    // The type's item page settings as the box and the settings dialog left them; the template
    // is kept while the box is off, so turning it on again finds it.
    ItemPageSettings itemPages_;

    QString nameBefore_;
    bool Confirmed = false;
    int RecordIndex = 0;
};

} // namespace vellaro
