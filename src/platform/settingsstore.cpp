#include "platform/settingsstore.h"

#include <QSettings>

SettingsStore::SettingsStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

std::shared_ptr<SettingsStore> SettingsStore::forUser() {
#ifdef Q_OS_WIN
    // The user's roaming AppData folder, as the process was given it (which is also where Qt
    // would look); so a caller that starts the program can give it a settings folder of its own.
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return std::make_shared<SettingsStore>(appData +
                                               QStringLiteral("/Vovize Viza/Vovize Viza.ini"));
#endif
    QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vovize Viza"),
                   QStringLiteral("Vovize Viza"));
    return std::make_shared<SettingsStore>(user.fileName());
}

QString SettingsStore::GetSetting(const QString& section, const QString& key) const {
    return m_settings->value(section + QLatin1Char('/') + key).toString();
}

void SettingsStore::SaveSetting(const QString& section, const QString& key, const QString& value) {
    m_settings->setValue(section + QLatin1Char('/') + key, value);
}

void SettingsStore::sync() { m_settings->sync(); }

QString SettingsStore::fileName() const { return m_settings->fileName(); }
