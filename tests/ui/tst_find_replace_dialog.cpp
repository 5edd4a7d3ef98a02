// The find and replace window: matches listed with their page, item, attribute and text, the
// scope following the window's selection, Replace all recorded as one change that undoes
// exactly, and a bad pattern shown rather than run.
#include "frmFindReplace.h"
#include "structure_table.h"
#include "table_builder.h"
#include "table_change.h"
#include "table_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Site 2 with pages 3 ("Home") and 4 ("Contact"); one attribute and one item each.
void buildCompilation(StructureTable& t) {
    addWithId(t, 1, StructKind::Compilation, 0, "C");
    addWithId(t, 2, StructKind::Site, 1, "North");
    addWithId(t, 3, StructKind::Page, 2, "Home");
    addWithId(t, 30, StructKind::Attribute, 3, "Text");
    addItemType(t, 31, 3, {30}, "Entry");
    // The last argument is the item's name. The match list does not show it: its item column reads
    // row 1 ("Call 555-1234 now"), made from the row and the value.
    addItem(t, 32, 3, 31, {"Call 555-1234 now"}, "Welcome");
    addWithId(t, 4, StructKind::Page, 2, "Contact");
    addWithId(t, 40, StructKind::Attribute, 4, "Body");
    addItemType(t, 41, 4, {40}, "Entry");
    // The number stands twice in this value, so the compilation holds 3 matches in 2 values and
    // the two counts cannot be mixed up unseen.
    addItem(t, 42, 4, 41, {"Phone 555-1234, fax 555-1234"}, "Office");
}

QStringList rowsOf(const QTreeWidget* list) {
    QStringList rows;
    for (int k = 0; k < list->topLevelItemCount(); ++k) {
        const QTreeWidgetItem* row = list->topLevelItem(k);
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(row->text(0), row->text(1), row->text(2), row->text(3));
    }
    return rows;
}

// Records as the window's document does: the change runs while the table's changes are
// recorded, and counts as a step when it changed anything.
frmFindReplace::ChangeRecorder recordingIn(StructureTable& table) {
    // The table is captured by reference and must outlive the dialog; the tests declare it first,
    // so it is destroyed last.
    return [&table](const std::function<QString()>& change) {
        // The recording has to be open before the change runs; finish() then hands over what
        // changed. The name that change() returns is not used here.
        TableRecording recording(table);
        change();
        return !recording.finish().isEmpty();
    };
}

} // namespace

class TestFindReplaceDialog : public QObject {
    Q_OBJECT
private slots:
    void listsMatchesInTheScope();
    void replaceAllIsOneChange();
    void invalidPatternIsShown();
    void eachValueOfAnAttributeListedTwice();
    void anExpressionTheEngineGivesUpOnIsShown();
};

void TestFindReplaceDialog::listsMatchesInTheScope() {
    StructureTable table;
    buildCompilation(table);
    frmFindReplace dialog(table, recordingIn(table));
    // No selection has been set yet, so there is no page to narrow the search to.
    QVERIFY(!dialog.optPage->isEnabled());
    dialog.txtFind->setText("555-1234");
    QTest::mouseClick(dialog.cmdFind, Qt::LeftButton);
    // One row for each match, not for each value: the Contact value is listed twice, once for each
    // number in it.
    QCOMPARE(rowsOf(dialog.lstMatches),
             (QStringList{"Home|row 1 (\"Call 555-1234 now\")|Text|Call 555-1234 now",
                          "Contact|row 1 (\"Phone 555-1234, fax 555-1234\")|Body|"
                          "Phone 555-1234, fax 555-1234",
                          "Contact|row 1 (\"Phone 555-1234, fax 555-1234\")|Body|"
                          "Phone 555-1234, fax 555-1234"}));
    QCOMPARE(dialog.lblStatus->text(),
             QStringLiteral("3 matches in 2 values; double-click one to go to its value."));

    dialog.SetSelection(3, 2);
    dialog.optPage->setChecked(true);
    dialog.chkMatchCase->setChecked(true);
    dialog.txtFind->setText("NOW");
    // "NOW" does not match "now" with case on, and still FindAll() returns true: the result says
    // that the search ran, not that it found something.
    QVERIFY(dialog.FindAll());
    QCOMPARE(rowsOf(dialog.lstMatches), QStringList{});
    QCOMPARE(dialog.lblStatus->text(), QStringLiteral("Nothing matched."));
    dialog.chkMatchCase->setChecked(false);
    QVERIFY(dialog.FindAll());
    QCOMPARE(rowsOf(dialog.lstMatches),
             QStringList{"Home|row 1 (\"Call 555-1234 now\")|Text|Call 555-1234 now"});
    // One match in one value, in the singular.
    QCOMPARE(dialog.lblStatus->text(),
             QStringLiteral("1 match in 1 value; double-click one to go to its value."));

    QSignalSpy activated(&dialog, &frmFindReplace::matchActivated);
    dialog.SelectMatch(0);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().at(0).toInt(), 32);
    QCOMPARE(activated.first().at(1).toInt(), 30);

    // A selection without a page falls back to the whole compilation.
    dialog.SetSelection(0, 2);
    // The page scope was chosen above and has lost its page. Site 2 is still given, yet the
    // fallback is the whole compilation, not the site.
    QVERIFY(dialog.optCompilation->isChecked());
    QCOMPARE(dialog.Scope().kind, ValueScope::Compilation);
}

