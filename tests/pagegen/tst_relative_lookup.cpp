// Relative templates and static files folders as the builder, the site build and the page check
// read them: from the current folder when it has them, else from beside the compilation.
#include "file_bytes.h"
#include "page_builder.h"
#include "page_check.h"
#include "site_build.h"
#include "structure_table.h"
#include "table_builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 RootId = 1, SiteId = 2, PageId = 3, AttributeId = 4, TypeId = 5, ItemId = 6;

// A site with one page of one item, its templates and static folder named relatively.
void makeTable(StructureTable& table, const QString& compilationFolder) {
    addWithId(table, RootId, StructKind::Compilation, 0, QStringLiteral("C"));
    addWithId(table, SiteId, StructKind::Site, RootId, QStringLiteral("Site"));
    table.findForEdit(SiteId)->Template = QStringLiteral("static");
    addWithId(table, PageId, StructKind::Page, SiteId, QStringLiteral("Home"));
    table.findForEdit(PageId)->Template = QStringLiteral("templates/page.htm");
    table.findForEdit(PageId)->FtpTarget = QStringLiteral("index.htm");
    addWithId(table, AttributeId, StructKind::Attribute, PageId, QStringLiteral("Title"));
    table.findForEdit(AttributeId)->Tag = QStringLiteral("title");
    addItemType(table, TypeId, PageId, {AttributeId}, QStringLiteral("News"));
    table.findForEdit(TypeId)->Template = QStringLiteral("templates/item.htm");
    addItem(table, ItemId, PageId, TypeId, {QStringLiteral("Hello")});
    table.compilationFolder = compilationFolder;
}

// The templates and a static file of one place, each saying where it is.
void writeSiteFiles(const QString& folder, const QByteArray& place) {
    WriteFixture(QDir(folder).filePath(QStringLiteral("templates/page.htm")),
                 "<p>" + place + " page</p><img src=\"logo.svg\"><!--VLRO:BODY-->");
    WriteFixture(QDir(folder).filePath(QStringLiteral("templates/item.htm")),
                 "<b>" + place + " item <!--VLRO:title--></b>");
    WriteFixture(QDir(folder).filePath(QStringLiteral("static/logo.svg")), place);
}

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestRelativeLookup : public QObject {
    Q_OBJECT

private slots:
    void buildFindsWhatLiesWhere_data();
    void buildFindsWhatLiesWhere();
    void copiedTableKeepsTheFolder();
};

void TestRelativeLookup::buildFindsWhatLiesWhere_data() {
    QTest::addColumn<bool>("inCurrent");
    QTest::addColumn<bool>("besideCompilation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside the compilation only") << false << true << "compilation";
    QTest::newRow("current folder first") << true << true << "current";
    QTest::newRow("current folder only") << true << false << "current";
}

void TestRelativeLookup::buildFindsWhatLiesWhere() {
    QFETCH(bool, inCurrent);
    QFETCH(bool, besideCompilation);
    QFETCH(QString, expected);
    QTemporaryDir current;
    QTemporaryDir compilation;
    if (inCurrent)
        writeSiteFiles(current.path(), "current");
    if (besideCompilation)
        writeSiteFiles(compilation.path(), "compilation");
    CurrentFolder cwd(current.path());
    StructureTable table;
    makeTable(table, compilation.path());

    // The page as the Page tab and the command line build it.
    const PageText text = BuildPageText(table, PageId);
    QVERIFY2(text.templateProblems.isEmpty(), qPrintable(text.templateProblems.value(0).path +
                                                         text.templateProblems.value(0).reason));
    QVERIFY2(text.text.contains(expected + QStringLiteral(" page")), qPrintable(text.text));
    QVERIFY2(text.text.contains(expected + QStringLiteral(" item Hello")), qPrintable(text.text));

    // The whole site, as Publish site and build --site make it: its static file comes along.
    const SiteBuild site = BuildSite(table, SiteId);
    QStringList names;
    for (const PublishFile& file : site.files) {
        QVERIFY2(file.failure.isEmpty(), qPrintable(file.remotePath + file.failure));
        names << file.remotePath;
        if (file.remotePath == QLatin1String("logo.svg"))
            QCOMPARE(fileText(file.localPath), expected);
        if (file.remotePath == QLatin1String("index.htm"))
            QVERIFY(fileText(file.localPath).contains(expected + QStringLiteral(" item Hello")));
    }
    RemoveSiteBuild(site);
    QCOMPARE(names, (QStringList{"index.htm", "logo.svg"}));

    // The check reads the same templates and finds the picture in the same folder.
    const QList<PageFinding> findings = CheckPage(table, PageId);
    for (const PageFinding& finding : findings)
        QVERIFY2(finding.kind != PageFinding::MissingTemplate &&
                     finding.kind != PageFinding::MissingFile,
                 qPrintable(finding.text));
}

void TestRelativeLookup::copiedTableKeepsTheFolder() {
    QTemporaryDir current;
    QTemporaryDir compilation;
    writeSiteFiles(compilation.path(), "compilation");
    CurrentFolder cwd(current.path());
    StructureTable table;
    makeTable(table, compilation.path());
    // Publishing builds from a copy, on another thread.
    const auto copy = CopyTableForBuilding(table);
    QCOMPARE(copy->compilationFolder, compilation.path());
    const PageText text = BuildPageText(*copy, PageId);
    QVERIFY(text.text.contains(QStringLiteral("compilation item Hello")));
}

QTEST_GUILESS_MAIN(TestRelativeLookup)
#include "tst_relative_lookup.moc"
