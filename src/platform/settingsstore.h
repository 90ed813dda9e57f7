#pragma once

#include <QString>
#include <memory>

class QSettings;

// The per-user settings store: text values by section and key, application "Vovize Viza".
// A key never written reads as the empty text.
class SettingsStore {
public:
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();

    // The user's own store: $XDG_CONFIG_HOME/Vovize Viza/Vovize Viza.ini on Linux,
    // %APPDATA%\Vovize Viza\Vovize Viza.ini on Windows.
    static std::shared_ptr<SettingsStore> forUser();

    QString GetSetting(const QString& section, const QString& key) const;
    void SaveSetting(const QString& section, const QString& key, const QString& value);
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
