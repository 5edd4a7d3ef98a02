// Settings without a field of their own (a site's address, a page's feed and sitemap choices)
// are stored as code 14 records at the end of their record's group, only when set.
#include "compilation_reader.h"
#include "compilation_writer.h"
#include "record_settings.h"
#include "table_builder.h"
#include "table_change.h"
#include "vl_file_bytes.h"

#include <QBuffer>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Gives the complete file as bytes, which the tests compare with records put together by hand. A
// refused write stops the program with its reason.
QByteArray written(const StructureTable& table) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    if (!WriteCompilation(table, buffer, &reason))
        qFatal("cannot write: %s", qPrintable(reason));
    return buffer.data();
}

// Reports only whether the reader finished with Read; what it made of the records is checked by
// the caller on the table.
bool read(const QByteArray& bytes, StructureTable& table) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadCompilationV12(buffer, table).status == ReadOutcome::Read;
}

// A site (2) with one page (3), as the groups of the file hold them.
void siteAndPage(StructureTable& table) {
    // The site has order 1 and the page order 4, so a record written with the wrong group's order
    // shows up in the byte comparison.
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("c"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("s"), 1);
    table.findForEdit(2)->FtpTarget = QStringLiteral("ftp://example.org/www");
    addWithId(table, 3, StructKind::Page, 2, QStringLiteral("p"), 4);
    table.findForEdit(3)->Template = QStringLiteral("page.htm");
    table.findForEdit(3)->FtpTarget = QStringLiteral("news.html");
}

// The expected site records in file order: codes 1, 9, 11, 12, 10, not sorted by code. Unlike
// settings, the empty fields are written too, as records with empty text.
QByteArray siteGroup() {
    return v12Record(1, 2, 1, 0, "s", 0, 1) + v12Record(9, 2, 1, 0, "ftp://example.org/www", 0, 1) +
           v12Record(11, 2, 1, 0, "", 0, 1) + v12Record(12, 2, 1, 0, "", 0, 1) +
           v12Record(10, 2, 1, 0, "", 0, 1);
}

// The page's records end in 4, its order; setting records that follow in the same group must carry
// the same ending.
QByteArray pageGroup() {
    return v12Record(2, 3, 2, 0, "p", 0, 4) + v12Record(8, 3, 2, 0, "page.htm", 0, 4) +
           v12Record(9, 3, 2, 0, "news.html", 0, 4);
}

QByteArray start() {
    return v12Header("VLRO,0,0,0,0,0") + v12Record(0, 1, 0, 0, "c", 0, 0);
}

} // namespace

class TestRecordSettings : public QObject {
    Q_OBJECT
private slots:
    void withoutSettingsTheFileKeepsItsBytes();
    void settingsCloseTheirGroupInKeyOrder();
    void fileWithSettingsReadsBackByteIdentical();
    void unknownKeysAreKept();
    void emptySettingIsNoSetting();
    void feedSettingsAtTheirDefaultsStoreNothing();
    void feedSettingsRoundTrip_data();
    void feedSettingsRoundTrip();
    void changedSettingsUndo();
};

void TestRecordSettings::withoutSettingsTheFileKeepsItsBytes() {
    StructureTable table;
    siteAndPage(table);
    QCOMPARE(written(table), start() + siteGroup() + pageGroup());
}

void TestRecordSettings::settingsCloseTheirGroupInKeyOrder() {
    StructureTable table;
    siteAndPage(table);
    SetSetting(*table.findForEdit(2), SettingSiteAddress,
               QStringLiteral("https://bakery.example/"));
    FeedSettings feed;
    feed.rss = true;
    feed.atom = true;
    feed.rssFile = QStringLiteral("rss.xml");
    feed.date = 17;
    // FeedAttributeNone is a choice of its own and is stored as "-1", as the key 9 record below
    // shows; it does not count as unset.
    feed.link = FeedAttributeNone;
    feed.maxEntries = 5;
    StoreFeedSettings(*table.findForEdit(3), feed);
    // Stored after the feed settings although its key 2 is lower, which shows that the file
    // follows key order and not the order of the calls.
    SetSetting(*table.findForEdit(3), SettingLeaveOutOfSitemap, QStringLiteral("1"));
    // Each group of settings comes directly after its own record's group, so the site's address
    // precedes the page. Both feed formats share key 3 as "rss atom", and settings left alone,
    // such as the Atom file name under key 5, have no record.
    const QByteArray expected =
        start() + siteGroup() + v12Record(14, 2, 1, 1, "https://bakery.example/", 0, 1) +
        pageGroup() + v12Record(14, 3, 2, 2, "1", 0, 4) + v12Record(14, 3, 2, 3, "rss atom", 0, 4) +
        v12Record(14, 3, 2, 4, "rss.xml", 0, 4) + v12Record(14, 3, 2, 7, "17", 0, 4) +
        v12Record(14, 3, 2, 9, "-1", 0, 4) + v12Record(14, 3, 2, 10, "5", 0, 4);
    QCOMPARE(written(table), expected);
}

