// The files the program reads for itself (trust list, publish and dates memories, personal word
// list, password file, templates) are read only when they are regular files within their limit,
// and a refusal names its real cause. None of them may keep the program waiting on a FIFO or
// reading a device without end.
#include "cli_run.h"
#include "clselement.h"
#include "file_bytes.h"
#include "publish_memory.h"
#include "site_dates_memory.h"
#include "spell_checker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellaro;
using namespace vellaro::test;

namespace {

const QString StateKey = QStringLiteral("/site.vl#2 ftp://127.0.0.1/");

QString stateFileName(const QString& key) {
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(32)) +
           QStringLiteral(".json");
}

// A memory file the old reader would take: a valid object, padded with blanks past the limit.
QByteArray paddedObject(const QJsonObject& object, qint64 size) {
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

// Puts the case's kind of thing at path; false when the system refuses.
bool place(const QString& kind, const QString& path, qint64 limit, const QByteArray& largeBytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("missing"))
        return true;
    if (kind == QLatin1String("FIFO"))
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == QLatin1String("link to /dev/zero"))
        return ::symlink("/dev/zero", name.constData()) == 0;
    if (kind == QLatin1String("directory"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("too large")) {
        if (!largeBytes.isEmpty()) {
            WriteFixture(path, largeBytes);
            return QFileInfo(path).size() > limit;
        }
        // Sparse: costs nothing to make, and nothing to refuse.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(limit + 1);
    }
    return false;
}

} // namespace

class TestOwnFilesBounded : public QObject {
    Q_OBJECT
private slots:
    void refusedWithTheirCause_data();
    void refusedWithTheirCause();
    void unreadableWordListIsNotWrittenOver();
};

void TestOwnFilesBounded::refusedWithTheirCause_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("kind");
    // A part of the reason given; empty: the reader goes on as without the file.
    QTest::addColumn<QString>("reason");

    const QString notRegular = QStringLiteral("Not a regular file");
    const struct {
        const char* reader;
        const char* tooLarge;
        const char* missing;
    } readers[] = {
        {"trust list", "larger than 4 MiB", ""},
        {"word list", "larger than 4 MiB", ""},
        {"password file", "larger than 64 KiB", "does not exist"},
        {"template", "larger than 64 MiB", "No such file or directory"},
        {"publish state", "", ""},
        {"dates memory", "", ""},
    };
    for (const auto& reader : readers) {
        const bool silent = QByteArray(reader.tooLarge).isEmpty();
        const auto row = [&](const char* kind, const QString& reason) {
            QTest::addRow("%s, %s", reader.reader, kind)
                << QString::fromLatin1(reader.reader) << QString::fromLatin1(kind) << reason;
        };
        row("FIFO", silent ? QString() : notRegular);
        row("link to /dev/zero", silent ? QString() : notRegular);
        row("directory", silent ? QString() : notRegular);
        row("too large", QString::fromLatin1(reader.tooLarge));
        row("missing", QString::fromLatin1(reader.missing));
    }
}

