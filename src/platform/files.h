#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The file operations whose system calls differ between Linux and Windows. Everything above
// this layer sees the same results on both.
namespace PlatformFiles {

enum class OpenResult { Opened, NotFound, PermissionDenied, NotRegular, Failed };

// Opens a file for reading, unbuffered, without ever blocking, and only when it is a regular
// file: a FIFO (Linux) or a device name such as CON or COM1 (Windows) is refused. On Windows the
// file is opened so that another process may still rename or replace it meanwhile.
OpenResult openRegularForReading(QFile& file, const QString& path);

// Opens a file for writing at its end (made when missing) without ever blocking, and only when
// it is a regular file: a FIFO or device under the name, which anyone who can write a shared
// folder can make, would hold the writer for ever.
bool openRegularForAppend(QFile& file, const QString& path);

// Makes what was written to an open file durable (fsync, FlushFileBuffers).
bool syncToDisk(QFile& file);

// Whether a file can be renamed or deleted while another connection holds it open: not on
// Windows, where even an idle SQLite connection stops its database file from being moved.
#ifdef Q_OS_WIN
constexpr bool kOpenFilesCanMove = false;
#else
constexpr bool kOpenFilesCanMove = true;
#endif

// A path as SQLite takes it: UTF-8 on every platform (on Windows the system's 8-bit code page,
// which QFile::encodeName gives there, would lose å, ä and ö).
QByteArray sqlitePath(const QString& path);

// Identifies the file at path (device and inode; volume serial and file index on Windows), so
// a file replaced under the same name is told from the one opened before.
bool fileIdentity(const QString& path, unsigned long long& device, unsigned long long& inode);

} // namespace PlatformFiles
