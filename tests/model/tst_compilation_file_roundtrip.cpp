/*
 * Checks that a compilation saved with SaveCompilation and read back with LoadCompilation is the
 * same, in its fields and in its bytes. Some tests build a StructureTable in memory and save it
 * first; others write raw records with v12Header and v12Record, load them and expect the saved
 * copy to match byte for byte. Passwords take a second path, through a MemorySecretStore keyed by
 * file path and site id, so a test that expects them back must load from the same path with the
 * same store. The remaining tests cover saves that must fail and a table with no records.
 */
#include "code_page.h"
#include "compilation_file.h"
#include "table_builder.h"
#include "vl_file_bytes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {
// A small compilation with every kind and field that the file keeps.
StructureTable sampleCompilation() {
    StructureTable table;
    table.counters = KindCounters{2, 1, 3, 2, 1};
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("Sample"), 0);
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("Shop"), 1);
    StructRecord* site = table.findForEdit(2);
    site->FtpTarget = QStringLiteral("ftp.example.org");
    site->FtpUser = QStringLiteral("anna");
    // The a-umlaut is one byte, E4, in Windows-1252, and the space splits the password, which lets
    // a later test search the file for two separate parts of it.
    site->FtpPassword = QStringLiteral("p\u00e4ss word");
    site->FtpPort = 21;
    addWithId(table, 3, StructKind::Page, 2, QStringLiteral("Home \u20ac"), 1);
    table.findForEdit(3)->Template = QStringLiteral("/srv/t/page.html");
    table.findForEdit(3)->FtpTarget = QStringLiteral("index.html");
    addWithId(table, 4, StructKind::Attribute, 3, QStringLiteral("Title"), 1);
    table.findForEdit(4)->Tag = QStringLiteral("TITLE");
    addWithId(table, 5, StructKind::Attribute, 3, QStringLiteral("Body"), 2);
    table.findForEdit(5)->Tag = QStringLiteral("BODY2");
    // The attribute ids run 5, 4 against their numeric order, so a load that sorted them would
    // fail the comparison.
    addItemType(table, 6, 3, {5, 4}, QStringLiteral("News"));
    table.findForEdit(6)->Template = QStringLiteral("/srv/t/news.html");
    // The first value has 450 + 4 = 454 characters. At 200 bytes to a record it needs three
    // records (200, 200 and 54) and must come back as one value. The double space in the second
    // value must not be collapsed.
    addItem(table, 7, 3, 6,
            {QString(450, QLatin1Char('x')) + QStringLiteral(" end"), QStringLiteral("a  b")},
            QStringLiteral("First"));
    // An empty value stands before a filled one, so dropping it would move the quoted text into
    // the wrong position. The quotes, the tab and the angle brackets must come back unescaped.
    addItem(table, 8, 3, 6, {QString(), QStringLiteral("\"quoted\"\t<b>")},
            QStringLiteral("Second"));
    // This site has no FTP data at all, which gives the tests a site for which no password may be
    // stored.
    addWithId(table, 9, StructKind::Site, 1, QStringLiteral("No password"), 2);
    return table;
}

// Compares by position, counting from 1, so the order of the records matters as well as their
// content. The counts are compared first, because a failed QCOMPARE returns at once and the loop
// then never asks for a record that one table lacks. That return leaves only this helper: the test
// is marked as failed, but its caller runs on.
void compareTables(const StructureTable& actual, const StructureTable& expected) {
    QCOMPARE(actual.counters, expected.counters);
    QCOMPARE(actual.StructureCount(), expected.StructureCount());
    for (int p = 1; p <= expected.StructureCount(); ++p) {
        const StructRecord& a = actual.record(p);
        const StructRecord& e = expected.record(p);
        QCOMPARE(a.Id, e.Id);
        QCOMPARE(a.ParentId, e.ParentId);
        QCOMPARE(a.TypeId, e.TypeId);
        QCOMPARE(a.Name, e.Name);
        QCOMPARE(a.Kind, e.Kind);
        QCOMPARE(a.Template, e.Template);
        QCOMPARE(a.FtpTarget, e.FtpTarget);
        QCOMPARE(a.FtpUser, e.FtpUser);
        QCOMPARE(a.FtpPassword, e.FtpPassword);
        QCOMPARE(a.FtpPort, e.FtpPort);
        QCOMPARE(a.AttributeIds, e.AttributeIds);
        QCOMPARE(a.Values, e.Values);
        QCOMPARE(a.Tag, e.Tag);
        QCOMPARE(a.Order, e.Order);
    }
}
} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the rows for
// the slot of the same name without that ending. The two names must therefore stay in step.
class TestCompilationFileRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void savedCompilationReadsBackTheSame();
    void passwordsTravelThroughTheStoreOnly();
    void emptyPasswordRemovesTheStoredOne();
    void passwordKeysJoinPathAndIdLiterally();
    void everyWindows1252ByteRoundTrips();
    void valueReferencesReadAsCharacters_data();
    void valueReferencesReadAsCharacters();
    void valueCharactersTravelAsReferences();
    void failedSaveKeepsThePreviousFile_data();
    void failedSaveKeepsThePreviousFile();
    void headerOnlyFileIsAnEmptyCompilation();

