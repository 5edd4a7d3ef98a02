// File > New from starter site: the chooser, the files written, the compilation opened and its
// home page shown in the Page tab; a folder with files in the way is refused.
#include "frmNewFromStarter.h"
#include "html_view.h"
#include "main_window_fixture.h"
#include "modal_dialog_driver.h"
#include "selection_list.h"
#include "tab_strip.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Waits until the page's text holds text.
bool showsText(QWebEnginePage* page, const QString& text) {
    // Each call asks the page once. The answer comes through a callback, so the inner wait keeps
    // the event loop running until it has arrived. The text goes between single quotes in the
    // script as it stands, so it must hold no quote or backslash.
    const auto holds = [&] {
        bool done = false;
        bool found = false;
        page->runJavaScript(
            QStringLiteral("document.body ? document.body.innerText.includes('%1') : false")
                .arg(text),
            [&](const QVariant& value) {
                found = value.toBool();
                done = true;
            });
        if (!QTest::qWaitFor([&] { return done; }, 5000))
            return false;
        return found;
    };
    // Asks again until the text is there, because the page may still be loading at the first
    // question.
    return QTest::qWaitFor(holds, 30000);
}

// An entry's text is the name, a line break and the sentence; only the first line is compared.
// Gives -1 when no entry has the name.
int rowNamed(QListWidget* list, const QString& name) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().section(u'\n', 0, 0) == name)
            return row;
    return -1;
}

// Picks the starter and, through Choose..., the folder.
void choose(frmNewFromStarter* dialog, const QString& starter, const QString& folder) {
    const int row = rowNamed(dialog->lstStarters, starter);
    QVERIFY2(row >= 0, qPrintable(starter));
    dialog->lstStarters->setCurrentRow(row);
    // Stands in for the folder dialog, which a test could not answer, and has to be set before the
    // click that calls it. The folder is captured by value, so the function stays usable after
    // this helper returns.
    dialog->askFolder = [folder](const QString&, const QString&) { return folder; };
    QTest::mouseClick(dialog->cmdChoose, Qt::LeftButton);
}

} // namespace

class TestNewFromStarter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { IsolateSettings(); }
    // Runs before each test, so no setting stored by one test reaches the next.
    void init() { ClearSettings(); }
    void chooserShowsEveryStarterWithPictureAndSentence();
    void writesOpensAndShowsTheHomePage();
    void folderWithFilesInTheWayIsRefused();
};

void TestNewFromStarter::chooserShowsEveryStarterWithPictureAndSentence() {
    ScriptedPrompts prompts;
    frmNewFromStarter dialog(ListStarters({QStringLiteral(VELLARO_SOURCE_DIR "/starters")}),
                             prompts);
    // More starters may be added without touching this test; the three named below must stay.
    QVERIFY(dialog.lstStarters->count() >= 3);
    for (const char* starter : {"blog", "tea-shop", "portfolio"}) {
        const QString name = QString::fromLatin1(starter);
        const int row = rowNamed(dialog.lstStarters, name);
        QVERIFY2(row >= 0, qPrintable(name));
        QListWidgetItem* entry = dialog.lstStarters->item(row);
        QVERIFY(!entry->icon().isNull());
        // Section 1 onwards is all that follows the first line break, that is the sentence under
        // the name.
        QVERIFY2(entry->text().section(u'\n', 1).size() > 20, qPrintable(entry->text()));
        // Until a folder is typed or chosen, one named after the starter is proposed.
        dialog.lstStarters->setCurrentRow(row);
        QCOMPARE(QDir::fromNativeSeparators(dialog.txtFolder->text()), QDir::home().filePath(name));
        // For "blog" the label must name blog/blog.vl in the home folder.
        QVERIFY2(dialog.lblWrites->text().contains(QDir::toNativeSeparators(QDir::home().filePath(
                     name + QStringLiteral("/") + name + QStringLiteral(".vl")))),
                 qPrintable(dialog.lblWrites->text()));
    }
    // A folder of one's own stays when another starter is chosen.
    dialog.txtFolder->selectAll();
    // Typed key by key, as setText would not emit QLineEdit's textEdited. With everything
    // selected, the first key replaces the proposed folder.
    QTest::keyClicks(dialog.txtFolder, QStringLiteral("/srv/sites/mine"));
    dialog.lstStarters->setCurrentRow(rowNamed(dialog.lstStarters, QStringLiteral("blog")));
    QCOMPARE(dialog.txtFolder->text(), QStringLiteral("/srv/sites/mine"));
    QVERIFY(dialog.lblWrites->text().contains(QStringLiteral("/srv/sites/mine/blog.vl")));
    // Without a folder there is nothing to write.
    dialog.txtFolder->selectAll();
    QTest::keyClick(dialog.txtFolder, Qt::Key_Delete);
    QVERIFY(!dialog.cmdOK->isEnabled());
}

