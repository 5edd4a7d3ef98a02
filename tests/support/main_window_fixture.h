#pragma once

#include "frmmain.h"
#include "scripted_prompts.h"
#include "structure_table.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

namespace vellaro::test {

// The per-user settings store as the program uses it. Call IsolateSettings() first (in
// initTestCase): the store then lives in the test area, not in the user's configuration.
inline void IsolateSettings() {
    QStandardPaths::setTestModeEnabled(true);
}

inline QSettings& SettingsStore() {
    static QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vellaro"),
                           QStringLiteral("Vellaro"));
    return store;
}

inline void ClearSettings() {
    SettingsStore().clear();
    SettingsStore().sync();
}

inline void StoreSetting(const QString& key, const QString& value) {
    SettingsStore().setValue(QStringLiteral("Settings/") + key, value);
    SettingsStore().sync();
}

// A window placement as an earlier run stored it (outer frame, in screen twips).
inline void StoreWindowPlacement(const QString& left, const QString& top, const QString& width,
                                 const QString& height) {
    StoreSetting(QStringLiteral("MainLeft"), left);
    StoreSetting(QStringLiteral("MainTop"), top);
    StoreSetting(QStringLiteral("MainWidth"), width);
    StoreSetting(QStringLiteral("MainHeight"), height);
}

// The stored text, or a null QString when the key is missing.
inline QString StoredSetting(const QString& key) {
    SettingsStore().sync();
    const QVariant value = SettingsStore().value(QStringLiteral("Settings/") + key);
    return value.isValid() ? value.toString() : QString();
}

// A main window over its own table and scripted prompts.
struct MainWindowFixture {
    StructureTable table;
    ScriptedPrompts prompts;
    std::unique_ptr<frmMain> window;

    frmMain& create(const QString& argument = QString()) {
        window = std::make_unique<frmMain>(MainServices{table, prompts}, argument);
        return *window;
    }

    // Creates and shows the window and waits until it is laid out.
    frmMain& show(const QString& argument = QString()) {
        create(argument);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the main window was not exposed");
        return *window;
    }
};

} // namespace vellaro::test