private:
    // One object serves the whole run, so the tests share this folder and each uses file names of
    // its own. The folder and its content are deleted with the object.
    QTemporaryDir dir_;
};

void TestCompilationFileRoundTrip::savedCompilationReadsBackTheSame() {
    const StructureTable original = sampleCompilation();
    const QString path = dir_.filePath(QStringLiteral("sample.vl"));
    MemorySecretStore secrets;
    QString message;
    QVERIFY2(SaveCompilation(original, path, &secrets, &message), qPrintable(message));
    StructureTable loaded;
    // The store is the one filled by the save. Without it the password of site 2 would come back
    // empty and the comparison would fail.
    QVERIFY2(LoadCompilation(loaded, path, FormatV12, &secrets, &message), qPrintable(message));
    compareTables(loaded, original);

    // Saving what was read gives the same bytes again.
    const QString again = dir_.filePath(QStringLiteral("again.vl"));
    QVERIFY(SaveCompilation(loaded, again, &secrets, &message));
    // The two files have different paths, so equal bytes also show that nothing derived from the
    // path is written into them.
    QCOMPARE(readBytes(again), readBytes(path));
}

void TestCompilationFileRoundTrip::passwordsTravelThroughTheStoreOnly() {
    const StructureTable original = sampleCompilation();
    const QString path = dir_.filePath(QStringLiteral("secret.vl"));
    MemorySecretStore secrets;
    QString message;
    QVERIFY(SaveCompilation(original, path, &secrets, &message));

    const QByteArray bytes = readBytes(path);
    // Looks for the password as Windows-1252 bytes. The next check looks for its plain ASCII tail,
    // which would be found even if the umlaut were written in another encoding.
    QVERIFY(!bytes.contains("p\xe4ss"));
    QVERIFY(!bytes.contains("ss word"));
    // Must come after the save, since canonicalFilePath returns an empty string for a file that
    // does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QCOMPARE(secrets.read(canonical + QStringLiteral("#2")), QStringLiteral("p\u00e4ss word"));
    QVERIFY(!secrets.read(canonical + QStringLiteral("#9")));

    // Without the store the file alone carries no password.
    StructureTable withoutStore;
    QVERIFY(LoadCompilation(withoutStore, path, FormatV12, nullptr, &message));
    QVERIFY(withoutStore.find(2)->FtpPassword.isEmpty());
}

void TestCompilationFileRoundTrip::emptyPasswordRemovesTheStoredOne() {
    StructureTable table = sampleCompilation();
    const QString path = dir_.filePath(QStringLiteral("cleared.vl"));
    MemorySecretStore secrets;
    QString message;
    QVERIFY(SaveCompilation(table, path, &secrets, &message));
    const QString key = QFileInfo(path).canonicalFilePath() + QStringLiteral("#2");
    // Proves that the key is right and filled, so that its absence at the end can only come from
    // the second save.
    QVERIFY(secrets.read(key));
    table.findForEdit(2)->FtpPassword.clear();
    QVERIFY(SaveCompilation(table, path, &secrets, &message));
    QVERIFY(!secrets.read(key));
}

