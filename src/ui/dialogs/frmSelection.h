#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace vellaro {

// Asks the user for one or several entries of a list of named records and gives back their Ids.
// The dialog knows nothing of the structure table; the caller hands it parallel name and Id lists.
class frmSelection : public QDialog {
    Q_OBJECT

public:
    explicit frmSelection(QWidget* parent = nullptr);

    // True when the user confirmed a choice; resultId is then its Id, else left as it was. With
    // firstChosen the first entry starts selected, so that Enter takes it.
    bool ShowSingleSelection(const QStringList& names, const QList<qint32>& ids, qint32& resultId,
                             const QString& caption, const QString& prompt,
                             bool firstChosen = false);
    // True on OK; resultIds then holds the chosen Ids in list order (possibly none), else it is
    // left as it was.
    bool ShowMultiSelection(const QStringList& names, const QList<qint32>& ids,
                            QList<qint32>& resultIds, const QString& caption,
                            const QString& prompt);

    // After ShowMultiSelection returned true: the chosen Ids in the order the user chose them
    // (a range chosen with Shift in list order).
    QList<qint32> PickOrder() const { return pickOrder_; }

private:
    void FillSelectionList(QListWidget* list, const QStringList& names, const QList<qint32>& ids,
                           const QString& caption, const QString& prompt);
    void resetState();
    void confirm();

    QLabel* l_ = nullptr;
    QListWidget* singleList_ = nullptr; // lb(0)
    QListWidget* multiList_ = nullptr;  // lb(1)
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    bool Confirmed = false;
    bool SingleMode = false;
    qint32 SelectedId = 0;
    QList<qint32> SelectedIds;
    QList<qint32> pickOrder_;
};

} // namespace vellaro
