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

TextEdit list(int start, const QString& selected, const QString& name) {
    // The line ends the value already uses.
    const QString lineEnd =
        selected.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines;
    for (const QString& line : selected.split(u'\n')) {
        const QString item = line.trimmed();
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
    case HtmlFormat::Bold:
    case HtmlFormat::Italic:
    case HtmlFormat::Paragraph:
        break;
    }
    const QString name = tagName(format);
    return wrap(start, selected, u'<' + name + u'>', QStringLiteral("</") + name + u'>');
}

TextEdit InsertLink(const QString& text, int selectionStart, int selectionEnd,
                    const QString& address) {
    const int size = int(text.size());
    const int start = std::clamp(std::min(selectionStart, selectionEnd), 0, size);
    const int end = std::clamp(std::max(selectionStart, selectionEnd), 0, size);
    return wrap(start, text.mid(start, end - start),
                QStringLiteral("<a href=\"") + EscapeHtmlAttribute(address) + QStringLiteral("\">"),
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
