/*
 * Reads and writes the user's settings as texts through QSettings. Each call opens its own store
 * with the same format, scope and names, so these must stay identical everywhere or values saved
 * by one function are not found by another.
 */
#include "app_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace vellaro {

namespace {
constexpr const char* Application = "Vellaro";
constexpr const char* Section = "Settings";

// Puts each key in one group: "Splitter2" becomes "Settings/Splitter2".
QString keyInSection(const QString& key) {
    return QString::fromLatin1(Section) + '/' + key;
}
} // namespace

QString SettingKeys::Splitter(int index) {
    return QStringLiteral("Splitter%1").arg(index);
}

QString GetSetting(const QString& key, const QString& defaultValue) {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, Application, Application);
    const QVariant value = store.value(keyInSection(key));
    // Invalid means that the key is absent; a stored empty text is valid and is returned instead
    // of the default.
    if (!value.isValid())
        return defaultValue;
    // An unquoted comma in a hand-edited file makes the INI reader return a list; the user
    // meant one text.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void SaveSetting(const QString& key, const QString& value) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, Application, Application);
    store.setValue(keyInSection(key), value);
}

bool HasSetting(const QString& key) {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, Application, Application);
    return store.contains(keyInSection(key));
}

QString SettingsFolder() {
    // Opened only to learn where the settings file lies; nothing is stored.
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, Application, Application);
    return QFileInfo(store.fileName()).absolutePath();
}

QString HomepageUrl() {
    return GetSetting(QString::fromLatin1(SettingKeys::Homepage),
                      QString::fromLatin1(DefaultHomepage));
}

} // namespace vellaro
