#include "frmAbout.h"

#include "fixed_dialog_frame.h"
#include "logo_picture.h"
#include "product.h"
#include "text_helpers.h"
#include "twips.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>

namespace vellaro {

namespace {
// The line under the product name is drawn in an 8.25-point font; the classic dialog face is
// not available here, so the application's face is used at that size.
constexpr double HomepageLinePointSize = 8.25;

QString hostOf(const QUrl& url, const QString& text) {
    const QString host = url.host();
    return host.isEmpty() ? text : host;
}

// Only a web address is opened on a click: a local file URL here would start whatever program
// the desktop associates with that file.
bool isWebAddress(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}
} // namespace

frmAbout::frmAbout(const QString& homepageUrl, QWidget* parent)
    : QDialog(parent), homepage_(QUrl::fromUserInput(homepageUrl)),
      openHomepage_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    MakeFixedDialog(this, 4200, 2490);
    setWindowTitle(tr("About"));

    picture_ = new LogoPicture(this);
    picture_->setObjectName(QStringLiteral("Picture1"));
    PlaceInTwips(picture_, 120, 120, 3960, 1680);

    product_ = new QLabel(this);
    product_->setObjectName(QStringLiteral("lProduct"));
    product_->setTextFormat(Qt::PlainText);
    product_->setAlignment(Qt::AlignCenter);
    PlaceInTwips(product_, 120, 1920, 3975, 255);
    product_->setText(FormatText(QStringLiteral("%% v%%.%%.%%"),
                                 {ProductName, VersionMajor, VersionMinor, VersionRevision}));

    homepageLine_ = new QLabel(this);
    homepageLine_->setObjectName(QStringLiteral("Label1"));
    homepageLine_->setTextFormat(Qt::PlainText);
    homepageLine_->setAlignment(Qt::AlignCenter);
    PlaceInTwips(homepageLine_, 120, 2160, 3975, 255);
    QFont font = QApplication::font();
    font.setPointSizeF(HomepageLinePointSize);
    font.setUnderline(true);
    homepageLine_->setFont(font);
    QPalette colours = homepageLine_->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Highlight));
    homepageLine_->setPalette(colours);
    homepageLine_->setText(tr("For additional information see ") + hostOf(homepage_, homepageUrl));
    homepageLine_->setCursor(Qt::PointingHandCursor);
    homepageLine_->setToolTip(homepage_.toDisplayString());
    homepageLine_->installEventFilter(this);
}

void frmAbout::SetHomepageOpener(HomepageOpener opener) {
    openHomepage_ = std::move(opener);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == homepageLine_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && isWebAddress(homepage_) &&
        openHomepage_) {
        openHomepage_(homepage_);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vellaro
