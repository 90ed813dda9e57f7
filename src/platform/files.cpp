#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <chrono>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PlatformFiles {

namespace {

constexpr int kBusyPauseMs = 50;

qint64 elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

#ifdef Q_OS_WIN
std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}
#endif

} // namespace

#ifdef Q_OS_WIN

OpenResult openRegularForReading(QFile& file, const QString& path) {
    const std::wstring native = nativePath(path);
    // Sharing delete too: a reader must never stop the writer's replacing of the file.
    HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return OpenResult::NotFound;
        if (error == ERROR_ACCESS_DENIED) {
            // A folder cannot be opened like this and answers "access denied".
            const DWORD attributes = GetFileAttributesW(native.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return OpenResult::NotRegular;
            return OpenResult::PermissionDenied;
        }
        return OpenResult::Failed;
    }
    // CON, NUL, COM1... open as devices under any folder: only a file on a disk is read.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return OpenResult::NotRegular;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return OpenResult::Failed;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

bool syncToDisk(QFile& file) {
    if (!file.flush())
        return false;
    const intptr_t handle = _get_osfhandle(file.handle());
    return handle != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(handle));
}

ReplaceResult replaceFile(const QString& from, const QString& to) {
    const std::wstring source = nativePath(from);
    const std::wstring target = nativePath(to);
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        // No MOVEFILE_COPY_ALLOWED: a rename or nothing.
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return ReplaceResult::Replaced;
        const DWORD error = GetLastError();
        // A target another process holds open without sharing delete answers "access denied"
        // or "sharing violation"; a read-only target answers "access denied" for good.
        const DWORD attributes = GetFileAttributesW(target.c_str());
        const bool readOnly =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
        const bool busy =
            !readOnly && (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          error == ERROR_ACCESS_DENIED);
        if (!busy)
            return ReplaceResult::Failed;
        if (elapsedMs(started) >= kBusyRetryMs)
            return ReplaceResult::Busy;
        QThread::msleep(kBusyPauseMs);
    }
}

bool fileIdentity(const QString& path, unsigned long long& device, unsigned long long& inode) {
    const std::wstring native = nativePath(path);
    // No access asked: works while the file is open elsewhere, and on folders.
    HANDLE handle =
        CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok)
        return false;
    device = info.dwVolumeSerialNumber;
    inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

#else

OpenResult openRegularForReading(QFile& file, const QString& path) {
    // O_NONBLOCK: should the name turn into a FIFO after any check, the open still returns.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return OpenResult::NotFound;
        if (errno == EACCES || errno == EPERM)
            return OpenResult::PermissionDenied;
        return OpenResult::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenResult::NotRegular;
    }
    // Unbuffered: the bytes come straight into the caller's buffer.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

bool syncToDisk(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}

ReplaceResult replaceFile(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        if (std::rename(source.constData(), target.constData()) == 0)
            return ReplaceResult::Replaced;
        // An SMB share refuses to replace a file another client holds open, as Windows does.
        if (errno != EBUSY && errno != ETXTBSY)
            return ReplaceResult::Failed;
        if (elapsedMs(started) >= kBusyRetryMs)
            return ReplaceResult::Busy;
        QThread::msleep(kBusyPauseMs);
    }
}

bool fileIdentity(const QString& path, unsigned long long& device, unsigned long long& inode) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = static_cast<unsigned long long>(st.st_dev);
    inode = static_cast<unsigned long long>(st.st_ino);
    return true;
}

#endif

QByteArray sqlitePath(const QString& path) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

WriteResult writeReplacing(const QString& path, const QByteArray& bytes, bool stopBeforeReplace) {
    WriteResult result;
    // The temporary file sits beside the target (same folder, same volume), named as a save
    // file's would be, and is made with the same permissions a new file gets.
    QFile temp;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp.setFileName(path + QLatin1Char('.') +
                         QString::number(QRandomGenerator::global()->bounded(0x1000000), 36));
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (QFileInfo::exists(temp.fileName()) && temp.error() == QFileDevice::OpenError)
            continue;
        break;
    }
    if (!temp.isOpen()) {
        result.replace = ReplaceResult::Failed;
        result.error = temp.error() == QFileDevice::NoError ? QFileDevice::OpenError : temp.error();
        return result;
    }
    const QString tempName = temp.fileName();
    if (temp.write(bytes) != bytes.size() || !syncToDisk(temp)) {
        result.replace = ReplaceResult::Failed;
        result.error =
            temp.error() == QFileDevice::NoError ? QFileDevice::WriteError : temp.error();
        temp.close();
        QFile::remove(tempName);
        return result;
    }
    temp.close();
    if (stopBeforeReplace) {
        QFile::remove(tempName);
        result.replace = ReplaceResult::Failed;
        result.error = QFileDevice::WriteError;
        return result;
    }
    result.replace = replaceFile(tempName, path);
    if (result.replace != ReplaceResult::Replaced) {
        QFile::remove(tempName);
        result.error = QFileDevice::RenameError;
    }
    return result;
}

} // namespace PlatformFiles
