/*
 * Drives the modal properties dialog as a user would and checks what ends up in the structure
 * table. Each test builds its own table, a ScriptedPrompts object that stands in for message boxes
 * and file dialogs, and a dialog on top of both. Because the Open calls block until the dialog
 * closes, a test first registers a handler with OnNextModal, then calls Open, and compares the
 * table afterwards. The handler types into fields and clicks buttons, which it finds by object
 * name. Item values are tied to attributes by position, so several tests follow how values move
 * when an item type's attribute list changes.
 */
#include "frmProperties.h"
#include "frmSelection.h"
#include "modal_dialog_driver.h"
#include "scripted_prompts.h"
#include "structure_table.h"
#include "table_builder.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Ids of the fixture.
constexpr qint32 SiteId = 2, PageId = 3, AttrA = 4, AttrB = 5, AttrC = 6, OtherPage = 7,
                 OtherAttr = 8, AttrD = 9, TypeId = 10, OtherType = 11, FullItem = 20,
                 ShortItem = 21, OtherItem = 22;

// A site with one page that has attributes A, B, C, D and an item type listing A, B, C; a second
// page has an attribute of its own. One item holds a value per attribute, one only the first.
StructureTable makeTable() {
    // Parents are added before their children, and the Ids come from the constants above, so tests
    // can address any record directly. Every test gets a fresh table by value and may change it
    // freely.
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "Compilation");
    addWithId(table, SiteId, StructKind::Site, 1, "Main site");
    // This pointer is used up before the next record is added, so nothing depends on it staying
    // valid while the table grows. The later lines call findForEdit again for the same reason.
    StructRecord* site = table.findForEdit(SiteId);
    site->FtpTarget = "ftp.example.org";
    site->FtpUser = "editor";
    site->FtpPassword = "s3cret";
    // The refused rows of portOnOk expect exactly this port to survive, so change both together.
    site->FtpPort = 2121;
    addWithId(table, PageId, StructKind::Page, SiteId, "Home");
    table.findForEdit(PageId)->Template = "templates/home.html";
    table.findForEdit(PageId)->FtpTarget = "index.html";
    addWithId(table, AttrA, StructKind::Attribute, PageId, "A");
    table.findForEdit(AttrA)->Tag = "TA";
    addWithId(table, AttrB, StructKind::Attribute, PageId, "B");
    addWithId(table, AttrC, StructKind::Attribute, PageId, "C");
    // The second page and its attribute sit between C and D on purpose. The list offered for
    // adding must skip them and still give A, B, C, D in table order, which
    // addSkipsAttributesAlreadyListed relies on.
    addWithId(table, OtherPage, StructKind::Page, SiteId, "News");
    addWithId(table, OtherAttr, StructKind::Attribute, OtherPage, "Other");
    addWithId(table, AttrD, StructKind::Attribute, PageId, "D");
    addItemType(table, TypeId, PageId, {AttrA, AttrB, AttrC}, "Entry");
    table.findForEdit(TypeId)->Template = "templates/entry.html";
    addItemType(table, OtherType, PageId, {AttrA, AttrB}, "Teaser");
    // Values are matched to the type's AttributeIds by position: "a" belongs to A, "b" to B and
    // "c" to C.
    addItem(table, FullItem, PageId, TypeId, {"a", "b", "c"});
    // Holds fewer values than its type has attributes. The values for B and C are simply absent
    // and have to count as empty when the list is rearranged.
    addItem(table, ShortItem, PageId, TypeId, {"x"});
    // Belongs to a different type that shares attributes A and B, so it shows whether an edit to
    // one type leaks into items of another.
    addItem(table, OtherItem, PageId, OtherType, {"p", "q"});
    return table;
}

// Both enums travel through the test data tables as int and are cast back in the test function.
enum class Kind { Site, Page, ItemType, Attribute };
enum class CloseWay { Button, Escape, CloseBox };

// Does not return until the dialog has closed, so the handler that operates the dialog must be
// registered before this call. The result is that of the Open method: the tests expect true after
// OK and false after any kind of cancel or a refused record.
bool openFor(frmProperties& dialog, Kind kind, qint32 id) {
    switch (kind) {
    case Kind::Site:
        return dialog.OpenSite(id);
    case Kind::Page:
        return dialog.OpenPage(id);
    case Kind::ItemType:
        return dialog.OpenItemType(id);
    case Kind::Attribute:
        return dialog.OpenAttribute(id);
    }
    // Reached only for a value outside the enum, since every case above returns.
    return false;
}

// findChild searches the whole tree below the dialog, so boxes nested in a panel are found too,
// even when that panel is hidden. It gives null for an unknown number, and the callers use the
// result without checking.
QLineEdit* field(QWidget* dialog, int index) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("tb_%1").arg(index));
}
QListWidget* attributeList(QWidget* dialog) {
    return dialog->findChild<QListWidget*>("lb_0");
}
// Looks for the common base class so that one helper finds push buttons and tool buttons alike.
QAbstractButton* button(QWidget* dialog, const QString& name) {
    return dialog->findChild<QAbstractButton*>(name);
}

