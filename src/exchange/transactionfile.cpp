#include "exchange/transactionfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TransactionFile {

namespace {
const QByteArray kMark("\xFF\xFE", 2);
const QString kEnd = QStringLiteral("*END");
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QFile::exists(path)
                           ? fileError(file.error(), path)
                           : DbError{Err::FileNotFound, errorDescription(Err::FileNotFound), path};
        return result;
    }
    const QByteArray bytes = file.read(MaxBytes);
    const bool more = !file.atEnd();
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
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + 2;
    QString line;
    line.reserve(units);
    bool lineEnd = false;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
        if (u == u'\r' || u == u'\n') {
            lineEnd = true;
            break;
        }
        line.append(QChar(u));
    }
    // A first line cut off by the size limit is not the file's real first line.
    if (!lineEnd && more) {
        result.error = {Err::BadFileFormat, errorDescription(Err::BadFileFormat), path};
        return result;
    }
    result.line = line;
    result.complete = line.endsWith(kEnd);
    return result;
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
