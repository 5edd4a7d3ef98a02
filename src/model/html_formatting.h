#pragma once

#include <QString>

namespace vellaro {

// What a formatting command does to the text of the value box: the characters from start
// (length of them) give way to text, and then the selection runs from selectionStart for
// selectionLength characters (positions in the changed text; a length of 0 is a cursor).
struct TextEdit {
    int start = 0;
    int length = 0;
    QString text;
    int selectionStart = 0;
    int selectionLength = 0;

    bool changesNothing() const { return length == 0 && text.isEmpty(); }
    // The whole text after the edit.
    QString appliedTo(const QString& before) const;
};

enum class HtmlFormat {
    Bold,             // <strong>
    Italic,           // <em>
    Paragraph,        // <p>
    LineBreak,        // <br>
    BulletList,       // <ul> with one <li> per line
    NumberedList,     // <ol> with one <li> per line
    RemoveFormatting, // every tag of the selection taken out
};

// The edit that formats the selection [selectionStart, selectionEnd) of text (the two may come
// in either order). A pair of tags wraps the selection, which stays selected inside them;
// without a selection an empty pair goes in with the cursor between its tags. A line break goes
// after the selection, the cursor after it. A list takes each non-empty line of the selection
// (blanks around it trimmed) as one item, the list selected; without a selection it holds one
// empty item with the cursor in it. Removing formatting keeps the text and its entities and
// selects what is left; without a selection it changes nothing.
TextEdit FormatHtml(const QString& text, int selectionStart, int selectionEnd, HtmlFormat format);

// Wraps the selection in <a href="ADDRESS">, the address escaped for an attribute value, with
// the same selection rules as the pairs above.
TextEdit InsertLink(const QString& text, int selectionStart, int selectionEnd,
                    const QString& address);

// The text as an HTML attribute value in double quotes may hold it: &, <, >, " and '
// as character references.
QString EscapeHtmlAttribute(const QString& text);

// The text without its tags and comments; entities and everything else stay as they are.
QString StripHtmlTags(const QString& text);

} // namespace vellaro