// The Id is kept in each row's user data, which lets tests tell rows apart without depending on
// their text. A row without such data would read as 0.
QList<qint32> listedIds(QListWidget* list) {
    QList<qint32> ids;
    for (int row = 0; row < list->count(); ++row)
        ids << list->item(row)->data(Qt::UserRole).toInt();
    return ids;
}
QStringList listedNames(QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

// The three ways take different routes through Qt: a click on the button, a key event handled by
// the dialog itself, and a close event as the window's close box would cause. All three have to
// end as a cancel.
void closeBy(QDialog* dialog, CloseWay way) {
    switch (way) {
    case CloseWay::Button:
        dialog->findChild<QPushButton*>("com_1")->click();
        break;
    case CloseWay::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case CloseWay::CloseBox:
        dialog->close();
        break;
    }
}

// Answers the nested selection dialog by choosing the entries with these Ids (or cancels it).
void answerSelection(QObject* context, const QList<qint32>& chooseIds, bool confirm = true) {
    // Call this before clicking the button that opens the selection dialog, because that click
    // returns only once the nested dialog has closed. The handler runs after this function has
    // returned, so it captures copies and not references.
    OnNextModal<frmSelection>(context, [chooseIds, confirm](frmSelection* selection) {
        QListWidget* lb = selection->findChild<QListWidget*>("lb_1");
        // Each row is set explicitly to selected or not selected, so whatever the dialog had
        // selected beforehand has no influence. With confirm false the rows are still selected
        // before Cancel is clicked.
        for (int row = 0; row < lb->count(); ++row)
            lb->item(row)->setSelected(
                chooseIds.contains(lb->item(row)->data(Qt::UserRole).toInt()));
        selection->findChild<QPushButton*>(confirm ? "com_0" : "com_1")->click();
    });
}

// Everything the dialog may change, to compare before and after.
struct Snapshot {
    // The three lists run in parallel, with one entry per record in table order. Added, lost or
    // reordered records therefore show up as a difference as well as changed fields.
    QList<QStringList> texts;
    QList<QList<qint32>> attributeIds;
    QList<qint32> ports;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const StructureTable& table) {
    Snapshot s;
    // Table positions count from 1 up to and including StructureCount().
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& r = table.record(p);
        // The parentheses join the item values to the six fixed texts as one entry. Without them
        // the values would be appended to the outer list as an entry of their own.
        s.texts << (QStringList{r.Name, r.Template, r.FtpTarget, r.FtpUser, r.FtpPassword, r.Tag}
                    << r.Values);
        s.attributeIds << r.AttributeIds;
        s.ports << r.FtpPort;
    }
    return s;
}

} // namespace

// Qt Test runs the private slots as tests, calling each one once per row of the slot with the same
// name plus "_data". initTestCase is special and runs once before the others. No state is kept in
// members, so the tests do not depend on their order.
class TestPropertiesDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutInTwips_data();
    void layoutInTwips();
    void captionsAndControls();
    void opensOnePanelFilledFromRecord_data();
    void opensOnePanelFilledFromRecord();
    void okWritesBackByKind_data();
    void okWritesBackByKind();
    void portOnOk_data();
    void portOnOk();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void closeBoxAfterEarlierOkGivesFalse();
    void recordOfAnotherKindIsNotOpened_data();
    void recordOfAnotherKindIsNotOpened();
    void addSkipsAttributesAlreadyListed();
    void addCancelledAddsNothing();
    void removeWithNothingSelectedDoesNothing();
    void itemValuesFollowTheirAttributes_data();
    void itemValuesFollowTheirAttributes();
    void browseStoresPathBelowProgramFolder_data();
    void browseStoresPathBelowProgramFolder();
    void cancelledBrowse();
};

void TestPropertiesDialog::initTestCase() {
    // Redirects the standard locations to separate test folders, so a test run cannot touch the
    // settings or data of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
}

