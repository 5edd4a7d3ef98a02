/*
 * Converts between numbers and text, in a given locale's format or, for LeadingDecimalNumber, with
 * a point whatever the locale.
 */
#include "settings_numbers.h"

#include <cmath>

namespace vellaro {

float ParseWindowValue(const QString& text, float defaultValue, const QLocale& locale) {
    bool ok = false;
    const float value = locale.toFloat(text, &ok);
    // The finite check matters because QLocale also accepts "inf" and "nan" as numbers.
    return ok && std::isfinite(value) ? value : defaultValue;
}

QString FormatSettingNumber(float value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // The 'g' format drops trailing zeros and switches to an exponent from ten million up.
    return plain.toString(static_cast<double>(value), 'g', 7);
}

float LeadingDecimalNumber(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t')))
        ++at;
    QString number;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+')))
        number += text[at++];
    bool pointSeen = false;
    bool digitSeen = false;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digitSeen = true;
        } else if (c == QLatin1Char('.') && !pointSeen) {
            pointSeen = true;
        } else {
            break;
        }
        number += c;
    }
    // A lone sign or point, as in "-.", is not a number.
    if (!digitSeen)
        return 0.0f;
    bool ok = false;
    const float value = QLocale::c().toFloat(number, &ok);
    // A second point ends the number, so "1.2.3" gives 1.2; digits too large for a float give 0.
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace vellaro
