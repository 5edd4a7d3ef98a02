/*
 * Tests the modal selection dialog in its single and its multiple form by clicking and typing as a
 * user would. The calls that show the dialog block until it closes, so a test first hands
 * OnNextModal a callback that works on the open dialog and closes it again. The flag OnNextModal
 * returns is checked afterwards, because the checks inside a callback that did not run would
 * otherwise go unnoticed. The return value tells OK from cancel, and results start from markers
 * such as 77, so an untouched result can be told from a written one.
 */
#include "frmSelection.h"
#include "modal_dialog_driver.h"
#include "twips.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Passed through the data tables as int and cast back in the test, which spares registering the
// enums with Qt's meta types.
enum class Mode { Single, Multi };
enum class CancelWay { Button, Escape, CloseBox };

// Index 0 is the list for a single choice, 1 the one for several. Both exist in every dialog,
// whichever of them is shown.
QListWidget* list(QWidget* dialog, int index) {
    return dialog->findChild<QListWidget*>(QStringLiteral("lb_%1").arg(index));
}
// Index 0 is OK, 1 is Cancel.
QPushButton* button(QWidget* dialog, int index) {
    return dialog->findChild<QPushButton*>(QStringLiteral("com_%1").arg(index));
}

// Clicks an entry as the user would, with the given keyboard modifiers.
void clickRow(QListWidget* lb, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the list widget around it. The list must already be shown, or the row has no usable
    // position.
    const QRect rect = lb->visualItemRect(lb->item(row));
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, modifiers, rect.center());
}

void cancelBy(frmSelection* dialog, CancelWay way) {
    switch (way) {
    case CancelWay::Button:
        button(dialog, 1)->click();
        break;
    case CancelWay::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case CancelWay::CloseBox:
        dialog->close();
        break;
    }
}

// Deliberately not in alphabetical order, so a list that sorted its entries would be noticed.
const QStringList Names{"Beta", "Alpha", "Gamma", "Delta"};
// Belong to Names by position. They differ from the row numbers, so returning a row in place of an
// id would fail.
const QList<qint32> Ids{11, 12, 13, 14};

} // namespace

class TestSelectionDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutInTwips_data();
    void layoutInTwips();
    void fillsListInGivenOrder_data();
    void fillsListInGivenOrder();
    void singleReturnsIdOfSelectedEntry_data();
    void singleReturnsIdOfSelectedEntry();
    void singleOkWithoutSelectionKeepsDialogOpen_data();
    void singleOkWithoutSelectionKeepsDialogOpen();
    void enterConfirmsSingleChoice();
    void multiResultIsInListOrder();
    void multiOkWithNothingSelectedGivesEmptyResult_data();
    void multiOkWithNothingSelectedGivesEmptyResult();
    void cancelLeavesResultUntouched_data();
    void cancelLeavesResultUntouched();
    void closeBoxAfterEarlierOkGivesFalse();
};

void TestSelectionDialog::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

// Both lists have the same rectangle, as only one of them is visible at a time. At 96 dpi a pixel
// is 15 twips, so a left edge of 120 lies at 8 pixels.
void TestSelectionDialog::layoutInTwips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("prompt") << "l" << QRect(120, 120, 4455, 255);
    QTest::newRow("single list") << "lb_0" << QRect(120, 360, 4455, 1815);
    QTest::newRow("multiple list") << "lb_1" << QRect(120, 360, 4455, 1815);
    QTest::newRow("OK") << "com_0" << QRect(120, 2400, 975, 375);
    QTest::newRow("Cancel") << "com_1" << QRect(3600, 2400, 975, 375);
}

void TestSelectionDialog::layoutInTwips() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    frmSelection dialog;
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    // The expected rectangle is converted for the control itself, so the test does not depend on
    // the resolution of the screen it runs on.
    QCOMPARE(control->geometry(),
             TwipsToPixels(twips.x(), twips.y(), twips.width(), twips.height(), control));
}

void TestSelectionDialog::fillsListInGivenOrder_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("single") << int(Mode::Single);
    QTest::newRow("multiple") << int(Mode::Multi);
}

