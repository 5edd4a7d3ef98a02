/*
 * Turns commands on the value box into text edits. Each command works out a TextEdit from the
 * box's text and selection, and ApplyTextEdit alone changes the document and sets the cursor.
 */
#include "value_box_commands.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace vellaro {

void ApplyTextEdit(QPlainTextEdit& box, const TextEdit& edit) {
    // Only the selection moves here, so no empty step enters the undo history.
    if (edit.changesNothing()) {
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(edit.selectionStart);
        cursor.setPosition(edit.selectionStart + edit.selectionLength, QTextCursor::KeepAnchor);
        box.setTextCursor(cursor);
        return;
    }
    QTextCursor cursor(box.document());
    // Removing the old text and inserting the new one are grouped, so one undo reverts both.
    cursor.beginEditBlock();
    cursor.setPosition(edit.start);
    cursor.setPosition(edit.start + edit.length, QTextCursor::KeepAnchor);
    cursor.insertText(edit.text);
    cursor.endEditBlock();
    // Counted in the text after the edit, hence set only once the insertion is done.
    cursor.setPosition(edit.selectionStart);
    cursor.setPosition(edit.selectionStart + edit.selectionLength, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

void FormatSelection(QPlainTextEdit& box, HtmlFormat format) {
    const QTextCursor cursor = box.textCursor();
    ApplyTextEdit(box, FormatHtml(box.toPlainText(), cursor.anchor(), cursor.position(), format));
}

void LinkSelection(QPlainTextEdit& box, const QString& address) {
    const QTextCursor cursor = box.textCursor();
    ApplyTextEdit(box, InsertLink(box.toPlainText(), cursor.anchor(), cursor.position(), address));
}

void InsertAtCursor(QPlainTextEdit& box, const QString& text) {
    const QTextCursor cursor = box.textCursor();
    TextEdit edit;
    edit.start = cursor.selectionStart();
    edit.length = cursor.selectionEnd() - cursor.selectionStart();
    edit.text = text;
    // Ten characters put in at 4 leave the cursor at 14.
    edit.selectionStart = edit.start + int(text.size());
    ApplyTextEdit(box, edit);
}

} // namespace vellaro
