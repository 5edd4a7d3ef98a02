// The attribute list of the item type properties: attributes added in the order the user picks
// them, moved up and down, and Enter after "+" confirming the dialog.
#include "frmProperties.h"
#include "frmSelection.h"
#include "modal_dialog_driver.h"
#include "scripted_prompts.h"
#include "structure_table.h"
#include "table_builder.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 SiteId = 2, PageId = 3, AttrA = 4, AttrB = 5, AttrC = 6, AttrD = 7, TypeId = 10,
                 ItemId = 20;

// A page with attributes A, B, C and D, an item type listing A, B and C, and one item.
StructureTable makeTable() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "Compilation");
    addWithId(table, SiteId, StructKind::Site, 1, "Site");
    addWithId(table, PageId, StructKind::Page, SiteId, "Home");
    addWithId(table, AttrA, StructKind::Attribute, PageId, "A");
    addWithId(table, AttrB, StructKind::Attribute, PageId, "B");
    addWithId(table, AttrC, StructKind::Attribute, PageId, "C");
    addWithId(table, AttrD, StructKind::Attribute, PageId, "D");
    // D is on the page but not on the type, which leaves one attribute for "+" to add. The item's
    // values pair by position with the type's list: "a" belongs to A, "b" to B and "c" to C.
    addItemType(table, TypeId, PageId, {AttrA, AttrB, AttrC}, "Entry");
    addItem(table, ItemId, PageId, TypeId, {"a", "b", "c"});
    return table;
}

QListWidget* attributeList(QWidget* dialog) {
    return dialog->findChild<QListWidget*>("lb_0");
}

QPushButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

QStringList names(const QListWidget* list) {
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

} // namespace

// Each test drives frmProperties through its modal loop: a handler is registered first,
// OpenItemType then blocks while the handler works the controls, and the table is checked after it
// returns. In the dialog comb_0 is "+", comb_2 moves up, comb_3 moves down and com_0 confirms.
class TestAttributeOrder : public QObject {
    Q_OBJECT
private slots:
    void plusAddsInThePickedOrder_data();
    void plusAddsInThePickedOrder();
    void upAndDownReorder_data();
    void upAndDownReorder();
    void enterAfterPlusConfirms();
};

void TestAttributeOrder::plusAddsInThePickedOrder_data() {
    QTest::addColumn<QList<qint32>>("listed");
    QTest::addColumn<QList<qint32>>("picked");
    QTest::addColumn<QList<qint32>>("result");
    // The picked order differs from the table order: D (7) is picked before A (4) and has to stay
    // before it, after the B that was already there.
    QTest::newRow("D before A") << QList<qint32>{AttrB} << QList<qint32>{AttrD, AttrA}
                                << QList<qint32>{AttrB, AttrD, AttrA};
    QTest::newRow("C, A, D onto nothing") << QList<qint32>{} << QList<qint32>{AttrC, AttrA, AttrD}
                                          << QList<qint32>{AttrC, AttrA, AttrD};
    // D is new and goes to the end, while B is listed already and isn't added twice: A, B, C with
    // D and B picked gives A, B, C, D.
    QTest::newRow("one already listed is skipped")
        << QList<qint32>{AttrA, AttrB, AttrC} << QList<qint32>{AttrD, AttrB}
        << QList<qint32>{AttrA, AttrB, AttrC, AttrD};
}

void TestAttributeOrder::plusAddsInThePickedOrder() {
    QFETCH(QList<qint32>, listed);
    QFETCH(QList<qint32>, picked);
    QFETCH(QList<qint32>, result);
    StructureTable table = makeTable();
    table.findForEdit(TypeId)->AttributeIds = listed;
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        // The picker's handler has to be in place before comb_0 is clicked, since that click opens
        // the picker and comes back after it has closed. The click on com_0 then confirms the
        // properties.
        OnNextModal<frmSelection>(d, [&](frmSelection* selection) {
            // Rows are found by the Id in their UserRole data, not by row number. The Select flag
            // adds a row without clearing the earlier ones, so the selection grows in the picked
            // order.
            auto* list = selection->findChild<QListWidget*>("lb_1");
            // Picked one after another with Ctrl held, as a user would.
            for (const qint32 id : picked)
                for (int row = 0; row < list->count(); ++row)
                    if (list->item(row)->data(Qt::UserRole).toInt() == id)
                        list->selectionModel()->select(list->model()->index(row, 0),
                                                       QItemSelectionModel::Select);
            button(selection, "com_0")->click();
        });
        button(d, "comb_0")->click();
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenItemType(TypeId));
    QVERIFY(*ran);
    QCOMPARE(table.find(TypeId)->AttributeIds, result);
}

