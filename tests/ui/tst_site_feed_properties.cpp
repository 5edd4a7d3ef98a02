// The site's address and a page's sitemap and feed choices in the properties dialog.
#include "frmFeedSettings.h"
#include "frmProperties.h"
#include "modal_dialog_driver.h"
#include "record_settings.h"
#include "scripted_prompts.h"
#include "structure_table.h"
#include "table_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// The ids double as item data in the details dialog's lists, where findData(WhenId) picks an
// attribute by its id.
constexpr qint32 SiteId = 2, PageId = 3, TitleId = 4, WhenId = 5, TextId = 6;

// Parents are added before their children. No feed or sitemap setting is written, so a new dialog
// must show its defaults and the cancel test can expect empty Settings. The attribute names matter
// too: they decide which ones the details dialog finds by itself.
StructureTable makeTable() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, "Compilation");
    addWithId(table, SiteId, StructKind::Site, 1, "Main site");
    addWithId(table, PageId, StructKind::Page, SiteId, "News");
    table.findForEdit(PageId)->FtpTarget = "news/index.html";
    addWithId(table, TitleId, StructKind::Attribute, PageId, "Title");
    addWithId(table, WhenId, StructKind::Attribute, PageId, "When");
    addWithId(table, TextId, StructKind::Attribute, PageId, "Text");
    return table;
}

// findChild gives null for a name that does not exist and the callers click at once, so the names
// must match the dialog's: com_0 accepts, com_1 cancels.
QAbstractButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

} // namespace

// Qt Test runs a slot once for each row of its _data partner. Each test builds its own table,
// prompts and dialog, so none depends on what another left behind.
class TestSiteFeedProperties : public QObject {
    Q_OBJECT
private slots:
    void siteAddressOnOk_data();
    void siteAddressOnOk();
    void pageFeedChoices();
    void feedFileNameIsChecked_data();
    void feedFileNameIsChecked();
    void cancelledDetailsChangeNothing();
};

// An empty message stands for an address that OK accepts. In the refused rows, stored repeats the
// placeholder that siteAddressOnOk puts into the record beforehand, so the old value has to
// survive.
void TestSiteFeedProperties::siteAddressOnOk_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("https") << "https://bakery.example"
                           << "https://bakery.example/"
                           << "";
    QTest::newRow("http in a folder") << " http://example.org/shop/ "
                                      << "http://example.org/shop/"
                                      << "";
    QTest::newRow("none") << ""
                          << ""
                          << "";
    QTest::newRow("ftp") << "ftp://bakery.example/"
                         << "<unchanged>"
                         << "The site address must start with http:// or https:// (for example "
                            "https://bakery.example/).";
    QTest::newRow("no scheme") << "bakery.example"
                               << "<unchanged>"
                               << "The site address must start with http:// or https:// (for "
                                  "example https://bakery.example/).";
    QTest::newRow("user") << "https://me:pw@bakery.example/"
                          << "<unchanged>"
                          << "The site address must not hold a user name or password.";
    QTest::newRow("anchor") << "https://bakery.example/#top"
                            << "<unchanged>"
                            << "The site address must not hold a query (?) or an anchor (#).";
}

void TestSiteFeedProperties::siteAddressOnOk() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    StructureTable table = makeTable();
    // The seeded text is not an acceptable address itself, so finding it afterwards proves that OK
    // stored nothing.
    SetSetting(*table.findForEdit(SiteId), SettingSiteAddress, "<unchanged>");
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    bool stayedOpen = false;
    QWidget* focused = nullptr;
    // The handler is set up first because OpenSite returns only once the dialog has closed; it
    // drives the dialog from inside that call. *ran is checked afterwards, since checks in a
    // handler that never ran would fail nothing.
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        QCOMPARE(d->txtSiteAddress->text(), QStringLiteral("<unchanged>"));
        d->txtSiteAddress->setText(typed);
        button(d, "com_0")->click();
        // The click is handled before click() returns, so a dialog still visible here has refused
        // the address. The focus is noted now, before Cancel closes the dialog.
        stayedOpen = d->isVisible();
        focused = d->focusWidget();
        // A refused address leaves the dialog running; without Cancel, OpenSite would not return.
        if (stayedOpen)
            button(d, "com_1")->click();
    });
    const bool accepted = dialog.OpenSite(SiteId);
    QVERIFY(*ran);
    QCOMPARE(accepted, message.isEmpty());
    QCOMPARE(stayedOpen, !message.isEmpty());
    QCOMPARE(SiteAddress(*table.find(SiteId)), stored);
    // With the field empty the key itself must be gone, not kept with an empty text.
    QCOMPARE(table.find(SiteId)->Settings.contains(SettingSiteAddress), !stored.isEmpty());
    const auto messages = prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    if (message.isEmpty()) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);
        QCOMPARE(focused, static_cast<QWidget*>(dialog.txtSiteAddress));
    }
}

