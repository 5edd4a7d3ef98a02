#pragma once

#include <QLocale>
#include <QString>

namespace vellaro {

// Window placement values are stored in the user's number format. A text that is not a number
// (or not a finite one) reads as defaultValue.
float ParseWindowValue(const QString& text, float defaultValue, const QLocale& locale = QLocale());

// The decimal text of a single-precision value in the user's number format: at most seven
// significant digits, no group separators, so 6500 is written as "6500".
QString FormatSettingNumber(float value, const QLocale& locale = QLocale());

// The leading decimal number of a text, with a point as the decimal separator: leading blanks
// and tabs are skipped, then an optional sign, digits and one point; any other character ends
// the number ("33,5" gives 33). A text that does not begin with a number gives 0.
float LeadingDecimalNumber(const QString& text);

} // namespace vellaro
