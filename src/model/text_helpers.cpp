/*
 * Small text routines: filling "%%" slots in a pattern, picking one field out of a separated text,
 * stripping spaces and reading a leading integer. They share no changing state and leave their
 * input texts as they are. Both FormatText overloads run through one template, and GetToken relies
 * on TrimSpaces to recognise a blank text.
 */
#include "text_helpers.h"

#include <limits>

namespace vellaro {

namespace {
const QString Placeholder = QStringLiteral("%%");

// Text just put in is searched again: "%% of %%" with "a%%" and "b" gives "ab of %%". Arguments
// left over when no slot remains are ignored.
template <typename Range> QString formatWith(const QString& pattern, const Range& arguments) {
    QString current = pattern;
    for (const FormatArg& argument : arguments) {
        const qsizetype at = current.indexOf(Placeholder);
        if (at >= 0)
            current.replace(at, Placeholder.size(), argument.text());
    }
    return current;
}
} // namespace

QString FormatText(const QString& pattern, std::initializer_list<FormatArg> arguments) {
    return formatWith(pattern, arguments);
}

QString FormatText(const QString& pattern, const QList<FormatArg>& arguments) {
    return formatWith(pattern, arguments);
}

QString GetToken(const QString& text, const QString& separator, int n) {
    if (n <= 0 || TrimSpaces(text).isEmpty() || separator.isEmpty())
        return {};
    qsizetype start = 0;
    // Steps over n - 1 separators. For "a;b;;d" and n = 3, start goes 0, 2, 4 and the field found
    // is empty.
    for (int field = 1; field < n; ++field) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0)
            return {};
        start = next + separator.size();
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QString TrimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

int LeadingInteger(const QString& text, bool* overflow) {
    if (overflow)
        *overflow = false;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && text.at(i) == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    long long value = 0;
    bool tooLarge = false;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
         ++i) {
        if (!tooLarge) {
            value = value * 10 + (text.at(i).unicode() - '0');
            // One more than the largest int may pass, because its negative is the smallest int.
            // Once past that, further digits are skipped, so value itself cannot overflow.
            if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
                tooLarge = true;
        }
    }
    if (negative)
        value = -value;
    if (tooLarge || value > std::numeric_limits<int>::max() ||
        value < std::numeric_limits<int>::min()) {
        if (overflow)
            *overflow = true;
        return 0;
    }
    return static_cast<int>(value);
}

} // namespace vellaro
