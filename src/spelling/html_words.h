#pragma once

#include <QList>
#include <QString>

namespace vellaro {

class SpellChecker;

// A word of a text by where it stands.
struct WordRange {
    int start = 0;
    int length = 0;
    bool operator==(const WordRange&) const = default;
};

// The words of the readable text of an HTML value: tags with their attribute values, comments
// (the <!--VLRO:...--> markers among them) and entities are skipped. A word is a run of letters,
// with apostrophes inside it ("don't"); runs holding digits, words joined to an entity of a
// letter or an apostrophe ("caf&eacute;", "it&rsquo;s"; "&nbsp;" parts words) and parts of
// addresses (touching "@", "/", "_" or a "." before more text) are left out, as no dictionary could
// judge them.
QList<WordRange> HtmlTextWords(const QString& html);

// The words of HtmlTextWords that the checker does not know.
QList<WordRange> MisspelledWords(const QString& html, const SpellChecker& checker);

} // namespace vellaro
