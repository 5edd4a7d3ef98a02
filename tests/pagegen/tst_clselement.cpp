/*
 * Checks clsElement, which holds a template as a list of lines, by following a file through it:
 * setFileName reads and splits the bytes, Substitute fills markers in memory, and Save writes the
 * lines back out. What Save wrote is judged by the raw bytes on disk, so line ends and encoding
 * count as well as text. init gives each test a fresh temporary folder, so files with the same
 * fixed names never meet across tests or data rows. Slots ending in _data only fill the table of
 * rows; QtTest then runs the slot of the same name once for each row.
 */
#include "clselement.h"
#include "file_bytes.h"

#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

// Opens without the Text flag, so no platform turns CR or LF into something else and the fixture
// holds exactly the given bytes. An existing file of that name is truncated, which lets a test
// change a template in place. Failure ends the run through qFatal, because QVERIFY returns without
// a value and so cannot stand in a function that returns one.
QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The file is closed, and with it flushed, when it goes
    // out of scope, so the caller can read the path at once.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

} // namespace

class TestClsElement : public QObject {
    Q_OBJECT
private slots:
    void init();

    void createdEmpty();
    void readsLines_data();
    void readsLines();
    void missingFileKeepsLoadedAndReportsReason();
    void deviceIsNotRead();
    void errorStaysAfterLaterSuccess();
    void assigningFileNameRereads();

    void substitutes_data();
    void substitutes();
    void markerSplitOverLinesIsNotFound();

    void saveWritesCrLfAfterEachLine_data();
    void saveWritesCrLfAfterEachLine();
    void saveWithEmptyPathUsesFileName();
    void saveFailureReportsAndKeepsState();

    void encodingKeepsBytes_data();
    void encodingKeepsBytes();

private:
    // Owns the folder of the current test; replacing or destroying it deletes the folder with all
    // its files.
    std::unique_ptr<QTemporaryDir> dir_;
};

// QtTest calls this before each test and before each data row. Assigning the new folder destroys
// the one before, so a row never sees an out.htm left by its predecessor.
void TestClsElement::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Pins the starting state, above all Loaded being false: a later test relies on it to show that a
// failed first read does not set the flag.
void TestClsElement::createdEmpty() {
    clsElement element;
    QVERIFY(element.FileName().isEmpty());
    QVERIFY(element.ErrMsg().isEmpty());
    QVERIFY(element.Source().isEmpty());
    QCOMPARE(element.Lines(), 0);
    QVERIFY(!element.Loaded());
}

// The rows fix how lines are cut: a CR ends a line, an LF right behind it belongs to the same line
// end, and any other LF is text. Source joins the lines with CR LF and puts none after the last,
// whatever the file had there. The number of lines has its own column because Source alone cannot
// tell one empty line from none.
void TestClsElement::readsLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("source");

    QTest::newRow("empty file") << QByteArray() << 0 << QString();
    QTest::newRow("final CR LF") << QByteArray("a\r\nb\r\n") << 2 << QStringLiteral("a\r\nb");
    QTest::newRow("no final terminator") << QByteArray("a\r\nb") << 2 << QStringLiteral("a\r\nb");
    // The first CR LF ends "a" and the second ends an empty line, so joining "a" and "" gives "a"
    // with one CR LF behind it.
    QTest::newRow("empty second line") << QByteArray("a\r\n\r\n") << 2 << QStringLiteral("a\r\n");
    QTest::newRow("LF is an ordinary character")
        << QByteArray("a\nb\nc\n") << 1 << QStringLiteral("a\nb\nc\n");
    // A lone CR cuts as well, but Source joins with CR LF, so the original kind of line end is not
    // kept.
    QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r") << 2 << QStringLiteral("a\r\nb");
    // The second CR is not swallowed with the first, so the lines are "a", "" and "b".
    QTest::newRow("CR CR gives an empty line")
        << QByteArray("a\r\rb") << 3 << QStringLiteral("a\r\n\r\nb");
    // Only one LF belongs to the CR before it; the second becomes the first character of line two,
    // giving "a" and "\nb".
    QTest::newRow("LF after CR LF starts the next line")
        << QByteArray("a\r\n\nb\r\n") << 2 << QStringLiteral("a\r\n\nb");
    // Source is empty here just as for the empty file; only the count of 1 against 0 tells them
    // apart.
    QTest::newRow("one empty line") << QByteArray("\r\n") << 1 << QString();
}

