// Where a relative template or static files folder is read from: the current folder first, then
// the compilation's folder.
#include "compilation_file.h"
#include "file_bytes.h"
#include "relative_paths.h"
#include "structure_table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {} // namespace

class TestRelativePaths : public QObject {
    Q_OBJECT

private slots:
    void locate_data();
    void locate();
    void loadingNotesTheCompilationFolder();
};

// The flags say where a copy of the file exists, whether the path is absolute and whether the
// table knows its compilation's folder. "As written" means that the path comes back unchanged.
void TestRelativePaths::locate_data() {
    QTest::addColumn<bool>("inCurrent");
    QTest::addColumn<bool>("inCompilationFolder");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("folderKnown");
    QTest::addColumn<QString>("expected"); // "current", "compilation" or "as written"

    QTest::newRow("only in the current folder") << true << false << false << true << "current";
    QTest::newRow("in both: the current folder first")
        << true << true << false << true << "current";
    QTest::newRow("only beside the compilation") << false << true << false << true << "compilation";
    QTest::newRow("in neither") << false << false << false << true << "as written";
    // A copy lies beside the compilation, yet it must not be used: an absolute path that leads
    // nowhere is not searched for elsewhere.
    QTest::newRow("an absolute path is used as it is")
        << false << true << true << true << "as written";
    QTest::newRow("a compilation never saved") << false << true << false << false << "as written";
}

void TestRelativePaths::locate() {
    QFETCH(bool, inCurrent);
    QFETCH(bool, inCompilationFolder);
    QFETCH(bool, absolute);
    QFETCH(bool, folderKnown);
    QFETCH(QString, expected);

    QTemporaryDir current;
    QTemporaryDir compilation;
    const QString relative = QStringLiteral("templates/page.htm");
    // Each copy contains the name of the folder it lies in, so reading the found file tells which
    // one was chosen.
    if (inCurrent)
        WriteFixture(QDir(current.path()).filePath(relative), "current");
    if (inCompilationFolder)
        WriteFixture(QDir(compilation.path()).filePath(relative), "compilation");
    // The absolute path points into a folder "elsewhere" that is not created, so falling back to
    // the relative part would be noticed.
    const QString path =
        absolute
            ? QDir(QDir(current.path()).filePath(QStringLiteral("elsewhere"))).filePath(relative)
            : relative;

    // Stays in scope until the found file has been opened, because a path found in the current
    // folder may still be relative to it.
    CurrentFolder cwd(current.path());
    StructureTable table;
    // An empty folder stands for a compilation that has never been saved.
    table.compilationFolder = folderKnown ? compilation.path() : QString();
    const QString found = table.locate(path);
    // The table's method must give the same answer as the free function called with its folder.
    QCOMPARE(found, LocateRelativePath(path, table.compilationFolder));
    // When nothing is found the path is returned rather than an empty string, and there is no file
    // whose contents could be compared.
    if (expected == QLatin1String("as written")) {
        QCOMPARE(found, path);
        return;
    }
    QFile file(found);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(found));
    QCOMPARE(QString::fromLatin1(file.readAll()), expected);
}

void TestRelativePaths::loadingNotesTheCompilationFolder() {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("sub/site.vl"));
    // The subfolder has to exist before the compilation is saved into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    StructureTable table;
    const qint32 root = table.AddRecord(0);
    table.findForEdit(root)->Kind = StructKind::Compilation;
    QString error;
    QVERIFY2(SaveCompilation(table, path, nullptr, &error), qPrintable(error));

    StructureTable read;
    CurrentFolder cwd(folder.path());
    // Named relative to the current folder, as on a command line.
    QVERIFY2(LoadCompilation(read, QStringLiteral("sub/site.vl"), FormatV12, nullptr, &error),
             qPrintable(error));
    // The folder is kept as an absolute path although the file was named relatively, so it stays
    // right when the current folder changes later.
    QCOMPARE(read.compilationFolder, QFileInfo(path).absolutePath());
}

QTEST_GUILESS_MAIN(TestRelativePaths)
#include "tst_relative_paths.moc"
