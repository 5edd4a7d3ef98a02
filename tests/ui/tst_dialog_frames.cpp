// The properties, selection and about dialogs keep their size and their controls whole when
// moved, and stay where they were put.
#include "frmAbout.h"
#include "frmProperties.h"
#include "frmSelection.h"
#include "modal_dialog_driver.h"
#include "scripted_prompts.h"
#include "structure_table.h"
#include "table_builder.h"

#include <QDialog>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Every control the user can see lies wholly inside the dialog's client area.
QStringList controlsCutOff(const QDialog* dialog) {
    // The names are collected instead of stopping at the first, so that a failure message lists
    // the controls concerned.
    QStringList cut;
    const QRect client = dialog->rect();
    const QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        // isVisibleTo asks whether a control would show if the dialog did, so those on a hidden
        // page are left out. Widgets without a name and Qt's own, named "qt_...", are skipped as
        // well.
        if (!widget->isVisibleTo(dialog) || widget->objectName().isEmpty() ||
            widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A control may sit inside another widget, so its corner is translated to the dialog's
        // coordinates first. In a dialog 400 wide, a control at x = 390 with a width of 20 would
        // be reported.
        const QRect placed(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
        if (!client.contains(placed))
            cut << widget->objectName();
    }
    return cut;
}

// Moves the shown dialog twice, as a user dragging it would, and checks it after each move.
void moveAndCheck(QDialog* dialog) {
    const QSize size = dialog->size();
    QVERIFY2(controlsCutOff(dialog).isEmpty(), qPrintable(controlsCutOff(dialog).join(u' ')));
    for (const QPoint step : {QPoint(-37, 23), QPoint(15, -40)}) {
        // Each target starts from the position reached before, so the two steps together move the
        // dialog by (-22, -17).
        const QPoint target = dialog->pos() + step;
        dialog->move(target);
        // Lets pending events run, so that a late resize or a jump back would show in the checks
        // below.
        QTest::qWait(30);
        QCOMPARE(dialog->pos(), target);
        QCOMPARE(dialog->size(), size);
        // Equal minimum and maximum sizes mean that the size is fixed, and a move must not loosen
        // that.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY2(controlsCutOff(dialog).isEmpty(), qPrintable(controlsCutOff(dialog).join(u' ')));
    }
    // Ends the modal loop, so the call that opened the dialog can return to the test.
    dialog->reject();
}

} // namespace

class TestDialogFrames : public QObject {
    Q_OBJECT

private slots:
    void propertiesDialog_data();
    void propertiesDialog();
    void selectionDialog();
    void aboutBox();
};

void TestDialogFrames::propertiesDialog_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("site") << int(StructKind::Site);
    QTest::newRow("item type") << int(StructKind::ItemType);
}

void TestDialogFrames::propertiesDialog() {
    QFETCH(int, kind);
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "C");
    addWithId(table, 2, StructKind::Site, 1, "Site");
    addWithId(table, 3, StructKind::Page, 2, "Home");
    addItemType(table, 4, 3, {}, "Entry");
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    // Has to be set up before the dialog opens, because the opening call blocks until the dialog
    // is closed. The flag is checked at the end, as the test would otherwise pass without any
    // check having run.
    const auto ran = OnNextModal<frmProperties>(&dialog, [](frmProperties* d) { moveAndCheck(d); });
    if (kind == StructKind::Site)
        dialog.OpenSite(2);
    else
        dialog.OpenItemType(4);
    QVERIFY(*ran);
}

void TestDialogFrames::selectionDialog() {
    frmSelection dialog;
    const auto ran = OnNextModal<frmSelection>(&dialog, [](frmSelection* d) { moveAndCheck(d); });
    qint32 chosen = 0;
    // Names and ids belong together by position: "Entry" is 4, "Teaser" is 5.
    dialog.ShowSingleSelection({"Entry", "Teaser"}, {4, 5}, chosen, "Selection",
                               "Select item type");
    QVERIFY(*ran);
}

void TestDialogFrames::aboutBox() {
    frmAbout about(QStringLiteral("https://example.org/vellaro"));
    const auto ran = OnNextModal<frmAbout>(&about, [](frmAbout* d) { moveAndCheck(d); });
    about.exec();
    QVERIFY(*ran);
}

QTEST_MAIN(TestDialogFrames)
#include "tst_dialog_frames.moc"