// The rectangles hold twips, not pixels, and are relative to each control's parent. That is why
// boxes of different panels can share a position, such as tb_0 and tb_9 at (0, 240), and why the
// four panels share one rectangle.
void TestPropertiesDialog::layoutInTwips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    for (int panel = 0; panel < 4; ++panel)
        QTest::addRow("pic_%d", panel)
            << QString("pic_%1").arg(panel) << QRect(120, 120, 4935, 3375);
    QTest::newRow("com_0") << "com_0" << QRect(120, 3600, 1215, 375);
    // Ends at 3840 + 1215 = 5055, the same right edge as the panels at 120 + 4935.
    QTest::newRow("com_1") << "com_1" << QRect(3840, 3600, 1215, 375);
    const struct {
        int index, left, top, width;
    } fields[] = {{0, 0, 240, 4815},  {1, 0, 840, 4815}, {2, 0, 1440, 2295}, {3, 2520, 1440, 2295},
                  {4, 0, 2160, 855},  {9, 0, 240, 4815}, {8, 0, 840, 4455},  {7, 0, 1440, 4815},
                  {5, 0, 240, 4815},  {6, 0, 840, 4455}, {11, 0, 240, 4815}, {10, 0, 840, 4815},
                  {13, 0, 2760, 4815}};
    // Each box is 285 high with its label 240 high directly above it and equally wide. For example
    // tb_3 at (2520, 1440), 2295 wide, gives l_3 at (2520, 1200), also 2295 wide.
    for (const auto& f : fields) {
        QTest::addRow("tb_%d", f.index)
            << QString("tb_%1").arg(f.index) << QRect(f.left, f.top, f.width, 285);
        QTest::addRow("l_%d", f.index)
            << QString("l_%1").arg(f.index) << QRect(f.left, f.top - 240, f.width, 240);
    }
    // Number 12 labels the attribute list, so it has no edit box and cannot come from the table
    // above.
    QTest::newRow("l_12") << "l_12" << QRect(0, 1200, 4335, 240);
    QTest::newRow("lb_0") << "lb_0" << QRect(0, 1440, 4335, 1620);
    // The small buttons line up with the right edge of the full-width boxes: 4440 + 375 here and
    // 4560 + 255 for the browse buttons both give 4815. Keep these sums equal when moving or
    // resizing a control.
    QTest::newRow("comb_0") << "comb_0" << QRect(4440, 1440, 375, 375);
    QTest::newRow("comb_1") << "comb_1" << QRect(4440, 1920, 375, 375);
    QTest::newRow("fcom_6") << "fcom_6" << QRect(4560, 840, 255, 255);
    QTest::newRow("fcom_8") << "fcom_8" << QRect(4560, 840, 255, 255);
}

// The dialog is never opened here, so the layout must already be complete after construction. The
// expected pixels are converted for the same control, so both sides of the comparison use the same
// widget's resolution.
void TestPropertiesDialog::layoutInTwips() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    StructureTable table;
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(),
             TwipsToPixels(twips.x(), twips.y(), twips.width(), twips.height(), control));
}

void TestPropertiesDialog::captionsAndControls() {
    StructureTable table;
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    const QList<std::pair<int, QString>> captions = {{0, "Site name"},
                                                     {1, "FTP Location"},
                                                     {2, "User name"},
                                                     {3, "Password"},
                                                     {4, "Port"},
                                                     {5, "Item type name"},
                                                     {6, "Item type template filename"},
                                                     {7, "FTP upload filename"},
                                                     {8, "Page template filename"},
                                                     {9, "Page name"},
                                                     {10, "Tag"},
                                                     {11, "Attribute name"},
                                                     {12, "Attributes"}};
    for (const auto& [index, caption] : captions)
        QCOMPARE(dialog.findChild<QLabel*>(QString("l_%1").arg(index))->text(), caption);
    QCOMPARE(field(&dialog, 3)->echoMode(), QLineEdit::Password);
    // Every character shows as "*", whatever mask the style would use.
    field(&dialog, 3)->setText(QStringLiteral("s3 cr\u00e9t"));
    // The text has seven characters, counting the blank and the accented letter, so seven stars
    // are expected.
    QCOMPARE(field(&dialog, 3)->displayText(), QStringLiteral("*******"));
    // Numbers 0 to 11 each have an edit box, and only the password box, number 3, may hide its
    // text.
    for (int index = 0; index < 12; ++index)
        if (index != 3)
            QCOMPARE(field(&dialog, index)->echoMode(), QLineEdit::Normal);
    for (const char* name : {"fcom_6", "fcom_8"}) {
        QCOMPARE(button(&dialog, name)->toolTip(), QStringLiteral("Upload"));
        QVERIFY(!button(&dialog, name)->icon().isNull());
    }
    QCOMPARE(button(&dialog, "comb_0")->text(), QStringLiteral("+"));
    QCOMPARE(button(&dialog, "comb_1")->text(), QStringLiteral("-"));
    QCOMPARE(button(&dialog, "com_0")->text(), QStringLiteral("&OK"));
    QCOMPARE(button(&dialog, "com_1")->text(), QStringLiteral("&Cancel"));
    // okWritesBackByKind depends on this, since it confirms the dialog by pressing Return in an
    // edit box.
    QVERIFY(dialog.findChild<QPushButton*>("com_0")->isDefault());
    QCOMPARE(attributeList(&dialog)->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
}

// The "fields" and "texts" columns are read in pairs: the box numbered fields[k] must show
// texts[k]. The order follows the panel from top to bottom, not the numbers.
void TestPropertiesDialog::opensOnePanelFilledFromRecord_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("site") << int(Kind::Site) << SiteId << "Site properties" << 0
                          << QList<int>{0, 1, 2, 3, 4}
                          << QStringList{"Main site", "ftp.example.org", "editor", "s3cret",
                                         "2121"};
    QTest::newRow("page") << int(Kind::Page) << PageId << "Page properties" << 1
                          << QList<int>{9, 8, 7}
                          << QStringList{"Home", "templates/home.html", "index.html"};
    QTest::newRow("item type") << int(Kind::ItemType) << TypeId << "Item Type properties" << 2
                               << QList<int>{5, 6} << QStringList{"Entry", "templates/entry.html"};
    QTest::newRow("attribute") << int(Kind::Attribute) << AttrA << "Attribute properties" << 3
                               << QList<int>{11, 10} << QStringList{"A", "TA"};
}

