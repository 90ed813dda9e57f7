/*
 * Makes written files and folder entries durable. On Linux, syncFiles flushes the whole file
 * system holding the folder with one syncfs call, and uses syncEach only when that call fails; on
 * other platforms it goes straight to syncEach. syncFolder flushes the folder's own entries on
 * Unix and reports success elsewhere.
 */
#include "platform/filesync.h"

#include "platform/files.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool syncEach(const QStringList& paths) {
    bool ok = true;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            ok = false;
            continue;
        }
        // syncToDisk runs before ok is tested, so one failed file does not stop the remaining
        // files from being flushed.
        ok = PlatformFiles::syncToDisk(file) && ok;
    }
    return ok;
}

} // namespace

bool syncFiles(const QString& folder, const QStringList& paths) {
    if (paths.isEmpty())
        return true;
#ifdef Q_OS_LINUX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        const bool ok = ::syncfs(fd) == 0;
        ::close(fd);
        if (ok)
            return true;
    }
#else
    Q_UNUSED(folder);
#endif
    return syncEach(paths);
}

bool syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems (network shares among them) cannot sync a folder: nothing more to do.
    const int r = ::fsync(fd);
    ::close(fd);
    return r == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
#else
    Q_UNUSED(folder);
    return true;
#endif
}