void TestClsElement::readsLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    QFETCH(QString, source);

    clsElement element;
    const QString path = writeBytes(*dir_, QStringLiteral("t.htm"), bytes);
    QVERIFY(element.setFileName(path));
    QCOMPARE(element.FileName(), path);
    QVERIFY(element.Loaded());
    QCOMPARE(element.Lines(), lines);
    QCOMPARE(element.Source(), source);
    QVERIFY(element.ErrMsg().isEmpty());
}

// A failed read returns false, sets ErrMsg and leaves no lines, but does not touch Loaded. The
// first half shows this with Loaded still false, the second with it already true.
void TestClsElement::missingFileKeepsLoadedAndReportsReason() {
    clsElement element;
    QVERIFY(!element.setFileName(QString()));
    QVERIFY(!element.ErrMsg().isEmpty());
    element.setFileName(dir_->filePath(QStringLiteral("missing.htm")));
    QVERIFY(!element.Loaded());
    QCOMPARE(element.Lines(), 0);
    QVERIFY(!element.ErrMsg().isEmpty());
    QVERIFY(!element.Reload());

    // A failure after a success empties the lines but leaves Loaded as it was.
    element.setFileName(writeBytes(*dir_, QStringLiteral("t.htm"), "x\r\n"));
    QVERIFY(element.Loaded());
    QCOMPARE(element.Lines(), 1);
    QVERIFY(!element.setFileName(dir_->path())); // a folder is no file
    // Loaded therefore says that some read has succeeded, not that the last one did or that lines
    // are present; the return value of setFileName tells about the last one.
    QVERIFY(element.Loaded());
    QCOMPARE(element.Lines(), 0);
}

void TestClsElement::deviceIsNotRead() {
    // A template path from a file someone else made may name a device; /dev/zero or a pipe
    // would never end. /dev/null ends at once, so reading it tells whether devices are read.
    const QString device = QStringLiteral("/dev/null");
    // Without a /dev/null, or with a regular file in its place, a refusal would prove nothing
    // about devices, so the test is skipped rather than passed.
    if (!QFileInfo(device).exists() || QFileInfo(device).isFile())
        QSKIP("no character device to try");
    clsElement element;
    // Reading the device would also end with zero lines, so the proof lies in the false result,
    // the unset Loaded and the reason in ErrMsg.
    QVERIFY(!element.setFileName(device));
    QVERIFY(!element.Loaded());
    QCOMPARE(element.Lines(), 0);
    QVERIFY(!element.ErrMsg().isEmpty());
}

// A success does not clear ErrMsg, so text in it may stem from an earlier call. Callers have to go
// by the returned bool and use ErrMsg only for the wording.
void TestClsElement::errorStaysAfterLaterSuccess() {
    clsElement element;
    element.setFileName(dir_->filePath(QStringLiteral("missing.htm")));
    const QString reason = element.ErrMsg();
    QVERIFY(!reason.isEmpty());
    QVERIFY(element.setFileName(writeBytes(*dir_, QStringLiteral("t.htm"), "x")));
    QCOMPARE(element.ErrMsg(), reason);
}

// Setting the name it already has is no shortcut: the file is read again and what Substitute did
// in memory is lost. Reload does the same without a name being passed.
void TestClsElement::assigningFileNameRereads() {
    clsElement element;
    const QString path = writeBytes(*dir_, QStringLiteral("t.htm"), "<!--M--> one\r\n");
    element.setFileName(path);
    element.Substitute(QStringLiteral("<!--M-->"), QStringLiteral("filled"));
    QCOMPARE(element.Source(), QStringLiteral("filled one"));
    element.setFileName(path);
    QCOMPARE(element.Source(), QStringLiteral("<!--M--> one"));

    // Same name, new content and one more line, so a Reload that kept old lines would show.
    writeBytes(*dir_, QStringLiteral("t.htm"), "changed\r\nfile");
    QVERIFY(element.Reload());
    QCOMPARE(element.Source(), QStringLiteral("changed\r\nfile"));
}

