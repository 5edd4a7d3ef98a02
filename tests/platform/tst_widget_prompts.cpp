// The real prompts: filter conversion, message boxes and file dialogs driven while they run.
#include "widget_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace vellaro;

namespace {

// Runs action on the modal dialog of type Dialog as soon as it is shown; rejects it when the
// action left it open, so that a failing check cannot hang the test.
template <class Dialog> void whenShown(std::function<void(Dialog*)> action) {
    // Must be called before the prompt, whose call blocks until the dialog closes. The timer then
    // fires inside the dialog's own event loop.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        // The cast gives null for no dialog or one of another type, and the timer simply tries
        // again 10 ms later.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action, which may itself process events and would otherwise be
        // entered again. The timer is only marked for deletion, because this function object
        // belongs to its connection and is still running.
        poll->stop();
        poll->deleteLater();
        action(dialog);
        // A failing QCOMPARE in the action returns from the action only, so the dialog may still
        // be open here.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}

} // namespace

class TestWidgetPrompts : public QObject {
    Q_OBJECT

private slots:
    void qtNameFilters_data();
    void qtNameFilters();
    void messageBoxShowsWhatWasAsked_data();
    void messageBoxShowsWhatWasAsked();
    void openDialogReportsChosenFilter();
    void openDialogCancelled();
    void saveDialogAsksNothingFurther();
};

// A filter is a row of label and pattern pairs, all separated by "|". Each pair becomes one Qt
// name filter, with the patterns in brackets after the label.
void TestWidgetPrompts::qtNameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // These labels already end in their pattern, so it is not added a second time. Both pairs have
    // the same pattern, and both must stay, in order.
    QTest::newRow("two formats") << "Vellaro File v.1.2 (*.vl)|*.vl|Vellaro File v.1.1 (*.vl)|*.vl"
                                 << QStringList{"Vellaro File v.1.2 (*.vl)",
                                                "Vellaro File v.1.1 (*.vl)"};
    QTest::newRow("label without pattern") << "Templates|*.htm" << QStringList{"Templates (*.htm)"};
    // Semicolons between patterns become blanks: "*.htm;*.html" turns into "(*.htm *.html)".
    QTest::newRow("several patterns")
        << "HTML files|*.htm;*.html|All files|*.*"
        << QStringList{"HTML files (*.htm *.html)", "All files (*.*)"};
    QTest::newRow("empty") << "" << QStringList{};
    // A label with an empty pattern matches everything, while a separator after a complete pair,
    // as in the next row, adds no further filter.
    QTest::newRow("missing pattern") << "Anything|" << QStringList{"Anything (*)"};
    QTest::newRow("trailing separator")
        << "Vellaro File (*.vl)|*.vl|" << QStringList{"Vellaro File (*.vl)"};
}

void TestWidgetPrompts::qtNameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtNameFilters(filter), expected);
}

// Enumerations travel as int, which saves registering them as types for test data. Each row names
// the button to press and the answer that message() must return for it.
void TestWidgetPrompts::messageBoxShowsWhatWasAsked_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<QList<int>>("expectedButtons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::newRow("question, no") << int(Prompts::Icon::Question) << int(Prompts::Buttons::YesNo)
                                  << int(QMessageBox::Question)
                                  << QList<int>{QMessageBox::Yes, QMessageBox::No}
                                  << int(QMessageBox::No) << int(Prompts::Answer::No);
    QTest::newRow("question, yes")
        << int(Prompts::Icon::Question) << int(Prompts::Buttons::YesNo)
        << int(QMessageBox::Question) << QList<int>{QMessageBox::Yes, QMessageBox::No}
        << int(QMessageBox::Yes) << int(Prompts::Answer::Yes);
    QTest::newRow("exclamation, cancel")
        << int(Prompts::Icon::Exclamation) << int(Prompts::Buttons::OkCancel)
        << int(QMessageBox::Warning) << QList<int>{QMessageBox::Ok, QMessageBox::Cancel}
        << int(QMessageBox::Cancel) << int(Prompts::Answer::Cancel);
    QTest::newRow("critical, ok") << int(Prompts::Icon::Critical) << int(Prompts::Buttons::Ok)
                                  << int(QMessageBox::Critical) << QList<int>{QMessageBox::Ok}
                                  << int(QMessageBox::Ok) << int(Prompts::Answer::Ok);
    QTest::newRow("information, three")
        << int(Prompts::Icon::Information) << int(Prompts::Buttons::YesNoCancel)
        << int(QMessageBox::Information)
        << QList<int>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}
        << int(QMessageBox::Cancel) << int(Prompts::Answer::Cancel);
    QTest::newRow("no icon") << int(Prompts::Icon::None) << int(Prompts::Buttons::Ok)
                             << int(QMessageBox::NoIcon) << QList<int>{QMessageBox::Ok}
                             << int(QMessageBox::Ok) << int(Prompts::Answer::Ok);
}

