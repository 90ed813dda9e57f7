/*
 * Turns log lines into UTF-16 LE bytes for a local file and later moves that file's content onto
 * the end of a log on the share. append() and flush() take the same mutex, and flush() renames the
 * local file to its ".sending" name while holding it. Copying to the share happens outside the
 * lock. The sending file is removed only after the share append succeeds, so a failed copy is
 * tried again from it on the next call.
 */
#include "exchange/locallog.h"

#include "platform/files.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace {

// The UTF-16 LE byte-order mark.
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

bool appendBytes(const QString& path, const QByteArray& utf16WithoutMark) {
    QFile file;
    if (!PlatformFiles::openRegularForAppend(file, path))
        return false;
    QByteArray bytes;
    // Only an empty file gets the mark, so each file holds it once at its start.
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
        // Low byte first: 'A' (0x0041) becomes 0x41, 0x00.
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
        // A sending file left by a failed flush is sent before anything new, while fresh lines
        // collect in the local file.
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
    // The mark is dropped so the share log, which adds its own when empty, never gets a second one
    // in the middle.
    if (bytes.startsWith(kMark))
        bytes.remove(0, 2);
    if (!bytes.isEmpty() && !appendBytes(shareLog, bytes))
        return false;
    QFile::remove(sending);
    return true;
}