// The rows describe one pass from left to right that goes on behind each inserted text and never
// searches what it has just inserted or formed.
void TestClsElement::substitutes_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every occurrence") << "[m] and [m][m]"
                                      << "[m]"
                                      << "v"
                                      << "v and vv";
    // If inserted text were searched again, a replacement holding its own marker would never come
    // to an end.
    QTest::newRow("replacement holds the marker") << "a[m]b[m]"
                                                  << "[m]"
                                                  << "<[m]>"
                                                  << "a<[m]>b<[m]>";
    // Markers match by exact letter case, so the line stays as it was.
    QTest::newRow("other letter case") << "<!--vlro:T-->"
                                       << "<!--VLRO:T-->"
                                       << "x"
                                       << "<!--vlro:T-->";
    // An empty marker would match at every position; it has to change nothing.
    QTest::newRow("empty marker") << "abc"
                                  << ""
                                  << "x"
                                  << "abc";
    // Matches at 0 and 2 use up four letters, and the fifth is left over: "b", "b", "a".
    QTest::newRow("from the left without overlap") << "aaaaa"
                                                   << "aa"
                                                   << "b"
                                                   << "bba";
    // The match is at offset 1. Putting "[" there gives "[[m]", which holds the marker anew, and
    // that one stays.
    QTest::newRow("marker forming across the insertion") << "[[m]m]"
                                                         << "[m]"
                                                         << "["
                                                         << "[[m]";
    // Line breaks in a replacement become part of the line they land in; the line is not split,
    // and Save writes them as they are.
    QTest::newRow("replacement with line breaks") << "x[m]y"
                                                  << "[m]"
                                                  << "1\r\n2\n3"
                                                  << "x1\r\n2\n3y";
    QTest::newRow("empty replacement") << "a[m]b"
                                       << "[m]"
                                       << ""
                                       << "ab";
}

void TestClsElement::substitutes() {
    QFETCH(QString, line);
    QFETCH(QString, marker);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);

    clsElement element;
    const QString path = writeBytes(*dir_, QStringLiteral("t.htm"), line.toUtf8() + "\r\n");
    element.setFileName(path);
    element.Substitute(marker, replacement);
    QCOMPARE(element.Source(), expected);
    // Still one line even when the replacement brought its own breaks, since lines are cut only
    // while reading.
    QCOMPARE(element.Lines(), 1);

    // Not const, because Save takes the path by reference and may write to it, as
    // saveWithEmptyPathUsesFileName shows.
    QString out = dir_->filePath(QStringLiteral("out.htm"));
    QVERIFY(element.Save(out));
    QCOMPARE(FileBytes(out), expected.toUtf8() + "\r\n");
    // The file on disk changes only through Save.
    QCOMPARE(FileBytes(path), line.toUtf8() + "\r\n");
}

// Substitute looks at one line at a time, so a marker with a line end inside it is never seen,
// although the text on both sides would fit.
void TestClsElement::markerSplitOverLinesIsNotFound() {
    clsElement element;
    element.setFileName(writeBytes(*dir_, QStringLiteral("t.htm"), "<!--VLRO:\r\nT-->"));
    element.Substitute(QStringLiteral("<!--VLRO:T-->"), QStringLiteral("x"));
    QCOMPARE(element.Source(), QStringLiteral("<!--VLRO:\r\nT-->"));
}

// Save puts CR LF behind every line, the last included, so a template without a final line end
// comes out two bytes longer, while one without lines gives an empty file.
void TestClsElement::saveWritesCrLfAfterEachLine_data() {
    QTest::addColumn<QByteArray>("template_");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("no lines") << QByteArray() << QByteArray();
    QTest::newRow("one empty line") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("last line unterminated") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    // The lone CR was a line end and is written as CR LF; the LF is text inside the second line
    // and stays alone.
    QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << QByteArray("a\r\nb\nc\r\n");
}

void TestClsElement::saveWritesCrLfAfterEachLine() {
    QFETCH(QByteArray, template_);
    QFETCH(QByteArray, saved);

    clsElement element;
    element.setFileName(writeBytes(*dir_, QStringLiteral("t.htm"), template_));
    // Saving over an existing, longer file truncates it.
    QString out = writeBytes(*dir_, QStringLiteral("out.htm"), QByteArray(100, 'z'));
    QVERIFY(element.Save(out));
    QCOMPARE(FileBytes(out), saved);
}

// An empty argument means the template's own file. Save then stores the path it used in the
// argument, and it overwrites the template, here turning its lone CR into CR LF.
void TestClsElement::saveWithEmptyPathUsesFileName() {
    clsElement element;
    const QString path = writeBytes(*dir_, QStringLiteral("t.htm"), "a[m]\rb");
    element.setFileName(path);
    element.Substitute(QStringLiteral("[m]"), QStringLiteral("1"));
    QString target;
    QVERIFY(element.Save(target));
    QCOMPARE(target, path);
    QCOMPARE(FileBytes(path), QByteArray("a1\r\nb\r\n"));
}