void TestSelectionDialog::fillsListInGivenOrder() {
    QFETCH(int, mode);
    const bool single = mode == int(Mode::Single);
    frmSelection dialog;
    auto checked = OnNextModal<frmSelection>(&dialog, [single](frmSelection* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Pick one"));
        // The prompt contains markup on purpose: the label has to receive it unaltered.
        QCOMPARE(d->findChild<QLabel*>("l")->text(), QStringLiteral("Choose <b>wisely</b>"));
        QListWidget* shown = list(d, single ? 0 : 1);
        QCOMPARE(shown->isVisible(), true);
        QCOMPARE(list(d, single ? 1 : 0)->isVisible(), false);
        QCOMPARE(shown->selectionMode(), single ? QAbstractItemView::SingleSelection
                                                : QAbstractItemView::ExtendedSelection);
        QStringList texts;
        for (int row = 0; row < shown->count(); ++row)
            texts << shown->item(row)->text();
        QCOMPARE(texts, Names);
        QVERIFY(button(d, 0)->isDefault());
        QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
        // The outer size is fixed and the dialog sits in the middle of the screen.
        QCOMPARE(d->frameGeometry().size(),
                 QSize(TwipsToPixelsX(4695, d), TwipsToPixelsY(2910, d)));
        QCOMPARE(d->minimumSize(), d->maximumSize());
        const QPoint offset =
            d->frameGeometry().center() - d->screen()->availableGeometry().center();
        // Halving odd sizes rounds, so the two centres may be up to two pixels apart.
        QVERIFY2(offset.manhattanLength() <= 2, "dialog not centred on the screen");
        // Ends the modal call below, which would otherwise not return.
        d->reject();
    });
    qint32 resultId = 0;
    QList<qint32> resultIds;
    if (single)
        dialog.ShowSingleSelection(Names, Ids, resultId, "Pick one", "Choose <b>wisely</b>");
    else
        dialog.ShowMultiSelection(Names, Ids, resultIds, "Pick one", "Choose <b>wisely</b>");
    QVERIFY(*checked);
}

// Two entries may have the same name, so the id has to come from the selected row and not from a
// search for the text: row 1 of Text, Text, Image gives 41, row 0 gives 40.
void TestSelectionDialog::singleReturnsIdOfSelectedEntry_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint32>>("ids");
    QTest::addColumn<int>("row");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("first") << Names << Ids << 0 << 11;
    QTest::newRow("last") << Names << Ids << 3 << 14;
    QTest::newRow("same name, second entry")
        << QStringList{"Text", "Text", "Image"} << QList<qint32>{40, 41, 42} << 1 << 41;
    QTest::newRow("same name, first entry")
        << QStringList{"Text", "Text", "Image"} << QList<qint32>{40, 41, 42} << 0 << 40;
}

void TestSelectionDialog::singleReturnsIdOfSelectedEntry() {
    QFETCH(QStringList, names);
    QFETCH(QList<qint32>, ids);
    QFETCH(int, row);
    QFETCH(qint32, expected);
    frmSelection dialog;
    auto ran = OnNextModal<frmSelection>(&dialog, [row](frmSelection* d) {
        clickRow(list(d, 0), row);
        button(d, 0)->click();
    });
    qint32 resultId = -1;
    QVERIFY(dialog.ShowSingleSelection(names, ids, resultId, "Selection", "Select item type"));
    QVERIFY(*ran);
    QCOMPARE(resultId, expected);
}

void TestSelectionDialog::singleOkWithoutSelectionKeepsDialogOpen_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint32>>("ids");
    QTest::newRow("empty list") << QStringList{} << QList<qint32>{};
    QTest::newRow("nothing selected") << Names << Ids;
}

// A single choice needs an entry. Neither OK nor Return may close the dialog without one, whether
// the list is empty or nothing is selected.
void TestSelectionDialog::singleOkWithoutSelectionKeepsDialogOpen() {
    QFETCH(QStringList, names);
    QFETCH(QList<qint32>, ids);
    frmSelection dialog;
    bool stayedOpen = false;
    auto ran = OnNextModal<frmSelection>(&dialog, [&stayedOpen](frmSelection* d) {
        button(d, 0)->click();
        QTest::keyClick(list(d, 0), Qt::Key_Return);
        // Read before Cancel is clicked, since the dialog is closed after that in any case.
        stayedOpen = d->isVisible();
        button(d, 1)->click();
    });
    qint32 resultId = 77;
    QVERIFY(!dialog.ShowSingleSelection(names, ids, resultId, "Selection", "Select item type"));
    QVERIFY(*ran);
    QVERIFY(stayedOpen);
    QCOMPARE(resultId, 77);
}

void TestSelectionDialog::enterConfirmsSingleChoice() {
    frmSelection dialog;
    auto ran = OnNextModal<frmSelection>(&dialog, [](frmSelection* d) {
        // Row 2 is Gamma with id 13. Return goes to the list, which has the focus after the click,
        // and must still confirm the dialog.
        clickRow(list(d, 0), 2);
        QTest::keyClick(list(d, 0), Qt::Key_Return);
    });
    qint32 resultId = 0;
    QVERIFY(dialog.ShowSingleSelection(Names, Ids, resultId, "Selection", "Select item type"));
    QVERIFY(*ran);
    QCOMPARE(resultId, 13);
}

