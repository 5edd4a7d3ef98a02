// Starter sites: their readable source becomes a compilation, and a new compilation is written
// from one only where nothing is in the way.
#include "compilation_file.h"
#include "file_bytes.h"
#include "item_page_settings.h"
#include "record_settings.h"
#include "starter_site.h"
#include "structure_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// A small starter: one site, a page with item pages and a split list, two templates and a
// style sheet in a subfolder.
const QByteArray SmallSource =
    "{\n"
    "  \"description\": \"  A small   test site. \",\n"
    "  \"compilation\": \"Small\",\n"
    "  \"sites\": [{\n"
    "    \"name\": \"Small site\", \"address\": \"https://small.example/\", \"static\": "
    "\"static\",\n"
    "    \"pages\": [{\n"
    "      \"name\": \"Home\", \"template\": \"templates/home.html\", \"upload\": \"index.html\",\n"
    "      \"feeds\": \"rss\", \"feedTitle\": \"Title\", \"itemsPerListPage\": 2,\n"
    "      \"attributes\": [{\"name\": \"Title\", \"tag\": \"title\"}, {\"name\": \"Text\", "
    "\"tag\": \"text\"}],\n"
    "      \"types\": [{\"name\": \"Post\", \"template\": \"templates/post.html\",\n"
    "                 \"attributes\": [\"Title\", \"Text\"], \"itemPageTemplate\": "
    "\"templates/post-page.html\",\n"
    "                 \"itemPageName\": \"Title\", \"itemPageFolder\": \"posts\"}],\n"
    "      \"items\": [\n"
    "        {\"type\": \"Post\", \"Title\": \"First\", \"Text\": [\"<p>One</p>\", "
    "\"<p>Two</p>\"]},\n"
    "        {\"type\": \"Post\", \"Text\": \"Only text\"}\n"
    "      ]\n"
    "    }]\n"
    "  }]\n"
    "}\n";

// Writes a complete starter below folder and returns a StarterSite with just name and folder set,
// which is enough for reading and writing it. The name is the last part of the path, so
// ".../small" gives "small". The paths match those in the source: the site's "static" folder holds
// the style sheet, and the three templates are the ones its page and item type refer to. A test
// passes its own source to get a faulty or differing starter with the same files.
StarterSite makeStarter(const QString& folder, const QByteArray& source = SmallSource) {
    WriteFixture(QDir(folder).filePath(QStringLiteral("starter.json")), source);
    WriteFixture(QDir(folder).filePath(QStringLiteral("picture.png")), "png");
    WriteFixture(QDir(folder).filePath(QStringLiteral("templates/home.html")), "<!--VLRO:BODY-->");
    WriteFixture(QDir(folder).filePath(QStringLiteral("templates/post.html")), "<!--VLRO:title-->");
    WriteFixture(QDir(folder).filePath(QStringLiteral("templates/post-page.html")), "page");
    WriteFixture(QDir(folder).filePath(QStringLiteral("static/css/style.css")), "body{}");
    StarterSite starter;
    starter.name = QFileInfo(folder).fileName();
    starter.folder = folder;
    return starter;
}