void TestWidgetPrompts::messageBoxShowsWhatWasAsked() {
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, expectedIcon);
    QFETCH(QList<int>, expectedButtons);
    QFETCH(int, press);
    QFETCH(int, answer);
    // The checks in the action run only if a box appears. Without this flag, a prompt that showed
    // nothing could pass unnoticed.
    bool seen = false;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("Changes confirmation"));
        QCOMPARE(box->text(), QStringLiteral("<b>not markup</b>"));
        // With Qt's default text format the tags would be taken as markup and vanish from the
        // message.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(int(box->icon()), expectedIcon);
        // The buttons are bit flags: Yes (0x4000) and No (0x10000) give 0x14000. The comparison is
        // exact, so an extra button fails too.
        int all = 0;
        for (int button : expectedButtons)
            all |= button;
        QCOMPARE(int(box->standardButtons()), all);
        // The click closes the box and lets the blocked message() call below return.
        box->button(static_cast<QMessageBox::StandardButton>(press))->click();
    });
    WidgetPrompts prompts;
    const Prompts::Answer given = prompts.message(
        nullptr, QStringLiteral("Changes confirmation"), QStringLiteral("<b>not markup</b>"),
        static_cast<Prompts::Icon>(icon), static_cast<Prompts::Buttons>(buttons));
    QVERIFY(seen);
    QCOMPARE(int(given), answer);
}

// Chooses the second filter and expects index 2, so filters are counted from 1. Both have the
// pattern "*.vl", so only the chosen filter, not the file's name, can tell the two formats apart.
void TestWidgetPrompts::openDialogReportsChosenFilter() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("old.vl"));
    QFile file(path);
    // The file must really exist: an open dialog accepts nothing else, and canonicalFilePath()
    // would be empty on both sides of the comparison.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    bool seen = false;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Compilation File"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{"Vellaro File v.1.2 (*.vl)", "Vellaro File v.1.1 (*.vl)"}));
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        dialog->selectNameFilter(QStringLiteral("Vellaro File v.1.1 (*.vl)"));
        dialog->selectFile(path);
        // accept() is virtual, so the file dialog's own version still runs, with its check of the
        // selection.
        static_cast<QDialog*>(dialog)->accept(); // accept() is protected in QFileDialog
    });
    WidgetPrompts prompts;
    const Prompts::OpenResult result = prompts.openFile(
        nullptr, QStringLiteral("Open Compilation File"),
        QStringLiteral("Vellaro File v.1.2 (*.vl)|*.vl|Vellaro File v.1.1 (*.vl)|*.vl"),
        folder.path());
    QVERIFY(seen);
    QCOMPARE(QFileInfo(result.path).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    QCOMPARE(result.filterIndex, 2);
}

// An empty path is how the caller learns that the user cancelled.
void TestWidgetPrompts::openDialogCancelled() {
    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    WidgetPrompts prompts;
    const Prompts::OpenResult result =
        prompts.openFile(nullptr, QStringLiteral("Open"), QStringLiteral("A|*.vl"), QString());
    QVERIFY(result.path.isEmpty());
}

// The suggested name is that of an existing file without a suffix, which would bring up both an
// overwrite question and an added ".vl" if either were enabled.
void TestWidgetPrompts::saveDialogAsksNothingFurther() {
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("New Compilation"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    bool seen = false;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Compilation File"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // An overwrite question would be a second modal dialog. whenShown() deals with one dialog
        // only, so nothing would answer it.
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(dialog->defaultSuffix().isEmpty());
        QCOMPARE(dialog->nameFilters(), QStringList{"Vellaro File (*.vl)"});
        // The suggested name must be filled in already. value(0) gives an empty string when
        // nothing is selected, which fails the comparison instead of reading past the list.
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 QStringLiteral("New Compilation"));
        static_cast<QDialog*>(dialog)->accept(); // accept() is protected in QFileDialog
    });
    WidgetPrompts prompts;
    const QString chosen = prompts.saveFile(nullptr, QStringLiteral("Save Compilation File"),
                                            QStringLiteral("Vellaro File (*.vl)|*.vl"),
                                            folder.path(), QStringLiteral("New Compilation"));
    QVERIFY(seen);
    // An existing file is taken as it is, without a question and without ".vl" added.
    QCOMPARE(QFileInfo(chosen).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
    // No further dialog may be left open once saveFile() has returned.
    QVERIFY(!QApplication::activeModalWidget());
}

// Message boxes and file dialogs need a full QApplication, which this macro creates when widgets
// are in use.
QTEST_MAIN(TestWidgetPrompts)
#include "tst_widget_prompts.moc"
