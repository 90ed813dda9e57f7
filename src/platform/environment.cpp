#include "platform/environment.h"

#include "platform/paths.h"
#include "platform/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTime>

namespace {

bool folderIsWritable(const QString& dir) {
    const QString probe = QDir(dir).filePath(QStringLiteral("~vizaprobe.tmp"));
    if (!QDir().mkdir(probe))
        return false;
    QDir().rmdir(probe);
    return true;
}

// An installed package puts the executable in the system's program folders, which are never
// the competition's folder, even for a user who could write them (root on Linux; anyone under
// Wine, or an administrator on Windows).
bool isSystemFolder(const QString& dir) {
#ifdef Q_OS_WIN
    const QString clean = pathKey(dir);
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
        const QString root = qEnvironmentVariable(name);
        if (root.isEmpty())
            continue;
        const QString key = pathKey(root);
        if (clean == key || clean.startsWith(key + QLatin1Char('/')))
            return true;
    }
    return false;
#else
    const QString clean = QDir::cleanPath(dir);
    for (const QString& root : {QStringLiteral("/usr"), QStringLiteral("/bin"),
                                QStringLiteral("/sbin"), QStringLiteral("/opt")})
        if (clean == root || clean.startsWith(root + QLatin1Char('/')))
            return true;
    return false;
#endif
}

// The program folder: named outright by VIZA_PROGRAM_DIR; otherwise the executable's folder
// when it can be written (a portable install, not an installed package); otherwise the per-user
// data folder.
QString systemProgramDir() {
    const QString named = qEnvironmentVariable("VIZA_PROGRAM_DIR");
    if (!named.isEmpty()) {
        QDir().mkpath(named);
        return QDir::cleanPath(QFileInfo(named).absoluteFilePath());
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    if (!appDir.isEmpty() && !isSystemFolder(appDir) && folderIsWritable(appDir))
        return appDir;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(data);
    return data;
}

QString systemComputerName() {
    const QString named = qEnvironmentVariable("COMPUTERNAME");
    if (!named.isEmpty())
        return named;
    return QSysInfo::machineHostName();
}

QString systemTempDir() {
    const QString named = qEnvironmentVariable("TEMP");
    return named.isEmpty() ? QDir::tempPath() : named;
}

} // namespace

Environment::Environment(QString programDir, QString tempDir, QString computerName,
                         std::shared_ptr<SettingsStore> settings)
    : m_programDir(std::move(programDir)), m_tempDir(std::move(tempDir)),
      m_computerName(std::move(computerName)), m_settings(std::move(settings)) {}

Environment::~Environment() = default;

std::unique_ptr<Environment> Environment::fromSystem() {
    return std::make_unique<Environment>(systemProgramDir(), systemTempDir(), systemComputerName(),
                                         SettingsStore::forUser());
}

double Environment::secondsSinceMidnight() const {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

QDateTime Environment::now() const {
    return QDateTime::currentDateTime();
}