void TestOwnFilesBounded::refusedWithTheirCause() {
    QFETCH(QString, reader);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    if (reader == QLatin1String("trust list")) {
        PublishMemory memory(dir.path());
        QVERIFY(place(kind, memory.trustFilePath(), PublishMemory::MaxTrustListBytes, {}));
        PublishMemory::TrustedServer server;
        QString why;
        const bool read = memory.trustedServer(QStringLiteral("ftps://127.0.0.1"), server, &why);
        QCOMPARE(read, reason.isEmpty());
        QVERIFY2(why.contains(reason), qPrintable(why));
        QVERIFY(server.fingerprint.isEmpty());
        // A list that cannot be read is never written over either.
        if (!read) {
            QVERIFY(!memory.trustServer(QStringLiteral("ftps://127.0.0.1"),
                                        {QStringLiteral("SHA256:x"), QString()}, &why));
            QVERIFY2(why.contains(reason), qPrintable(why));
        }
    } else if (reader == QLatin1String("word list")) {
        const QString path = dir.filePath(QStringLiteral("personal-words.txt"));
        QVERIFY(place(kind, path, SpellChecker::MaxPersonalWordListBytes, {}));
        SpellChecker checker;
        QString why;
        QCOMPARE(checker.setPersonalWordListPath(path, &why), reason.isEmpty());
        QVERIFY2(why.contains(reason), qPrintable(why));
        if (!reason.isEmpty())
            QVERIFY2(why.contains(QDir::toNativeSeparators(path)), qPrintable(why));
    } else if (reader == QLatin1String("password file")) {
        const QString path = dir.filePath(QStringLiteral("password"));
        QVERIFY(place(kind, path, 64 << 10, {}));
        if (kind == QLatin1String("too large"))
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        // The password is read before the compilation, which does not exist here.
        CliSetting setting;
        setting.timeoutMs = 20000;
        const CliRun run = RunCli({"publish", dir.filePath(QStringLiteral("none.vl")), "--site",
                                   "1", "--password-file", path},
                                  setting);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QVERIFY2(run.err.contains(path), qPrintable(run.err));
    } else if (reader == QLatin1String("template")) {
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(place(kind, path, MaxTemplateBytes, {}));
        const TemplateFile file = ReadTemplateFile(path);
        QVERIFY(!file.read);
        QVERIFY(file.lines.isEmpty());
        QVERIFY2(file.error.contains(reason), qPrintable(file.error));
    } else if (reader == QLatin1String("publish state")) {
        PublishMemory memory(dir.path());
        QJsonObject files;
        files.insert(QStringLiteral("index.html"), QStringLiteral("digest"));
        QJsonObject stored;
        stored.insert(QStringLiteral("key"), StateKey);
        stored.insert(QStringLiteral("files"), files);
        const QString path =
            dir.filePath(QStringLiteral("publish-state/") + stateFileName(StateKey));
        QVERIFY(place(kind, path, PublishMemory::MaxStateBytes,
                      paddedObject(stored, PublishMemory::MaxStateBytes + 1)));
        // Counts as nothing remembered: everything is sent once more.
        QVERIFY(memory.state(StateKey).files.isEmpty());
    } else if (reader == QLatin1String("dates memory")) {
        const QString key = QStringLiteral("dates");
        const QString path = SiteDatesMemory(dir.path(), key).filePath();
        QJsonObject page;
        page.insert(QStringLiteral("digest"), QStringLiteral("d"));
        page.insert(QStringLiteral("changed"), QStringLiteral("2020-01-01"));
        QJsonObject pages;
        pages.insert(QStringLiteral("index.html"), page);
        QJsonObject stored;
        stored.insert(QStringLiteral("key"), key);
        stored.insert(QStringLiteral("pages"), pages);
        QVERIFY(place(kind, path, SiteDatesMemory::MaxBytes,
                      paddedObject(stored, SiteDatesMemory::MaxBytes + 1)));
        // Counts as nothing remembered: the page changed today.
        SiteDatesMemory memory(dir.path(), key);
        const QDate today(2024, 5, 1);
        QCOMPARE(memory.pageChanged(QStringLiteral("index.html"), QStringLiteral("d"), today),
                 today);
    } else {
        QFAIL("unknown reader");
    }
}

// Adding a word writes the whole list: one that could not be read would lose its words.
void TestOwnFilesBounded::unreadableWordListIsNotWrittenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("personal-words.txt"));
    QVERIFY(place(QStringLiteral("too large"), path, SpellChecker::MaxPersonalWordListBytes, {}));
    SpellChecker checker;
    QVERIFY(!checker.setPersonalWordListPath(path));
    QString why;
    QVERIFY(!checker.addWord(QStringLiteral("Vellaro"), &why));
    QVERIFY2(why.contains(QStringLiteral("larger than 4 MiB")), qPrintable(why));
    QCOMPARE(QFileInfo(path).size(), SpellChecker::MaxPersonalWordListBytes + 1);
    // The word counts for this run all the same.
    QVERIFY(checker.isCorrect(QStringLiteral("Vellaro")));
}

QTEST_GUILESS_MAIN(TestOwnFilesBounded)
#include "tst_own_files_bounded.moc"
