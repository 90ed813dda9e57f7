#include "exchange/transactionfile.h"

#include "platform/filereplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "platform/files.h"

namespace TransactionFile {

namespace {
const QByteArray kMark("\xFF\xFE", 2);
const QString kEnd = QStringLiteral("*END");
const QString kRefused = QStringLiteral("Filen hålls öppen av en annan dator (");
} // namespace

QString errorDescription(long number) {
    switch (number) {
    case Err::FileNotFound:
        return QStringLiteral("File not found");
    case Err::FileExists:
        return QStringLiteral("File already exists");
    case Err::DiskFull:
        return QStringLiteral("Disk full");
    case Err::PastEndOfFile:
        return QStringLiteral("Input past end of file");
    case Err::PermissionDenied:
        return QStringLiteral("Permission denied");
    case Err::AccessError:
        return QStringLiteral("Path/File access error");
    case Err::PathNotFound:
        return QStringLiteral("Path not found");
    case Err::BadFileFormat:
        return QStringLiteral("Invalid file format");
    default:
        return QString();
    }
}

DbError fileError(QFileDevice::FileError error, const QString& path) {
    long number = Err::AccessError;
    switch (error) {
    case QFileDevice::NoError:
        return DbError{};
    case QFileDevice::OpenError:
        if (!QFileInfo(path).absoluteDir().exists())
            number = Err::PathNotFound;
        else if (!QFileInfo::exists(path))
            number = Err::PermissionDenied;
        break;
    case QFileDevice::PermissionsError:
        number = Err::PermissionDenied;
        break;
    case QFileDevice::ResourceError:
        number = Err::DiskFull;
        break;
    case QFileDevice::WriteError:
        number = Err::DiskFull;
        break;
    default:
        break;
    }
    return DbError{number, errorDescription(number), path};
}

namespace {
QString s_interruptedWrite;
} // namespace

void setInterruptedWriteForTest(const QString& fileName) {
    s_interruptedWrite = fileName;
}

bool interrupted(const QString& path) {
    return !s_interruptedWrite.isEmpty() && QFileInfo(path).fileName() == s_interruptedWrite;
}

DbError writeFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    if (!target.exists() && !target.isSymLink()) {
        // A new name: readers ignore the file until its "*END" is there, and the line goes in
        // one write. (A drop file must not pass through a second name: the server would take
        // any complete file it finds in RW.)
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fileError(file.error(), path);
        if (interrupted(path))
            return fileError(QFileDevice::WriteError, path);
        if (file.write(bytes) != bytes.size() || !file.flush())
            return fileError(file.error() == QFileDevice::NoError ? QFileDevice::WriteError
                                                                  : file.error(),
                             path);
        file.close();
        return DbError{};
    }
    // A file rewritten in place (counters, answers): the new line goes into a temporary file
    // beside it, which then takes the old one's name, so a reader on any computer, and the
    // server after a crash or a power cut, finds either the old or the new complete line.
    if (interrupted(path))
        return fileError(QFileDevice::WriteError, path);
    const FileReplace::Result replaced = FileReplace::replace(path, bytes);
    if (replaced.ok)
        return DbError{};
    if (replaced.refused)
        return DbError{Err::AccessError, kRefused + replaced.error + QLatin1Char(')'), path};
    return fileError(QFileDevice::WriteError, path);
}

bool openRegular(QFile& file, const QString& path, DbError& error) {
    const DbError notFound{Err::FileNotFound, errorDescription(Err::FileNotFound), path};
    // Only a regular file is ever opened: opening or reading a FIFO (which anyone who can
    // write the shared folder can make) would block for ever.
    const DbError special{Err::AccessError, QStringLiteral("Not a regular file"), path};
    switch (PlatformFiles::openRegularForReading(file, path)) {
    case PlatformFiles::OpenResult::Opened:
        return true;
    case PlatformFiles::OpenResult::NotFound:
        error = notFound;
        break;
    case PlatformFiles::OpenResult::PermissionDenied:
        error = fileError(QFileDevice::PermissionsError, path);
        break;
    case PlatformFiles::OpenResult::NotRegular:
        error = special;
        break;
    case PlatformFiles::OpenResult::Failed:
        error = fileError(QFileDevice::OpenError, path);
        break;
    }
    return false;
}

QByteArray encode(const QStringList& fields, const QString& sep) {
    const QString line = fields.join(sep);
    QByteArray bytes;
    bytes.reserve(2 + line.size() * 2);
    bytes.append(kMark);
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

FirstLine readFirstLine(const QString& path) {
    FirstLine result;
    QFile file;
    if (!openRegular(file, path, result.error))
        return result;
    // One byte more than is ever taken tells whether the file goes on past the limit. Files are
    // mostly a few hundred bytes: start small rather than with room for the limit.
    QByteArray bytes(4096, Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > MaxBytes)
                break;
            bytes.resize(qMin<qint64>(2 * got, MaxBytes + 1));
        }
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            // Cut off by the share, not the end of the file: the content is unknown.
            result.error = {Err::AccessError, QStringLiteral("Read error"), path};
            return result;
        }
        if (n == 0)
            break;
        got += n;
    }
    const bool more = got > MaxBytes;
    bytes.truncate(qMin<qint64>(got, MaxBytes));
    file.close();
    if (bytes.size() < 2) {
        result.error = {Err::PastEndOfFile, errorDescription(Err::PastEndOfFile), path};
        return result;
    }
    if (!bytes.startsWith(kMark)) {
        result.error = {Err::BadFileFormat, errorDescription(Err::BadFileFormat), path};
        return result;
    }
    const qsizetype units = (bytes.size() - 2) / 2;
    QString line(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData() + 2, units, line.data());
    qsizetype end = line.indexOf(QLatin1Char('\n'));
    const qsizetype cr = line.indexOf(QLatin1Char('\r'));
    if (cr >= 0 && (end < 0 || cr < end))
        end = cr;
    const bool lineEnd = end >= 0;
    if (lineEnd)
        line.truncate(end);
    // A first line cut off by the size limit is not the file's real first line.
    if (!lineEnd && more) {
        result.error = {Err::BadFileFormat, errorDescription(Err::BadFileFormat), path};
        return result;
    }
    result.line = line;
    result.complete = line.endsWith(kEnd);
    return result;
}

bool isMalformed(const DbError& error) {
    switch (error.number) {
    case Err::FileNotFound:
    case Err::PathNotFound:
    case Err::PermissionDenied:
        return false;
    case Err::AccessError:
        return error.description == QLatin1String("Not a regular file");
    default:
        // The content's own faults (too short, no mark, no "*END", half a pair).
        return true;
    }
}

bool isRefused(const DbError& error) {
    return error.number == Err::AccessError && error.description.startsWith(kRefused);
}

bool pairsComplete(const QStringList& fields) {
    if (fields.isEmpty())
        return true;
    const QString& kind = fields.first();
    if (kind != QLatin1String("new") && kind != QLatin1String("upd"))
        return true;
    return fields.size() >= 3 && fields.size() % 2 == 1;
}

} // namespace TransactionFile
