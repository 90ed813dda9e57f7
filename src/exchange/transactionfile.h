#pragma once

#include "data/dberror.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringList>

// The one-line transaction format shared by change, request, answer and counter files:
// UTF-16 LE with the mark FF FE, fields joined by the separator, last field "*END", no line end.
namespace TransactionFile {

// A reader never takes more than this from one file, so a huge or endless file cannot hurt.
constexpr qint64 MaxBytes = 1 << 20;

// Error numbers the file layer reports (the numbers the program's logs have always shown).
namespace Err {
constexpr long FileNotFound = 53;
constexpr long FileExists = 58;
constexpr long DiskFull = 61;
constexpr long PastEndOfFile = 62;
constexpr long PermissionDenied = 70;
constexpr long AccessError = 75;
constexpr long PathNotFound = 76;
constexpr long BadFileFormat = 321;
} // namespace Err

// The text for an error number of the file layer (empty for numbers it does not know).
QString errorDescription(long number);
// The error of a failed operation on a file, with the number the program reports for it.
DbError fileError(QFileDevice::FileError error, const QString& path);

// The bytes of a file holding these fields.
QByteArray encode(const QStringList& fields, const QString& sep);

// Writes the bytes as the whole content of the file (created or replaced).
DbError writeFile(const QString& path, const QByteArray& bytes);

// Test seam: a write of a file with this name (no folder) stops between its two steps, as if the
// computer died there, and reports a failure. Empty = normal work.
void setInterruptedWriteForTest(const QString& fileName);

// Opens a regular file for reading without ever blocking (a FIFO or device is refused).
bool openRegular(QFile& file, const QString& path, DbError& error);

// The first line of a file: complete when it ends in "*END".
struct FirstLine {
    QString line;
    bool complete = false;
    DbError error; // why it could not be read (or why it is not a transaction line)
};
// Reads the first line (up to CR, LF or the end) of a UTF-16 LE file with its byte-order mark.
// A missing file, one without the mark, an empty one and one whose first line does not fit in
// MaxBytes give an empty, incomplete line.
FirstLine readFirstLine(const QString& path);

// A change of kind "new"/"upd" must carry whole column/value pairs: kind, statement,
// 2k fields, "*END". Other kinds have their own layouts and always pass.
bool pairsComplete(const QStringList& fields);

// Whether a failed read found the file's content broken (read to its end and no transaction
// line, or not a regular file) rather than the way to it failing (missing, refused, a read
// error): only a broken file may ever be given up on; the others are read again.
bool isMalformed(const DbError& error);

// Whether a write failed because the share refused to replace a file another computer holds
// open (it is tried again later; nothing was changed).
bool isRefused(const DbError& error);

} // namespace TransactionFile