void TestPropertiesDialog::opensOnePanelFilledFromRecord() {
    QFETCH(int, kind);
    QFETCH(qint32, id);
    QFETCH(QString, caption);
    QFETCH(int, panel);
    QFETCH(QList<int>, fields);
    QFETCH(QStringList, texts);
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    // Runs while the Open call further down is still blocked. A failing QCOMPARE in here returns
    // only from this handler, not from the test function.
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        QCOMPARE(d->windowTitle(), caption);
        // isVisible() is true only if every parent is shown as well, so this check makes sense
        // only while the dialog is open. It demands that the wanted panel shows and that the other
        // three are hidden.
        for (int p = 0; p < 4; ++p)
            QCOMPARE(d->findChild<QWidget*>(QString("pic_%1").arg(p))->isVisible(), p == panel);
        for (qsizetype k = 0; k < fields.size(); ++k)
            QCOMPARE(field(d, fields[k])->text(), texts[k]);
        if (kind == int(Kind::ItemType)) {
            QCOMPARE(listedNames(attributeList(d)), (QStringList{"A", "B", "C"}));
            QCOMPARE(listedIds(attributeList(d)), (QList<qint32>{AttrA, AttrB, AttrC}));
        }
        // The frame geometry includes title bar and borders, so the expected size is the outer
        // size of the window. At 96 dpi, with 15 twips to a pixel, it is 342 by 275 pixels.
        QCOMPARE(d->frameGeometry().size(),
                 QSize(TwipsToPixelsX(5130, d), TwipsToPixelsY(4125, d)));
        d->reject();
    });
    // False is expected because the handler ends the dialog with reject().
    QVERIFY(!openFor(dialog, Kind(kind), id));
    // Proves that the handler was really executed. Otherwise a dialog that never opened would
    // pass, as its checks would never have been made.
    QVERIFY(*ran);
}

// Only the boxes named in "fields" are typed into. Everything else in "stored" is the fixture's
// value and proves that OK leaves untouched boxes as they were.
void TestPropertiesDialog::okWritesBackByKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QStringList>("texts");
    // Expected: Name, Template, FtpTarget, FtpUser, FtpPassword, Tag.
    QTest::addColumn<QStringList>("stored");
    // The password contains a blank and a star, which shows that the real text is stored and
    // neither trimmed nor replaced by its masked form.
    QTest::newRow("site") << int(Kind::Site) << SiteId << QList<int>{0, 1, 2, 3}
                          << QStringList{"Shop", "ftp.shop.test", "anna", "pa ss*"}
                          << QStringList{"Shop", "", "ftp.shop.test", "anna", "pa ss*", ""};
    // Box 13 ends up in the site's Template field, while the FTP values keep what the fixture gave
    // them.
    QTest::newRow("site with a static files folder")
        << int(Kind::Site) << SiteId << QList<int>{0, 13} << QStringList{"Shop", "site/static"}
        << QStringList{"Shop", "site/static", "ftp.example.org", "editor", "s3cret", ""};
    // Empty texts are accepted and overwrite the old values. They do not mean "leave unchanged".
    QTest::newRow("site, empty texts")
        << int(Kind::Site) << SiteId << QList<int>{0, 1, 2, 3} << QStringList{"", "", "", ""}
        << QStringList{"", "", "", "", "", ""};
    QTest::newRow("page") << int(Kind::Page) << PageId << QList<int>{9, 8, 7}
                          << QStringList{"Start", "t/start.html", "start.html"}
                          << QStringList{"Start", "t/start.html", "start.html", "", "", ""};
    QTest::newRow("page, empty name")
        << int(Kind::Page) << PageId << QList<int>{9} << QStringList{""}
        << QStringList{"", "templates/home.html", "index.html", "", "", ""};
    QTest::newRow("item type") << int(Kind::ItemType) << TypeId << QList<int>{5, 6}
                               << QStringList{"Row", ""} << QStringList{"Row", "", "", "", "", ""};
    QTest::newRow("attribute") << int(Kind::Attribute) << AttrA << QList<int>{11, 10}
                               << QStringList{"Title", "TITLE"}
                               << QStringList{"Title", "", "", "", "", "TITLE"};
    QTest::newRow("attribute, empty") << int(Kind::Attribute) << AttrA << QList<int>{11, 10}
                                      << QStringList{"", ""} << QStringList{"", "", "", "", "", ""};
}

