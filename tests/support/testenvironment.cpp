/*
 * Gives each simulated program instance its own folders and settings file below a common root, and
 * shifts or fixes the clock the instance sees. The free functions prepare the test process and
 * build share paths for the platform.
 */
#include "testenvironment.h"

#include "data/foreignreader.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTime>

namespace {
QString makeDir(const QString& path) {
    QDir().mkpath(path);
    // The folder is created before the path is used, and the cleaned path is returned.
    return QDir::cleanPath(path);
}
} // namespace

TestEnvironment::TestEnvironment(const QString& root, const QString& computerName)
    : Environment(makeDir(root + QLatin1Char('/') + computerName + QStringLiteral("/program")),
                  makeDir(root + QLatin1Char('/') + computerName + QStringLiteral("/temp")),
                  computerName,
                  std::make_shared<SettingsStore>(root + QLatin1Char('/') + computerName +
                                                  QStringLiteral("/settings.ini"))) {}

double TestEnvironment::secondsSinceMidnight() const {
    if (m_fixed)
        return m_fixed->time().msecsSinceStartOfDay() / 1000.0 + m_offset;
    return Environment::secondsSinceMidnight() + m_offset;
}

QDateTime TestEnvironment::now() const {
    const QDateTime base = m_fixed ? *m_fixed : Environment::now();
    // The offset in seconds becomes whole milliseconds, with the fraction truncated.
    return base.addMSecs(qint64(m_offset * 1000));
}

void prepareTestRuntime() {
    const QString dir = QDir::tempPath() + QStringLiteral("/viza-test-runtime");
    QDir().mkpath(dir);
    // Owner-only read, write and search, the 0700 folder named in the header.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir.toUtf8());
    // Test programs are not installed beside the reader of files from outside.
    ForeignReader::setProgram(QStringLiteral(VIZA_FOREIGN_READER));
}

QString adminSharePath(const QString& localFolder) {
    const QString absolute = QDir::cleanPath(QDir(localFolder).absolutePath());
    // Only a path with a drive letter in front of a colon is rewritten; any other path comes back
    // cleaned and absolute.
    if (absolute.size() < 2 || absolute[1] != QLatin1Char(':'))
        return absolute;
    // "c:/a/b" becomes "//localhost/C$/a/b", with the drive letter upper-cased.
    return QStringLiteral("//localhost/") + absolute[0].toUpper() + QLatin1Char('$') +
           absolute.mid(2);
}

QString testSharePath(const QString& shareRoot, const QString& serverAndShare) {
#ifdef Q_OS_WIN
    return adminSharePath(shareRoot + QLatin1Char('/') + serverAndShare);
#else
    Q_UNUSED(shareRoot);
    // "srv/share" becomes "//srv/share".
    return QStringLiteral("//") + serverAndShare;
#endif
}