void TestAttributeOrder::upAndDownReorder_data() {
    QTest::addColumn<QList<int>>("chosenRows");
    QTest::addColumn<QString>("how"); // "up", "down", "ctrl+up", "ctrl+down"
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("last up") << QList<int>{2} << "up" << QStringList{"A", "C", "B"}
                             << QStringList{"a", "c", "b"};
    QTest::newRow("first down") << QList<int>{0} << "down" << QStringList{"B", "A", "C"}
                                << QStringList{"b", "a", "c"};
    // The top row has nowhere to go: the order stays as it is and doesn't wrap round to the end.
    QTest::newRow("first up stays")
        << QList<int>{0} << "up" << QStringList{"A", "B", "C"} << QStringList{"a", "b", "c"};
    // B and C move as one block past A: A, B, C becomes B, C, A, and the item's values a, b, c
    // become b, c, a.
    QTest::newRow("a block up") << QList<int>{1, 2} << "up" << QStringList{"B", "C", "A"}
                                << QStringList{"b", "c", "a"};
    QTest::newRow("Ctrl+Down in the list")
        << QList<int>{1} << "ctrl+down" << QStringList{"A", "C", "B"} << QStringList{"a", "c", "b"};
    QTest::newRow("Ctrl+Up in the list")
        << QList<int>{1} << "ctrl+up" << QStringList{"B", "A", "C"} << QStringList{"b", "a", "c"};
}

void TestAttributeOrder::upAndDownReorder() {
    QFETCH(QList<int>, chosenRows);
    QFETCH(QString, how);
    QFETCH(QStringList, order);
    QFETCH(QStringList, values);
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    QStringList shown;
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        QListWidget* list = attributeList(d);
        list->clearSelection();
        for (const int row : chosenRows)
            list->item(row)->setSelected(true);
        // NoUpdate moves the current row without touching the selection. Without it, making row 1
        // current could reduce a chosen block of rows 1 and 2 to row 1 alone.
        list->setCurrentRow(chosenRows.first(), QItemSelectionModel::NoUpdate);
        if (how == "up" || how == "down") {
            QPushButton* move = button(d, how == "up" ? "comb_2" : "comb_3");
            QVERIFY(move);
            move->click();
        } else {
            QTest::keyClick(list, how == "ctrl+up" ? Qt::Key_Up : Qt::Key_Down,
                            Qt::ControlModifier);
        }
        // Read while the dialog is still open, so that what the list shows is checked apart from
        // what OK stores.
        shown = names(list);
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenItemType(TypeId));
    QVERIFY(*ran);
    QCOMPARE(shown, order);
    // The items' values follow their attributes.
    QCOMPARE(table.find(ItemId)->Values, values);
}

void TestAttributeOrder::enterAfterPlusConfirms() {
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    int pickers = 0;
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        OnNextModal<frmSelection>(d, [&](frmSelection* selection) {
            ++pickers;
            auto* list = selection->findChild<QListWidget*>("lb_1");
            // Row 3 is D, the one attribute the type doesn't list yet, as the names checked below
            // confirm.
            list->item(3)->setSelected(true);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QPushButton* plus = button(d, "comb_0");
        plus->setFocus();
        QTest::keyClick(plus, Qt::Key_Space);
        QCOMPARE(pickers, 1);
        QCOMPARE(names(attributeList(d)), (QStringList{"A", "B", "C", "D"}));
        // The focus is still on "+"; Enter presses OK, not "+" again. A picker that opens all
        // the same is counted and closed, so that the test ends.
        d->activateWindow();
        // Activation can come back some time after the picker has closed, and
        // QApplication::focusWidget is null while no window of the program is active, so the focus
        // check has to wait for it.
        QTRY_VERIFY(d->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), plus);
        // Started before Return is sent: a picker opened by that key would hold keyClick in its
        // own event loop, where this timer still fires every 20 ms and rejects it. The count would
        // then exceed 1, and the comparison after the dialog would fail instead of the test
        // hanging.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&pickers] {
            if (auto* picker = qobject_cast<frmSelection*>(QApplication::activeModalWidget())) {
                ++pickers;
                picker->reject();
            }
        });
        closer.start();
        QTest::keyClick(plus, Qt::Key_Return);
    });
    QVERIFY(dialog.OpenItemType(TypeId));
    QVERIFY(*ran);
    QCOMPARE(pickers, 1);
    QCOMPARE(table.find(TypeId)->AttributeIds, (QList<qint32>{AttrA, AttrB, AttrC, AttrD}));
}

QTEST_MAIN(TestAttributeOrder)
#include "tst_attribute_order.moc"
