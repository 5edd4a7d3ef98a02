// Save and the file on disk: a compilation that another program (or another Vellaro) changed
// since it was opened or saved is not written over without the user's say, and whatever is
// answered, the file holds one whole compilation, never a mix.
#include "compilation_file.h"
#include "document_lock.h"
#include "main_window_fixture.h"
#include "vl_file_bytes.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

using Answer = Prompts::Answer;
using Kind = ScriptedPrompts::Kind;

namespace {

constexpr qint32 SiteId = 2;

QByteArray fileWithSite(const QByteArray& siteName) {
    QByteArray bytes = v12Header("VLRO,1,0,0,0,0");
    bytes += v12Record(0, 1, 0, 0, "Book", 0, 0);
    bytes += v12Record(1, SiteId, 1, 0, siteName, 0, 1);
    return bytes;
}

QString siteNameIn(const QString& path) {
    StructureTable table;
    QString message;
    if (!LoadCompilation(table, path, FormatV12, nullptr, &message))
        return QStringLiteral("unreadable: ") + message;
    const StructRecord* site = table.find(SiteId);
    return site ? site->Name : QString();
}

// A window over its own table, as a second instance of the program has.
struct Instance {
    StructureTable table;
    ScriptedPrompts prompts;
    std::unique_ptr<frmMain> window;

    explicit Instance(const QString& path) {
        window = std::make_unique<frmMain>(MainServices{table, prompts}, path);
    }
    void rename(const QString& name) {
        table.findForEdit(SiteId)->Name = name;
        window->Modified = true;
    }
    QList<ScriptedPrompts::Asked> messages() const { return prompts.askedOfKind(Kind::Message); }
};

} // namespace

class TestDiskChanges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void unchangedFileIsWrittenWithoutQuestion();
    void changedFileAsksFirst_data();
    void changedFileAsksFirst();
    void fileGoneIsWrittenWithoutQuestion();
    void secondInstanceSavingAsks();
    void savedFileIsTheNewBaseline();
    void reloadShowsTheFileAsTheOtherProgramLeftIt();

private:
    QString path_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestDiskChanges::initTestCase() {
    IsolateSettings();
}

void TestDiskChanges::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(QStringLiteral("book.vl"));
    QVERIFY(writeBytes(path_, fileWithSite("Opened")));
}

void TestDiskChanges::unchangedFileIsWrittenWithoutQuestion() {
    Instance one(path_);
    one.rename(QStringLiteral("Mine"));
    one.window->SaveCompilationFile();
    QVERIFY(one.messages().isEmpty());
    QCOMPARE(siteNameIn(path_), QStringLiteral("Mine"));
    QVERIFY(!one.window->Modified);
}

void TestDiskChanges::changedFileAsksFirst_data() {
    QTest::addColumn<bool>("sameSize");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<bool>("stillModified");
    // "Theirs!" is as long as "Opened" + 1; "Thairs" as long as "Opened": the time tells.
    QTest::newRow("other size, write over") << false << Answer::Yes << "Mine" << false;
    QTest::newRow("other size, keep theirs") << false << Answer::No << "Theirs!" << true;
    QTest::newRow("same size, other time, write over") << true << Answer::Yes << "Mine" << false;
    QTest::newRow("same size, other time, keep theirs") << true << Answer::No << "Thairs" << true;
}

void TestDiskChanges::changedFileAsksFirst() {
    QFETCH(bool, sameSize);
    QFETCH(Answer, answer);
    QFETCH(QString, expectedName);
    QFETCH(bool, stillModified);
    Instance one(path_);
    one.rename(QStringLiteral("Mine"));

    // Another program writes the file; the record keeps the size when the name's length is
    // kept, so only the time can tell then.
    const QDateTime before = QFileInfo(path_).lastModified();
    QVERIFY(writeBytes(path_, fileWithSite(sameSize ? "Thairs" : "Theirs!")));
    if (sameSize) {
        QFile file(path_);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(before.addSecs(-3600), QFileDevice::FileModificationTime));
    }

    one.prompts.queueMessage(answer);
    one.window->SaveCompilationFile();
    const auto messages = one.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, QStringLiteral("Vellaro"));
    QCOMPARE(messages.first().text,
             QStringLiteral("The file ") + path_ +
                 QStringLiteral(" was changed by another program since it was opened or saved. "
                                "Do you want to write over it?"));
    QCOMPARE(messages.first().choices,
             QStringList({"Write over it", "Reload it (my changes are lost)", "Cancel"}));
    QCOMPARE(siteNameIn(path_), expectedName);
    QCOMPARE(one.window->Modified, stillModified);
    QCOMPARE(one.window->statusPanelText(1),
             stillModified ? QStringLiteral("Modified") : QString());

    // Declined, the question comes again at the next Save; accepted, the file is ours again
    // and the next Save asks nothing.
    one.rename(QStringLiteral("Later"));
    one.prompts.queueMessage(Answer::Yes);
    one.window->SaveCompilationFile();
    QCOMPARE(one.messages().size(), answer == Answer::No ? 2 : 1);
    QCOMPARE(siteNameIn(path_), QStringLiteral("Later"));
}