// The rows are clicked in the order 3, 0, 2. The result must follow the list instead, which gives
// 11, 13, 14.
void TestSelectionDialog::multiResultIsInListOrder() {
    frmSelection dialog;
    auto ran = OnNextModal<frmSelection>(&dialog, [](frmSelection* d) {
        QListWidget* lb = list(d, 1);
        clickRow(lb, 3);
        // Control adds to the selection; a plain click would replace it and leave only the last
        // row.
        clickRow(lb, 0, Qt::ControlModifier);
        clickRow(lb, 2, Qt::ControlModifier);
        button(d, 0)->click();
    });
    // The 99 from before must be gone afterwards: the result is replaced, not appended to.
    QList<qint32> resultIds{99};
    QVERIFY(dialog.ShowMultiSelection(Names, Ids, resultIds, "Selections", "Add Attributes"));
    QVERIFY(*ran);
    QCOMPARE(resultIds, (QList<qint32>{11, 13, 14}));
}

void TestSelectionDialog::multiOkWithNothingSelectedGivesEmptyResult_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint32>>("ids");
    QTest::newRow("empty list") << QStringList{} << QList<qint32>{};
    QTest::newRow("nothing selected") << Names << Ids;
}

// Unlike the single choice, an empty selection is a valid answer here: OK closes the dialog, and
// the earlier 5 and 6 are cleared.
void TestSelectionDialog::multiOkWithNothingSelectedGivesEmptyResult() {
    QFETCH(QStringList, names);
    QFETCH(QList<qint32>, ids);
    frmSelection dialog;
    auto ran = OnNextModal<frmSelection>(&dialog, [](frmSelection* d) { button(d, 0)->click(); });
    QList<qint32> resultIds{5, 6};
    QVERIFY(dialog.ShowMultiSelection(names, ids, resultIds, "Selections", "Add Attributes"));
    QVERIFY(*ran);
    QVERIFY(resultIds.isEmpty());
}

void TestSelectionDialog::cancelLeavesResultUntouched_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("way");
    const std::pair<const char*, CancelWay> ways[] = {{"Cancel button", CancelWay::Button},
                                                      {"Esc", CancelWay::Escape},
                                                      {"close box", CancelWay::CloseBox}};
    // Three ways of cancelling in two modes give six rows.
    for (const auto& [label, way] : ways) {
        QTest::addRow("single, %s", label) << int(Mode::Single) << int(way);
        QTest::addRow("multiple, %s", label) << int(Mode::Multi) << int(way);
    }
}

void TestSelectionDialog::cancelLeavesResultUntouched() {
    QFETCH(int, mode);
    QFETCH(int, way);
    const bool single = mode == int(Mode::Single);
    frmSelection dialog;
    auto ran = OnNextModal<frmSelection>(&dialog, [single, way](frmSelection* d) {
        QListWidget* lb = list(d, single ? 0 : 1);
        clickRow(lb, 1);
        if (!single)
            clickRow(lb, 2, Qt::ControlModifier);
        // Without a selection at this point, an unchanged result would not show that cancelling
        // discards it.
        QVERIFY(!lb->selectedItems().isEmpty());
        cancelBy(d, CancelWay(way));
    });
    qint32 resultId = 55;
    QList<qint32> resultIds{7, 8};
    const bool confirmed =
        single ? dialog.ShowSingleSelection(Names, Ids, resultId, "Selection", "Select item type")
               : dialog.ShowMultiSelection(Names, Ids, resultIds, "Selections", "Add Attributes");
    QVERIFY(*ran);
    QVERIFY(!confirmed);
    QCOMPARE(resultId, 55);
    QCOMPARE(resultIds, (QList<qint32>{7, 8}));
}

// The same dialog is shown twice. The OK of the first time must not be remembered: closing the
// second time returns false, and the result stays 11 although row 3 with id 14 was selected.
void TestSelectionDialog::closeBoxAfterEarlierOkGivesFalse() {
    frmSelection dialog;
    auto first = OnNextModal<frmSelection>(&dialog, [](frmSelection* d) {
        clickRow(list(d, 0), 0);
        button(d, 0)->click();
    });
    qint32 resultId = 0;
    QVERIFY(dialog.ShowSingleSelection(Names, Ids, resultId, "Selection", "Select item type"));
    QVERIFY(*first);
    QCOMPARE(resultId, 11);

    auto second = OnNextModal<frmSelection>(&dialog, [](frmSelection* d) {
        clickRow(list(d, 0), 3);
        d->close();
    });
    QVERIFY(!dialog.ShowSingleSelection(Names, Ids, resultId, "Selection", "Select item type"));
    QVERIFY(*second);
    QCOMPARE(resultId, 11);
}

QTEST_MAIN(TestSelectionDialog)
#include "tst_selection_dialog.moc"