void TestCompilationFileRoundTrip::passwordKeysJoinPathAndIdLiterally() {
    // Keys of ordinary paths are as they always were, so stored passwords are still found.
    QCOMPARE(PasswordKey(QStringLiteral("/home/a/site.vl"), 7),
             QStringLiteral("/home/a/site.vl#7"));
    QCOMPARE(PasswordKey(QStringLiteral("/tmp/50%%off.vl"), 2),
             QStringLiteral("/tmp/50%%off.vl#2"));

    // Two sites of a file whose path holds "%%" keep their own passwords.
    QDir(dir_.path()).mkdir(QStringLiteral("100%%"));
    const QString path = dir_.filePath(QStringLiteral("100%%/%%site.vl"));
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("C"));
    addWithId(table, 2, StructKind::Site, 1, QStringLiteral("S2"));
    addWithId(table, 3, StructKind::Site, 1, QStringLiteral("S3"));
    table.findForEdit(2)->FtpPassword = QStringLiteral("two");
    table.findForEdit(3)->FtpPassword = QStringLiteral("three");
    MemorySecretStore secrets;
    QString message;
    QVERIFY2(SaveCompilation(table, path, &secrets, &message), qPrintable(message));
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // If the id were lost while the key is built, both sites would share one key and the later
    // password would replace the earlier one.
    QCOMPARE(secrets.read(canonical + QStringLiteral("#2")), QStringLiteral("two"));
    QCOMPARE(secrets.read(canonical + QStringLiteral("#3")), QStringLiteral("three"));
    StructureTable loaded;
    QVERIFY2(LoadCompilation(loaded, path, FormatV12, &secrets, &message), qPrintable(message));
    QCOMPARE(loaded.find(2)->FtpPassword, QStringLiteral("two"));
    QCOMPARE(loaded.find(3)->FtpPassword, QStringLiteral("three"));
}

void TestCompilationFileRoundTrip::everyWindows1252ByteRoundTrips() {
    // All 256 bytes in one value, none of them a space at either end.
    QByteArray all;
    // Starting at 1 puts byte b at index b - 1. Byte 0 is appended last, at index 255.
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    all.append('\0');
    QVERIFY(all.front() != ' ' && all.back() != ' ');
    const QByteArray name = all.mid(100, 150).replace(' ', '_');
    // The 256 bytes are cut into 200 and 56. The second piece carries -1 where the first carries
    // 0, and the two must load as a single value.
    const QByteArray bytes = v12Header("VLRO,0,0,0,0,0") + v12Record(3, 1, 0, 0, name, 0, 0) +
                             v12Record(7, 1, 0, 0, all.left(200), 0, 1) +
                             v12Record(7, 1, 0, 0, all.mid(200), -1, 1);
    const QString in = dir_.filePath(QStringLiteral("bytes-in.vl"));
    QVERIFY(writeBytes(in, bytes));

    StructureTable table;
    QString message;
    QVERIFY2(LoadCompilation(table, in, FormatV12, nullptr, &message), qPrintable(message));
    QCOMPARE(table.record(1).Values.size(), 1);
    const QString value = table.record(1).Values.first();
    QCOMPARE(value.size(), 256);
    QCOMPARE(value.at(0x80 - 1), QChar(0x20AC)); // the euro sign
    // Windows-1252 assigns no character to the bytes 81, 8D, 8F, 90 and 9D. They still need a
    // distinct character each when decoded, or they could not be encoded back.
    QCOMPARE(EncodeWindows1252(value), all);

    const QString out = dir_.filePath(QStringLiteral("bytes-out.vl"));
    QVERIFY(SaveCompilation(table, out, nullptr, &message));
    QCOMPARE(readBytes(out), bytes);
}

