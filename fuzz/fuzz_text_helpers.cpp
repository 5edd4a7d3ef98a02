// FormatText, GetToken, TrimSpaces and LeadingInteger on any texts, each checked against a plain
// standard-library reading of its rule.
#include "fuzz_input.h"
#include "text_helpers.h"

#include <QList>
#include <cstdlib>
#include <string>

using namespace vellaro;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Each argument replaces the first %% found from the start, even one that an earlier argument
// brought in: "%%-%%" with "a%%" and "b" gives "ab-%%". Arguments without a marker left are
// dropped.
std::u16string referenceFormat(const QString& pattern, const QList<std::u16string>& arguments) {
    std::u16string current = pattern.toStdU16String();
    for (const std::u16string& argument : arguments) {
        const std::size_t at = current.find(u"%%");
        if (at != std::u16string::npos)
            current.replace(at, 2, argument);
    }
    return current;
}

// Tokens count from 1 and empty ones count too: in "a,,b" token 2 is empty and token 3 is "b". An
// empty or all-space text has no tokens, even when the separator is a space.
QString referenceToken(const QString& text, const QString& separator, int n) {
    if (n <= 0 || separator.isEmpty())
        return {};
    bool blank = true;
    for (const QChar c : text)
        blank = blank && c == u' ';
    if (blank)
        return {};
    return text.split(separator, Qt::KeepEmptyParts).value(n - 1);
}

// Skips spaces, then takes an optional minus and ASCII digits up to the first other character: "
// -0042x" gives -42. No digits give 0 without overflow.
int referenceLeadingInteger(const QString& text, bool& overflow) {
    const std::u16string s = text.toStdU16String();
    std::size_t i = s.find_first_not_of(u' ');
    if (i == std::u16string::npos)
        i = s.size();
    std::string digits;
    if (i < s.size() && s[i] == u'-')
        digits += s[i++];
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
        digits += static_cast<char>(s[i++]);
    // Leading zeros do not make a number too large.
    const bool negative = !digits.empty() && digits[0] == '-';
    std::string magnitude = digits.substr(negative ? 1 : 0);
    // For zeros alone the search finds nothing, and min() turns that into erasing the whole
    // string.
    magnitude.erase(0, std::min(magnitude.find_first_not_of('0'), magnitude.size()));
    // More than ten digits cannot fit 32 bits; stopping here also keeps stoll within its range.
    overflow = magnitude.size() > 10;
    if (overflow || magnitude.empty())
        return 0;
    const long long value = (negative ? -1 : 1) * std::stoll(magnitude);
    // The range is not symmetric: -2147483648 is still a value, while 2147483648 overflows and
    // gives 0.
    overflow = value > 2147483647LL || value < -2147483648LL;
    return overflow ? 0 : static_cast<int>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);

    const QString pattern = input.takeText();
    QList<FormatArg> arguments;
    QList<std::u16string> expectedArguments;
    const int count = input.takeByte() % 8;
    for (int i = 0; i < count; ++i) {
        if (input.takeByte() & 1) {
            const int number = input.takeInt();
            arguments << FormatArg(number);
            const std::string decimal = std::to_string(number);
            expectedArguments << std::u16string(decimal.begin(), decimal.end());
        } else {
            const QString text = input.takeText();
            arguments << FormatArg(text);
            expectedArguments << text.toStdU16String();
        }
    }
    check(FormatText(pattern, arguments).toStdU16String() ==
          referenceFormat(pattern, expectedArguments));

    // At most three characters, so that the separator has a fair chance of occurring in the text.
    const QString separator = input.takeText().left(3);
    // Read as signed, so that zero and negative positions are tried as well.
    const int n = static_cast<std::int8_t>(input.takeByte());
    const QString text = QString::fromUtf8(input.takeRest());
    check(GetToken(text, separator, n) == referenceToken(text, separator, n));
    check(GetToken(pattern, separator, n) == referenceToken(pattern, separator, n));

    const QString trimmed = TrimSpaces(text);
    check(!trimmed.startsWith(u' ') && !trimmed.endsWith(u' ') && text.contains(trimmed));

    bool overflow = false;
    bool expectedOverflow = false;
    const int value = LeadingInteger(text, &overflow);
    check(value == referenceLeadingInteger(text, expectedOverflow) && overflow == expectedOverflow);
    return 0;
}
