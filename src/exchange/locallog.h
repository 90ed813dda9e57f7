#pragma once

#include <QString>

// Log files: one UTF-16 LE file per computer with its byte-order mark, CR LF line ends. A desk
// writes its lines into a log file in its program folder first, so a line is never lost or
// waited for when the share does not answer; the share thread appends them to the computer's
// log on the share as soon as it can.
namespace LocalLog {

// Appends one line (with its line end) to the file; false when it could not be written.
bool append(const QString& path, const QString& line);

// Moves the lines of the local file to the end of the log on the share. Lines that cannot be
// moved stay local and are tried again on the next call. Safe against append() on another
// thread.
bool flush(const QString& localPath, const QString& shareLog);

// True when the local file holds lines that still wait for the share.
bool pending(const QString& localPath);

} // namespace LocalLog
