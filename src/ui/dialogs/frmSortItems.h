#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QRadioButton;

namespace vellaro {

// Asks which attribute the page's items are sorted by, and in which direction.
class frmSortItems : public QDialog {
    Q_OBJECT
public:
    explicit frmSortItems(QWidget* parent = nullptr);

    // True on OK; attributeId and descending then hold the choice. initialId is offered first.
    bool ShowSortChoice(const QStringList& names, const QList<qint32>& ids, qint32 initialId,
                        qint32& attributeId, bool& descending);

    QComboBox* cboAttribute = nullptr;
    QRadioButton* optAscending = nullptr;
    QRadioButton* optDescending = nullptr;
};

} // namespace vellaro
