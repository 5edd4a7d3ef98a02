// Dates as people write them in item values, read for feed entries.
#include "entry_date.h"

#include <QtTest>

using namespace vellaro;

class TestEntryDate : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
};

// The current day is a column of the table and not read from the clock, so the rows without a year
// give the same result whenever the test runs. An invalid QDate stands for text that is not a
// date.
void TestEntryDate::reads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("expected");
    const QDate today(2026, 5, 10);
    // Written forms with a year.
    QTest::newRow("day month year") << "3 May 2026" << today << QDate(2026, 5, 3);
    QTest::newRow("ISO") << "2026-05-03" << today << QDate(2026, 5, 3);
    QTest::newRow("dotted") << "03.05.2026" << today << QDate(2026, 5, 3);
    QTest::newRow("dotted short") << "3.5.2026" << today << QDate(2026, 5, 3);
    QTest::newRow("month first") << "May 3, 2026" << today << QDate(2026, 5, 3);
    QTest::newRow("ordinal") << "May 3rd 2026" << today << QDate(2026, 5, 3);
    QTest::newRow("short month") << "12 Sept. 2025" << today << QDate(2025, 9, 12);
    QTest::newRow("case") << "3 MAY 2026" << today << QDate(2026, 5, 3);
    QTest::newRow("German") << "3. Mai 2026" << today << QDate(2026, 5, 3);
    QTest::newRow("weekday") << "Sunday, 3 May 2026" << today << QDate(2026, 5, 3);
    // Markup is removed and the non-breaking space counts as a blank, because item values may hold
    // HTML.
    QTest::newRow("tags") << "<time>3&nbsp;May 2026</time>" << today << QDate(2026, 5, 3);
    // A written year is taken as it stands, even years ahead; the rule about today applies only
    // where the year is missing.
    QTest::newRow("year in the future") << "3 May 2031" << today << QDate(2031, 5, 3);
    // Without a year: the latest year that does not put the date after today.
    QTest::newRow("this year") << "3 May" << today << QDate(2026, 5, 3);
    QTest::newRow("today") << "10 May" << today << QDate(2026, 5, 10);
    // 11 May 2026 would be one day after today, so the year goes back to 2025. Today itself still
    // counts as this year.
    QTest::newRow("tomorrow is last year") << "11 May" << today << QDate(2025, 5, 11);
    QTest::newRow("December in January")
        << "28 December" << QDate(2027, 1, 4) << QDate(2026, 12, 28);
    QTest::newRow("dotted without year") << "28.12." << QDate(2027, 1, 4) << QDate(2026, 12, 28);
    // 2027, 2026 and 2025 have no 29 February, so the search goes back to 2024 and does not stop
    // after one step.
    QTest::newRow("leap day waits for a leap year")
        << "29 February" << QDate(2027, 3, 1) << QDate(2024, 2, 29);
    // Not dates.
    QTest::newRow("impossible day") << "31 April 2026" << today << QDate();
    QTest::newRow("impossible ISO") << "2026-02-30" << today << QDate();
    // The 13 is not reinterpreted as a day with the month written first.
    QTest::newRow("month 13") << "03.13.2026" << today << QDate();
    // A month name must match as a whole word; "May" at the start of a longer word is not enough.
    QTest::newRow("no month") << "3 Mayday 2026" << today << QDate();
    QTest::newRow("word") << "soon" << today << QDate();
    QTest::newRow("empty") << "" << today << QDate();
    // The whole text must be a date. One found inside a sentence is not picked out.
    QTest::newRow("text around") << "on 3 May 2026 at noon" << today << QDate();
    QTest::newRow("month and year only") << "May 2026" << today << QDate();
    QTest::newRow("US slashes are ambiguous") << "05/03/2026" << today << QDate();
}

void TestEntryDate::reads() {
    QFETCH(QString, text);
    QFETCH(QDate, today);
    QFETCH(QDate, expected);
    QCOMPARE(ReadEntryDate(text, today), expected);
}

QTEST_GUILESS_MAIN(TestEntryDate)
#include "tst_entry_date.moc"