// Finds the record of a kind that has index others of that kind before it, in table order. The
// count rises only when the kind matches, because && skips seen++ otherwise: for Attribute and
// index 1, "Title" is passed over and "Text" returned. With too few records the result is null, so
// callers check it before use. The pointer leads into the table and is meant for a table that
// isn't changed meanwhile.
const StructRecord* onlyOfKind(const StructureTable& table, qint32 kind, int index = 0) {
    int seen = 0;
    for (int p = 1; p <= table.StructureCount(); ++p)
        if (table.record(p).Kind == kind && seen++ == index)
            return &table.record(p);
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order declared; a slot ending in _data fills the rows for
// the slot of the same name. Each test works in its own temporary folder, removed when the test
// ends, so none depends on files left by another.
class TestStarterSite : public QObject {
    Q_OBJECT

private slots:
    void sourceBecomesCompilation();
    void faultySourceIsRefusedNamingTheFault_data();
    void faultySourceIsRefusedNamingTheFault();
    void listsStartersFirstFolderWinning();
    void writesCompilationAndFiles();
    void refusesWhenAnythingIsInTheWay_data();
    void refusesWhenAnythingIsInTheWay();
    void failureMidwayRemovesWhatItWrote();
};

// Reads the small starter and follows its links. In the source they are names, in the table they
// are Ids, so the checks compare against the Ids of the records found rather than against fixed
// numbers.
void TestStarterSite::sourceBecomesCompilation() {
    QTemporaryDir dir;
    const StarterSite starter = makeStarter(dir.filePath(QStringLiteral("small")));
    StructureTable table;
    QString error;
    QVERIFY2(ReadStarterCompilation(starter, table, &error), qPrintable(error));

    // The key "static" of the source ends up in the site's Template field, while the address is
    // read back through its accessor.
    const StructRecord* site = onlyOfKind(table, StructKind::Site);
    QVERIFY(site);
    QCOMPARE(site->Name, QStringLiteral("Small site"));
    QCOMPARE(site->Template, QStringLiteral("static"));
    QCOMPARE(SiteAddress(*site), QStringLiteral("https://small.example/"));

    // The page hangs below the site through ParentId. Its "upload" name is kept in FtpTarget, and
    // the list and feed settings are read through their own accessors.
    const StructRecord* page = onlyOfKind(table, StructKind::Page);
    QVERIFY(page);
    QCOMPARE(page->ParentId, site->Id);
    QCOMPARE(page->Template, QStringLiteral("templates/home.html"));
    QCOMPARE(page->FtpTarget, QStringLiteral("index.html"));
    QCOMPARE(ItemsPerListPage(*page), 2);
    const FeedSettings feed = FeedSettingsOf(*page);
    QVERIFY(feed.rss && !feed.atom);
    // Attributes keep the order of the source, so index 0 is "Title" and index 1 is "Text". The
    // feed title, given as the name "Title", must have become that attribute's Id.
    const StructRecord* title = onlyOfKind(table, StructKind::Attribute, 0);
    const StructRecord* text = onlyOfKind(table, StructKind::Attribute, 1);
    QVERIFY(title && text);
    QCOMPARE(title->Tag, QStringLiteral("title"));
    QCOMPARE(feed.title, title->Id);

    const StructRecord* type = onlyOfKind(table, StructKind::ItemType);
    QVERIFY(type);
    // The order of AttributeIds matters, since an item's values are stored by the same positions.
    // The parentheses keep the macro from taking the comma inside the braces as the end of its
    // argument.
    QCOMPARE(type->AttributeIds, (QList<qint32>{title->Id, text->Id}));
    const ItemPageSettings itemPages = ItemPageSettingsOf(*type);
    QCOMPARE(itemPages.templatePath, QStringLiteral("templates/post-page.html"));
    QCOMPARE(itemPages.nameAttributeId, title->Id);
    QCOMPARE(itemPages.folder, QStringLiteral("posts"));

    // The second item gives no "Title", and its text must still stand at position 1 rather than
    // slide to position 0.
    const StructRecord* first = onlyOfKind(table, StructKind::Item, 0);
    const StructRecord* second = onlyOfKind(table, StructKind::Item, 1);
    QVERIFY(first && second);
    QCOMPARE(first->TypeId, type->Id);
    // Lines of a value written as a list are joined as the editor stores line breaks.
    QCOMPARE(first->Values, (QStringList{"First", "<p>One</p>\r\n<p>Two</p>"}));
    // A value left out is empty, in its attribute's place.
    QCOMPARE(second->Values, (QStringList{QString(), "Only text"}));
}

// Each row swaps one piece of the good source for a faulty one and gives the word the message must
// contain, so that a user can find the mistake.
void TestStarterSite::faultySourceIsRefusedNamingTheFault_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("named");

    // An unknown key is refused instead of being ignored; otherwise the setting would be lost
    // without notice.
    QTest::newRow("misspelt page key")
        << QByteArray("\"itemsPerListPage\"") << QByteArray("\"itemsPerPage\"") << "itemsPerPage";
    // The text to replace occurs only in the item type, because the page's own "attributes" is a
    // list of objects.
    QTest::newRow("type of an unknown attribute")
        << QByteArray("\"attributes\": [\"Title\", \"Text\"]")
        << QByteArray("\"attributes\": [\"Title\", \"Body\"]") << "Body";
    // Matches the second item alone, since in the first one "Title" follows the type.
    QTest::newRow("item of an unknown type")
        << QByteArray("{\"type\": \"Post\", \"Text\"")
        << QByteArray("{\"type\": \"Note\", \"Text\"") << "Note";
    QTest::newRow("value of an attribute its type lacks")
        << QByteArray("\"Text\": \"Only text\"") << QByteArray("\"Body\": \"Only text\"") << "Body";
    // The stray comma stops the parser before any key has a meaning, so the file name is all the
    // message can be held to.
    QTest::newRow("not JSON") << QByteArray("\"sites\": [{") << QByteArray("\"sites\": [{,")
                              << "starter.json";
}

