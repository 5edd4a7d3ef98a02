/*
 * Pairs start and end tags in one pass over a fragment and reports those that do not match. Start
 * tags wait in a list until an end tag of the same name takes the innermost one out; what is left
 * at the end was never closed. Because the scan only moves forward, line numbers are counted along
 * with it.
 */
#include "html_tag_check.h"

#include "html_scan.h"
#include "text_helpers.h"

#include <QSet>

namespace vellaro {

namespace {

// A start tag still waiting for its end. The line is stored because the counter has moved on by
// the time a missing end is known.
struct OpenTag {
    QString name;
    int offset = 0;
    int length = 0;
    int line = 1;
};

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The hyphen belongs to the name, so "<p-card>" is read whole and not taken for a "p".
bool isNameChar(QChar c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-';
}

QString shown(const QString& name, bool end) {
    return QStringLiteral("<") + (end ? QStringLiteral("/") : QString()) + name +
           QStringLiteral(">");
}

} // namespace

bool IsCheckedTag(const QString& lowerName) {
    static const QSet<QString> checked{
        QStringLiteral("p"),  QStringLiteral("a"),   QStringLiteral("strong"),
        QStringLiteral("em"), QStringLiteral("li"),  QStringLiteral("ul"),
        QStringLiteral("ol"), QStringLiteral("div"), QStringLiteral("span")};
    return checked.contains(lowerName);
}

QList<TagProblem> CheckHtmlTags(const QString& fragment) {
    QList<TagProblem> problems;
    QList<OpenTag> open;
    int line = 1;
    qsizetype lineCounted = 0;
    // Counts on from the previous call, so offsets must never go down; an earlier offset would get
    // the later line.
    const auto lineAt = [&](qsizetype offset) {
        for (; lineCounted < offset; ++lineCounted)
            if (fragment.at(lineCounted) == u'\n')
                ++line;
        return line;
    };

    qsizetype k = 0;
    while (k < fragment.size()) {
        k = fragment.indexOf(u'<', k);
        if (k < 0)
            break;
        if (QStringView(fragment).mid(k).startsWith(u"<!--")) {
            // The search starts behind "<!--" so that its own dashes cannot close it. A comment
            // without an end swallows the rest, but the tags open so far are still reported below.
            const qsizetype close = fragment.indexOf(QStringLiteral("-->"), k + 4);
            if (close < 0)
                break;
            k = close + 3;
            continue;
        }
        const bool end = k + 1 < fragment.size() && fragment.at(k + 1) == u'/';
        qsizetype nameStart = k + (end ? 2 : 1);
        if (nameStart >= fragment.size() || !isAsciiLetter(fragment.at(nameStart))) {
            // "<" as text, "<!DOCTYPE", "<?xml": nothing to pair.
            ++k;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < fragment.size() && isNameChar(fragment.at(nameEnd)))
            ++nameEnd;
        // The result is the position just behind the closing ">", or negative when the tag does
        // not end, which stops the scan.
        const qsizetype after = HtmlTagEnd(fragment, nameEnd);
        if (after < 0)
            break;
        const QString name = fragment.mid(nameStart, nameEnd - nameStart).toLower();
        const int offset = int(k);
        const int length = int(after - k);
        // Moves on before the checks, so each continue below resumes behind the tag and never
        // reads a "<" inside its attributes.
        k = after;
        if (!IsCheckedTag(name))
            continue;
        const bool selfClosing = !end && fragment.at(after - 2) == u'/';
        if (selfClosing)
            continue;
        const int tagLine = lineAt(offset);
        if (!end) {
            open.append({name, offset, length, tagLine});
            continue;
        }
        // Searches from the innermost tag outwards, so with nested divs an end tag closes the
        // nearest one.
        qsizetype match = open.size() - 1;
        while (match >= 0 && open.at(match).name != name)
            --match;
        TagProblem problem;
        problem.tag = name;
        problem.offset = offset;
        problem.length = length;
        problem.line = tagLine;
        if (match < 0) {
            problem.kind = TagProblem::NotOpened;
            problem.text = FormatText(QStringLiteral("%% (line %%) closes no open %%."),
                                      {shown(name, true), tagLine, shown(name, false)});
            problems.append(problem);
            continue;
        }
        if (match != open.size() - 1) {
            // A reference into the list, valid only until removeAt below. For
            // "<strong><em>a</strong></em>" the match is index 0 and the last tag is em, so one
            // problem names em; then "</em>" pairs normally.
            const OpenTag& inner = open.last();
            problem.kind = TagProblem::ClosedTooEarly;
            problem.openTag = inner.name;
            problem.text =
                FormatText(QStringLiteral("%% (line %%) comes before the end of the %% of "
                                          "line %%: the tags are misnested."),
                           {shown(name, true), tagLine, shown(inner.name, false), inner.line});
            problems.append(problem);
        }
        // Only the matched start leaves the list, so that the inner tag's own end still pairs
        // and one mistake gives one problem.
        open.removeAt(match);
    }
    // Removal keeps the order of the list, so these come in the order of their start tags.
    for (const OpenTag& tag : open) {
        TagProblem problem;
        problem.kind = TagProblem::NotClosed;
        problem.tag = tag.name;
        problem.offset = tag.offset;
        problem.length = tag.length;
        problem.line = tag.line;
        problem.text = FormatText(QStringLiteral("%% (line %%) is never closed."),
                                  {shown(tag.name, false), tag.line});
        problems.append(problem);
    }
    return problems;
}

} // namespace vellaro