void TestSiteFeedProperties::pageFeedChoices() {
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        QVERIFY(!d->chkLeaveOutOfSitemap->isChecked());
        QCOMPARE(d->cboFeed->currentIndex(), 0);
        d->chkLeaveOutOfSitemap->setChecked(true);
        // Index 3 offers both formats, as the expected rss and atom flags below show; index 0
        // offers none.
        d->cboFeed->setCurrentIndex(3);
        // The inner handler has to be in place before cmdFeedDetails is clicked, because that
        // click returns only after the details dialog has closed.
        OnNextModal<frmFeedSettings>(d, [](frmFeedSettings* details) {
            // "Title" and "Text" are found by their names; "When" is not a word for a date.
            QCOMPARE(details->cboTitle->itemText(0), QStringLiteral("(found: Title)"));
            QCOMPARE(details->cboDate->itemText(0), QStringLiteral("(found: none)"));
            QCOMPARE(details->spnEntries->value(), 20);
            details->txtRssFile->setText(" news.rss ");
            details->cboDate->setCurrentIndex(details->cboDate->findData(WhenId));
            details->cboLink->setCurrentIndex(details->cboLink->findData(FeedAttributeNone));
            details->spnEntries->setValue(7);
            details->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        d->cmdFeedDetails->click();
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenPage(PageId));
    QVERIFY(*ran);
    const StructRecord& page = *table.find(PageId);
    QVERIFY(LeftOutOfSitemap(page));
    // Fields not set here keep their defaults, so the comparison also covers choices that were
    // left alone. The blanks typed around news.rss must be gone.
    FeedSettings expected;
    expected.rss = true;
    expected.atom = true;
    expected.rssFile = QStringLiteral("news.rss");
    expected.date = WhenId;
    expected.link = FeedAttributeNone;
    expected.maxEntries = 7;
    QCOMPARE(FeedSettingsOf(page), expected);

    // Opened again, the dialog shows what was stored.
    auto again = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        QVERIFY(d->chkLeaveOutOfSitemap->isChecked());
        QCOMPARE(d->cboFeed->currentIndex(), 3);
        d->cboFeed->setCurrentIndex(0);
        d->chkLeaveOutOfSitemap->setChecked(false);
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenPage(PageId));
    QVERIFY(*again);
    QVERIFY(!LeftOutOfSitemap(*table.find(PageId)));
    QVERIFY(!FeedSettingsOf(*table.find(PageId)).any());
    // The details stay, for when the feed is offered again.
    QCOMPARE(FeedSettingsOf(*table.find(PageId)).rssFile, QStringLiteral("news.rss"));
}

void TestSiteFeedProperties::feedFileNameIsChecked_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("fine") << "feeds/news.xml"
                          << "";
    QTest::newRow("parent") << "../feed.xml"
                            << "\"../feed.xml\" is not a name a feed can be uploaded under: use "
                               "a relative name without \"..\".";
    QTest::newRow("absolute") << "/feed.xml"
                              << "\"/feed.xml\" is not a name a feed can be uploaded under: use a "
                                 "relative name without \"..\".";
    // The name is six characters long, far below the limit of 200, so the script alone causes this
    // refusal.
    QTest::newRow("not Western European")
        << QStringLiteral("\u65b0\u805e.xml")
        << QStringLiteral("\"\u65b0\u805e.xml\" cannot be stored in the compilation: use at most "
                          "200 characters of Western European script.");
}

void TestSiteFeedProperties::feedFileNameIsChecked() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    bool detailsStayedOpen = false;
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        d->cboFeed->setCurrentIndex(2);
        OnNextModal<frmFeedSettings>(d, [&](frmFeedSettings* details) {
            details->txtAtomFile->setText(name);
            details->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            // As with the site's address, a dialog still visible after OK has refused the input,
            // and reject() is needed to let the click on cmdFeedDetails return.
            detailsStayedOpen = details->isVisible();
            if (detailsStayedOpen)
                details->reject();
        });
        d->cmdFeedDetails->click();
        button(d, "com_0")->click();
    });
    QVERIFY(dialog.OpenPage(PageId));
    QVERIFY(*ran);
    QCOMPARE(detailsStayedOpen, !message.isEmpty());
    const auto messages = prompts.askedOfKind(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(messages[0].text, message);
    // A refused name leaves the stored one empty, yet the page's own OK still stores the choice of
    // Atom: dropping the details does not drop what was chosen in the page's dialog.
    QCOMPARE(FeedSettingsOf(*table.find(PageId)).atomFile, message.isEmpty() ? name : QString());
    QVERIFY(FeedSettingsOf(*table.find(PageId)).atom);
}

void TestSiteFeedProperties::cancelledDetailsChangeNothing() {
    StructureTable table = makeTable();
    ScriptedPrompts prompts;
    frmProperties dialog(table, prompts);
    auto ran = OnNextModal<frmProperties>(&dialog, [&](frmProperties* d) {
        OnNextModal<frmFeedSettings>(d, [](frmFeedSettings* details) {
            details->txtRssFile->setText("other.xml");
            details->reject();
        });
        d->cmdFeedDetails->click();
        // The page's properties are cancelled as well: nothing may reach the record.
        button(d, "com_1")->click();
    });
    // OpenPage reports false for a cancelled dialog. The Settings were empty at the start, so a
    // single key written too early by either dialog would show.
    QVERIFY(!dialog.OpenPage(PageId));
    QVERIFY(*ran);
    QVERIFY(table.find(PageId)->Settings.isEmpty());
}

// The Q_OBJECT class is declared in this .cpp, so the code moc generates for it has to be included
// after it.
QTEST_MAIN(TestSiteFeedProperties)
#include "tst_site_feed_properties.moc"
