#pragma once

#include <QDate>
#include <QString>

namespace vellaro {

// Reads a date as people write it in an item's value: "3 May", "3 May 2026", "May 3, 2026",
// "2026-05-03", "03.05.2026", "3.5.", with English month names and their short forms (and the
// German ones that differ). HTML tags and a leading weekday are left out; any other text beside
// the date makes it unreadable. A date without a year takes the latest year that does not put it
// after today. An impossible date (31 April) or any other text gives a null QDate.
QDate ReadEntryDate(const QString& text, const QDate& today);

} // namespace vellaro
