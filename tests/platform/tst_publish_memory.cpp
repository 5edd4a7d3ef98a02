// What publishing remembers per location, and how folder listings from servers are read.
#include "file_bytes.h"
#include "publish_memory.h"
#include "server_listing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

using Listed = QHash<QString, ListedFile>;
// The type needs registering to serve as a test data column. The alias is needed because the comma
// in QHash<QString, ListedFile> would split the macro's argument in two.
Q_DECLARE_METATYPE(Listed)

class TestPublishMemory : public QObject {
    Q_OBJECT

private slots:
    void stateKeepsFilesFoldersAndParts();
    void olderFileIsReadAndFieldsOfANewerOneAreKept();
    void mlsdListing_data();
    void mlsdListing();
    void longListing_data();
    void longListing();
    void listedTimes_data();
    void listedTimes();
};

// Writes a state and reads it back under the same key. One file has all its details and the other
// has neither size nor time, so both the full and the sparse form must survive.
void TestPublishMemory::stateKeepsFilesFoldersAndParts() {
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    PublishMemory::State state;
    state.files.insert(QStringLiteral("a/b.html"),
                       {QStringLiteral("d1"), 120, QStringLiteral("20261217180000"), {}});
    // A size of -1 means that none is known; 0 would be a real size, that of an empty file.
    state.files.insert(QStringLiteral("c.txt"), {QStringLiteral("d2"), -1, QString(), {}});
    state.partFiles = {QStringLiteral("c.txt")};
    state.folders = {QStringLiteral("a")};
    QVERIFY(memory.setState(QStringLiteral("key"), state, nullptr));

    const PublishMemory::State read = memory.state(QStringLiteral("key"));
    // This compares the order as well as the names, so the keys must come back sorted.
    QCOMPARE(read.files.keys(), QStringList({"a/b.html", "c.txt"}));
    QCOMPARE(read.files.value(QStringLiteral("a/b.html")).digest, QStringLiteral("d1"));
    QCOMPARE(read.files.value(QStringLiteral("a/b.html")).size, 120);
    QCOMPARE(read.files.value(QStringLiteral("a/b.html")).serverTime,
             QStringLiteral("20261217180000"));
    QCOMPARE(read.files.value(QStringLiteral("c.txt")).size, -1);
    QVERIFY(read.files.value(QStringLiteral("c.txt")).serverTime.isEmpty());
    QCOMPARE(read.partFiles, QStringList{"c.txt"});
    QCOMPARE(read.folders, QStringList{"a"});
    // Another key, whatever its file holds, has nothing.
    QVERIFY(memory.state(QStringLiteral("other")).files.isEmpty());
}

// Puts hand-written JSON in place of the stored file, first in an older form and then in a newer
// one. The same PublishMemory object has to pick up each replacement, so state() must not answer
// from what it wrote before.
void TestPublishMemory::olderFileIsReadAndFieldsOfANewerOneAreKept() {
    QTemporaryDir dir;
    PublishMemory memory(dir.path());
    // Written once to learn the file's name, then replaced by what other versions write.
    QVERIFY(memory.setState(QStringLiteral("key"), {}, nullptr));
    // The temporary folder is new and one key has been written, so the first entry is the file for
    // "key".
    const QString file =
        dir.filePath(QStringLiteral("publish-state/") +
                     QDir(dir.filePath("publish-state")).entryList(QDir::Files)[0]);
    // In the older form a file's name leads straight to its digest, with no object around it. The
    // size then reads as -1 and the time as empty.
    WriteFixture(file, R"({"key": "key", "files": {"old.html": "abc"}})");
    PublishMemory::State old = memory.state(QStringLiteral("key"));
    QCOMPARE(old.files.value(QStringLiteral("old.html")).digest, QStringLiteral("abc"));
    QCOMPARE(old.files.value(QStringLiteral("old.html")).size, -1);
    QVERIFY(old.files.value(QStringLiteral("old.html")).serverTime.isEmpty());

    // The entry is an object here, and "changed" is a field that the checks below look for only in
    // the JSON, not in the state.
    WriteFixture(file, R"({"version": 3, "key": "key",
                           "files": {"new.html": {"digest": "d", "size": 7,
                                                  "changed": "2026-01-02T03:04:05Z"}}})");
    PublishMemory::State newer = memory.state(QStringLiteral("key"));
    QCOMPARE(newer.files.value(QStringLiteral("new.html")).size, 7);
    // Only the digest changes, from "d" to "e". Writing back must replace that value and still
    // carry "changed" along.
    newer.files[QStringLiteral("new.html")].digest = QStringLiteral("e");
    QVERIFY(memory.setState(QStringLiteral("key"), newer, nullptr));
    const QJsonObject written = QJsonDocument::fromJson(FileBytes(file)).object();
    // The version written is the program's own constant, whatever number the file had before.
    QCOMPARE(written.value("version").toInt(), PublishMemory::StateVersion);
    const QJsonObject entry = written.value("files").toObject().value("new.html").toObject();
    QCOMPARE(entry.value("digest").toString(), QStringLiteral("e"));
    QCOMPARE(entry.value("changed").toString(), QStringLiteral("2026-01-02T03:04:05Z"));
}

