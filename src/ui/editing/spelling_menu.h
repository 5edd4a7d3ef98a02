#pragma once

#include "html_words.h"

#include <functional>

class QMenu;
class QPlainTextEdit;

namespace vellaro {

class SpellChecker;

// The misspelled word of an HTML text that covers position (or ends right at it); a length of
// 0 when there is none.
WordRange MisspelledWordAt(const QString& html, int position, const SpellChecker& checker);

// Puts at the top of menu, for the misspelled word at position of the box: its suggestions
// (each replaces the word as one undo step of the box; "(no suggestions)" when there are none)
// and "Add to dictionary", which adds the word to the personal list and then calls
// wordAdded (to highlight again) with the reason the list could not be written, or empty. Returns
// false, leaving the menu alone, when the word there is not misspelled.
bool AddSpellingActions(QMenu& menu, QPlainTextEdit& box, int position, SpellChecker& checker,
                        const std::function<void(const QString& error)>& wordAdded = {});

} // namespace vellaro
