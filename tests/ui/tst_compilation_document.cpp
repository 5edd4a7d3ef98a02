// The open compilation without a window: taking a table over, recording, undoing and redoing
// changes, the saved state, the pending edit stored before anything reads, and guarded writes.
#include "compilation_document.h"
#include "file_bytes.h"
#include "structure_table.h"
#include "table_builder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace vellaro;
using namespace vellaro::test;

namespace {

constexpr qint32 RootId = 1, SiteId = 2, PageId = 3, TitleId = 4, TypeId = 5, ItemId = 6;

// Six records, from the root down to one item whose single value, "Apples", belongs to the
// attribute Title. The tests below rely on that count and that value.
StructureTable smallCompilation() {
    StructureTable table;
    addWithId(table, RootId, StructKind::Compilation, 0, "Bakery");
    addWithId(table, SiteId, StructKind::Site, RootId, "Site");
    addWithId(table, PageId, StructKind::Page, SiteId, "Home");
    addWithId(table, TitleId, StructKind::Attribute, PageId, "Title");
    addItemType(table, TypeId, PageId, {TitleId}, "Entry");
    addItem(table, ItemId, PageId, TypeId, {"Apples"});
    return table;
}

QString title(const CompilationDocument& document) {
    QString value;
    document.table().GetItemValue(ItemId, TitleId, value);
    return value;
}

// A view marked by its grid row alone, so that a test can see which of several captured views
// comes back.
ViewState viewAt(int row) {
    ViewState state;
    state.gridRow = row;
    return state;
}

} // namespace

// Each test owns a StructureTable and hands it to the document, which works on that very table: a
// change made through shown is seen by title(document), and adopt replaces what shown holds.
class TestCompilationDocument : public QObject {
    Q_OBJECT

private slots:
    void adoptTakesTheTableOver_data() {
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("unsaved");
        // Opened work starts out as saved; restored work counts as unsaved from the start, before
        // anything is changed.
        QTest::newRow("opened") << int(CompilationDocument::Origin::Opened) << false;
        QTest::newRow("restored") << int(CompilationDocument::Origin::Restored) << true;
    }
    void adoptTakesTheTableOver() {
        QFETCH(int, origin);
        QFETCH(bool, unsaved);
        StructureTable shown;
        CompilationDocument document(shown);
        // Leaves one record and one undo step behind, so that adopt has a table to replace and a
        // step to drop.
        document.record([&] {
            shown.AddRecord(0);
            return QStringLiteral("Old step");
        });
        // Each entry notes the record count at the moment of its signal. With one old record and
        // six new ones, 1 followed by 6 proves that the first signal comes before the exchange and
        // the second after it.
        QStringList order;
        connect(&document, &CompilationDocument::aboutToReplace, this,
                [&] { order << "aboutToReplace:" + QString::number(shown.StructureCount()); });
        connect(&document, &CompilationDocument::replaced, this,
                [&] { order << "replaced:" + QString::number(shown.StructureCount()); });

        document.adopt(smallCompilation(), static_cast<CompilationDocument::Origin>(origin),
                       "/somewhere/bakery.vl");
        // Told before, while the old table is still there, and after.
        QCOMPARE(order, QStringList({"aboutToReplace:1", "replaced:6"}));
        QCOMPARE(document.rootId, RootId);
        QCOMPARE(document.compilationPath, QStringLiteral("/somewhere/bakery.vl"));
        QCOMPARE(document.file(), QStringLiteral("/somewhere/bakery.vl"));
        QCOMPARE(title(document), QStringLiteral("Apples"));
        QVERIFY(!document.undoStack()->canUndo());
        QCOMPARE(document.hasUnsavedChanges(), unsaved);
    }

    void newCompilationHasOnlyItsRoot() {
        StructureTable shown = smallCompilation();
        CompilationDocument document(shown);
        document.compilationPath = "/old.vl";
        document.createNew();
        QCOMPARE(shown.StructureCount(), 1);
        QCOMPARE(shown.find(document.rootId)->Name, QStringLiteral("New Compilation"));
        QCOMPARE(shown.find(document.rootId)->Kind, qint32(StructKind::Compilation));
        QVERIFY(document.compilationPath.isEmpty());
        // Save asks for a name, but there is nothing to lose.
        QVERIFY(document.modified);
        QVERIFY(!document.hasUnsavedChanges());
    }

    void recordUndoAndRedo() {
        StructureTable shown;
        CompilationDocument document(shown);
        document.adopt(smallCompilation(), CompilationDocument::Origin::Opened, "/b.vl");
        int view = 1;
        // record captures the view before and after the change. view is 1 when the step begins and
        // becomes 2 inside it, so undo has to bring back row 1 and redo row 2.
        document.setViewCapture([&] { return viewAt(view); });
        QSignalSpy changed(&document, &CompilationDocument::changed);
        QSignalSpy restored(&document, &CompilationDocument::viewRestoreRequested);
        QSignalSpy clean(&document, &CompilationDocument::cleanChanged);

        QVERIFY(document.record([&] {
            shown.SetItemValue(ItemId, TitleId, "Pears");
            view = 2;
            return QStringLiteral("Edit value");
        }));
        QCOMPARE(changed.count(), 1);
        QVERIFY(document.hasUnsavedChanges());
        QCOMPARE(clean.count(), 1);
        QCOMPARE(document.undoStack()->undoText(), QStringLiteral("Edit value"));

        // Cleared by hand to show that undo sets modified again, even though it returns the table
        // to the saved state and hasUnsavedChanges turns false. The two flags can't stand in for
        // each other.
        document.modified = false;
        document.undo();
        QCOMPARE(title(document), QStringLiteral("Apples"));
        QVERIFY(document.modified);
        QVERIFY(!document.hasUnsavedChanges());
        QCOMPARE(restored.count(), 1);
        QCOMPARE(restored.last().at(0).value<ViewState>().gridRow, 1);

        document.redo();
        QCOMPARE(title(document), QStringLiteral("Pears"));
        QCOMPARE(restored.last().at(0).value<ViewState>().gridRow, 2);
        QCOMPARE(changed.count(), 3);

        // A step that changes nothing is not kept.
        QVERIFY(!document.record([] { return QStringLiteral("Nothing"); }));
        QCOMPARE(document.undoStack()->count(), 1);
    }

