#pragma once

#include "file_stamp.h"
#include "secret_store.h"
#include "view_state.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QUndoStack;

namespace vellaro {

class StructureTable;

// The open compilation, without widgets: the table, its undo history, the file it belongs to and
// how that file looked on disk, the window's Modified flag, whether anything is unsaved, and the
// passwords kept for this run only. Every change to the table goes through record(), undo() and
// redo(); views learn of what happened from the signals and never from the step that did it.
class CompilationDocument : public QObject {
    Q_OBJECT

public:
    enum class Origin {
        Created,  // a new, empty compilation: nothing unsaved
        Opened,   // read from a file: nothing unsaved
        Restored, // work restored from a recovery file: all of it unsaved
    };

    // Why writing a file needs the user's yes.
    enum class Overwrite {
        ChangedOnDisk,    // another program wrote it since it was read or saved
        RestoredOriginal, // the first save of restored work over the file it was restored from
    };

    explicit CompilationDocument(StructureTable& table, SecretStore* secrets = nullptr,
                                 QObject* parent = nullptr);
    ~CompilationDocument() override;

    StructureTable& table() const { return table_; }
    // The table for something that reads it whole (a save, a build, a copy): a value being typed
    // is stored first.
    StructureTable& read();
    QUndoStack* undoStack() const { return undoStack_; }

    // The file Save writes to (empty: Save asks for a name), the Compilation record's Id, and the
    // Modified flag as the window shows it.
    QString compilationPath;
    qint32 rootId = 0;
    bool modified = false;
    // The sites whose password the file itself holds (older files kept them there): a save keeps
    // them there when no secret service can take them.
    QSet<qint32> passwordsInFile;
    // The user agreed that item values keep characters Windows-1252 lacks as HTML character
    // references in the file (or the file held them so already): saving does not ask again.
    bool referencesAccepted = false;

    // Takes table over as the open compilation. file is where it came from (for restored work,
    // its original) and stamp how that file looked then. The history is cleared.
    void adopt(StructureTable&& table, Origin origin, const QString& file = QString(),
               const FileStamp& stamp = FileStamp{});
    // A compilation with nothing but its root record, named "New Compilation".
    void createNew();

    // The file the compilation was last read from or written to: saving over it needs no
    // replace question, also after Save as has emptied compilationPath.
    QString file() const { return file_; }
    FileStamp diskStamp() const { return diskStamp_; }
    // The compilation now matches the file at path, as it looks on disk now.
    void rememberSaved(const QString& path);

    // How the window's selections stand, so that undo and redo can show them again.
    void setViewCapture(std::function<ViewState()> capture) { capture_ = std::move(capture); }
    ViewState capturedView() const;

    // Runs change, which changes the table and returns the step's name, and keeps what it did as
    // one undo step. A pending edit is stored first (aboutToRead), as a step of its own. False
    // when the table did not change; nothing is kept then.
    bool record(const std::function<QString()>& change);
    // As record, with the views to show on undo and redo given (after: as change leaves them),
    // and nothing stored first: for storing the pending edit itself.
    bool recordAt(const ViewState& before, const std::function<QString()>& change,
                  const std::optional<ViewState>& after = std::nullopt);
    void undo();
    void redo();

    // The user changed the compilation outside the history (Modified is set, the change counted).
    void markChanged();
    bool hasUnsavedChanges() const;
    void markClean();
    // Forgets the history and counts the whole table as unsaved.
    void markUnsaved();
    // Goes up with every change, undo and redo: tells whether a copy is still current.
    quint64 changeCount() const { return changeCount_; }

    // The store the reader and writer use: the given one, else one for this run only.
    SecretStore& passwordStore();
    bool passwordsPersist() const { return secrets_ && secrets_->isPersistent(); }

    // Writes through write unless confirmOverwrite says no: asked when the file at path changed
    // on disk since it was read or saved (with the newer state), and before restored work first
    // replaces its original. Another instance saving the same file waits for this write. On
    // success the compilation matches that file and saved() is sent.
    using OverwriteQuestion = std::function<bool(const QString& path, Overwrite reason)>;
    bool writeGuarded(const QString& path, const OverwriteQuestion& confirmOverwrite,
                      const std::function<bool()>& write);

signals:
    // Before anything reads the table (a save, a build, the changes question) or records a change:
    // a value being typed is stored now.
    void aboutToRead();
    // Before the table is replaced: an edit in progress is ended, its Ids belong to the old table.
    void aboutToReplace();
    void replaced(Origin origin);
    // After every recorded change, undo and redo.
    void changed();
    // What Undo and Redo would take back or do again changed.
    void historyChanged();
    void cleanChanged(bool clean);
    // Undo or redo brought the table back to a state the window showed like this.
    void viewRestoreRequested(const ViewState& state);
    void saved(const QString& path);

private:
    friend class DocumentStep;
    void stepApplied(const ViewState& state);
    void emitAboutToRead();

    StructureTable& table_;
    SecretStore* secrets_;
    MemorySecretStore runOnlySecrets_;
    QUndoStack* undoStack_;
    std::function<ViewState()> capture_;
    QString file_;
    FileStamp diskStamp_;
    quint64 changeCount_ = 0;
    bool readingAnnounced_ = false;
    bool restoredOverOriginal_ = false;
};

} // namespace vellaro
