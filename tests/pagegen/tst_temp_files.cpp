#include "temp_files.h"

#include <QtTest>

using namespace vellaro;

class TestTempFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reservesAUniqueEmptyFile_data();
    void reservesAUniqueEmptyFile();
    void noDirectoryGivesEmptyText_data();
    void noDirectoryGivesEmptyText();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestTempFiles::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qputenv("TMPDIR", dir_->path().toLocal8Bit());
}

void TestTempFiles::cleanup() {
    qunsetenv("TMPDIR");
}

void TestTempFiles::reservesAUniqueEmptyFile_data() {
    QTest::addColumn<QString>("extension");
    QTest::newRow("page") << QStringLiteral(".htm");
    QTest::newRow("none") << QString();
}

void TestTempFiles::reservesAUniqueEmptyFile() {
    QFETCH(QString, extension);

    QString tempDir;
    const QString first = MakeTempFileName(tempDir, extension);
    QCOMPARE(tempDir, QDir::tempPath());
    QCOMPARE(QDir(tempDir).canonicalPath(), QDir(dir_->path()).canonicalPath());
    const QString second = MakeTempFileName(tempDir, extension);
    QVERIFY(first != second);

    const QRegularExpression name(QStringLiteral("^IMG[^/]+\\.tmp") +
                                  QRegularExpression::escape(extension) + u'$');
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(path));
        QCOMPARE(info.absolutePath(), tempDir);
        const QString reserved = path.chopped(extension.size());
        QVERIFY(QFileInfo(reserved).isFile());
        QCOMPARE(QFileInfo(reserved).size(), 0);
        // Only the reservation exists; the caller writes the file with the extension.
        QCOMPARE(QFileInfo::exists(path), extension.isEmpty());
    }
}

void TestTempFiles::noDirectoryGivesEmptyText_data() {
    QTest::addColumn<QString>("tmpdir");
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("a file") << QStringLiteral("file");
}

void TestTempFiles::noDirectoryGivesEmptyText() {
    QFETCH(QString, tmpdir);
    QFile file(dir_->filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("TMPDIR", dir_->filePath(tmpdir).toLocal8Bit());

    QString tempDir;
    QVERIFY(MakeTempFileName(tempDir, QStringLiteral(".htm")).isEmpty());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("file")});
}

QTEST_GUILESS_MAIN(TestTempFiles)
#include "tst_temp_files.moc"
