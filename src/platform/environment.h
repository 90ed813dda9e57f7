#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class SettingsStore;

// Everything the program asks of the machine it runs on: folders, the computer name, the
// per-user settings and the clock. The real one reads the machine; tests build their own, so
// several instances (a server and desks) can live in one process.
class Environment {
public:
    Environment(QString programDir, QString tempDir, QString computerName,
                std::shared_ptr<SettingsStore> settings);
    virtual ~Environment();

    // Reads the machine: VIZA_PROGRAM_DIR, TEMP, COMPUTERNAME, the user's settings file.
    static std::unique_ptr<Environment> fromSystem();

    const QString& programDir() const { return m_programDir; }
    const QString& tempDir() const { return m_tempDir; }
    const QString& computerName() const { return m_computerName; }
    SettingsStore& settings() const { return *m_settings; }

    // Seconds since midnight with their fraction, and the current date and time. Virtual so a
    // test can move the clock.
    virtual double secondsSinceMidnight() const;
    virtual QDateTime now() const;

private:
    QString m_programDir;
    QString m_tempDir;
    QString m_computerName;
    std::shared_ptr<SettingsStore> m_settings;
};
