#pragma once

#include "compilation_document.h"

#include <QObject>
#include <QString>

class QWidget;

namespace vellaro {

class CompilationFileLock;
class Prompts;

// The File menu's work: opening a compilation file (read aside, taken over only when read whole),
// saving with the questions a save may need (characters the file cannot hold, a file changed on
// disk or held by another Vellaro, replacing another file), and the unsaved-changes question.
class FileCommands : public QObject {
    Q_OBJECT

public:
    FileCommands(CompilationDocument& document, CompilationFileLock& lock, Prompts& prompts,
                 QWidget* window);

    // Opens path, or asks for a file when it is empty; false when nothing was opened.
    bool open(const QString& path);
    // Writes to the compilation's file, or asks where when there is none or nothing changed.
    void save();
    // True when the compilation may be replaced: nothing unsaved, or the user agrees to lose it.
    bool confirmDiscardChanges();
    // Returns the chosen path (empty when cancelled); formatNumber gets the entry chosen, from 1.
    QString askToOpen(const QString& initialFolder, int& formatNumber);
    QString askToSave(const QString& initialFolder, const QString& proposedName);
    // Before Save writes over a file that changed on disk since it was opened or saved, or
    // restored work first replaces its original: asks. For a changed file the user may also
    // choose to read it again (Save then does so instead of writing).
    bool confirmOverwrite(const QString& path, CompilationDocument::Overwrite reason);
    // The folder the open and save dialogs start in.
    QString dialogFolder() const;

signals:
    // A read or write starts (the text) or ends (empty).
    void progress(const QString& text);
    // What the status bar should tell after a command did less than asked.
    void notice(const QString& text);
    // A compilation file was opened or written: it belongs in the recent list.
    void fileUsed(const QString& path);
    // Save changed values to what the file can hold: the views show the table again.
    void tableSettled();
    void captionChanged();

private:
    bool writeTo(const QString& path);
    // Asks what becomes of characters the file cannot hold; false when the user cancelled.
    bool settleUnencodableTexts();
    void tellIfPasswordsNotKept();
    // Save refuses a file another Vellaro has open and offers another name; empty when the
    // user gives up.
    QString refuseLockedTarget(QString target, const QString& proposedName);

    CompilationDocument& document_;
    CompilationFileLock& lock_;
    Prompts& prompts_;
    QWidget* window_;
    // The changed-on-disk question was answered with Reload.
    bool reloadAsked_ = false;
    bool toldPasswordsStayInFile_ = false;
};

} // namespace vellaro