void TestPropertiesDialog::okWritesBackByKind() {
    QFETCH(int, kind);
    QFETCH(qint32, id);
    QFETCH(QList<int>, fields);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, stored);
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        for (qsizetype k = 0; k < fields.size(); ++k)
            field(d, fields[k])->setText(texts[k]);
        // The edit box does not consume Return, so the key reaches the dialog and triggers its
        // default button, OK.
        QTest::keyClick(field(d, fields.first()), Qt::Key_Return);
    });
    QVERIFY(openFor(dialog, Kind(kind), id));
    QVERIFY(*ran);
    const StructRecord* r = table.find(id);
    QCOMPARE((QStringList{r->Name, r->Template, r->FtpTarget, r->FtpUser, r->FtpPassword, r->Tag}),
             stored);
    // Valid input must be stored without any message box or file dialog.
    QVERIFY(prompts.asked.isEmpty());
}

// The "port" column is the value in the table afterwards. A refused text must leave the fixture's
// 2121 in place.
void TestPropertiesDialog::portOnOk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint32>("port");
    QTest::newRow("0") << "0" << true << 0;
    // An empty box counts as port 0 and not as an error.
    QTest::newRow("empty") << "" << true << 0;
    QTest::newRow("65535") << "65535" << true << 65535;
    // Blanks around the number are ignored, whereas other trailing characters, as in "21abc", make
    // it invalid.
    QTest::newRow("21 with blanks") << " 21 " << true << 21;
    QTest::newRow("65536") << "65536" << false << 2121;
    QTest::newRow("abc") << "abc" << false << 2121;
    QTest::newRow("-1") << "-1" << false << 2121;
    QTest::newRow("21abc") << "21abc" << false << 2121;
    // This is 2^32 + 21. Cut to 32 bits it would become the harmless looking 21, so the range must
    // be checked before any narrowing.
    QTest::newRow("beyond 32 bits") << "4294967317" << false << 2121;
}

void TestPropertiesDialog::portOnOk() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(qint32, port);
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    bool stayedOpen = false;
    QWidget* focused = nullptr;
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        field(d, 0)->setText("Renamed");
        // Focus is put on another box first, so finding it on the port box later shows that the
        // refusal moved it there.
        field(d, 0)->setFocus();
        field(d, 4)->setText(text);
        button(d, "com_0")->click();
        // The click is handled at once, so the dialog's visibility right after it tells whether OK
        // was accepted.
        stayedOpen = d->isVisible();
        focused = d->focusWidget();
        // After a refusal the dialog is still running. Without this Cancel, OpenSite would never
        // return.
        if (stayedOpen)
            button(d, "com_1")->click();
    });
    QCOMPARE(dialog.OpenSite(SiteId), accepted);
    QVERIFY(*ran);
    QCOMPARE(stayedOpen, !accepted);
    QCOMPARE(table.find(SiteId)->FtpPort, port);
    // Saving is all or nothing: a bad port also keeps the new name out of the table, although the
    // name itself was valid.
    QCOMPARE(table.find(SiteId)->Name, accepted ? QString("Renamed") : QString("Main site"));
    const auto messages = prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    if (accepted) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QStringLiteral("Vellaro"));
        QCOMPARE(messages[0].text,
                 QStringLiteral("The port must be a whole number from 0 to 65535."));
        QCOMPARE(messages[0].icon, Prompts::Icon::Exclamation);
        QCOMPARE(focused, field(&dialog, 4));
    }
}

// Combines every kind of record with every way of closing, which gives 4 x 3 = 12 rows.
void TestPropertiesDialog::cancelChangesNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<int>("way");
    const std::pair<const char*, CloseWay> ways[] = {{"Cancel button", CloseWay::Button},
                                                     {"Esc", CloseWay::Escape},
                                                     {"close box", CloseWay::CloseBox}};
    for (const auto& [label, way] : ways) {
        QTest::addRow("site, %s", label) << int(Kind::Site) << SiteId << int(way);
        QTest::addRow("page, %s", label) << int(Kind::Page) << PageId << int(way);
        QTest::addRow("item type, %s", label) << int(Kind::ItemType) << TypeId << int(way);
        QTest::addRow("attribute, %s", label) << int(Kind::Attribute) << AttrA << int(way);
    }
}

void TestPropertiesDialog::cancelChangesNothing() {
    QFETCH(int, kind);
    QFETCH(qint32, id);
    QFETCH(int, way);
    StructureTable table = makeTable();
    // Taken before the dialog exists, so that changes made by merely constructing or opening it
    // would be noticed too.
    const Snapshot before = snapshot(table);
    ScriptedPrompts prompts;
    // Answers the browse button in the page and item type rows. The site and attribute rows do not
    // browse and leave it unused.
    prompts.queueOpen("/elsewhere/other.html");
    frmProperties dialog(table, prompts);
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        // Fills all twelve boxes, including those on hidden panels. The port box gets a text that
        // is not a number, which must not keep the dialog from being cancelled.
        for (int index = 0; index < 12; ++index)
            field(d, index)->setText("changed");
        if (kind == int(Kind::ItemType)) {
            // Removes A and then adds D, so the list goes from A, B, C to B, C, D. The list on
            // screen really has changed, which gives the final comparison with the table its
            // meaning.
            attributeList(d)->item(0)->setSelected(true);
            button(d, "comb_1")->click();
            answerSelection(d, {AttrD});
            button(d, "comb_0")->click();
            QCOMPARE(listedIds(attributeList(d)), (QList<qint32>{AttrB, AttrC, AttrD}));
            button(d, "fcom_6")->click();
        }
        if (kind == int(Kind::Page))
            button(d, "fcom_8")->click();
        closeBy(d, CloseWay(way));
    });
    QVERIFY(!openFor(dialog, Kind(kind), id));
    QVERIFY(*ran);
    QVERIFY(snapshot(table) == before);
}

