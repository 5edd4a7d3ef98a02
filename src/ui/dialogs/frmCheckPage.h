#pragma once

#include "page_check.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;

namespace vellaro {

// The findings of Check page, one per line; double-clicking one selects its place in the main
// window. Stays open beside the window, so that mistakes can be mended one after the other.
class frmCheckPage : public QDialog {
    Q_OBJECT
public:
    using PlaceSelector = std::function<void(qint32 recordId, qint32 attributeId)>;
    frmCheckPage(PlaceSelector selectPlace, QWidget* parent = nullptr);

    void ShowFindings(const QString& pageName, const QList<PageFinding>& findings);
    // What double-clicking entry row does.
    void SelectEntry(int row);

    QLabel* lblSummary = nullptr;
    QListWidget* lstFindings = nullptr;

private:
    PlaceSelector selectPlace_;
    QList<PageFinding> findings_;
};

} // namespace vellaro
