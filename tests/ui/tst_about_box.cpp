/*
 * Checks the About dialog from outside: its texts, layout and frame, how it closes and what a
 * click on the homepage line does. Each test builds its own frmAbout from a homepage address and
 * finds the controls by object name, so renaming lProduct, Label1 or Picture1 in the dialog breaks
 * the lookups. Slots ending in _data supply the rows that Qt Test feeds one at a time to the slot
 * of the same name, where QFETCH reads them.
 */
#include "frmAbout.h"
#include "logo_picture.h"
#include "modal_dialog_driver.h"
#include "twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void homepageLineLooksLikeALink();
    void layoutInTwips_data();
    void layoutInTwips();
    void logoOnBlack();
    void fixedOuterSizeWithoutButtons();
    void closedByCloseBoxOrEsc_data();
    void closedByCloseBoxOrEsc();
    void clickOpensOnlyWebHomepage_data();
    void clickOpensOnlyWebHomepage();
};

void TestAboutBox::initTestCase() {
    // Has to come before the first dialog: it points QStandardPaths at test locations, away from
    // the settings of the user who runs the tests.
    QStandardPaths::setTestModeEnabled(true);
}

void TestAboutBox::texts_data() {
    QTest::addColumn<QString>("homepage");
    QTest::addColumn<QString>("line");
    QTest::newRow("default") << "https://example.org/vellaro"
                             << "For additional information see example.org";
    // Just the host is shown: the scheme, port 8080, the path and the query drop out.
    QTest::newRow("port and path") << "http://www.vellaro.test:8080/about?x=1"
                                   << "For additional information see www.vellaro.test";
    QTest::newRow("without scheme") << "vellaro.test"
                                    << "For additional information see vellaro.test";
}

void TestAboutBox::texts() {
    QFETCH(QString, homepage);
    QFETCH(QString, line);
    frmAbout about(homepage);
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    auto* product = about.findChild<QLabel*>("lProduct");
    QVERIFY(product);
    QCOMPARE(product->text(), QStringLiteral("Vellaro v1.2.0"));
    QCOMPARE(product->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    auto* link = about.findChild<QLabel*>("Label1");
    QVERIFY(link);
    QCOMPARE(link->text(), line);
}

void TestAboutBox::homepageLineLooksLikeALink() {
    frmAbout about("https://example.org/vellaro");
    auto* link = about.findChild<QLabel*>("Label1");
    QCOMPARE(link->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(link->font().underline());
    QCOMPARE(link->font().pointSizeF(), 8.25);
    // Compared with the label's own Highlight colour instead of a fixed one, so the check holds
    // under whatever palette the platform supplies.
    QCOMPARE(link->palette().color(QPalette::WindowText),
             link->palette().color(QPalette::Highlight));
    QVERIFY(!about.findChild<QLabel*>("lProduct")->font().underline());
}

void TestAboutBox::layoutInTwips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // An inch is 1440 twips, so at 96 DPI a pixel is 15 twips: the picture lands at (8, 8) and
    // measures 264 by 112.
    QTest::newRow("Picture1") << "Picture1" << QRect(120, 120, 3960, 1680);
    QTest::newRow("lProduct") << "lProduct" << QRect(120, 1920, 3975, 255);
    QTest::newRow("Label1") << "Label1" << QRect(120, 2160, 3975, 255);
}

void TestAboutBox::layoutInTwips() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    frmAbout about("https://example.org/vellaro");
    auto* control = about.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(),
             TwipsToPixels(twips.x(), twips.y(), twips.width(), twips.height(), control));
}

void TestAboutBox::logoOnBlack() {
    frmAbout about("https://example.org/vellaro");
    auto* picture = about.findChild<LogoPicture*>("Picture1");
    QVERIFY(picture);
    QVERIFY(picture->hasPicture());
    // The logo is drawn for the picture box's size at 96 DPI.
    QCOMPARE(picture->pictureSize(), QSize(264, 112));
    const QImage image = picture->grab().toImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::black));
    // Samples every second pixel of every second row: 132 by 56, or 7392 points, when the grab is
    // 264 by 112. More than 200 must lie above the middle of the 0 to 255 lightness scale, which a
    // plain black box can't reach.
    int lit = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixelColor(x, y).lightness() > 128)
                ++lit;
    QVERIFY2(lit > 200, "the logo was not drawn");
}

void TestAboutBox::fixedOuterSizeWithoutButtons() {
    frmAbout about("https://example.org/vellaro");
    about.show();
    // The outer size includes the window frame, so the dialog is shown before it is measured. At
    // 96 DPI, 4200 by 2490 twips make 280 by 166 pixels.
    QCOMPARE(about.frameGeometry().size(),
             QSize(TwipsToPixelsX(4200, &about), TwipsToPixelsY(2490, &about)));
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(about.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(about.findChildren<QAbstractButton*>().isEmpty());
}

void TestAboutBox::closedByCloseBoxOrEsc_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("Esc") << true;
}

void TestAboutBox::closedByCloseBoxOrEsc() {
    QFETCH(bool, escape);
    frmAbout about("https://example.org/vellaro");
    // Registered before exec, which blocks until the dialog closes; *ran then tells whether the
    // handler got its turn.
    auto ran = OnNextModal<frmAbout>(&about, [escape](frmAbout* d) {
        if (escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
    });
    about.exec();
    QVERIFY(*ran);
    QVERIFY(!about.isVisible());
}

void TestAboutBox::clickOpensOnlyWebHomepage_data() {
    QTest::addColumn<QString>("homepage");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("https") << "https://example.org/vellaro" << QUrl("https://example.org/vellaro");
    QTest::newRow("http") << "http://vellaro.test/" << QUrl("http://vellaro.test/");
    QTest::newRow("local file") << "file:///usr/bin/xterm" << QUrl();
    QTest::newRow("empty") << "" << QUrl();
}

void TestAboutBox::clickOpensOnlyWebHomepage() {
    QFETCH(QString, homepage);
    QFETCH(QUrl, opened);
    frmAbout about(homepage);
    QList<QUrl> requests;
    about.SetHomepageOpener([&requests](const QUrl& url) { requests << url; });
    about.show();
    auto* link = about.findChild<QLabel*>("Label1");
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(link, Qt::RightButton);
    // Of the two clicks, left and right, just one may lead to a request, and for a local file
    // neither may. An empty QUrl in the row stands for no request.
    QCOMPARE(requests, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{opened});
}

QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
