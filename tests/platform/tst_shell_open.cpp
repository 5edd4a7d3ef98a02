/*
 * Checks which URL ShellOpen() hands to the desktop for paths, web addresses and mail addresses.
 * While the tests run, a recorder is registered as handler for the schemes used, so no browser or
 * mail program starts. Each test empties the recorder, calls ShellOpen() and then looks at what
 * arrived.
 */
#include "shell_open.h"

#include <QDesktopServices>
#include <QtTest>

using namespace vellaro;

// Stands in for the desktop: QDesktopServices hands URLs of a registered scheme to it.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must stay a slot of this name, because setUrlHandler() finds it by the string "open".
    void open(const QUrl& url) { urls.append(url); }
};

class TestShellOpen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensFilesAndUrls_data();
    void opensFilesAndUrls();
    void emptyTargetOpensNothing();

private:
    // Has to outlive its registration, which cleanupTestCase() ends.
    UrlRecorder recorder_;
};

// A URL of a scheme not listed here would go to the real desktop.
const QStringList Schemes = {"file", "https", "mailto"};

void TestShellOpen::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    for (const QString& scheme : Schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder_, "open");
}

void TestShellOpen::cleanupTestCase() {
    for (const QString& scheme : Schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestShellOpen::opensFilesAndUrls_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QUrl>("expected");

    QTest::newRow("absolute path") << QStringLiteral("/tmp/IMGab12.tmp.htm")
                                   << QUrl(QStringLiteral("file:///tmp/IMGab12.tmp.htm"));
    // fromLocalFile() keeps "#1.htm" in the path; parsed as URL text, it would become a fragment.
    QTest::newRow("path with blank and hash")
        << QStringLiteral("/tmp/my page#1.htm")
        << QUrl::fromLocalFile(QStringLiteral("/tmp/my page#1.htm"));
    // Relative paths are resolved against the current directory.
    QTest::newRow("relative path")
        << QStringLiteral("built/page.htm")
        << QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("built/page.htm")));
    QTest::newRow("web address") << QStringLiteral("https://example.org/vellaro?a=1")
                                 << QUrl(QStringLiteral("https://example.org/vellaro?a=1"));
    QTest::newRow("mail address") << QStringLiteral("mailto:someone@example.org")
                                  << QUrl(QStringLiteral("mailto:someone@example.org"));
}

void TestShellOpen::opensFilesAndUrls() {
    QFETCH(QString, target);
    QFETCH(QUrl, expected);
    recorder_.urls.clear();
    ShellOpen(target);
    // Comparing lists also catches a target opened twice.
    QCOMPARE(recorder_.urls, QList<QUrl>{expected});
    if (expected.isLocalFile())
        QCOMPARE(recorder_.urls.first().toLocalFile(), QFileInfo(target).absoluteFilePath());
}

void TestShellOpen::emptyTargetOpensNothing() {
    recorder_.urls.clear();
    // An empty target must not turn into the current directory.
    ShellOpen(QString());
    QVERIFY(recorder_.urls.isEmpty());
}

QTEST_MAIN(TestShellOpen)
#include "tst_shell_open.moc"