// Save does not create missing folders. When it fails it sets ErrMsg but leaves name, lines and
// Loaded alone, so the caller can try again with another path.
void TestClsElement::saveFailureReportsAndKeepsState() {
    clsElement element;
    const QString path = writeBytes(*dir_, QStringLiteral("t.htm"), "a\r\nb");
    element.setFileName(path);
    QVERIFY(element.ErrMsg().isEmpty());
    QString target = dir_->filePath(QStringLiteral("no/such/folder/out.htm"));
    QVERIFY(!element.Save(target));
    QVERIFY(!element.ErrMsg().isEmpty());
    QCOMPARE(element.FileName(), path);
    QVERIFY(element.Loaded());
    QCOMPARE(element.Source(), QStringLiteral("a\r\nb"));
    QVERIFY(!QFileInfo::exists(target));
}

// The encoding follows from the bytes read: those valid as UTF-8, plain ASCII included, are
// written back as UTF-8, others as Windows-1252. Characters the chosen encoding cannot hold are
// written as decimal references. A template's own bytes have to come back unchanged either way.
void TestClsElement::encodingKeepsBytes_data() {
    QTest::addColumn<QByteArray>("template_");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QByteArray>("saved");

    // "Café" in Windows-1252 with the euro sign (0x80) and an undefined byte (0x81).
    QTest::newRow("Windows-1252 kept") << QByteArray("Caf\xe9 \x80\x81 [m]\r\n") << QString()
                                       << QByteArray("Caf\xe9 \x80\x81 \r\n");
    // A lone 0xE9 is not valid UTF-8, so the file counts as Windows-1252, where the euro sign has
    // the single byte 0x80.
    QTest::newRow("Windows-1252 takes what it holds")
        << QByteArray("\xe9[m]") << QStringLiteral("\u00e9\u20ac")
        << QByteArray("\xe9\xe9\x80\r\n");
    // U+65E5 is 26085 and U+2192 is 8594. The last character is a surrogate pair in the QString,
    // yet it has to give one reference, 128512, not two.
    QTest::newRow("Windows-1252 refers to the rest")
        << QByteArray("\xe9[m]") << QStringLiteral("\u65e5\u2192\U0001F600")
        << QByteArray("\xe9&#26085;&#8594;&#128512;\r\n");
    QTest::newRow("UTF-8 holds everything")
        << QByteArray("caf\xc3\xa9 [m]") << QStringLiteral("\u65e5\u20ac\U0001F600")
        << QByteArray("caf\xc3\xa9 \xe6\x97\xa5\xe2\x82\xac\xf0\x9f\x98\x80\r\n");
    // The mark has to appear once, at the start, and must not be taken for text of the first line.
    QTest::newRow("UTF-8 byte order mark kept")
        << QByteArray("\xef\xbb\xbfx[m]\r\n") << QStringLiteral("y")
        << QByteArray("\xef\xbb\xbfxy\r\n");
    // Half a surrogate pair has no UTF-8 form, so even here it becomes a reference: 0xD800 is
    // 55296.
    QTest::newRow("lone surrogate referred to")
        << QByteArray("x[m]") << QString(QChar(0xD800)) << QByteArray("x&#55296;\r\n");
    // With no byte above 0x7F both encodings would fit; UTF-8 is taken, so the euro sign goes out
    // as three bytes and not as 0x80.
    QTest::newRow("ASCII is UTF-8")
        << QByteArray("x[m]") << QStringLiteral("\u20ac") << QByteArray("x\xe2\x82\xac\r\n");
}

void TestClsElement::encodingKeepsBytes() {
    QFETCH(QByteArray, template_);
    QFETCH(QString, replacement);
    QFETCH(QByteArray, saved);

    clsElement element;
    QVERIFY(element.setFileName(writeBytes(*dir_, QStringLiteral("t.htm"), template_)));
    element.Substitute(QStringLiteral("[m]"), replacement);
    QString out = dir_->filePath(QStringLiteral("out.htm"));
    QVERIFY(element.Save(out));
    QCOMPARE(FileBytes(out), saved);
}

// Makes a main with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestClsElement)
#include "tst_clselement.moc"