// Uses one dialog object twice on purpose. The accepted result of the first run is still stored in
// it when the second starts and must not be reported again when the close box is used.
void TestPropertiesDialog::closeBoxAfterEarlierOkGivesFalse() {
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto first = OnNextModal<frmProperties>(&dialog, [](frmProperties* d) {
        field(d, 11)->setText("First");
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenAttribute(AttrA));
    QVERIFY(*first);
    // A handler serves one modal dialog only, so the second opening needs its own.
    auto second = OnNextModal<frmProperties>(&dialog, [](frmProperties* d) {
        field(d, 11)->setText("Second");
        d->close();
    });
    QVERIFY(!dialog.OpenAttribute(AttrA));
    QVERIFY(*second);
    // "First" came from the confirmed run. "Second" would mean that closing the window had saved
    // the text.
    QCOMPARE(table.find(AttrA)->Name, QStringLiteral("First"));
}

// The first four rows name records that exist but are of the wrong kind. The last two use Ids that
// are not in the table at all.
void TestPropertiesDialog::recordOfAnotherKindIsNotOpened_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint32>("id");
    QTest::newRow("site given a page") << int(Kind::Site) << PageId;
    QTest::newRow("page given an item") << int(Kind::Page) << FullItem;
    QTest::newRow("item type given an attribute") << int(Kind::ItemType) << AttrA;
    QTest::newRow("attribute given an item type") << int(Kind::Attribute) << TypeId;
    QTest::newRow("missing Id") << int(Kind::Page) << 999;
    QTest::newRow("Id 0") << int(Kind::Site) << 0;
}

void TestPropertiesDialog::recordOfAnotherKindIsNotOpened() {
    QFETCH(int, kind);
    QFETCH(qint32, id);
    StructureTable table = makeTable();
    const Snapshot before = snapshot(table);
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    bool shown = false;
    // Only runs if the dialog opened (a refused Open never enters an event loop).
    QTimer::singleShot(0, &dialog, [&shown] {
        // A dialog that did open would block the test for good, so it is confirmed here and the
        // test fails instead of hanging. Clicking OK, not Cancel, also gives a wrong write the
        // chance to show in the snapshot.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            if (auto* okButton = modal->findChild<QPushButton*>("com_0"))
                okButton->click();
        }
    });
    QVERIFY(!openFor(dialog, Kind(kind), id));
    QVERIFY(!shown);
    QVERIFY(snapshot(table) == before);
}