void TestStarterSite::faultySourceIsRefusedNamingTheFault() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, named);
    // If the source above is reworded, replace() would find nothing and leave a good source
    // behind. This check then points to the row instead of to the reader.
    QVERIFY(SmallSource.contains(from));
    QByteArray source = SmallSource;
    source.replace(from, to);

    QTemporaryDir dir;
    const StarterSite starter = makeStarter(dir.filePath(QStringLiteral("small")), source);
    StructureTable table;
    QString error;
    QVERIFY(!ReadStarterCompilation(starter, table, &error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("starter.json")), qPrintable(error));

    // Nor is anything written from it.
    const QString target = dir.filePath(QStringLiteral("new/site.vl"));
    QVERIFY(!WriteStarter(starter, target, &error));
    // Even the folder "new" must be missing: the source has to be read and accepted before
    // anything is made at the target.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new"))));
}

// Both folders hold a "shop", told apart by the description: "A small" in the first, "Another" in
// the second. The folder given first must win, and a name found only in a later folder is still
// listed.
void TestStarterSite::listsStartersFirstFolderWinning() {
    QTemporaryDir installed;
    QTemporaryDir source;
    makeStarter(installed.filePath(QStringLiteral("shop")));
    makeStarter(source.filePath(QStringLiteral("shop")),
                QByteArray(SmallSource).replace("A small", "Another"));
    makeStarter(source.filePath(QStringLiteral("blog")));
    // A folder without starter.json is no starter.
    QDir().mkpath(source.filePath(QStringLiteral("empty")));

    // The order is by name and not by folder: "blog" comes from the second folder and yet stands
    // first.
    const QList<StarterSite> found = ListStarters({installed.path(), source.path()});
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).name, QStringLiteral("blog"));
    QCOMPARE(found.at(1).name, QStringLiteral("shop"));
    QCOMPARE(found.at(1).folder, installed.filePath(QStringLiteral("shop")));
    // The source has spaces at both ends and three in a row inside; they are trimmed and reduced
    // to one.
    QCOMPARE(found.at(1).description, QStringLiteral("A small test site."));
    QCOMPARE(found.at(1).picture, installed.filePath(QStringLiteral("shop/picture.png")));

    StarterSite blog;
    QVERIFY(FindStarter({installed.path(), source.path()}, QStringLiteral("blog"), &blog));
    QCOMPARE(blog.folder, source.filePath(QStringLiteral("blog")));
    // With only the first folder searched, "blog" is not found and the call says so by its result.
    QVERIFY(!FindStarter({installed.path()}, QStringLiteral("blog"), &blog));
}

void TestStarterSite::writesCompilationAndFiles() {
    QTemporaryDir dir;
    const StarterSite starter = makeStarter(dir.filePath(QStringLiteral("small")));
    // The paths are relative to the starter and sorted. "post-page.html" precedes "post.html"
    // because '-' (45) sorts before '.' (46).
    QCOMPARE(starter.files(), (QStringList{"static/css/style.css", "templates/home.html",
                                           "templates/post-page.html", "templates/post.html"}));
    // The folder is made as well.
    const QString target = dir.filePath(QStringLiteral("made/here/small.vl"));
    QString error;
    // Begins with an entry so that the check below shows a successful write empties the list
    // rather than leaving it as it came.
    QStringList inTheWay{QStringLiteral("stale")};
    QVERIFY2(WriteStarter(starter, target, &error, &inTheWay), qPrintable(error));
    QVERIFY(inTheWay.isEmpty());
    for (const QString& file : starter.files())
        QCOMPARE(FileBytes(dir.filePath(QStringLiteral("made/here/") + file)),
                 FileBytes(QDir(starter.folder).filePath(file)));
    // The source and the chooser's picture stay with the starter.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("made/here/starter.json"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("made/here/picture.png"))));

    // The written file is loaded again and compared with a fresh reading of the source, so saving
    // and loading must both keep what the starter said.
    StructureTable written;
    StructureTable expected;
    QVERIFY2(LoadCompilation(written, target, FormatV12, nullptr, &error), qPrintable(error));
    QVERIFY(ReadStarterCompilation(starter, expected, &error));
    // Compared before the loop, because a position past the end yields an empty record rather than
    // a failure.
    QCOMPARE(written.StructureCount(), expected.StructureCount());
    for (int p = 1; p <= expected.StructureCount(); ++p) {
        QCOMPARE(written.record(p).Name, expected.record(p).Name);
        QCOMPARE(written.record(p).Values, expected.record(p).Values);
        QCOMPARE(written.record(p).Settings, expected.record(p).Settings);
    }
}