void TestNewFromStarter::writesOpensAndShowsTheHomePage() {
    QTemporaryDir dir;
    // The folder does not exist yet, and its name differs from the starter's, so blog.vl below can
    // only be named after the starter.
    const QString folder = dir.filePath(QStringLiteral("garden"));
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // Has to be set up before the action is triggered: the lambda works the dialog while it is
    // open, and the checks below need it closed.
    auto driven = OnNextModal<frmNewFromStarter>(&window, [&](frmNewFromStarter* dialog) {
        choose(dialog, QStringLiteral("blog"), folder);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    });
    window.findChild<QAction*>(QStringLiteral("mnuFileNewFromStarter"))->trigger();
    QVERIFY(*driven);

    const QString compilation = QDir(folder).filePath(QStringLiteral("blog.vl"));
    QVERIFY(QFileInfo(compilation).isFile());
    QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("templates/home.html"))).isFile());
    QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("static/style.css"))).isFile());
    QCOMPARE(QFileInfo(window.CompilationPath).absoluteFilePath(), compilation);
    QVERIFY(!window.HasUnsavedChanges());
    // The home page is the first entry of the list and must be the selected one.
    QCOMPARE(window.lb[2]->currentRow(), 0);
    QCOMPARE(window.lb[2]->item(0)->text(), QStringLiteral("News"));
    QCOMPARE(window.TabBlock[1]->selectedTab(), 3);
    // The home page as built, from templates found beside the compilation: the test runs in
    // another folder.
    QVERIFY(QDir::currentPath() != folder);
    QVERIFY(window.pageView()->isVisible());
    QVERIFY(showsText(window.pageView()->page(), QStringLiteral("Seed swap on Saturday")));
}

void TestNewFromStarter::folderWithFilesInTheWayIsRefused() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shop"));
    const QString mine = QDir(folder).filePath(QStringLiteral("static/style.css"));
    // Makes shop and shop/static, so the starter's own static/style.css would land on an existing
    // file.
    QVERIFY(QDir().mkpath(QFileInfo(mine).absolutePath()));
    {
        // The block closes the file, so its bytes are on disk before the dialog looks at the
        // folder.
        QFile file(mine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my style");
    }
    MainWindowFixture fixture;
    frmMain& window = fixture.show();
    // Queued beforehand, because the message comes while the dialog is being worked.
    fixture.prompts.queueMessage(Prompts::Answer::Ok);
    bool stayedOpen = false;
    auto driven = OnNextModal<frmNewFromStarter>(&window, [&](frmNewFromStarter* dialog) {
        choose(dialog, QStringLiteral("tea-shop"), folder);
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        // A refusal leaves the dialog open for another choice. It is read before reject(), which
        // closes the dialog so that the test can go on.
        stayedOpen = dialog->isVisible();
        dialog->reject();
    });
    window.findChild<QAction*>(QStringLiteral("mnuFileNewFromStarter"))->trigger();
    QVERIFY(*driven);
    QVERIFY(stayedOpen);

    const auto messages = fixture.prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().text.contains(QDir::toNativeSeparators(mine)),
             qPrintable(messages.first().text));
    // Nothing of the starter may be written beside the file in the way, not even a part.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"static"});
    QFile file(mine);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("my style"));
    QVERIFY(window.CompilationPath.isEmpty());
}

// Makes the QApplication that the windows need. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestNewFromStarter)
#include "tst_new_from_starter.moc"
