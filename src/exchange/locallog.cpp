#include "exchange/locallog.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <mutex>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kMark("\xFF\xFE", 2);

// append() and flush() hand the local file over between the window's thread and the share
// thread: the file is renamed aside under this lock, so no line falls between the two.
std::mutex& handOver() {
    static std::mutex m;
    return m;
}

QString sendingName(const QString& localPath) {
    return localPath + QStringLiteral(".sending");
}

// Opens a log for appending without ever blocking: only a regular file is written (a FIFO or
// device under the log's name, which anyone who can write the shared folder can make, would
// hold the writer for ever).
bool openForAppend(QFile& file, const QString& path) {
#ifdef Q_OS_UNIX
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
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
#endif
}

bool appendBytes(const QString& path, const QByteArray& utf16WithoutMark) {
    QFile file;
    if (!openForAppend(file, path))
        return false;
    QByteArray bytes;
    if (file.size() == 0)
        bytes.append(kMark);
    bytes.append(utf16WithoutMark);
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return ok;
}

} // namespace

bool LocalLog::append(const QString& path, const QString& line) {
    QByteArray bytes;
    bytes.reserve(line.size() * 2);
    for (const QChar c : line) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    std::lock_guard<std::mutex> lock(handOver());
    return appendBytes(path, bytes);
}

bool LocalLog::pending(const QString& localPath) {
    return QFileInfo(localPath).size() > 0 || QFileInfo::exists(sendingName(localPath));
}

bool LocalLog::flush(const QString& localPath, const QString& shareLog) {
    const QString sending = sendingName(localPath);
    {
        std::lock_guard<std::mutex> lock(handOver());
        if (!QFileInfo::exists(sending)) {
            if (!QFileInfo::exists(localPath))
                return true;
            if (!QFile::rename(localPath, sending))
                return false;
        }
    }
    QFile file(sending);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.startsWith(kMark))
        bytes.remove(0, 2);
    if (!bytes.isEmpty() && !appendBytes(shareLog, bytes))
        return false;
    QFile::remove(sending);
    return true;
}
