#include "html_highlighter.h"

#include "html_words.h"
#include "spell_checker.h"

#include <QTextDocument>
#include <QTimer>

namespace vellaro {

namespace {

// A text shorter than this is always coloured at once.
constexpr int LongTextCharacters = 100000;
// How long one change colours before the rest waits, and how long each background step runs.
constexpr qint64 ColourAtOnceMilliseconds = 20;
constexpr qint64 BackgroundStepMilliseconds = 10;

// Where a block ends, for the next one: HTML tags and comments may run over several lines.
enum State {
    InText = -1, // QSyntaxHighlighter's "no state" is -1
    InComment = 1,
    InMarker,
    InTag,          // after the tag's name, among its attributes
    InDoubleQuoted, // an attribute value in "..."
    InSingleQuoted, // an attribute value in '...'
};

bool startsTag(const QString& text, qsizetype k) {
    if (k + 1 >= text.size())
        return false;
    const QChar next = text.at(k + 1);
    return next.isLetter() || next == u'/' || next == u'!' || next == u'?';
}

} // namespace

HtmlHighlighter::HtmlHighlighter(QTextDocument* document, const QPalette& palette)
    : QSyntaxHighlighter(document), catchUpTimer_(new QTimer(this)) {
    dark_ = palette.color(QPalette::Base).lightness() < 128;
    makeFormats();
    catchUpTimer_->setSingleShot(true);
    catchUpTimer_->setInterval(0);
    connect(catchUpTimer_, &QTimer::timeout, this, &HtmlHighlighter::catchUp);
}

bool HtmlHighlighter::deferred() {
    if (!document() || document()->characterCount() < LongTextCharacters)
        return false;
    if (catchingUp_) {
        if (stepTime_.elapsed() < BackgroundStepMilliseconds)
            return false;
    } else {
        // One change colours its blocks one after the other in one go; its clock runs from the
        // first.
        if (!changeOpen_) {
            changeOpen_ = true;
            changeTime_.start();
            QTimer::singleShot(0, this, [this] { changeOpen_ = false; });
        }
        if (changeTime_.elapsed() < ColourAtOnceMilliseconds)
            return false;
    }
    const int block = currentBlock().blockNumber();
    if (waitingFrom_ < 0 || block < waitingFrom_)
        waitingFrom_ = block;
    catchUpTimer_->start();
    return true;
}

void HtmlHighlighter::catchUp() {
    stepTime_.start();
    catchingUp_ = true;
    while (waitingFrom_ >= 0 && stepTime_.elapsed() < BackgroundStepMilliseconds) {
        const QTextBlock block = document()->findBlockByNumber(waitingFrom_);
        if (!block.isValid()) {
            waitingFrom_ = -1;
            break;
        }
        const int next = block.next().isValid() ? waitingFrom_ + 1 : -1;
        waitingFrom_ = -1;
        // Goes on into the next blocks while the state a block ends in changes; a block it
        // leaves for the next step is noted again.
        rehighlightBlock(block);
        if (waitingFrom_ < 0)
            waitingFrom_ = next;
    }
    catchingUp_ = false;
    if (waitingFrom_ >= 0)
        catchUpTimer_->start();
}

void HtmlHighlighter::setPalette(const QPalette& palette) {
    dark_ = palette.color(QPalette::Base).lightness() < 128;
    makeFormats();
    rehighlight();
}

void HtmlHighlighter::setSpellChecker(const SpellChecker* checker) {
    spelling_ = checker;
    rehighlight();
}

QTextCharFormat HtmlHighlighter::format(Part part) const {
    return formats_[part];
}

void HtmlHighlighter::makeFormats() {
    for (int part = Tag; part <= Misspelled; ++part)
        formats_[part] = madeFormat(Part(part));
}

QTextCharFormat HtmlHighlighter::madeFormat(Part part) const {
    // Light: dark colours on white; dark: light ones on a dark base. Each pair keeps at least
    // the contrast of ordinary text for its background.
    struct Colours {
        const char* light;
        const char* dark;
    };
    static const Colours colours[] = {
        {"#1a4fa0", "#8cb8ff"}, // Tag
        {"#8a2f91", "#e0a4ec"}, // AttributeName
        {"#1e6b1e", "#9fdc8f"}, // AttributeValue
        {"#a14a00", "#ffb46b"}, // Entity
        {"#6a6a6a", "#a8a8a8"}, // Comment
        {"#b0005a", "#ff7ac0"}, // Marker
        {"#d00000", "#ff5555"}, // Misspelled (the underline)
    };
    QTextCharFormat f;
    const QColor colour(dark_ ? colours[part].dark : colours[part].light);
    switch (part) {
    case Misspelled:
        f.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        f.setUnderlineColor(colour);
        return f;
    case Comment:
        f.setFontItalic(true);
        break;
    case Marker:
        f.setFontWeight(QFont::Bold);
        break;
    default:
        break;
    }
    f.setForeground(colour);
    return f;
}

void HtmlHighlighter::highlightBlock(const QString& text) {
    // The block keeps its state until the background pass comes to it.
    if (deferred())
        return;
    int state = previousBlockState();
    if (state < InComment || state > InSingleQuoted)
        state = InText;
    // The characters of the readable text, for spelling; the rest become blanks.
    QString readable(text.size(), u' ');
    qsizetype k = 0;
    // Where the current comment or quoted value began in this block (0 for one that began in
    // an earlier block).
    qsizetype spanStart = 0;
    const auto colour = [&](qsizetype from, qsizetype to, Part part) {
        if (to > from)
            setFormat(int(from), int(to - from), formats_[part]);
    };
    while (k < text.size()) {
        switch (state) {
        case InComment:
        case InMarker: {
            const qsizetype close = text.indexOf(QStringLiteral("-->"), k);
            const qsizetype end = close < 0 ? text.size() : close + 3;
            colour(spanStart, end, state == InMarker ? Marker : Comment);
            k = end;
            if (close >= 0)
                state = InText;
            break;
        }
        case InDoubleQuoted:
        case InSingleQuoted: {
            const QChar quote = state == InDoubleQuoted ? u'"' : u'\'';
            const qsizetype close = text.indexOf(quote, k);
            const qsizetype end = close < 0 ? text.size() : close + 1;
            colour(spanStart, end, AttributeValue);
            k = end;
            if (close >= 0)
                state = InTag;
            break;
        }
        case InTag: {
            const QChar c = text.at(k);
            if (c == u'>' || (c == u'/' && k + 1 < text.size() && text.at(k + 1) == u'>')) {
                const qsizetype end = c == u'>' ? k + 1 : k + 2;
                colour(k, end, Tag);
                k = end;
                state = InText;
            } else if (c == u'"' || c == u'\'') {
                spanStart = k;
                state = c == u'"' ? InDoubleQuoted : InSingleQuoted;
                ++k;
            } else if (c == u'=' || c.isSpace()) {
                ++k;
            } else {
                // An attribute name, or an unquoted value after "=".
                const qsizetype start = k;
                while (k < text.size() && !text.at(k).isSpace() && text.at(k) != u'=' &&
                       text.at(k) != u'>' && text.at(k) != u'"' && text.at(k) != u'\'')
                    ++k;
                qsizetype before = start - 1;
                while (before >= 0 && text.at(before).isSpace())
                    --before;
                const bool value = before >= 0 && text.at(before) == u'=';
                colour(start, k, value ? AttributeValue : AttributeName);
            }
            break;
        }
        default: {
            const QChar c = text.at(k);
            if (c == u'<' && QStringView(text).mid(k).startsWith(u"<!--")) {
                spanStart = k;
                state = QStringView(text).mid(k).startsWith(u"<!--VLRO:") ? InMarker : InComment;
                k += 4;
            } else if (c == u'<' && startsTag(text, k)) {
                // "<name" or "</name" in the tag's colour; then its attributes.
                const qsizetype start = k;
                k += text.at(k + 1) == u'/' ? 2 : 1;
                while (k < text.size() && !text.at(k).isSpace() && text.at(k) != u'>' &&
                       !(text.at(k) == u'/' && k + 1 < text.size() && text.at(k + 1) == u'>'))
                    ++k;
                colour(start, k, Tag);
                state = InTag;
            } else if (c == u'&') {
                qsizetype end = k + 1;
                if (end < text.size() && text.at(end) == u'#')
                    ++end;
                while (end < text.size() && text.at(end).isLetterOrNumber() &&
                       text.at(end).unicode() < 128)
                    ++end;
                if (end < text.size() && text.at(end) == u';' && end > k + 1) {
                    colour(k, end + 1, Entity);
                    for (qsizetype j = k; j <= end; ++j)
                        readable[j] = text.at(j);
                    k = end + 1;
                } else {
                    readable[k] = c;
                    ++k;
                }
            } else {
                readable[k] = c;
                ++k;
            }
            break;
        }
        }
    }
    setCurrentBlockState(state);

    if (!spelling_ || !spelling_->hasDictionary())
        return;
    for (const WordRange& word : MisspelledWords(readable, *spelling_)) {
        for (int j = word.start; j < word.start + word.length; ++j) {
            QTextCharFormat f = QSyntaxHighlighter::format(j);
            f.merge(formats_[Misspelled]);
            setFormat(j, 1, f);
        }
    }
}

} // namespace vellaro
