#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;

namespace vellaro {

class LogoPicture;

// Shows the product name, version and logo, and points to the maker's homepage. It has no
// buttons; the close box (or Esc) closes it.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    using HomepageOpener = std::function<void(const QUrl&)>;

    explicit frmAbout(const QString& homepageUrl, QWidget* parent = nullptr);

    // Clicking the homepage line opens the address with the desktop's browser unless another
    // opener is set.
    void SetHomepageOpener(HomepageOpener opener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QUrl homepage_;
    HomepageOpener openHomepage_;
    LogoPicture* picture_ = nullptr; // Picture1
    QLabel* product_ = nullptr;      // lProduct
    QLabel* homepageLine_ = nullptr; // Label1
};

} // namespace vellaro
