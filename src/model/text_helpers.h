#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

namespace vellaro {

// One argument of FormatText: a text or an integer, kept as its text form.
class FormatArg {
public:
    FormatArg(const QString& text) : text_(text) {}
    FormatArg(const char* text) : text_(QString::fromUtf8(text)) {}
    FormatArg(int number) : text_(QString::number(number)) {}
    FormatArg(long number) : text_(QString::number(number)) {}
    FormatArg(long long number) : text_(QString::number(number)) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Replaces one "%%" per argument, each search starting again at the beginning of the text.
QString FormatText(const QString& pattern, std::initializer_list<FormatArg> arguments);
QString FormatText(const QString& pattern, const QList<FormatArg>& arguments);

// Field n (from 1) of text split at separator; empty when n is out of range or the text is blank.
QString GetToken(const QString& text, const QString& separator, int n);

// Removes the space character (0x20) only, at both ends; tabs and NULs stay.
QString TrimSpaces(const QString& text);

// The leading decimal number of a text: leading spaces skipped, an optional minus, then digits.
// Anything else ends the number; no digits give 0. Sets *overflow when the value leaves 32 bits.
int LeadingInteger(const QString& text, bool* overflow = nullptr);

} // namespace vellaro
