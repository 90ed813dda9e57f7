#include "platform/files.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PlatformFiles {

namespace {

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

bool openRegularForAppend(QFile& file, const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool syncToDisk(QFile& file) {
    if (!file.flush())
        return false;
    const intptr_t handle = _get_osfhandle(file.handle());
    return handle != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(handle));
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

bool openRegularForAppend(QFile& file, const QString& path) {
    // No O_APPEND: an SMB share mounted with smbnetfs refuses such an open with EIO and then
    // fails every open on that server for seconds, so a desk retrying its log would keep its
    // own numbered files from being read. Each log has one writer at a time (its computer,
    // under the hand-over lock or the one delivery), so writing at the end found on opening
    // is enough.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(fd, 0, SEEK_END) < 0 ||
        !file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool syncToDisk(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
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

} // namespace PlatformFiles