void TestDiskChanges::fileGoneIsWrittenWithoutQuestion() {
    Instance one(path_);
    one.rename(QStringLiteral("Mine"));
    QVERIFY(QFile::remove(path_));
    one.window->SaveCompilationFile();
    QVERIFY(one.messages().isEmpty());
    QCOMPARE(siteNameIn(path_), QStringLiteral("Mine"));
}

void TestDiskChanges::secondInstanceSavingAsks() {
    Instance first(path_);
    // Two windows that both write the file: the first one's lock gone, as a Vellaro that keeps
    // none would leave it. Then the check of the file on disk keeps them apart.
    QVERIFY(QFile::remove(DocumentLockPath(path_)));
    Instance second(path_);
    QVERIFY(second.prompts.asked.isEmpty());
    first.rename(QStringLiteral("First"));
    second.rename(QStringLiteral("Second"));

    first.window->SaveCompilationFile();
    QVERIFY(first.messages().isEmpty());
    const QByteArray firstBytes = readBytes(path_);

    // The later save asks; declined, the first instance's file stays whole.
    second.prompts.queueMessage(Answer::No);
    second.window->SaveCompilationFile();
    QCOMPARE(second.messages().size(), 1);
    QCOMPARE(readBytes(path_), firstBytes);
    QCOMPARE(siteNameIn(path_), QStringLiteral("First"));

    // Accepted, the file is wholly the second instance's.
    second.prompts.queueMessage(Answer::Yes);
    second.window->SaveCompilationFile();
    QCOMPARE(siteNameIn(path_), QStringLiteral("Second"));

    // Now the first instance is the one whose picture of the file is old.
    first.rename(QStringLiteral("First again"));
    first.prompts.queueMessage(Answer::No);
    first.window->SaveCompilationFile();
    QCOMPARE(first.messages().size(), 1);
    QCOMPARE(siteNameIn(path_), QStringLiteral("Second"));
}

void TestDiskChanges::savedFileIsTheNewBaseline() {
    Instance one(path_);
    one.rename(QStringLiteral("Mine"));
    one.window->SaveCompilationFile();
    // Our own write changed size, time and identity of the file; none of that is a change by
    // another program.
    one.rename(QStringLiteral("Mine again"));
    one.window->SaveCompilationFile();
    QVERIFY(one.messages().isEmpty());
    QCOMPARE(siteNameIn(path_), QStringLiteral("Mine again"));
}

void TestDiskChanges::reloadShowsTheFileAsTheOtherProgramLeftIt() {
    Instance one(path_);
    one.rename(QStringLiteral("Mine"));
    QVERIFY(writeBytes(path_, fileWithSite("Theirs!")));
    const QByteArray theirs = readBytes(path_);

    one.prompts.queueChoice(1);
    one.window->SaveCompilationFile();
    QCOMPARE(one.messages().size(), 1);
    // Nothing was written; the window now holds what the other program wrote, and nothing of
    // it counts as unsaved.
    QCOMPARE(readBytes(path_), theirs);
    QCOMPARE(one.table.find(SiteId)->Name, QStringLiteral("Theirs!"));
    QCOMPARE(one.window->CompilationPath, path_);
    QVERIFY(!one.window->HasUnsavedChanges());
    QVERIFY(!one.window->Modified);
    QVERIFY2(one.window->statusPanelText(2).contains(QStringLiteral("read again")),
             qPrintable(one.window->statusPanelText(2)));

    // The file read again is the new baseline: the next save asks nothing.
    one.rename(QStringLiteral("Mine after all"));
    one.window->SaveCompilationFile();
    QCOMPARE(one.messages().size(), 1);
    QCOMPARE(siteNameIn(path_), QStringLiteral("Mine after all"));
}

QTEST_MAIN(TestDiskChanges)
#include "tst_disk_changes.moc"
