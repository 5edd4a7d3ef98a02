#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

namespace vellaro {

// Where the system's Hunspell dictionaries live: "<language>.aff" beside "<language>.dic".
inline constexpr const char* SystemDictionaryFolder = "/usr/share/hunspell";

// Spelling over a Hunspell dictionary and the user's personal word list. Without a dictionary
// every word is correct, so a system without one shows no underlines and no error.
class SpellChecker {
public:
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The languages with both files in folder ("de_DE", "en_US"), sorted.
    static QStringList
    availableLanguages(const QString& folder = QString::fromLatin1(SystemDictionaryFolder));
    // The dictionary for the locale (its name, "de_DE"): that language when installed, else one
    // of the same language ("de_AT" for "de_DE"), else none (empty).
    static QString defaultLanguage(const QStringList& available, const QString& localeName);
    // defaultLanguage for the system's locale among the dictionaries installed in folder.
    static QString
    systemDefaultLanguage(const QString& folder = QString::fromLatin1(SystemDictionaryFolder));

    // Loads the language's dictionary from folder; false (and no dictionary) when it is not
    // there. An empty language unloads the dictionary.
    bool loadLanguage(const QString& language,
                      const QString& folder = QString::fromLatin1(SystemDictionaryFolder));
    // Loads a dictionary from its two files; its language is the .dic file's base name.
    bool loadFiles(const QString& affPath, const QString& dicPath);
    bool hasDictionary() const { return hunspell_ != nullptr; }
    QString language() const { return language_; }

    bool isCorrect(const QString& word) const;
    // What the dictionary proposes, best first; none without a dictionary.
    QStringList suggestions(const QString& word) const;

    // The personal word list: one word a line, UTF-8. Its words count as correct from now on,
    // whatever dictionary is loaded. A missing file is an empty list. A list that cannot be read
    // (not a regular file, larger than MaxPersonalWordListBytes) gives false with *error, and
    // is never written over.
    bool setPersonalWordListPath(const QString& path, QString* error = nullptr);
    static constexpr qint64 MaxPersonalWordListBytes = qint64(4) << 20;
    QString personalWordListPath() const { return personalPath_; }
    // "personal-words.txt" in the program's data folder.
    static QString defaultPersonalWordListPath();
    // Adds the word to the list and writes the list; false with *error when it cannot be
    // written (the word still counts as correct for this run).
    bool addWord(const QString& word, QString* error = nullptr);

private:
    std::string encoded(const QString& word, bool* ok) const;
    QString decoded(const std::string& word) const;

    std::unique_ptr<Hunspell> hunspell_;
    QString language_;
    QString encoding_;
    QString personalPath_;
    QString personalProblem_; // why the list at personalPath_ could not be read
    QStringList personalWords_;
    QSet<QString> personal_;
    // The dictionary's verdicts on words already asked about; emptied with a new dictionary.
    static constexpr qsizetype MostVerdictsKept = 100000;
    mutable QHash<QString, bool> verdicts_;
};

} // namespace vellaro