// The text in each row is put behind 197 filler bytes, so its first three bytes end the first
// record and the rest starts the second.
void TestCompilationFileRoundTrip::valueReferencesReadAsCharacters_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    // The cut falls right after the first "&#x", leaving "39A;" for the next record. The pieces
    // must be joined before references are looked for.
    QTest::newRow("Greek") << QByteArray("&#x39A;&#x3B1;&#x3BB;&#x3B7;") << QStringLiteral("Καλη");
    QTest::newRow("beyond U+FFFF") << QByteArray("a&#x1F600;b") << QStringLiteral("a\U0001F600b");
    QTest::newRow("only in the second record")
        << QByteArray("abc&#x3B1;") << QStringLiteral("abc\u03B1");
    QTest::newRow("beside text and tags")
        << QByteArray("<b>&#x65E5;</b>&#x672C;x") << QStringLiteral("<b>日</b>本x");
    // What the user typed on purpose, or what Windows-1252 holds anyway, stays as written.
    QTest::newRow("named reference")
        << QByteArray("Tarts &amp; buns") << QStringLiteral("Tarts &amp; buns");
    QTest::newRow("decimal reference")
        << QByteArray("&#60;&#945;") << QStringLiteral("&#60;&#945;");
    // Saving writes upper-case digits. If this form were read as a character, it would be saved as
    // "&#x3B1;" and the file would change; the leading zero in the next row would be lost in the
    // same way.
    QTest::newRow("lower-case digits") << QByteArray("&#x3b1;") << QStringLiteral("&#x3b1;");
    QTest::newRow("leading zero") << QByteArray("&#x03B1;") << QStringLiteral("&#x03B1;");
    QTest::newRow("character the code page holds")
        << QByteArray("&#xE9;&#x20AC;") << QStringLiteral("&#xE9;&#x20AC;");
    QTest::newRow("no semicolon") << QByteArray("&#x3B1 x") << QStringLiteral("&#x3B1 x");
    // D800 is half of a surrogate pair, 110000 lies just past the last code point 10FFFF, and 0 is
    // the null character.
    QTest::newRow("no character") << QByteArray("&#xD800;&#x110000;&#x0;")
                                  << QStringLiteral("&#xD800;&#x110000;&#x0;");
    QTest::newRow("seven digits") << QByteArray("&#x10FFFF0;") << QStringLiteral("&#x10FFFF0;");
    QTest::newRow("prefix alone at the end") << QByteArray("x &#x") << QStringLiteral("x &#x");
}

void TestCompilationFileRoundTrip::valueReferencesReadAsCharacters() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    // Cut into two records inside the reference, as a long value is.
    const QByteArray value = QByteArray(197, 'v') + stored;
    const QByteArray bytes = v12Header("VLRO,0,0,0,0,0") + v12Record(3, 1, 0, 0, "it", 0, 0) +
                             v12Record(7, 1, 0, 0, value.left(200), 0, 1) +
                             v12Record(7, 1, 0, 0, value.mid(200), -1, 1);
    const QString in = dir_.filePath(QStringLiteral("references-in.vl"));
    QVERIFY(writeBytes(in, bytes));

    StructureTable table;
    QString message;
    // Starts as true, so the rows whose text stays as written pass only if the load sets it to
    // false.
    bool held = true;
    QVERIFY2(LoadCompilation(table, in, FormatV12, nullptr, &message, nullptr, &held),
             qPrintable(message));
    QCOMPARE(table.record(1).Values, QStringList{QString(197, u'v') + shown});
    // The flag must be true exactly when a reference was turned into a character, which is when
    // the shown text differs from the stored bytes.
    QCOMPARE(held, shown != QString::fromLatin1(stored));

    // Written again, the file keeps its bytes.
    const QString out = dir_.filePath(QStringLiteral("references-out.vl"));
    QVERIFY(SaveCompilation(table, out, nullptr, &message));
    QCOMPARE(readBytes(out), bytes);
}

void TestCompilationFileRoundTrip::valueCharactersTravelAsReferences() {
    StructureTable table;
    addWithId(table, 1, StructKind::Compilation, 0, QStringLiteral("C"));
    const QString greek = QStringLiteral("Ψωμί με προζύμι \U0001F35E, 3.80 €");
    // Each alpha becomes the seven bytes "&#x3B1;", so 300 of them take 2100 bytes. With 200 bytes
    // to a record, the first cut falls four bytes into the 29th reference (28 * 7 = 196).
    addItem(table, 2, 1, 0, {greek, QString(300, u'\u03B1')}, QStringLiteral("it"));
    const QString path = dir_.filePath(QStringLiteral("greek.vl"));
    QString message;
    QVERIFY2(SaveCompilation(table, path, nullptr, &message), qPrintable(message));
    const QByteArray bytes = readBytes(path);
    QVERIFY(bytes.contains("&#x3A8;&#x3C9;&#x3BC;&#x3AF;"));
    // The bread sign is a surrogate pair in QString but must give one reference, not two. The euro
    // sign has a Windows-1252 byte, 80, and is written as that.
    QVERIFY(bytes.contains("&#x1F35E;, 3.80 \x80"));
    // None of the texts has a question mark, so one in the file would stand for a character that
    // could not be encoded.
    QVERIFY(!bytes.contains('?'));

    StructureTable read;
    bool held = false;
    QVERIFY2(LoadCompilation(read, path, FormatV12, nullptr, &message, nullptr, &held),
             qPrintable(message));
    QVERIFY(held);
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    QCOMPARE(read.record(2).Values, (QStringList{greek, QString(300, u'\u03B1')}));
}

