#include "compilation_document.h"

#include "document_lock.h"
#include "structure_table.h"
#include "table_change.h"
#include "table_change_command.h"

#include <QFileInfo>
#include <QLockFile>
#include <QUndoStack>
#include <utility>

namespace vellaro {

namespace {

// Another instance saving the same file waits this long for our write to end.
constexpr int WriteLockWaitMs = 5000;

bool samePath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

// One step of the history: the change the model recorded, and how the window stood before and
// after it. It tells the document, never a window, what to show.
class DocumentStep : public TableChangeCommand {
public:
    DocumentStep(CompilationDocument& document, TableChange change, const QString& text,
                 const ViewState& before, const ViewState& after)
        : TableChangeCommand(document.table(), std::move(change), text, before, after,
                             [&document](const ViewState& state) { document.stepApplied(state); }) {
    }
};

CompilationDocument::CompilationDocument(StructureTable& table, SecretStore* secrets,
                                         QObject* parent)
    : QObject(parent), table_(table), secrets_(secrets), undoStack_(new QUndoStack(this)) {
    connect(undoStack_, &QUndoStack::indexChanged, this, [this] {
        ++changeCount_;
        emit changed();
    });
    connect(undoStack_, &QUndoStack::cleanChanged, this, &CompilationDocument::cleanChanged);
    for (const auto changed : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(undoStack_, changed, this, &CompilationDocument::historyChanged);
    for (const auto changed : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(undoStack_, changed, this, &CompilationDocument::historyChanged);
}

CompilationDocument::~CompilationDocument() {
    // The steps hold references to this document; they go before anything else of it.
    undoStack_->disconnect(this);
    delete undoStack_;
}

void CompilationDocument::adopt(StructureTable&& table, Origin origin, const QString& file,
                                const FileStamp& stamp) {
    emit aboutToReplace();
    table_ = std::move(table);
    table_.compilationFolder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
    const int root = table_.FindRoot();
    rootId = root > 0 ? table_.record(root).Id : 0;
    compilationPath = file;
    passwordsInFile.clear();
    file_ = file;
    diskStamp_ = stamp;
    referencesAccepted = false;
    restoredOverOriginal_ = origin == Origin::Restored && !file.isEmpty();
    undoStack_->clear();
    if (origin == Origin::Restored)
        markUnsaved();
    else
        undoStack_->setClean();
    emit replaced(origin);
}

void CompilationDocument::createNew() {
    StructureTable fresh;
    const qint32 id = fresh.AddRecord(0);
    if (StructRecord* root = fresh.findForEdit(id)) {
        root->Kind = StructKind::Compilation;
        root->Name = QStringLiteral("New Compilation");
    }
    // A new compilation counts as modified for Save, which then asks for a name.
    modified = true;
    adopt(std::move(fresh), Origin::Created);
}

void CompilationDocument::rememberSaved(const QString& path) {
    file_ = path;
    if (!path.isEmpty())
        table_.compilationFolder = QFileInfo(path).absolutePath();
    diskStamp_ = path.isEmpty() ? FileStamp{} : FileStamp::of(path);
    restoredOverOriginal_ = false;
    emit saved(path);
}

StructureTable& CompilationDocument::read() {
    emitAboutToRead();
    return table_;
}

bool CompilationDocument::record(const std::function<QString()>& change) {
    emitAboutToRead();
    return recordAt(capturedView(), change);
}

bool CompilationDocument::recordAt(const ViewState& before, const std::function<QString()>& change,
                                   const std::optional<ViewState>& after) {
    TableRecording recording(table_);
    const QString text = change();
    TableChange made = recording.finish();
    if (made.isEmpty())
        return false;
    modified = true;
    undoStack_->push(
        new DocumentStep(*this, std::move(made), text, before, after ? *after : capturedView()));
    return true;
}

void CompilationDocument::undo() {
    // A value being typed is the latest change: stored first, it is what Undo takes back.
    emitAboutToRead();
    undoStack_->undo();
}

void CompilationDocument::redo() {
    emitAboutToRead();
    undoStack_->redo();
}

void CompilationDocument::stepApplied(const ViewState& state) {
    // Undo and redo are changes like any other.
    modified = true;
    emit viewRestoreRequested(state);
}

void CompilationDocument::markChanged() {
    modified = true;
    ++changeCount_;
    emit changed();
}

bool CompilationDocument::hasUnsavedChanges() const {
    return !undoStack_->isClean();
}

void CompilationDocument::markClean() {
    undoStack_->setClean();
}

void CompilationDocument::markUnsaved() {
    undoStack_->clear();
    // No state of the stack is the saved one now.
    undoStack_->resetClean();
    markChanged();
}

SecretStore& CompilationDocument::passwordStore() {
    return secrets_ ? *secrets_ : runOnlySecrets_;
}

bool CompilationDocument::writeGuarded(const QString& path,
                                       const OverwriteQuestion& confirmOverwrite,
                                       const std::function<bool()>& write) {
    emitAboutToRead();
    FileStamp agreed = diskStamp_;
    for (;;) {
        if (samePath(path, file_)) {
            const FileStamp now = FileStamp::of(path);
            // A file that is gone loses nothing when it is written again.
            if (now.exists && now != agreed) {
                if (!confirmOverwrite(path, Overwrite::ChangedOnDisk))
                    return false;
                agreed = now;
            } else if (now.exists && restoredOverOriginal_) {
                if (!confirmOverwrite(path, Overwrite::RestoredOriginal))
                    return false;
                restoredOverOriginal_ = false;
            }
        }
        // Another instance saving the same file waits until this write has ended, so the check
        // and the write cannot interleave with its own. Without a lock (a folder we cannot write
        // to) the write goes on and reports its own failure.
        QLockFile lock(DocumentWriteLockPath(path));
        lock.tryLock(WriteLockWaitMs);
        // Changed again while the user was answering: ask about the newer state.
        if (samePath(path, file_)) {
            const FileStamp now = FileStamp::of(path);
            if (now.exists && now != agreed)
                continue;
        }
        if (!write())
            return false;
        rememberSaved(path);
        return true;
    }
}

ViewState CompilationDocument::capturedView() const {
    return capture_ ? capture_() : ViewState{};
}

void CompilationDocument::emitAboutToRead() {
    // Storing the pending edit records a change itself; it must not announce again.
    if (readingAnnounced_)
        return;
    readingAnnounced_ = true;
    emit aboutToRead();
    readingAnnounced_ = false;
}

} // namespace vellaro
