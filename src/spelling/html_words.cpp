/*
 * Finds the words of the readable text inside raw HTML and picks out those the spell checker
 * rejects. One forward scan steps over markup and parting entities, then gathers a run of word
 * characters, inner apostrophes and joining entities. A run that cannot be judged is still
 * consumed to its end, so no fragment of it turns up as a word. Nothing is kept between calls, and
 * results are offsets into the raw string, not into decoded text.
 */
#include "html_words.h"

#include "html_scan.h"
#include "spell_checker.h"

namespace vellaro {

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

bool isApostrophe(QChar c) {
    return c == u'\'' || c == QChar(0x2019);
}

// The end of an entity ("&amp;", "&#233;", "&#xE9;") that starts at from, or -1.
qsizetype entityEnd(const QString& text, qsizetype from) {
    qsizetype k = from + 1;
    const bool numeric = k < text.size() && text.at(k) == u'#';
    if (numeric)
        ++k;
    const qsizetype nameStart = k;
    // The 32-character limit keeps a stray "&" from scanning far ahead; a longer name fails the
    // ";" test below, and the "&" then counts as text.
    while (k < text.size() && k - nameStart < 32 &&
           (text.at(k).isLetterOrNumber() && text.at(k).unicode() < 128))
        ++k;
    if (k == nameStart || k >= text.size() || text.at(k) != u';')
        return -1;
    return k + 1;
}

// Whether the entity from..end stands for a letter or an apostrophe, and so belongs to the word
// it touches ("caf&eacute;", "it&rsquo;s"); a space or a sign ("&nbsp;", "&amp;") parts words.
bool entityJoins(QStringView entity) {
    const QStringView name = entity.mid(1, entity.size() - 2);
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(u"#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                      : name.mid(1).toUInt(&ok, 10);
        if (!ok || code > 0x10FFFF)
            return false;
        return code == u'\'' || code == 0x2019 || QChar::isLetter(char32_t(code)) ||
               QChar::isMark(char32_t(code));
    }
    static const QStringList letterEndings{QStringLiteral("acute"), QStringLiteral("grave"),
                                           QStringLiteral("uml"),   QStringLiteral("circ"),
                                           QStringLiteral("tilde"), QStringLiteral("cedil"),
                                           QStringLiteral("ring"),  QStringLiteral("slash"),
                                           QStringLiteral("lig"),   QStringLiteral("caron")};
    // One letter plus the ending must fill the whole name: "eacute" is 1 + 5 characters and joins,
    // while a bare "acute" is the accent sign itself and parts words.
    for (const QString& ending : letterEndings)
        if (name.size() == ending.size() + 1 && name.endsWith(ending))
            return true;
    return name == u"szlig" || name == u"eth" || name == u"ETH" || name == u"thorn" ||
           name == u"THORN" || name == u"rsquo" || name == u"apos";
}

// The end of the tag or comment that starts at from (after its ">"), or -1 when "<" is text.
qsizetype markupEnd(const QString& text, qsizetype from) {
    const QChar next = from + 1 < text.size() ? text.at(from + 1) : QChar();
    // In "a < b" a space follows, so the "<" is text and the caller steps over that one character.
    if (!(next.isLetter() || next == u'/' || next == u'!' || next == u'?'))
        return -1;
    if (QStringView(text).mid(from).startsWith(u"<!--")) {
        const qsizetype close = text.indexOf(QStringLiteral("-->"), from + 4);
        return close < 0 ? text.size() : close + 3;
    }
    const qsizetype end = HtmlTagEnd(text, from + 1);
    return end < 0 ? text.size() : end;
}

// Here at is the character just outside a run, and before tells on which side. In "example.com"
// the dot at 7 has "c" at 8, so "example" touches an address; in "end. Next" a space follows the
// dot, so "end" does not.
bool joinsAddress(const QString& text, qsizetype at, bool before) {
    if (at < 0 || at >= text.size())
        return false;
    const QChar c = text.at(at);
    if (c == u'@' || c == u'/' || c == u'_' || c == u'\\')
        return true;
    if (c != u'.')
        return false;
    // "example.com": a dot with more word on its other side.
    const qsizetype beyond = before ? at - 1 : at + 1;
    return beyond >= 0 && beyond < text.size() && isWordChar(text.at(beyond));
}

} // namespace

QList<WordRange> HtmlTextWords(const QString& html) {
    QList<WordRange> words;
    qsizetype k = 0;
    while (k < html.size()) {
        const QChar c = html.at(k);
        if (c == u'<') {
            const qsizetype end = markupEnd(html, k);
            k = end < 0 ? k + 1 : end;
            continue;
        }
        if (!isWordChar(c) && c != u'&') {
            ++k;
            continue;
        }
        if (c == u'&') {
            const qsizetype end = entityEnd(html, k);
            if (end < 0 || !entityJoins(QStringView(html).mid(k, end - k))) {
                // A parting entity is jumped whole, or the "amp" of "&amp;" would come out as a
                // word; a lone "&" is stepped over by itself.
                k = end < 0 ? k + 1 : end;
                continue;
            }
        }
        // A run of word characters, apostrophes between them and entities.
        const qsizetype start = k;
        bool judgeable = true;
        // The character at start has already passed the tests above, so this loop moves k at least
        // once and the outer loop cannot stall.
        while (k < html.size()) {
            const QChar d = html.at(k);
            if (isWordChar(d)) {
                if (d.isDigit())
                    judgeable = false;
                ++k;
            } else if (d == u'&' && entityEnd(html, k) > 0 &&
                       entityJoins(QStringView(html).mid(k, entityEnd(html, k) - k))) {
                judgeable = false;
                k = entityEnd(html, k);
            } else if (isApostrophe(d) && k > start && k + 1 < html.size() &&
                       isWordChar(html.at(k + 1))) {
                // Reached only with part of the word before and a word character after, so the
                // quotes around 'word' stay outside the range.
                ++k;
            } else {
                break;
            }
        }
        if (joinsAddress(html, start - 1, true) || joinsAddress(html, k, false))
            judgeable = false;
        if (judgeable)
            words.append({int(start), int(k - start)});
    }
    return words;
}

QList<WordRange> MisspelledWords(const QString& html, const SpellChecker& checker) {
    QList<WordRange> misspelled;
    // Without a dictionary no word could be reported, so the scan is spared.
    if (!checker.hasDictionary())
        return misspelled;
    for (const WordRange& word : HtmlTextWords(html))
        if (!checker.isCorrect(html.mid(word.start, word.length)))
            misspelled.append(word);
    return misspelled;
}

} // namespace vellaro
