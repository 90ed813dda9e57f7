#include "platform/filereplace.h"

#include "platform/files.h"

#include <QDir>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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
bool isRefusal(int code, const QString& target) {
#ifdef Q_OS_WIN
    if (code == ERROR_ACCESS_DENIED) {
        // Also the answer, for good, when the target is a folder or read-only.
        const DWORD attributes =
            GetFileAttributesW(QDir::toNativeSeparators(target).toStdWString().c_str());
        return attributes == INVALID_FILE_ATTRIBUTES ||
               !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    }
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == EBUSY;
#else
    Q_UNUSED(target);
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

Result rename(const QString& from, const QString& to, int retryMs) {
    Result result;
    QElapsedTimer spent;
    spent.start();
    int wait = 20;
    for (;;) {
        ++result.tries;
        const int code = refusedByTest(to) ? EBUSY : renameOver(from, to);
        if (code == 0) {
            result.ok = true;
            return result;
        }
        result.errorCode = code;
        result.error = describe(code);
        result.refused = isRefusal(code, to);
        if (!result.refused || spent.elapsed() >= retryMs)
            return result;
        QThread::msleep(ulong(wait));
        wait = qMin(wait * 2, 250);
    }
}

Result replace(const QString& path, const QByteArray& bytes, int retryMs) {
    Result result;
    // The temporary file sits beside the target (same folder, same volume). A plain file, closed
    // before the rename: Windows refuses to rename a file that is still open (QTemporaryFile
    // keeps its handle open until it is destroyed).
    QFile temp;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp.setFileName(path + QLatin1Char('.') +
                         QString::number(QRandomGenerator::global()->bounded(0x1000000), 36));
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!QFileInfo::exists(temp.fileName()))
            break;
    }
    if (!temp.isOpen()) {
        result.error = temp.errorString();
        return result;
    }
    const QString tempName = temp.fileName();
    // The new file keeps the old one's permissions (a new one is readable by all, as a file
    // written in place would be).
    const QFileInfo target(path);
    temp.setPermissions(target.exists() ? QFile::permissions(path)
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
        result.error = temp.errorString();
        temp.close();
        QFile::remove(tempName);
        return result;
    }
    // On disk before it takes the name, so a power cut leaves the old or the new content.
    PlatformFiles::syncToDisk(temp);
    temp.close();
    result = rename(tempName, path, retryMs);
    if (!result.ok)
        QFile::remove(tempName); // the old content stays
    return result;
}

} // namespace FileReplace
