// The per-user settings store and the number texts of the window settings.
#include "app_settings.h"
#include "settings_numbers.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace vellaro;

namespace {
// Opens the store directly, so the tests can check what GetSetting() and SaveSetting() do from the
// other side. QSettings objects on the same store within one process share their contents, so a
// change made through one shows in the next.
QSettings rawStore() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vellaro"),
                     QStringLiteral("Vellaro"));
}
} // namespace

class TestAppSettings : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this once before the first init(), so test mode is already on when the store is
    // first cleared.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Each test and each data row starts without any stored key, which the checks for defaults
    // rely on.
    void init() { rawStore().clear(); }

    void missingKeyReadsDefault();
    void valuesAreTextsInTheSettingsSection();
    void handEditedListReadsAsOneText();
    void homepageSetting();
    void parseWindowValue_data();
    void parseWindowValue();
    void formatSettingNumber_data();
    void formatSettingNumber();
    void leadingDecimalNumber_data();
    void leadingDecimalNumber();
};

void TestAppSettings::missingKeyReadsDefault() {
    QCOMPARE(GetSetting(QStringLiteral("MainLeft"), QStringLiteral("1000")),
             QStringLiteral("1000"));
    // QString() is null, and QString compares null and empty as equal, so the check below accepts
    // either.
    SaveSetting(QStringLiteral("MainLeft"), QString());
    // A stored empty text is a value, not a missing key.
    QCOMPARE(GetSetting(QStringLiteral("MainLeft"), QStringLiteral("1000")), QString());
}

void TestAppSettings::valuesAreTextsInTheSettingsSection() {
    // Saved through the key helpers but read back below under plain names, which pins the names
    // "Splitter2" and "MainWidth". Changing them would lose the values users have already stored.
    SaveSetting(SettingKeys::Splitter(2), QStringLiteral("33,5"));
    SaveSetting(QString::fromLatin1(SettingKeys::MainWidth), QStringLiteral("6500"));
    QSettings store = rawStore();
    QCOMPARE(store.childGroups(), QStringList{QStringLiteral("Settings")});
    const QVariant splitter = store.value(QStringLiteral("Settings/Splitter2"));
    // An INI file takes an unquoted comma as a list separator, so "33,5" has to be stored as a
    // text, not as a list of two.
    QCOMPARE(splitter.userType(), int(QMetaType::QString));
    QCOMPARE(splitter.toString(), QStringLiteral("33,5"));
    QCOMPARE(GetSetting(QStringLiteral("Splitter2"), QStringLiteral("20")), QStringLiteral("33,5"));
    QCOMPARE(GetSetting(QStringLiteral("MainWidth"), QStringLiteral("0")), QStringLiteral("6500"));
}

void TestAppSettings::handEditedListReadsAsOneText() {
    // This is what a line Splitter0=33,5 typed without quotes reads as: the list "33", "5".
    // GetSetting() has to join it with the comma again instead of giving an empty text or the
    // default.
    rawStore().setValue(QStringLiteral("Settings/Splitter0"),
                        QStringList{QStringLiteral("33"), QStringLiteral("5")});
    QCOMPARE(GetSetting(QStringLiteral("Splitter0"), QStringLiteral("20")), QStringLiteral("33,5"));
}

void TestAppSettings::homepageSetting() {
    // init() has cleared the store, so this is the built-in default; a stored key then takes its
    // place.
    QCOMPARE(HomepageUrl(), QStringLiteral("https://example.org/vellaro"));
    rawStore().setValue(QStringLiteral("Settings/Homepage"),
                        QStringLiteral("https://vellaro.test/"));
    QCOMPARE(HomepageUrl(), QStringLiteral("https://vellaro.test/"));
}