void TestPropertiesDialog::addSkipsAttributesAlreadyListed() {
    StructureTable table = makeTable();
    // Starts the type with B alone, and the next line shortens the item's values to match, because
    // values and AttributeIds correspond by position.
    table.findForEdit(TypeId)->AttributeIds = {AttrB};
    table.findForEdit(FullItem)->Values = {"b"};
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    QString selectionCaption, selectionPrompt;
    QStringList offered;
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        // Registered before comb_0 is clicked, as the nested dialog opens within that click. The
        // captions and offered names are copied out, since the selection dialog may be gone by the
        // time they are compared.
        OnNextModal<frmSelection>(d, [&](frmSelection* selection) {
            selectionCaption = selection->windowTitle();
            selectionPrompt = selection->findChild<QLabel*>("l")->text();
            QListWidget* lb = selection->findChild<QListWidget*>("lb_1");
            offered = listedNames(lb);
            // Selects B as well, although the type already lists it, to show that it is not added
            // twice.
            lb->selectAll();
            selection->findChild<QPushButton*>("com_0")->click();
        });
        button(d, "comb_0")->click();
        // B keeps its place and the new attributes follow in table order, not sorted in among the
        // existing ones.
        QCOMPARE(listedNames(attributeList(d)), (QStringList{"B", "A", "C", "D"}));
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenItemType(TypeId));
    QVERIFY(*ran);
    QCOMPARE(selectionCaption, QStringLiteral("Selections"));
    QCOMPARE(selectionPrompt, QStringLiteral("Add Attributes"));
    // Only the attributes of the item type's own page are offered, in table order.
    QCOMPARE(offered, (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(table.find(TypeId)->AttributeIds, (QList<qint32>{AttrB, AttrA, AttrC, AttrD}));
    // The existing value stays with B, and each of the three added attributes gets an empty one.
    QCOMPARE(table.find(FullItem)->Values, (QStringList{"b", "", "", ""}));
}

void TestPropertiesDialog::addCancelledAddsNothing() {
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto ran = OnNextModal<frmProperties>(&dialog, [](frmProperties* d) {
        // D is selected and then the selection is cancelled, so a dialog that read the selection
        // without looking at the result would add it.
        answerSelection(d, {AttrD}, false);
        button(d, "comb_0")->click();
        QCOMPARE(listedIds(attributeList(d)), (QList<qint32>{AttrA, AttrB, AttrC}));
        // Confirms the properties dialog itself, so the stored list is checked as well as the one
        // on screen.
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenItemType(TypeId));
    QVERIFY(*ran);
    QCOMPARE(table.find(TypeId)->AttributeIds, (QList<qint32>{AttrA, AttrB, AttrC}));
}

void TestPropertiesDialog::removeWithNothingSelectedDoesNothing() {
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto ran = OnNextModal<frmProperties>(&dialog, [](frmProperties* d) {
        QListWidget* lb = attributeList(d);
        // Makes B the current row without selecting it. The two are separate in a Qt list, and
        // removing must go by the selection.
        lb->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        QVERIFY(lb->selectedItems().isEmpty());
        button(d, "comb_1")->click();
        QCOMPARE(listedIds(lb), (QList<qint32>{AttrA, AttrB, AttrC}));
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenItemType(TypeId));
    QVERIFY(*ran);
    QCOMPARE(table.find(TypeId)->AttributeIds, (QList<qint32>{AttrA, AttrB, AttrC}));
    QCOMPARE(table.find(FullItem)->Values, (QStringList{"a", "b", "c"}));
}

// "removeRows" are row numbers in the original list A, B, C, and removal comes before adding. The
// last two columns are the values expected for the item with three values and for the one that has
// only "x".
void TestPropertiesDialog::itemValuesFollowTheirAttributes_data() {
    QTest::addColumn<QList<int>>("removeRows");
    QTest::addColumn<QList<qint32>>("addIds");
    QTest::addColumn<QList<qint32>>("attributeIds");
    QTest::addColumn<QStringList>("fullItem");
    QTest::addColumn<QStringList>("shortItem");
    // Removing B leaves A and C, so the full item becomes "a", "c". The short item had nothing for
    // C and gets an empty text there, making its length match the type again.
    QTest::newRow("remove the middle one")
        << QList<int>{1} << QList<qint32>{} << QList<qint32>{AttrA, AttrC} << QStringList{"a", "c"}
        << QStringList{"x", ""};
    QTest::newRow("remove first and last")
        << QList<int>{0, 2} << QList<qint32>{} << QList<qint32>{AttrB} << QStringList{"b"}
        << QStringList{""};
    QTest::newRow("add one") << QList<int>{} << QList<qint32>{AttrD}
                             << QList<qint32>{AttrA, AttrB, AttrC, AttrD}
                             << QStringList{"a", "b", "c", ""} << QStringList{"x", "", "", ""};
    // Removing A and adding it again in the same session must not lose its value: "a" moves to the
    // end with its attribute, and so does the "x" of the short item. Values therefore have to be
    // matched by attribute Id against the state before the dialog was opened.
    QTest::newRow("first moved to the end")
        << QList<int>{0} << QList<qint32>{AttrA} << QList<qint32>{AttrB, AttrC, AttrA}
        << QStringList{"b", "c", "a"} << QStringList{"", "", "x"};
    QTest::newRow("remove all") << QList<int>{0, 1, 2} << QList<qint32>{} << QList<qint32>{}
                                << QStringList{} << QStringList{};
}

void TestPropertiesDialog::itemValuesFollowTheirAttributes() {
    QFETCH(QList<int>, removeRows);
    QFETCH(QList<qint32>, addIds);
    QFETCH(QList<qint32>, attributeIds);
    QFETCH(QStringList, fullItem);
    QFETCH(QStringList, shortItem);
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        QListWidget* lb = attributeList(d);
        // All rows are selected first and removed with a single click. Removing them one by one
        // would shift the later row numbers.
        for (const int row : removeRows)
            lb->item(row)->setSelected(true);
        // Also clicked when nothing is selected, as in the "add one" row, where it has no effect.
        button(d, "comb_1")->click();
        if (!addIds.isEmpty()) {
            answerSelection(d, addIds);
            button(d, "comb_0")->click();
        }
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenItemType(TypeId));
    QVERIFY(*ran);
    QCOMPARE(table.find(TypeId)->AttributeIds, attributeIds);
    QCOMPARE(table.find(FullItem)->Values, fullItem);
    QCOMPARE(table.find(ShortItem)->Values, shortItem);
    // Items of another type keep their values.
    QCOMPARE(table.find(OtherItem)->Values, (QStringList{"p", "q"}));
    // The other type shares A and B with the edited one, and its own list must stay as it was even
    // when those are removed.
    QCOMPARE(table.find(OtherType)->AttributeIds, (QList<qint32>{AttrA, AttrB}));
}

// A chosen file below the program folder is stored relative to it, for example
// "/opt/vellaro/templates/page.html" as "templates/page.html". Any other path is stored in full.
void TestPropertiesDialog::browseStoresPathBelowProgramFolder_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    const QString folder = "/opt/vellaro";
    for (const int index : {6, 8}) {
        // The template the fixture gives the record, expected wherever the chosen path names no
        // file below the folder.
        const QString original = index == 6 ? "templates/entry.html" : "templates/home.html";
        QTest::addRow("tb_%d, sub-folder", index) << index << folder + "/templates/page.html"
                                                  << "templates/page.html";
        QTest::addRow("tb_%d, in the folder", index) << index << folder + "/t.html"
                                                     << "t.html";
        // A plain prefix test would treat this folder as part of "/opt/vellaro". The match has to
        // end at a path separator.
        QTest::addRow("tb_%d, folder only starts alike", index)
            << index << "/opt/vellaro-old/page.html"
            << "/opt/vellaro-old/page.html";
        // The comparison is case-sensitive, so this counts as a different folder and the path is
        // kept whole.
        QTest::addRow("tb_%d, other case", index) << index << "/opt/Vellaro/page.html"
                                                  << "/opt/Vellaro/page.html";
        QTest::addRow("tb_%d, elsewhere", index) << index << "/home/u/page.html"
                                                 << "/home/u/page.html";
        // Nothing is left once the folder is taken off, so the box keeps its previous text and
        // does not become empty.
        QTest::addRow("tb_%d, the folder itself", index) << index << folder + "/" << original;
        // Three blanks after the folder count as no file name either.
        QTest::addRow("tb_%d, blanks below the folder", index)
            << index << folder + "/   " << original;
    }
}

void TestPropertiesDialog::browseStoresPathBelowProgramFolder() {
    QFETCH(int, index);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    // The answer must be queued before the browse button is clicked, because the prompt is
    // answered during that click.
    prompts.queueOpen(chosen);
    frmProperties dialog(table, prompts);
    dialog.SetProgramFolder("/opt/vellaro");
    auto ran = OnNextModal<frmProperties>(&dialog, [index](frmProperties* d) {
        button(d, QString("fcom_%1").arg(index))->click();
        button(d, "com_0")->click();
    });
    // Each browse button belongs to one panel: fcom_6 to the item type and fcom_8 to the page. The
    // record opened has to match the button.
    const qint32 id = index == 6 ? TypeId : PageId;
    QVERIFY(index == 6 ? dialog.OpenItemType(id) : dialog.OpenPage(id));
    QVERIFY(*ran);
    QCOMPARE(table.find(id)->Template, expected);
    const auto asked = prompts.askedOfKind(ScriptedPrompts::Kind::Open);
    // One click must ask exactly once. This check also comes before asked[0] is used, which needs
    // at least one entry.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, index == 6 ? QStringLiteral("Item type template filename open")
                                        : QStringLiteral("Page template filename open"));
    QVERIFY(asked[0].filter.isEmpty());
    QVERIFY(asked[0].initialFolder.isEmpty());
}