    void pendingEditIsStoredBeforeAChange() {
        StructureTable shown;
        CompilationDocument document(shown);
        document.adopt(smallCompilation(), CompilationDocument::Origin::Opened);
        // The value box: a typed text waits until something reads the table.
        QString typed = "Cherries";
        int announced = 0;
        // recordAt runs inside the signal that record sends, before record makes its own change.
        // typed is cleared once it is stored, so a later announcement doesn't store it again.
        connect(&document, &CompilationDocument::aboutToRead, this, [&] {
            ++announced;
            if (typed.isEmpty())
                return;
            document.recordAt(ViewState{}, [&] {
                shown.SetItemValue(ItemId, TitleId, typed);
                return QStringLiteral("Edit value");
            });
            typed.clear();
        });
        document.record([&] {
            shown.findForEdit(PageId)->Name = "Start";
            return QStringLiteral("Rename");
        });
        // Storing the typed text must not announce a read again: typed is still set at that point,
        // so a second signal would enter the handler before the first call has finished.
        QCOMPARE(announced, 1);
        QCOMPARE(document.undoStack()->count(), 2);
        // The typed value is a step of its own, before the change that made it be stored.
        document.undo();
        // The first undo takes back the rename alone and leaves "Cherries", which shows that the
        // edit lies below it on the stack.
        QCOMPARE(shown.find(PageId)->Name, QStringLiteral("Home"));
        QCOMPARE(title(document), QStringLiteral("Cherries"));
        document.undo();
        QCOMPARE(title(document), QStringLiteral("Apples"));
    }

    void writeAsksBeforeReplacingAChangedFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("bakery.vl");
        WriteFixture(path, "as opened");
        StructureTable shown;
        CompilationDocument document(shown);
        // The stamp records the file as opened; writeGuarded needs it to tell whether another
        // program has written the file since.
        document.adopt(smallCompilation(), CompilationDocument::Origin::Opened, path,
                       FileStamp::of(path));
        QSignalSpy saved(&document, &CompilationDocument::saved);
        int asked = 0;
        bool answer = false;
        // Agrees to nothing but the question this test is about. Another reason gets a refusal
        // that isn't counted, so a wrong question makes the write fail.
        const auto confirm = [&](const QString&, CompilationDocument::Overwrite reason) {
            if (reason != CompilationDocument::Overwrite::ChangedOnDisk)
                return false;
            ++asked;
            return answer;
        };
        const auto write = [&] {
            WriteFixture(path, "ours");
            return true;
        };

        // Unchanged on disk: written without a question.
        QVERIFY(document.writeGuarded(path, confirm, write));
        QCOMPARE(asked, 0);
        QCOMPARE(saved.count(), 1);

        // Another program wrote it since.
        QTest::qWait(20);
        // Leaves 14 bytes where "ours" had 4, so the file differs in length even if the wait of 20
        // ms doesn't show in its time.
        WriteFixture(path, "theirs, longer");
        QVERIFY(!document.writeGuarded(path, confirm, write));
        QCOMPARE(asked, 1);
        QCOMPARE(FileBytes(path), QByteArray("theirs, longer"));
        // The refusal left the other program's bytes in place and didn't settle the matter: the
        // next call asks again, which brings asked to 2.
        answer = true;
        QVERIFY(document.writeGuarded(path, confirm, write));
        QCOMPARE(asked, 2);
        QCOMPARE(FileBytes(path), QByteArray("ours"));
        // Ours now: the next save asks nothing.
        QVERIFY(document.writeGuarded(path, confirm, write));
        QCOMPARE(asked, 2);
    }

    void restoredWorkAsksBeforeReplacingItsOriginal() {
        QTemporaryDir folder;
        const QString path = folder.filePath("bakery.vl");
        WriteFixture(path, "original");
        StructureTable shown;
        CompilationDocument document(shown);
        // The stamp matches the file on disk, so it is the Restored origin, not a change to the
        // file, that makes the first write ask.
        document.adopt(smallCompilation(), CompilationDocument::Origin::Restored, path,
                       FileStamp::of(path));
        QList<CompilationDocument::Overwrite> asked;
        bool answer = false;
        const auto confirm = [&](const QString&, CompilationDocument::Overwrite reason) {
            asked << reason;
            return answer;
        };
        const auto write = [&] {
            WriteFixture(path, "restored");
            return true;
        };
        // Refused here and accepted below, so the list must end up holding RestoredOriginal twice:
        // a refusal doesn't use the question up.
        QVERIFY(!document.writeGuarded(path, confirm, write));
        QCOMPARE(FileBytes(path), QByteArray("original"));
        answer = true;
        QVERIFY(document.writeGuarded(path, confirm, write));
        QCOMPARE(FileBytes(path), QByteArray("restored"));
        // Asked once per answer, about replacing the original; the saved file is ours after.
        QCOMPARE(asked, QList<CompilationDocument::Overwrite>(
                            2, CompilationDocument::Overwrite::RestoredOriginal));
        QVERIFY(document.writeGuarded(path, confirm, write));
        QCOMPARE(asked.size(), 2);
    }
};

// Runs on a QCoreApplication, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestCompilationDocument)
#include "tst_compilation_document.moc"
