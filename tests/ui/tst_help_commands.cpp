// The Help menu's About and Visit homepage commands of the main window.
#include "frmAbout.h"
#include "main_window_fixture.h"
#include "modal_dialog_driver.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

// Stands in for the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through the meta-object, so it must stay a slot named open that takes a QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

class TestHelpCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void visitOpensHomepageSetting_data();
    void visitOpensHomepageSetting();
    void aboutIsModalOverTheWindow();

private:
    UrlRecorder browser_;
};

void TestHelpCommands::initTestCase() {
    IsolateSettings();
    // The file scheme is caught as well: a local file the command tried to open would be recorded,
    // and the rows that expect an empty list would fail.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser_, "open");
}

void TestHelpCommands::cleanupTestCase() {
    // The handlers point at browser_, which dies with this object.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestHelpCommands::init() {
    ClearSettings();
    // The recorder lives through all tests, so addresses from the row before would be counted
    // again.
    browser_.urls.clear();
}

void TestHelpCommands::visitOpensHomepageSetting_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<QUrl>>("opened");
    // A null string marks the row where nothing is stored.
    QTest::newRow("default") << QString()
                             << QList<QUrl>{QUrl(QStringLiteral("https://example.org/vellaro"))};
    QTest::newRow("stored address")
        << "http://vellaro.test/home?lang=en"
        << QList<QUrl>{QUrl(QStringLiteral("http://vellaro.test/home?lang=en"))};
    // The about box names this host; the command must open it, not a file of that name.
    QTest::newRow("no scheme") << "vellaro.test/home"
                               << QList<QUrl>{QUrl(QStringLiteral("http://vellaro.test/home"))};
    QTest::newRow("file URL") << "file:///tmp/vellaro-homepage.sh" << QList<QUrl>{};
    QTest::newRow("local path") << "/usr/bin/xterm" << QList<QUrl>{};
}

void TestHelpCommands::visitOpensHomepageSetting() {
    QFETCH(QString, stored);
    QFETCH(QList<QUrl>, opened);
    // Only null means not stored; an empty string would be stored as an empty setting.
    if (!stored.isNull())
        StoreSetting(QStringLiteral("Homepage"), stored);
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    window.mnuhVisit->trigger();
    QCOMPARE(browser_.urls, opened);
}

void TestHelpCommands::aboutIsModalOverTheWindow() {
    StoreSetting(QStringLiteral("Homepage"), QStringLiteral("https://vellaro.test/"));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    QString product;
    QString pointer;
    bool modal = false;
    QWidget* owner = nullptr;
    // Set up before the trigger below, which blocks until the box is closed. The lambda only
    // copies what it sees into locals, because a QVERIFY in it would return from the lambda alone
    // and not end the test.
    const auto ran = OnNextModal<frmAbout>(&window, [&](frmAbout* about) {
        modal = about->isModal() && QApplication::activeModalWidget() == about;
        owner = about->parentWidget();
        product = about->findChild<QLabel*>(QStringLiteral("lProduct"))->text();
        pointer = about->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        about->close();
    });
    // Returns only once the box is closed: the window waited for it.
    window.mnuhAbout->trigger();
    // Checked first: if the box never came up, the locals would still hold their starting values.
    QVERIFY(*ran);
    QVERIFY(modal);
    QCOMPARE(owner, &window);
    QCOMPARE(product, QStringLiteral("Vellaro v1.2.0"));
    // The stored homepage's host shows up in the label, so the text follows the setting.
    QVERIFY2(pointer.contains(QStringLiteral("vellaro.test")), qPrintable(pointer));
    QVERIFY(browser_.urls.isEmpty());
}

QTEST_MAIN(TestHelpCommands)
#include "tst_help_commands.moc"
