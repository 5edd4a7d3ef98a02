/*
 * Judges the spelling of words and proposes replacements, combining a Hunspell dictionary with the
 * user's personal words. A word is looked for among the personal words, then among verdicts
 * already given, and only then encoded in the dictionary's character set and put to Hunspell.
 * Personal words are held apart from the dictionary, so they survive a change of language.
 * Dictionary and word list may be set in either order, since both steps feed the words to Hunspell
 * once it is there.
 */
#include "spell_checker.h"

#include "regular_file.h"
#include "safe_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <hunspell.hxx>

namespace vellaro {

// Defined here, where Hunspell is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::availableLanguages(const QString& folder) {
    QStringList languages;
    const QDir dir(folder);
    for (const QFileInfo& aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files)) {
        if (QFileInfo(dir.filePath(aff.completeBaseName() + QStringLiteral(".dic"))).isFile())
            languages << aff.completeBaseName();
    }
    languages.sort();
    return languages;
}

// With "en_GB" and "pt_BR" installed, "pt_PT" is cut to "pt" and finds "pt_BR". The underscore in
// the prefix keeps "pt" from matching a longer language code, and the first match in list order
// wins.
QString SpellChecker::defaultLanguage(const QStringList& available, const QString& localeName) {
    if (available.contains(localeName))
        return localeName;
    const QString language = localeName.section(u'_', 0, 0);
    if (language.isEmpty() || language == QLatin1String("C"))
        return QString();
    for (const QString& candidate : available)
        if (candidate == language || candidate.startsWith(language + u'_'))
            return candidate;
    return QString();
}

QString SpellChecker::systemDefaultLanguage(const QString& folder) {
    return defaultLanguage(availableLanguages(folder), QLocale::system().name());
}

bool SpellChecker::loadLanguage(const QString& language, const QString& folder) {
    if (language.isEmpty()) {
        hunspell_.reset();
        verdicts_.clear();
        language_.clear();
        return true;
    }
    const QDir dir(folder);
    return loadFiles(dir.filePath(language + QStringLiteral(".aff")),
                     dir.filePath(language + QStringLiteral(".dic")));
}

bool SpellChecker::loadFiles(const QString& affPath, const QString& dicPath) {
    // Clearing first means a failed load leaves no dictionary rather than the previous one, and no
    // verdict of the old dictionary outlives it.
    hunspell_.reset();
    verdicts_.clear();
    language_.clear();
    // Hunspell reports a missing file only on standard error, so look first.
    if (!QFileInfo(affPath).isFile() || !QFileInfo(dicPath).isFile())
        return false;
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                           QFile::encodeName(dicPath).constData());
    encoding_ = QString::fromLatin1(hunspell_->get_dic_encoding());
    language_ = QFileInfo(dicPath).completeBaseName();
    for (const QString& word : std::as_const(personalWords_)) {
        bool ok = false;
        const std::string bytes = encoded(word, &ok);
        if (ok)
            hunspell_->add(bytes);
    }
    return true;
}

std::string SpellChecker::encoded(const QString& word, bool* ok) const {
    // Characters the encoding lacks become zero bytes, which the test below catches: a Cyrillic
    // letter under a Latin-1 dictionary gives ok false.
    QStringEncoder encoder(encoding_.toLatin1().constData(),
                           QStringConverter::Flag::ConvertInvalidToNull);
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Utf8);
    const QByteArray bytes = encoder.encode(word);
    // A character the dictionary's encoding lacks cannot be in the dictionary.
    *ok = !encoder.hasError() && !bytes.contains('\0');
    return bytes.toStdString();
}

QString SpellChecker::decoded(const std::string& word) const {
    QStringDecoder decoder(encoding_.toLatin1().constData());
    // Falls back to UTF-8 under the same condition as encoded(), so both directions use one
    // encoding.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(QByteArray::fromStdString(word));
}

bool SpellChecker::isCorrect(const QString& word) const {
    // The personal words are asked before the kept verdicts, so a word once judged wrong turns
    // correct as soon as addWord() takes it, without emptying verdicts_.
    if (!hunspell_ || word.isEmpty() || personal_.contains(word))
        return true;
    // A long text repeats its words: each is asked of the dictionary once.
    if (const auto known = verdicts_.constFind(word); known != verdicts_.cend())
        return *known;
    bool ok = false;
    const std::string bytes = encoded(word, &ok);
    const bool correct = ok && hunspell_->spell(bytes);
    // The cache is emptied whole at 100000 entries, not trimmed; the verdict inserted next starts
    // it again at one.
    if (verdicts_.size() >= MostVerdictsKept)
        verdicts_.clear();
    verdicts_.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString& word) const {
    QStringList result;
    if (!hunspell_)
        return result;
    bool ok = false;
    const std::string bytes = encoded(word, &ok);
    if (!ok)
        return result;
    for (const std::string& suggestion : hunspell_->suggest(bytes))
        result << decoded(suggestion);
    return result;
}

bool SpellChecker::setPersonalWordListPath(const QString& path, QString* error) {
    personalPath_ = path;
    personalWords_.clear();
    personal_.clear();
    personalProblem_.clear();
    if (path.isEmpty())
        return true;
    const WholeFile file = ReadWholeRegularFile(path, MaxPersonalWordListBytes);
    if (file.failure == ReadFailure::Missing)
        return true;
    if (!file.read()) {
        // This stays set after a failed read, and addWord() checks it before writing.
        personalProblem_ = QStringLiteral("The personal word list %1 cannot be read: %2")
                               .arg(QDir::toNativeSeparators(path), file.reason);
        if (error)
            *error = personalProblem_;
        return false;
    }
    for (const QByteArray& line : file.bytes.split('\n')) {
        // Trimming also drops the carriage return of a CRLF line. The list keeps the file's order
        // for writing back, while the set answers lookups and bars duplicates.
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty() && !personal_.contains(word)) {
            personalWords_ << word;
            personal_.insert(word);
        }
    }
    for (const QString& word : std::as_const(personalWords_)) {
        bool ok = false;
        const std::string bytes = encoded(word, &ok);
        if (hunspell_ && ok)
            hunspell_->add(bytes);
    }
    return true;
}

QString SpellChecker::defaultPersonalWordListPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/personal-words.txt");
}

bool SpellChecker::addWord(const QString& word, QString* error) {
    const QString clean = word.trimmed();
    if (clean.isEmpty() || personal_.contains(clean))
        return true;
    // The word is taken in memory before any writing, so it counts as correct even when the save
    // below fails.
    personalWords_ << clean;
    personal_.insert(clean);
    bool ok = false;
    const std::string bytes = encoded(clean, &ok);
    if (hunspell_ && ok)
        hunspell_->add(bytes);
    if (personalPath_.isEmpty())
        return true;
    // Written over, a list that could not be read would lose its words.
    if (!personalProblem_.isEmpty()) {
        if (error)
            *error = personalProblem_ + QStringLiteral(" The word counts as correct until the "
                                                       "program ends, but it was not added to "
                                                       "the list.");
        return false;
    }
    QDir().mkpath(QFileInfo(personalPath_).path());
    // The whole list is written each time: "foo" and "bar" give "foo\nbar\n", and the empty piece
    // after the last line break is skipped on reading.
    return WriteFileSafely(personalPath_, (personalWords_.join(u'\n') + u'\n').toUtf8(), error);
}

} // namespace vellaro