void TestFindReplaceDialog::replaceAllIsOneChange() {
    StructureTable table;
    buildCompilation(table);
    const TableImage before = ImageOf(table);
    std::vector<TableChange> recorded;
    // Keeps each recorded change so that it can be counted and undone later. Success here also
    // needs a name, the text change() returns for the step.
    frmFindReplace dialog(table, [&](const std::function<QString()>& change) {
        TableRecording recording(table);
        const QString name = change();
        recorded.push_back(recording.finish());
        return !recorded.back().isEmpty() && !name.isEmpty();
    });
    // Contact is selected but the scope is its site, so Home's item 32 has to change too.
    dialog.SetSelection(4, 2);
    dialog.optSite->setChecked(true);
    // Looked up by its data, so the order of the entries in the box does not matter.
    dialog.cboMode->setCurrentIndex(dialog.cboMode->findData(int(MatchMode::RegularExpression)));
    dialog.chkMatchCase->setChecked(true);
    // Two groups and their back-references: 555-1234 is taken as 555 and 1234 and put back with a
    // space between.
    dialog.txtFind->setText("(\\d{3})-(\\d{4})");
    dialog.txtReplace->setText("\\1 \\2");
    QSignalSpy replaced(&dialog, &frmFindReplace::replaced);
    QTest::mouseClick(dialog.cmdReplaceAll, Qt::LeftButton);

    // Two values on two pages changed, yet the recorder was called once.
    QCOMPARE(recorded.size(), size_t(1));
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(replaced.first().at(0).toInt(), 3);
    QCOMPARE(replaced.first().at(1).toInt(), 2);
    QCOMPARE(dialog.lblStatus->text(), QStringLiteral("3 replacements in 2 values."));
    QCOMPARE(table.find(32)->Values.first(), QStringLiteral("Call 555 1234 now"));
    QCOMPARE(table.find(42)->Values.first(), QStringLiteral("Phone 555 1234, fax 555 1234"));
    // The list is searched again: nothing left to match.
    QCOMPARE(dialog.lstMatches->topLevelItemCount(), 0);

    recorded.front().undo(table);
    QCOMPARE(ImageDifference(before, ImageOf(table)), QString());

    // Nothing to replace: no step worth keeping, and said so.
    dialog.txtFind->setText("e-mail");
    QVERIFY(dialog.ReplaceAll());
    QCOMPARE(replaced.size(), 1);
    // The first change was not empty, so an empty last one shows that the recorder ran a second
    // time and recorded nothing.
    QVERIFY(recorded.back().isEmpty());
    QCOMPARE(dialog.lblStatus->text(), QStringLiteral("Nothing matched; nothing was replaced."));
}

void TestFindReplaceDialog::invalidPatternIsShown() {
    StructureTable table;
    buildCompilation(table);
    const TableImage before = ImageOf(table);
    frmFindReplace dialog(table, recordingIn(table));
    dialog.cboMode->setCurrentIndex(dialog.cboMode->findData(int(MatchMode::RegularExpression)));
    dialog.txtFind->setText("(555");
    QVERIFY(!dialog.FindAll());
    QVERIFY2(dialog.lblStatus->text().contains("not valid"), qPrintable(dialog.lblStatus->text()));
    QVERIFY(!dialog.ReplaceAll());
    QVERIFY(dialog.lblStatus->text().contains("not valid"));
    QCOMPARE(ImageDifference(before, ImageOf(table)), QString());
}

// The window's Replace all is the model's: a type that lists its attribute twice gives each item
// two values, each found and replaced in its own place, and counted as two.
void TestFindReplaceDialog::eachValueOfAnAttributeListedTwice() {
    StructureTable table;
    buildCompilation(table);
    // Attribute ids and values go by position, so the type and its item must be changed together:
    // two ids, two values.
    table.findForEdit(31)->AttributeIds = {30, 30};
    table.findForEdit(32)->Values = {"foo", "foo bar"};
    frmFindReplace dialog(table, recordingIn(table));
    dialog.txtFind->setText("foo");
    QVERIFY(dialog.FindAll());
    QCOMPARE(dialog.lblStatus->text(),
             QStringLiteral("2 matches in 2 values; double-click one to go to its value."));
    dialog.txtReplace->setText("X");
    QVERIFY(dialog.ReplaceAll());
    QCOMPARE(dialog.lblStatus->text(), QStringLiteral("2 replacements in 2 values."));
    // A replacement that went by attribute id alone could not tell the two places apart.
    QCOMPARE(table.find(32)->Values, (QStringList{"X", "X bar"}));
}

void TestFindReplaceDialog::anExpressionTheEngineGivesUpOnIsShown() {
    StructureTable table;
    buildCompilation(table);
    // Forty a's can be split among the nested repeats of the pattern below in 2 to the 39th ways.
    // None ends at the end of the text because of the b, so the engine hits its limit before it
    // has tried them all.
    table.findForEdit(42)->Values = {QString(40, u'a') + u'b'};
    const TableImage before = ImageOf(table);
    frmFindReplace dialog(table, recordingIn(table));
    dialog.cboMode->setCurrentIndex(dialog.cboMode->findData(int(MatchMode::RegularExpression)));
    // The b would match on its own, so reporting that nothing matched would be wrong; the search
    // must say that it gave up.
    dialog.txtFind->setText("(a+)+$|b");
    dialog.txtReplace->setText("x");
    QVERIFY(!dialog.FindAll());
    QVERIFY2(dialog.lblStatus->text().contains("gave up"), qPrintable(dialog.lblStatus->text()));
    QCOMPARE(dialog.lstMatches->topLevelItemCount(), 0);
    QVERIFY(!dialog.ReplaceAll());
    QVERIFY(dialog.lblStatus->text().contains("Nothing was replaced"));
    QCOMPARE(ImageDifference(before, ImageOf(table)), QString());
}

QTEST_MAIN(TestFindReplaceDialog)
#include "tst_find_replace_dialog.moc"