void TestRecordSettings::fileWithSettingsReadsBackByteIdentical() {
    // Built by hand rather than with the writer, so the reader is tested against a known file.
    // Only Atom is chosen, with its file name under key 5.
    const QByteArray file =
        start() + siteGroup() + v12Record(14, 2, 1, 1, "https://bakery.example/", 0, 1) +
        pageGroup() + v12Record(14, 3, 2, 3, "atom", 0, 4) + v12Record(14, 3, 2, 5, "a.xml", 0, 4);
    StructureTable table;
    QVERIFY(read(file, table));
    QCOMPARE(SiteAddress(*table.find(2)), QStringLiteral("https://bakery.example/"));
    const FeedSettings feed = FeedSettingsOf(*table.find(3));
    QVERIFY(!feed.rss);
    QVERIFY(feed.atom);
    QCOMPARE(feed.atomFile, QStringLiteral("a.xml"));
    QCOMPARE(written(table), file);
}

void TestRecordSettings::unknownKeysAreKept() {
    // A later version's setting goes through this one unchanged.
    const QByteArray file =
        start() + siteGroup() + v12Record(14, 2, 1, 99, "later", 0, 1) + pageGroup();
    StructureTable table;
    QVERIFY(read(file, table));
    // The key has no accessor here, so the text is looked up in the map by its number. Keeping it
    // there is what lets the writer put it back.
    QCOMPARE(table.find(2)->Settings.value(99), QStringLiteral("later"));
    QCOMPARE(written(table), file);
}

// Reading succeeds in spite of both records, but they are dropped, so the rewritten file equals
// one that never had them. This is the case where a file does not come back byte for byte.
void TestRecordSettings::emptySettingIsNoSetting() {
    // A setting of spaces only, or one for a record not read, sets nothing and is not written.
    const QByteArray file = start() + siteGroup() + v12Record(14, 2, 1, 1, "   ", 0, 1) +
                            v12Record(14, 77, 1, 1, "https://x.example/", 0, 1) + pageGroup();
    StructureTable table;
    QVERIFY(read(file, table));
    QVERIFY(table.find(2)->Settings.isEmpty());
    QCOMPARE(written(table), start() + siteGroup() + pageGroup());
}

// Defaults leave the map empty and an empty map reads as the defaults, so the two directions agree
// and an untouched page adds nothing to the file.
void TestRecordSettings::feedSettingsAtTheirDefaultsStoreNothing() {
    StructRecord page;
    StoreFeedSettings(page, FeedSettings());
    QVERIFY(page.Settings.isEmpty());
    QCOMPARE(FeedSettingsOf(page), FeedSettings());
    QVERIFY(!FeedSettingsOf(page).any());
}

void TestRecordSettings::feedSettingsRoundTrip_data() {
    QTest::addColumn<bool>("rss");
    QTest::addColumn<bool>("atom");
    QTest::addColumn<QString>("rssFile");
    QTest::addColumn<qint32>("title");
    QTest::addColumn<int>("maxEntries");
    QTest::newRow("rss") << true << false << QString() << FeedAttributeFound << 20;
    // Title 12 names an attribute id that siteAndPage() does not create; the id must come back as
    // stored all the same.
    QTest::newRow("atom") << false << true << QString() << qint32(12) << 1;
    QTest::newRow("both") << true << true << QStringLiteral("x/f.xml") << FeedAttributeNone << 1000;
}

void TestRecordSettings::feedSettingsRoundTrip() {
    QFETCH(bool, rss);
    QFETCH(bool, atom);
    QFETCH(QString, rssFile);
    QFETCH(qint32, title);
    QFETCH(int, maxEntries);
    FeedSettings feed;
    feed.rss = rss;
    feed.atom = atom;
    feed.rssFile = rssFile;
    feed.title = title;
    feed.maxEntries = maxEntries;
    StructureTable table;
    siteAndPage(table);
    StoreFeedSettings(*table.findForEdit(3), feed);
    StructureTable back;
    QVERIFY(read(written(table), back));
    // Compares the whole structure, so settings that a row does not touch must return as their
    // defaults.
    QCOMPARE(FeedSettingsOf(*back.find(3)), feed);
}

void TestRecordSettings::changedSettingsUndo() {
    StructureTable table;
    siteAndPage(table);
    // Started after the table is filled, so undo takes back the setting and not the site and page.
    TableRecording recording(table);
    SetSetting(*table.findForEdit(2), SettingSiteAddress, QStringLiteral("https://a.example/"));
    TableChange change = recording.finish();
    QVERIFY(!change.isEmpty());
    change.undo(table);
    // Undo removes the key itself; an entry with empty text left behind would make this check
    // fail.
    QVERIFY(table.find(2)->Settings.isEmpty());
    change.redo(table);
    QCOMPARE(SiteAddress(*table.find(2)), QStringLiteral("https://a.example/"));
}

QTEST_GUILESS_MAIN(TestRecordSettings)
#include "tst_record_settings.moc"