void TestPropertiesDialog::cancelledBrowse() {
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    dialog.SetProgramFolder("/opt/vellaro");
    // Filled in while the dialog is open and compared after it has closed, so that a mismatch
    // fails the test function itself.
    QString afterFirstCancel, afterChoice, afterSecondCancel;
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        QAbstractButton* browse = button(d, "fcom_8");
        browse->click(); // cancelled: nothing chosen yet
        afterFirstCancel = field(d, 8)->text();
        // Queued only now, between two clicks, so the first click finds no answer and counts as
        // cancelled while the second one gets this file.
        prompts.queueOpen("/opt/vellaro/t/chosen.html");
        browse->click();
        afterChoice = field(d, 8)->text();
        // Differs from the file chosen before, so it becomes visible that the next, cancelled
        // browse puts the earlier choice back over the typed text.
        field(d, 8)->setText("typed.html");
        // A cancelled file dialog gives back its previous answer.
        browse->click();
        afterSecondCancel = field(d, 8)->text();
        // Only the text in the box matters here, so the dialog is cancelled and OpenPage is
        // expected to give false.
        button(d, "com_1")->click();
    });
    QVERIFY(!dialog.OpenPage(PageId));
    QVERIFY(*ran);
    QCOMPARE(afterFirstCancel, QStringLiteral("templates/home.html"));
    QCOMPARE(afterChoice, QStringLiteral("t/chosen.html"));
    QCOMPARE(afterSecondCancel, QStringLiteral("t/chosen.html"));
    // Cancelled requests are recorded too, so all three clicks count.
    QCOMPARE(prompts.askedOfKind(ScriptedPrompts::Kind::Open).size(), 3);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPropertiesDialog)
#include "tst_properties_dialog.moc"
