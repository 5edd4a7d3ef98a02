#include "entry_date.h"

#include <QRegularExpression>
#include <array>

namespace vellaro {

namespace {

// Month names and their usual short forms, English first; a name matches whole, case aside.
struct MonthName {
    const char* name;
    int month;
};
constexpr std::array<MonthName, 29> MonthNames = {{
    {"january", 1},
    {"jan", 1},
    {"february", 2},
    {"feb", 2},
    {"march", 3},
    {"mar", 3},
    {"april", 4},
    {"apr", 4},
    {"may", 5},
    {"june", 6},
    {"jun", 6},
    {"july", 7},
    {"jul", 7},
    {"august", 8},
    {"aug", 8},
    {"september", 9},
    {"sept", 9},
    {"sep", 9},
    {"october", 10},
    {"oct", 10},
    {"november", 11},
    {"nov", 11},
    {"december", 12},
    {"dec", 12},
    // German forms that differ from the English ones.
    {"januar", 1},
    {"februar", 2},
    {"märz", 3},
    {"mai", 5},
    {"juni", 6},
}};

int monthOfName(const QString& name) {
    QString key = name.toLower();
    if (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    for (const MonthName& month : MonthNames)
        if (key == QString::fromUtf8(month.name))
            return month.month;
    return 0;
}

// One way of writing a date: the whole (trimmed) text must match; the groups that give day,
// month and year (0: none, then the year is found from today).
struct DateForm {
    QRegularExpression pattern;
    int day;
    int month;
    int year;
    bool monthByName;
};

const std::array<DateForm, 5>& dateForms() {
    static const QString name = QStringLiteral("(\\p{L}{3,9}\\.?)");
    static const std::array<DateForm, 5> forms = {{
        // 2026-05-03
        {QRegularExpression(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$")), 3, 2, 1, false},
        // 03.05.2026, 3.5.2026
        {QRegularExpression(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$")), 1, 2, 3,
         false},
        // 03.05., 3.5.
        {QRegularExpression(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.$")), 1, 2, 0, false},
        // 3 May 2026, 3. May 2026, 3 May, 3. Mai
        {QRegularExpression(QStringLiteral("^(\\d{1,2})\\.? ") + name +
                            QStringLiteral(",?(?: (\\d{4}))?$")),
         1, 2, 3, true},
        // May 3, 2026, May 3rd 2026, May 3
        {QRegularExpression(QStringLiteral("^") + name +
                            QStringLiteral(" (\\d{1,2})(?:st|nd|rd|th)?,?(?: (\\d{4}))?$")),
         2, 1, 3, true},
    }};
    return forms;
}

// Tags are left out and entities for spaces become spaces; runs of white space become one.
QString plainDateText(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression weekday(
        QStringLiteral("^(?:mon|tue|wed|thu|fri|sat|sun)[a-z]*\\.?,? "),
        QRegularExpression::CaseInsensitiveOption);
    QString plain = text;
    plain.replace(tag, QStringLiteral(" "));
    plain.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    plain = plain.simplified();
    plain.remove(weekday);
    return plain;
}

QDate withLatestYear(int month, int day, const QDate& today) {
    // 29 February waits for a leap year; one comes within eight years.
    for (int year = today.year(); year >= today.year() - 8; --year) {
        const QDate date(year, month, day);
        if (date.isValid() && date <= today)
            return date;
    }
    return {};
}

} // namespace

QDate ReadEntryDate(const QString& text, const QDate& today) {
    const QString plain = plainDateText(text);
    if (plain.isEmpty())
        return {};
    for (const DateForm& form : dateForms()) {
        const QRegularExpressionMatch match = form.pattern.match(plain);
        if (!match.hasMatch())
            continue;
        const int day = match.captured(form.day).toInt();
        const int month = form.monthByName ? monthOfName(match.captured(form.month))
                                           : match.captured(form.month).toInt();
        if (month == 0)
            continue;
        const QString year = form.year > 0 ? match.captured(form.year) : QString();
        if (year.isEmpty())
            return withLatestYear(month, day, today);
        const QDate date(year.toInt(), month, day);
        return date.isValid() ? date : QDate();
    }
    return {};
}

} // namespace vellaro
