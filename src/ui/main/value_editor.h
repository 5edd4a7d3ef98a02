#pragma once

#include <QString>

class QObject;
class QPlainTextEdit;

namespace vellaro {

// The value editor's tag names the cell an edit belongs to ("item,attribute"); it is empty
// while no edit is pending. It is kept on the editor itself, as its "Tag" property. An editor
// without a tag takes no typing (it is read-only).
QString EditorTag(const QObject* editor);
void SetEditorTag(QObject* editor, const QString& tag);

// Stored values end their lines with CR LF; the editor works with single line feeds.
QString ValueToEditorText(const QString& value);
// Loads a stored value into the editor.
void LoadEditor(QPlainTextEdit* editor, const QString& value);
// The editor's text as a value: each line break becomes CR LF, every other character stays as
// typed (no-break spaces included, which the editor's plain text would turn into blanks). A
// text left as LoadEditor put it gives back the loaded value unchanged.
QString EditorValue(const QPlainTextEdit* editor);

} // namespace vellaro