// Each row pairs a raw listing with the files expected from it. Folders, links and unusable lines
// are expected to be left out without spoiling the lines around them.
void TestPublishMemory::mlsdListing_data() {
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<Listed>("files");
    QTest::newRow("pyftpdlib")
        << QByteArray("type=dir;modify=20261217180000;perm=flcdmpe; css\r\n"
                      "type=file;size=3020;modify=20261217180000;perm=radfwMT; file00001.txt\r\n"
                      "type=file;size=0;modify=20261217180512;perm=radfwMT; empty.txt\r\n")
        << Listed{{"file00001.txt", {3020, "20261217180000"}},
                  {"empty.txt", {0, "20261217180512"}}};
    // The name starts after the first blank, so later blanks and semicolons belong to it: "my
    // page; v2.html". Fact names and the type match in any case, and the fraction of a second
    // stays in the time.
    QTest::newRow("name with blanks and semicolons, facts in capitals")
        << QByteArray("Type=File;Size=12;Modify=20260101000000.250; my page; v2.html\r\n")
        << Listed{{"my page; v2.html", {12, "20260101000000.250"}}};
    // A file without a size is left out as well, although its type is right.
    QTest::newRow("current and parent folders, a link, no size")
        << QByteArray("type=cdir;perm=el; .\r\ntype=pdir;perm=el; ..\r\n"
                      "type=OS.unix=symlink;size=4; link\r\ntype=file;modify=1; nosize\r\n")
        << Listed{};
    // A missing or malformed time does not drop the file: "b" keeps its size of 6 and gets an
    // empty time.
    QTest::newRow("no time, or a time that is none")
        << QByteArray("type=file;size=5; a\r\ntype=file;size=6;modify=yesterday; b\r\n")
        << Listed{{"a", {5, ""}}, {"b", {6, ""}}};
    // A size that is not a number counts like a missing one. The last line is a lone blank without
    // a line ending.
    QTest::newRow("damaged lines")
        << QByteArray("garbage\r\n;\r\ntype=file;size=x; bad\r\n ") << Listed{};
}

void TestPublishMemory::mlsdListing() {
    QFETCH(QByteArray, listing);
    QFETCH(Listed, files);
    // The whole tables are compared, so a file too many fails just as one missing does.
    QCOMPARE(ParseMlsdListing(listing), files);
}

void TestPublishMemory::longListing_data() {
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<Listed>("files");
    // The time is put together again from its columns, without padding: "Jan 02  2025" becomes
    // "Jan 2 2025". The blank inside "old file.bin" stays, since the name is the rest of the line.
    QTest::newRow("vsftpd")
        << QByteArray("drwxr-xr-x    2 1001     1001         4096 Dec 17 18:00 css\r\n"
                      "-rw-r--r--    1 1001     1001         3020 Dec 17 18:00 file00001.txt\r\n"
                      "-rw-r--r--    1 1001     1001        81920 Jan 02  2025 old file.bin\r\n")
        << Listed{{"file00001.txt", {3020, "Dec 17 18:00"}},
                  {"old file.bin", {81920, "Jan 2 2025"}}};
    // Lines may end in a bare line feed. The link is left out entirely, rather than listed as
    // "link -> site.css".
    QTest::newRow("OpenSSH")
        << QByteArray("-rw-r--r--    1 root     root           19 Dec  7 08:05 site.css\n"
                      "lrwxrwxrwx    1 root     root            8 Dec 17 18:00 link -> site.css\n")
        << Listed{{"site.css", {19, "Dec 7 08:05"}}};
    QTest::newRow("damaged lines") << QByteArray("total 12\n-rw-r--r-- x y\n\n") << Listed{};
}

void TestPublishMemory::longListing() {
    QFETCH(QByteArray, listing);
    QFETCH(Listed, files);
    QCOMPARE(ParseLongListing(listing), files);
}

// SameListedTime() says false only when both times are readable, comparable and different. In
// every doubtful row the expected answer is true.
void TestPublishMemory::listedTimes_data() {
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("later");
    QTest::addColumn<bool>("same");
    QTest::newRow("MLSD, same second") << "20261217180000"
                                       << "20261217180000" << true;
    QTest::newRow("MLSD, a second later") << "20261217180000"
                                          << "20261217180001" << false;
    QTest::newRow("long listing, same minute") << "Dec 17 18:00"
                                               << "Dec 17 18:00" << true;
    QTest::newRow("long listing, another minute") << "Dec 17 18:00"
                                                  << "Dec 17 15:00" << false;
    QTest::newRow("long listing, another day") << "Dec 17 18:00"
                                               << "Dec 16 18:00" << false;
    // Long listings show a year instead of the time of day once a file is some months old. Only
    // month and day can then be compared: "Dec 17" equals "Dec 17", and the year is not held
    // against it.
    QTest::newRow("long listing, the year shown half a year on") << "Dec 17 18:00"
                                                                 << "Dec 17 2026" << true;
    QTest::newRow("long listing, another day half a year on") << "Dec 17 18:00"
                                                              << "Nov 3 2026" << false;
    // An empty time on either side gives nothing to compare, so it does not count as a change.
    QTest::newRow("not remembered") << ""
                                    << "Dec 17 18:00" << true;
    QTest::newRow("not listed") << "20261217180000"
                                << "" << true;
    // Here the day happens to agree, but the two forms are not compared at all.
    QTest::newRow("forms that do not compare") << "20261217180000"
                                               << "Dec 17 18:00" << true;
}

void TestPublishMemory::listedTimes() {
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    QFETCH(bool, same);
    QCOMPARE(SameListedTime(earlier, later), same);
}

// Nothing here needs a window, so the tests run with a core application and no display.
QTEST_GUILESS_MAIN(TestPublishMemory)
#include "tst_publish_memory.moc"
