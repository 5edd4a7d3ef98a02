// A Site's static files folder is kept in its Template field, stored as a code 8 record at the
// end of the Site's record group only when it is set.
#include "compilation_file.h"
#include "file_bytes.h"
#include "table_builder.h"
#include "vl_file_bytes.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

class TestSiteStaticFolder : public QObject {
    Q_OBJECT
private slots:
    void writtenOnlyWhenSet_data();
    void writtenOnlyWhenSet();
};

void TestSiteStaticFolder::writtenOnlyWhenSet_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("no folder") << QString();
    QTest::newRow("folder") << QStringLiteral("site/static");
}

// Builds the expected file by hand, compares it with the saved one, then loads it back. The two
// rows differ only in the optional code 8 record.
void TestSiteStaticFolder::writtenOnlyWhenSet() {
    QFETCH(QString, folder);
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("c"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("s"), 1);
    // The pointer is used only until the page is added, since appending a record can move the
    // table's records in memory.
    StructRecord* site = table.findForEdit(2);
    site->FtpTarget = QStringLiteral("sftp://example.org/www");
    site->FtpPort = 22;
    site->FtpUser = QStringLiteral("me");
    site->Template = folder;
    addWithId(table, 3, StructKind::Page, 2, QStringLiteral("p"), 1);
    table.findForEdit(3)->Template = QStringLiteral("page.htm");

    // The port 22 travels in the numeric field of the code 12 record, whose text stays empty,
    // while the user name is the text of code 10.
    QByteArray expected = v12Header("VLRO,0,0,0,0,0") + v12Record(0, 1, 0, 0, "c", 0, 0) +
                          v12Record(1, 2, 1, 0, "s", 0, 1) +
                          v12Record(9, 2, 1, 0, "sftp://example.org/www", 0, 1) +
                          v12Record(11, 2, 1, 0, "", 0, 1) + v12Record(12, 2, 1, 22, "", 0, 1) +
                          v12Record(10, 2, 1, 0, "me", 0, 1);
    // Comes after the site's code 10 record and before the page's group. Pages use code 8 for
    // their template too; the record id, 2 or 3, tells them apart.
    if (!folder.isEmpty())
        expected += v12Record(8, 2, 1, 0, folder.toLatin1(), 0, 1);
    // The page's empty FtpTarget is still written as a code 9 record; only the site's folder is
    // left out when empty.
    expected += v12Record(2, 3, 2, 0, "p", 0, 1) + v12Record(8, 3, 2, 0, "page.htm", 0, 1) +
                v12Record(9, 3, 2, 0, "", 0, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.vl"));
    QString message;
    QVERIFY(SaveCompilation(table, path, nullptr, &message));
    QCOMPARE(FileBytes(path), expected);

    StructureTable read;
    QVERIFY(LoadCompilation(read, path, FormatV12, nullptr, &message));
    // A null and an empty QString compare equal, so the row without a folder passes whichever of
    // them the reader leaves.
    QCOMPARE(read.find(2)->Template, folder);
    QCOMPARE(read.find(3)->Template, QStringLiteral("page.htm"));
}

QTEST_GUILESS_MAIN(TestSiteStaticFolder)
#include "tst_site_static_folder.moc"