// Paths are relative to the target folder. The prefix "link:" asks for a symbolic link in that
// place instead of a file.
void TestStarterSite::refusesWhenAnythingIsInTheWay_data() {
    QTest::addColumn<QStringList>("present");
    QTest::newRow("the compilation") << QStringList{"small.vl"};
    QTest::newRow("a template") << QStringList{"templates/post.html"};
    QTest::newRow("a style sheet and the compilation")
        << QStringList{"small.vl", "static/css/style.css"};
    // QFileInfo::exists() follows links and answers false here, so a plain check for existence
    // would miss that the name is taken.
    QTest::newRow("a dangling link") << QStringList{"link:templates/home.html"};
}

// Puts the row's entries in the target first, then expects the write to be refused as a whole,
// with each obstacle reported.
void TestStarterSite::refusesWhenAnythingIsInTheWay() {
    QFETCH(QStringList, present);
    QTemporaryDir dir;
    const StarterSite starter = makeStarter(dir.filePath(QStringLiteral("small")));
    const QDir target(dir.filePath(QStringLiteral("target")));
    QStringList expected;
    for (QString file : present) {
        const bool link = file.startsWith(QLatin1String("link:"));
        // Takes the prefix off; a plain file name passes unchanged.
        file.remove(QStringLiteral("link:"));
        const QString path = target.filePath(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The link points to "nowhere", which is never made, so it dangles.
        if (link)
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
        else
            WriteFixture(path, "mine");
        expected << path;
    }
    // The obstacles are expected in sorted order, whatever order the row gives them in.
    expected.sort();
    // QDir::System is needed for the dangling link, which entryList() leaves out without it.
    const QStringList before =
        QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    QString error;
    QStringList inTheWay;
    QVERIFY(!WriteStarter(starter, target.filePath(QStringLiteral("small.vl")), &error, &inTheWay));
    QCOMPARE(inTheWay, expected);
    for (const QString& path : expected)
        QVERIFY2(error.contains(path), qPrintable(error));
    // Nothing was written, and what was there is as it was.
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             before);
    // The listing above covers only the top level, so files in subfolders are checked one by one.
    for (const QString& file : starter.files())
        if (!expected.contains(target.filePath(file)))
            QVERIFY2(!QFileInfo::exists(target.filePath(file)), qPrintable(file));
    // A dangling link has no bytes to read; for the others, "mine" shows they weren't overwritten.
    for (const QString& path : expected)
        if (!QFileInfo(path).isSymLink())
            QCOMPARE(FileBytes(path), QByteArray("mine"));
}

// The obstacle is the parent folder of files to be written, not one of those files, so the write
// starts and fails on the way. It must then take back its own work and nothing else.
void TestStarterSite::failureMidwayRemovesWhatItWrote() {
    QTemporaryDir dir;
    const StarterSite starter = makeStarter(dir.filePath(QStringLiteral("small")));
    const QDir target(dir.filePath(QStringLiteral("target")));
    // A file where the templates folder goes: the style sheet is copied first, then no folder
    // can be made.
    WriteFixture(target.filePath(QStringLiteral("templates")), "a file");

    QString error;
    QVERIFY(!WriteStarter(starter, target.filePath(QStringLiteral("small.vl")), &error));
    QVERIFY2(error.contains(target.filePath(QStringLiteral("templates"))), qPrintable(error));
    // Only the obstacle is left: the copied style sheet is gone together with the folders "static"
    // and "static/css" made for it, and no compilation was written.
    QCOMPARE(target.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"templates"});
    QCOMPARE(FileBytes(target.filePath(QStringLiteral("templates"))), QByteArray("a file"));
}

// Runs the tests with a core application but no GUI. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStarterSite)
#include "tst_starter_site.moc"
