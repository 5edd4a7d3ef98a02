/*
 * Finds the misspelled word at a text position and turns it into menu entries. The lookup runs
 * once, when the menu is filled; the entries keep copies of the word and its range and act only
 * when triggered. A suggestion goes through ApplyTextEdit, while adding to the dictionary leaves
 * the text as it is.
 */
#include "spelling_menu.h"

#include "spell_checker.h"
#include "value_box_commands.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

namespace vellaro {

WordRange MisspelledWordAt(const QString& html, int position, const SpellChecker& checker) {
    for (const WordRange& word : MisspelledWords(html, checker))
        if (position >= word.start && position <= word.start + word.length)
            return word;
    return WordRange{position, 0};
}

bool AddSpellingActions(QMenu& menu, QPlainTextEdit& box, int position, SpellChecker& checker,
                        const std::function<void(const QString& error)>& wordAdded) {
    const QString text = box.toPlainText();
    const WordRange word = MisspelledWordAt(text, position, checker);
    if (word.length == 0)
        return false;
    const QString misspelled = text.mid(word.start, word.length);
    // Taken before anything is inserted; for an empty menu it is null, and insertActions then
    // appends.
    QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
    QList<QAction*> added;
    const QStringList suggestions = checker.suggestions(misspelled);
    QPlainTextEdit* target = &box;
    for (const QString& suggestion : suggestions) {
        auto* action = new QAction(suggestion, &menu);
        // The range holds for the text as it is now, so the box must not change before the action
        // is triggered.
        QObject::connect(action, &QAction::triggered, target, [target, word, suggestion] {
            TextEdit edit;
            edit.start = word.start;
            edit.length = word.length;
            edit.text = suggestion;
            edit.selectionStart = word.start + int(suggestion.size());
            ApplyTextEdit(*target, edit);
        });
        added << action;
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(QStringLiteral("(no suggestions)"), &menu);
        none->setEnabled(false);
        added << none;
    }
    auto* add = new QAction(QStringLiteral("Add to dictionary"), &menu);
    add->setObjectName(QStringLiteral("actAddToDictionary"));
    SpellChecker* spelling = &checker;
    // The checker is held by pointer and must outlive the menu's actions.
    QObject::connect(add, &QAction::triggered, &menu, [spelling, misspelled, wordAdded] {
        QString error;
        spelling->addWord(misspelled, &error);
        if (wordAdded)
            wordAdded(error);
    });
    added << add;
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    added << separator;
    menu.insertActions(first, added);
    return true;
}

} // namespace vellaro
