#pragma once

#include <QString>

namespace vellaro {

// The per-user settings store: application "Vellaro", section "Settings", every value a text.
namespace SettingKeys {
inline constexpr const char* MainLeft = "MainLeft";
inline constexpr const char* MainTop = "MainTop";
inline constexpr const char* MainWidth = "MainWidth";
inline constexpr const char* MainHeight = "MainHeight";
// "Splitter0" .. "Splitter2"
QString Splitter(int index);
inline constexpr const char* Homepage = "Homepage";
} // namespace SettingKeys

inline constexpr const char* DefaultHomepage = "https://example.org/vellaro";

// A missing key reads as defaultValue.
QString GetSetting(const QString& key, const QString& defaultValue);
void SaveSetting(const QString& key, const QString& value);
// Whether the store holds key at all.
bool HasSetting(const QString& key);

// The folder that holds the per-user settings file; other per-user files live beside it.
QString SettingsFolder();

// The maker's homepage address, used by "Visit homepage" and the about box.
QString HomepageUrl();

} // namespace vellaro
