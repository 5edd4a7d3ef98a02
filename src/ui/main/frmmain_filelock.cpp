// One compilation file, one window to write it: the lock beside an open file, the read-only mode
// when another Vellaro has the file open, and the folder the file dialogs start in.
#include "document_lock.h"
#include "frmmain.h"
#include "product.h"
#include "prompts.h"
#include "recent_files.h"
#include "text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace vellaro {

namespace {

const QString OpenElsewhereQuestion =
    QStringLiteral("%% is open in another Vellaro window. Changes saved there and here would "
                   "overwrite each other.\n\nDo you want to open it read-only?");
const QString SaveReadOnlyQuestion =
    QStringLiteral("%% is open in another Vellaro window, so it cannot be saved over here.\n\n"
                   "Do you want to save the compilation under another name?");

bool sameFile(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

QString frmMain::DialogFolder() const {
    // The compilation's own folder first, then the folder used last, then the documents folder:
    // never the folder the program happened to be started in.
    for (const QString& file : {document_->file(), CompilationPath}) {
        if (file.isEmpty())
            continue;
        const QDir folder = QFileInfo(file).absoluteDir();
        if (folder.exists())
            return folder.absolutePath();
    }
    for (const QString& recent : RecentCompilations()) {
        const QDir folder = QFileInfo(recent).absoluteDir();
        if (folder.exists())
            return folder.absolutePath();
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

bool frmMain::LockForOpening(const QString& path, DocumentLock& lock) {
    if (sameFile(path, lockedPath_) && documentLock_) {
        // This window holds it already (opened again): it keeps its lock.
        lock.state = DocumentLock::State::Held;
        return true;
    }
    lock = LockDocument(path);
    if (lock.state != DocumentLock::State::HeldElsewhere)
        return true;
    return prompts().message(this, QString::fromLatin1(ProductName),
                             FormatText(OpenElsewhereQuestion, {QDir::toNativeSeparators(path)}),
                             Prompts::Icon::Question,
                             Prompts::Buttons::YesNo) == Prompts::Answer::Yes;
}

void frmMain::AdoptLock(const QString& path, DocumentLock& lock) {
    if (lock.state == DocumentLock::State::Held && lock.lock) {
        documentLock_ = std::move(lock.lock);
        lockedPath_ = path;
    } else if (lock.state != DocumentLock::State::Held) {
        ReleaseCompilationLock();
    }
    ReadOnly = lock.state == DocumentLock::State::HeldElsewhere;
}

void frmMain::ReleaseCompilationLock() {
    documentLock_.reset();
    lockedPath_.clear();
    ReadOnly = false;
}

bool frmMain::HeldByAnotherVellaro(const QString& path) const {
    if (sameFile(path, lockedPath_) && documentLock_)
        return false;
    QLockFile probe(DocumentLockPath(path));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

QString frmMain::RefuseLockedTarget(QString target, const QString& proposedName) {
    while (!target.isEmpty() && HeldByAnotherVellaro(target)) {
        const Prompts::Answer answer =
            prompts().message(this, QString::fromLatin1(ProductName),
                              FormatText(SaveReadOnlyQuestion, {QDir::toNativeSeparators(target)}),
                              Prompts::Icon::Exclamation, Prompts::Buttons::YesNo);
        if (answer != Prompts::Answer::Yes)
            return QString();
        target = AskCompilationToSave(DialogFolder(), proposedName);
    }
    return target;
}

void frmMain::LockSavedFile(const QString& path) {
    if (sameFile(path, lockedPath_) && documentLock_) {
        ReadOnly = false;
        return;
    }
    DocumentLock lock = LockDocument(path);
    // The file was just written here, so no other window holds it; without a lock (a folder
    // we cannot write to) the window goes on as before.
    if (lock.state == DocumentLock::State::Held)
        AdoptLock(path, lock);
    else
        ReleaseCompilationLock();
}

} // namespace vellaro