// A blocker ending in a slash is created as a folder, any other as a plain file. The target is the
// path that the save is given.
void TestCompilationFileRoundTrip::failedSaveKeepsThePreviousFile_data() {
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("target");
    // The target's parent folder is a file.
    QTest::newRow("parent is a file") << "plain-file"
                                      << "plain-file/inner.vl";
    // The target is a folder.
    QTest::newRow("target is a folder") << "folder/"
                                        << "folder";
    // The target's folder cannot be written to (root writes anyway, so that row is skipped).
    QTest::newRow("read-only folder") << "locked/"
                                      << "locked/kept.vl";
}

void TestCompilationFileRoundTrip::failedSaveKeepsThePreviousFile() {
    QFETCH(QString, blocker);
    QFETCH(QString, target);
    // Each row gets a new folder, so the files and permissions of one row cannot affect the next.
    QTemporaryDir dir;
    const QString blockerPath = dir.filePath(blocker);
    const QString path = dir.filePath(target);
    const QByteArray previous = "the previous content";
    if (blocker.endsWith(QLatin1Char('/'))) {
        QVERIFY(QDir().mkpath(blockerPath));
    } else {
        QVERIFY(writeBytes(blockerPath, previous));
    }
    const bool readOnly = QTest::currentDataTag() == QByteArray("read-only folder");
    if (readOnly) {
        QVERIFY(writeBytes(path, previous));
        // Only the folder loses its write permission; kept.vl keeps its own. Writing straight into
        // the existing file could therefore still work, yet the save has to fail and leave the old
        // content alone.
        QVERIFY(QFile::setPermissions(blockerPath, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(blockerPath + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            // QSKIP leaves the function, so the permissions are restored before it to let the
            // temporary folder be deleted.
            QFile::setPermissions(blockerPath,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user writes into read-only folders");
        }
    }

    const StructureTable table = sampleCompilation();
    // The store starts empty, so a password found in it afterwards came from the failed save. That
    // check uses the absolute path because the canonical one is empty when the target does not
    // exist, as in the first row.
    MemorySecretStore secrets;
    QString message;
    QVERIFY(!SaveCompilation(table, path, &secrets, &message));
    QVERIFY2(
        message.startsWith(QStringLiteral("Cannot save compilation file %1! Error:").arg(path)),
        qPrintable(message));
    QVERIFY2(message.size() >
                 QStringLiteral("Cannot save compilation file %1! Error:").arg(path).size(),
             "the reason is missing");
    // No password is stored for a file that was not written.
    QVERIFY(!secrets.read(QFileInfo(path).absoluteFilePath() + QStringLiteral("#2")));
    // This case is tested first because its blocker ends in a slash too and would otherwise be
    // taken for the row whose target is a folder.
    if (readOnly) {
        QCOMPARE(readBytes(path), previous);
        QFile::setPermissions(blockerPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (!blocker.endsWith(QLatin1Char('/'))) {
        QCOMPARE(readBytes(blockerPath), previous);
    } else {
        QVERIFY(QFileInfo(path).isDir());
    }
}

void TestCompilationFileRoundTrip::headerOnlyFileIsAnEmptyCompilation() {
    StructureTable table;
    // The five values all differ, so two counters swapped on the way would show.
    table.counters = KindCounters{4, 3, 2, 1, 0};
    const QString path = dir_.filePath(QStringLiteral("empty.vl"));
    QString message;
    QVERIFY(SaveCompilation(table, path, nullptr, &message));
    QCOMPARE(QFileInfo(path).size(), 222);
    StructureTable loaded;
    // The table is filled before the load, so a count of 0 afterwards shows that loading replaces
    // the old records instead of adding to them.
    addWithId(loaded, 1, StructKind::Compilation, 0);
    QVERIFY(LoadCompilation(loaded, path, FormatV12, nullptr, &message));
    QCOMPARE(loaded.StructureCount(), 0);
    // Position 0 means that there is no root, as records count from 1.
    QCOMPARE(loaded.FindRoot(), 0);
    QCOMPARE(loaded.counters, (KindCounters{4, 3, 2, 1, 0}));
}

// The guiless form creates a QCoreApplication, so the tests need no display. The moc file has to
// be included because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestCompilationFileRoundTrip)
#include "tst_compilation_file_roundtrip.moc"
