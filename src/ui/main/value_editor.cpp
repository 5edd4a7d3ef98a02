#include "value_editor.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVariant>

namespace vellaro {

namespace {
constexpr char TagProperty[] = "Tag";
// What LoadEditor put in, so that an untouched text goes back exactly as it came (a lone CR or
// LF in a value read from a file would otherwise come back as CR LF).
constexpr char LoadedValueProperty[] = "LoadedValue";
constexpr char LoadedTextProperty[] = "LoadedText";
const QString CrLf = QStringLiteral("\r\n");
} // namespace

QString EditorTag(const QObject* editor) {
    return editor ? editor->property(TagProperty).toString() : QString();
}

void SetEditorTag(QObject* editor, const QString& tag) {
    if (!editor)
        return;
    editor->setProperty(TagProperty, tag);
    // Text typed while no cell is edited would belong to no value and be lost.
    if (auto* box = qobject_cast<QPlainTextEdit*>(editor))
        box->setReadOnly(tag.trimmed().isEmpty());
}

QString ValueToEditorText(const QString& value) {
    QString text = value;
    text.replace(CrLf, QStringLiteral("\n"));
    return text;
}

void LoadEditor(QPlainTextEdit* editor, const QString& value) {
    editor->setPlainText(ValueToEditorText(value));
    editor->setProperty(LoadedValueProperty, value);
    editor->setProperty(LoadedTextProperty, editor->document()->toRawText());
}

QString EditorValue(const QPlainTextEdit* editor) {
    // The raw text separates the editor's lines by paragraph separators and keeps every other
    // character as it is.
    QString value = editor->document()->toRawText();
    const QVariant loadedText = editor->property(LoadedTextProperty);
    if (loadedText.isValid() && loadedText.toString() == value)
        return editor->property(LoadedValueProperty).toString();
    value.replace(QChar::ParagraphSeparator, CrLf);
    // Shift+Return breaks the line with a line separator, which no compilation file can hold.
    value.replace(QChar::LineSeparator, CrLf);
    return value;
}

} // namespace vellaro