void TestAppSettings::parseWindowValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<float>("expected");
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("whole") << "6500" << c << 6500.0f;
    QTest::newRow("fraction") << "1000.5" << c << 1000.5f;
    QTest::newRow("negative") << "-120" << c << -120.0f;
    // The comma is the decimal sign because of the German locale passed in, so the result depends
    // on the locale argument.
    QTest::newRow("decimal comma") << "1000,5" << german << 1000.5f;
    QTest::newRow("empty") << "" << c << 42.0f;
    QTest::newRow("word") << "wide" << c << 42.0f;
    // The whole text must be a number. LeadingDecimalNumber() is more lenient: it reads "12.5x" as
    // 12.5.
    QTest::newRow("trailing text") << "12px" << c << 42.0f;
    // Qt's number conversion accepts "inf" and "nan", so a successful conversion is not enough: a
    // value that is not finite gives the fallback too.
    QTest::newRow("infinite") << "inf" << c << 42.0f;
    QTest::newRow("not a number") << "nan" << c << 42.0f;
}

void TestAppSettings::parseWindowValue() {
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(float, expected);
    // 42 is the fallback, and no text in the table spells it, so a result of 42 shows that the
    // text was turned down.
    QCOMPARE(ParseWindowValue(text, 42.0f, locale), expected);
}

void TestAppSettings::formatSettingNumber_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("width") << 6500.0f << c << "6500";
    // The American locale would normally write 123,456. The separator has to be left out, as a
    // comma inside a stored number could be read as a decimal sign.
    QTest::newRow("no group separator") << 123456.0f << english << "123456";
    // Seven significant digits, about what a float holds: two before the decimal sign and five
    // after it.
    QTest::newRow("one third") << 100.0f / 3.0f << c << "33.33333";
    QTest::newRow("one third German") << 100.0f / 3.0f << german << "33,33333";
    QTest::newRow("percent") << 20.0f << german << "20";
    QTest::newRow("negative fraction") << -15.5f << c << "-15.5";
    // Seven digits still fit without an exponent, and a float holds this whole number exactly,
    // being below 2 to the power of 24.
    QTest::newRow("seven digits") << 1234567.0f << c << "1234567";
}

void TestAppSettings::formatSettingNumber() {
    QFETCH(float, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(FormatSettingNumber(value, locale), expected);
}

void TestAppSettings::leadingDecimalNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("expected");
    QTest::newRow("whole") << "20" << 20.0f;
    // No locale is involved: the point is the decimal sign, and the comma ends the number, so 33
    // is left of "33,5".
    QTest::newRow("comma ends") << "33,5" << 33.0f;
    QTest::newRow("point") << "33.33333" << 33.33333f;
    QTest::newRow("second point ends") << "1.2.3" << 1.2f;
    QTest::newRow("leading blanks and tab") << " \t12.5x" << 12.5f;
    QTest::newRow("negative") << "-3.5" << -3.5f;
    QTest::newRow("plus") << "+7" << 7.0f;
    QTest::newRow("starts with point") << ".5" << 0.5f;
    // This row and the next three hold no digit at all and give 0, so a caller cannot tell them
    // from a written 0.
    QTest::newRow("empty") << "" << 0.0f;
    QTest::newRow("word") << "abc" << 0.0f;
    QTest::newRow("sign only") << "-" << 0.0f;
    QTest::newRow("point only") << "." << 0.0f;
    // The "e" ends the number like any other letter, giving 2 and not 2000.
    QTest::newRow("no exponent") << "2e3" << 2.0f;
    // Sixty nines are about 1e60, beyond the largest float of about 3.4e38. The result is 0 rather
    // than infinity.
    QTest::newRow("too large") << QString(60, QLatin1Char('9')) << 0.0f;
}

void TestAppSettings::leadingDecimalNumber() {
    QFETCH(QString, text);
    QFETCH(float, expected);
    // QCOMPARE on floats allows a small relative difference, so the last digit of 33.33333 does
    // not matter. An expected 0 is matched by 0 alone.
    QCOMPARE(LeadingDecimalNumber(text), expected);
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
