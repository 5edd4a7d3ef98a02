#pragma once

#include <QList>
#include <QString>

namespace vellaro {

// A tag of an HTML fragment that does not pair up with its end or start.
struct TagProblem {
    enum Kind {
        NotClosed,      // an opening tag without its end
        NotOpened,      // an end tag that closes nothing
        ClosedTooEarly, // an end tag that comes while a tag opened after its start is still open
    };
    Kind kind = NotClosed;
    QString tag;    // the tag's name in lower case: "strong"
    int offset = 0; // where the tag starts in the fragment
    int length = 0; // of the whole tag, "<" to ">"
    int line = 1;   // the fragment's line the tag stands on, from 1
    // For ClosedTooEarly: the innermost tag still open.
    QString openTag;
    // What is wrong, in words: "<strong> (line 1) is never closed."
    QString text;
};

// The names of the tags that must pair up: p, a, strong, em, li, ul, ol, div and span. An
// implied end (a <p> or <li> that the next one closes) counts as missing, since a value is a
// fragment that its author closes.
bool IsCheckedTag(const QString& lowerName);

// Checks that the checked tags of an HTML fragment open and close in pairs and nest. Tag names
// are matched in any letter case; attributes (quoted ">" included), self-closing tags,
// comments (and with them the <!--VLRO:...--> markers) and all other tags are skipped.
// Problems come in the order of the fragment, except that tags never closed come last.
QList<TagProblem> CheckHtmlTags(const QString& fragment);

} // namespace vellaro
