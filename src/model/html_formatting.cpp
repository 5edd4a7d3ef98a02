#include "html_formatting.h"

#include "html_scan.h"

#include <QStringList>
#include <algorithm>

namespace vellaro {

namespace {

QString tagName(HtmlFormat format) {
    switch (format) {
    case HtmlFormat::Bold:
        return QStringLiteral("strong");
    case HtmlFormat::Italic:
        return QStringLiteral("em");
    case HtmlFormat::Paragraph:
        return QStringLiteral("p");
    case HtmlFormat::BulletList:
        return QStringLiteral("ul");
    case HtmlFormat::NumberedList:
        return QStringLiteral("ol");
    case HtmlFormat::LineBreak:
    case HtmlFormat::RemoveFormatting:
        break;
    }
    return QString();
}

TextEdit wrap(int start, const QString& selected, const QString& open, const QString& close) {
    TextEdit edit;
    edit.start = start;
    edit.length = int(selected.size());
    edit.text = open + selected + close;
    edit.selectionStart = start + int(open.size());
    edit.selectionLength = int(selected.size());
    return edit;
}

// A double click on a word selects the blank after it too; inside the tags that blank would
// glue the word to the next one once the tags are removed, and marks up nothing visible. Blanks
// at either end of the selection stay outside the tags.
TextEdit wrapInline(int start, const QString& selected, const QString& open, const QString& close) {
    qsizetype first = 0;
    qsizetype last = selected.size();
    while (first < last && selected.at(first).isSpace())
        ++first;
    while (last > first && selected.at(last - 1).isSpace())
        --last;
    if (first == last)
        return wrap(start, selected, open, close);
    return wrap(start + int(first), selected.mid(first, last - first), open, close);
}

struct TagAt {
    qsizetype start = 0;
    qsizetype end = 0; // just after its ">"
    QString name;      // lower case, with a leading "/" for a closing tag
};

// The tag that starts at position at (a "<"), or none (an empty name).
TagAt tagAt(const QString& text, qsizetype at) {
    TagAt tag;
    if (at + 1 >= text.size() || text.at(at) != u'<')
        return tag;
    qsizetype k = at + 1;
    const bool closing = text.at(k) == u'/';
    if (closing)
        ++k;
    const qsizetype nameStart = k;
    while (k < text.size() && text.at(k).isLetterOrNumber())
        ++k;
    if (k == nameStart)
        return tag;
    const qsizetype end = HtmlTagEnd(text, k);
    if (end < 0)
        return tag;
    tag.start = at;
    tag.end = end;
    tag.name =
        (closing ? QStringLiteral("/") : QString()) + text.mid(nameStart, k - nameStart).toLower();
    return tag;
}

bool isListName(const QString& name) {
    return name == u"ul" || name == u"ol";
}

// A <ul> or <ol> element of the text: its opening and closing tags.
struct ListElement {
    TagAt open;
    TagAt close;
    bool found() const { return !open.name.isEmpty(); }
};

// The innermost list element whose content holds [start, end), or that the selection is with
// blanks around it; none when the selection reaches outside every list.
ListElement listAround(const QString& text, int start, int end) {
    qsizetype from = start;
    qsizetype to = end;
    while (from < to && text.at(from).isSpace())
        ++from;
    while (to > from && text.at(to - 1).isSpace())
        --to;
    ListElement best;
    QList<TagAt> opened;
    for (qsizetype k = text.indexOf(u'<'); k >= 0; k = text.indexOf(u'<', k + 1)) {
        const TagAt tag = tagAt(text, k);
        if (tag.name.isEmpty())
            continue;
        if (isListName(tag.name)) {
            opened.append(tag);
        } else if (tag.name.startsWith(u'/') && isListName(tag.name.mid(1))) {
            // The latest open list of that kind ends here; a stray closing tag ends nothing.
            for (qsizetype i = opened.size() - 1; i >= 0; --i) {
                if (opened.at(i).name != tag.name.mid(1))
                    continue;
                const TagAt open = opened.at(i);
                opened.remove(i, opened.size() - i);
                // The selection is the whole list, or lies within its content.
                const bool holds =
                    (open.start == from && tag.end == to) || (open.end <= from && tag.start >= to);
                const bool smaller =
                    !best.found() || tag.end - open.start < best.close.end - best.open.start;
                if (holds && smaller)
                    best = {open, tag};
                break;
            }
        }
        k = tag.end - 1;
    }
    return best;
}

// The list turned into one of the other kind, its items and the attributes of its tag kept.
TextEdit convertList(const QString& text, const ListElement& element, const QString& name) {
    const QString oldName = element.open.name;
    QString converted = text.mid(element.open.start, element.close.end - element.open.start);
    // "<ul" and "</ul>" at the element's two ends; the name has two letters either way.
    const qsizetype closeAt = element.close.start - element.open.start;
    converted.replace(closeAt + 2, oldName.size(), name);
    converted.replace(1, oldName.size(), name);
    TextEdit edit;
    edit.start = int(element.open.start);
    edit.length = int(converted.size());
    edit.selectionStart = edit.start;
    edit.selectionLength = edit.length;
    if (oldName != name)
        edit.text = converted;
    else
        edit.length = 0; // already of that kind: only selected
    return edit;
}

// A line of the selection as the text of one item: list tags that a selected list brought along
// are left out, so that lists never end up inside items.
QString itemText(const QString& line) {
    QString item = line.trimmed();
    for (const QString& tag : {QStringLiteral("<ul>"), QStringLiteral("</ul>"),
                               QStringLiteral("<ol>"), QStringLiteral("</ol>")})
        if (item.compare(tag, Qt::CaseInsensitive) == 0)
            return QString();
    if (item.startsWith(QStringLiteral("<li>"), Qt::CaseInsensitive) &&
        item.endsWith(QStringLiteral("</li>"), Qt::CaseInsensitive))
        item = item.mid(4, item.size() - 9).trimmed();
    return item;
}

TextEdit list(int start, const QString& selected, const QString& name) {
    // The line ends the value already uses.
    const QString lineEnd =
        selected.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines;
    for (const QString& line : selected.split(u'\n')) {
        const QString item = itemText(line);
        if (!item.isEmpty())
            lines << item;
    }
    const QString open = u'<' + name + u'>' + lineEnd;
    const QString close = QStringLiteral("</") + name + u'>';
    TextEdit edit;
    edit.start = start;
    edit.length = int(selected.size());
    if (lines.isEmpty()) {
        edit.text = open + QStringLiteral("<li></li>") + lineEnd + close;
        edit.selectionStart = start + int(open.size()) + 4;
        edit.selectionLength = 0;
        return edit;
    }
    QString items;
    for (const QString& line : lines)
        items += QStringLiteral("<li>") + line + QStringLiteral("</li>") + lineEnd;
    edit.text = open + items + close;
    edit.selectionStart = start;
    edit.selectionLength = int(edit.text.size());
    return edit;
}

} // namespace

QString TextEdit::appliedTo(const QString& before) const {
    QString after = before;
    after.replace(start, length, text);
    return after;
}

TextEdit FormatHtml(const QString& text, int selectionStart, int selectionEnd, HtmlFormat format) {
    const int size = int(text.size());
    const int start = std::clamp(std::min(selectionStart, selectionEnd), 0, size);
    const int end = std::clamp(std::max(selectionStart, selectionEnd), 0, size);
    const QString selected = text.mid(start, end - start);
    switch (format) {
    case HtmlFormat::LineBreak: {
        TextEdit edit;
        edit.start = end;
        edit.text = QStringLiteral("<br>");
        edit.selectionStart = end + int(edit.text.size());
        return edit;
    }
    case HtmlFormat::BulletList:
    case HtmlFormat::NumberedList:
        // A list chosen again, or a selection inside one, changes its kind: lists in lists
        // would be wrong HTML.
        if (const ListElement element = listAround(text, start, end); element.found())
            return convertList(text, element, tagName(format));
        return list(start, selected, tagName(format));
    case HtmlFormat::RemoveFormatting: {
        TextEdit edit;
        if (selected.isEmpty()) {
            edit.start = edit.selectionStart = start;
            return edit;
        }
        const QString stripped = StripHtmlTags(selected);
        edit.start = start;
        edit.length = int(selected.size());
        edit.text = stripped;
        edit.selectionStart = start;
        edit.selectionLength = int(stripped.size());
        return edit;
    }
    case HtmlFormat::Paragraph:
        return wrap(start, selected, QStringLiteral("<p>"), QStringLiteral("</p>"));
    case HtmlFormat::Bold:
    case HtmlFormat::Italic:
        break;
    }
    const QString name = tagName(format);
    return wrapInline(start, selected, u'<' + name + u'>', QStringLiteral("</") + name + u'>');
}

TextEdit InsertLink(const QString& text, int selectionStart, int selectionEnd,
                    const QString& address) {
    const int size = int(text.size());
    const int start = std::clamp(std::min(selectionStart, selectionEnd), 0, size);
    const int end = std::clamp(std::max(selectionStart, selectionEnd), 0, size);
    return wrapInline(start, text.mid(start, end - start),
                      QStringLiteral("<a href=\"") + EscapeHtmlAttribute(address) +
                          QStringLiteral("\">"),
                      QStringLiteral("</a>"));
}

QString EscapeHtmlAttribute(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        case u'\'':
            escaped += QStringLiteral("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString StripHtmlTags(const QString& text) {
    QString result;
    result.reserve(text.size());
    qsizetype k = 0;
    while (k < text.size()) {
        const QChar c = text.at(k);
        const QChar next = k + 1 < text.size() ? text.at(k + 1) : QChar();
        const bool tagStart =
            c == u'<' && (next.isLetter() || next == u'/' || next == u'!' || next == u'?');
        if (!tagStart) {
            result += c;
            ++k;
            continue;
        }
        if (QStringView(text).mid(k).startsWith(u"<!--")) {
            const qsizetype close = text.indexOf(QStringLiteral("-->"), k + 4);
            k = close < 0 ? text.size() : close + 3;
            continue;
        }
        const qsizetype end = HtmlTagEnd(text, k + 1);
        if (end < 0) {
            // Not a tag after all: an unfinished one is kept as text.
            result += text.mid(k);
            break;
        }
        k = end;
    }
    return result;
}

} // namespace vellaro
