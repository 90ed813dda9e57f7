#include "platform/filereplace.h"

#include "platform/files.h"

#include <QDir>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <atomic>
#include <mutex>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <cstdio>
#include <cstring>
#include <unistd.h>
#endif

namespace FileReplace {

namespace {

std::mutex s_seamLock;
QString s_refusedName;
int s_refusals = 0;

bool refusedByTest(const QString& path) {
    std::lock_guard<std::mutex> lock(s_seamLock);
    if (s_refusals <= 0 || QFileInfo(path).fileName() != s_refusedName)
        return false;
    --s_refusals;
    return true;
}

// The errors with which a share or Windows refuses a rename over a file held open elsewhere.
bool isRefusal(int code) {
#ifdef Q_OS_WIN
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
           code == ERROR_ACCESS_DENIED || code == EBUSY;
#else
    return code == EBUSY || code == EACCES || code == EPERM || code == ETXTBSY;
#endif
}

// One rename in place; 0 or the platform's error number.
int renameOver(const QString& from, const QString& to) {
#ifdef Q_OS_UNIX
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return 0;
    return errno;
#else
    // One step that replaces the target, never a copy; refused while another process holds it.
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return int(GetLastError());
#endif
}

QString describe(int code) {
#ifdef Q_OS_UNIX
    return QString::fromLocal8Bit(std::strerror(code));
#else
    return QStringLiteral("error %1").arg(code);
#endif
}

} // namespace

void refuseForTest(const QString& fileName, int count) {
    std::lock_guard<std::mutex> lock(s_seamLock);
    s_refusedName = fileName;
    s_refusals = count;
}

Result replace(const QString& path, const QByteArray& bytes, int retryMs) {
    Result result;
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open()) {
        result.error = temp.errorString();
        return result;
    }
    // The new file keeps the old one's permissions (a new one is readable by all, as a file
    // written in place would be): a temporary file's private mode would shut out the share's
    // readers.
    temp.setPermissions(target.exists() ? QFile::permissions(path)
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
        result.error = temp.errorString();
        return result;
    }
    // On disk before it takes the name, so a power cut leaves the old or the new content.
    PlatformFiles::syncToDisk(temp);
    temp.close();

    QElapsedTimer spent;
    spent.start();
    int wait = 20;
    for (;;) {
        ++result.tries;
        const int code = refusedByTest(path) ? EBUSY : renameOver(temp.fileName(), path);
        if (code == 0) {
            temp.setAutoRemove(false); // it is the file now
            result.ok = true;
            return result;
        }
        result.errorCode = code;
        result.error = describe(code);
        result.refused = isRefusal(code);
        if (!result.refused || spent.elapsed() >= retryMs)
            return result; // the temporary file goes; the old content stays
        QThread::msleep(ulong(wait));
        wait = qMin(wait * 2, 250);
    }
}

} // namespace FileReplace
