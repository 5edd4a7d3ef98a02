#pragma once

#include "html_formatting.h"

#include <QString>

class QPlainTextEdit;

namespace vellaro {

// Applies an edit to the value box as one step of the box's own undo (Ctrl+Z in the box takes
// it back whole) and selects what the edit says.
void ApplyTextEdit(QPlainTextEdit& box, const TextEdit& edit);

// The formatting commands on the box's selection (or cursor).
void FormatSelection(QPlainTextEdit& box, HtmlFormat format);
void LinkSelection(QPlainTextEdit& box, const QString& address);
// Puts text (an <img> tag) in place of the selection, the cursor after it.
void InsertAtCursor(QPlainTextEdit& box, const QString& text);

} // namespace vellaro
