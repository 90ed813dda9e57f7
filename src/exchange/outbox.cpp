#include "exchange/outbox.h"

#include "exchange/transactionfile.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kPart = QStringLiteral(".part");
const QString kStaged = QStringLiteral(".staged");

// Writes the whole file and makes it durable before it is renamed into place.
bool writeWhole(const QString& path, const QByteArray& bytes, QFileDevice::FileError* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.error();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error();
        file.close();
        QFile::remove(path);
        return false;
    }
    if (!PlatformFiles::syncToDisk(file)) {
        *error = QFileDevice::WriteError;
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    return true;
}

// One atomic rename that never falls back to copying (a copy could be seen half-written).
bool renameInPlace(const QString& from, const QString& to) {
    return PlatformFiles::replaceFile(from, to) == PlatformFiles::ReplaceResult::Replaced;
}

bool isWaitingName(const QString& name) {
    return !name.endsWith(kPart) && !name.endsWith(kStaged);
}

} // namespace

Outbox::Outbox(QString folder) : m_folder(std::move(folder)) {}

DbError Outbox::write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(m_folder);
    const QString target = joinPath(m_folder, name);
    const QString part = target + kPart;
    QFileDevice::FileError error = QFileDevice::NoError;
    if (!writeWhole(part, bytes, &error))
        return TransactionFile::fileError(error, part);
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return TransactionFile::fileError(QFileDevice::RenameError, target);
    }
    return DbError{};
}

bool Outbox::contains(const QString& name) const {
    return QFileInfo::exists(joinPath(m_folder, name));
}

QStringList Outbox::waiting() const {
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::NoSort);
    QFileInfoList list;
    for (const QFileInfo& f : files)
        if (isWaitingName(f.fileName()))
            list << f;
    // Creation order: the time the file was written, then the time of day in the name (whose
    // digits grow in number only before 02:46:40, hence length first).
    std::sort(list.begin(), list.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const qint64 ta = a.lastModified().toMSecsSinceEpoch();
        const qint64 tb = b.lastModified().toMSecsSinceEpoch();
        if (ta != tb)
            return ta < tb;
        if (a.fileName().size() != b.fileName().size())
            return a.fileName().size() < b.fileName().size();
        return a.fileName() < b.fileName();
    });
    QStringList names;
    for (const QFileInfo& f : list)
        names << f.fileName();
    return names;
}

int Outbox::waitingChanges() const {
    const QStringList names = waiting();
    return int(std::count_if(names.begin(), names.end(),
                             [](const QString& n) { return !n.endsWith(QLatin1String(".req")); }));
}

Outbox::Delivery Outbox::deliver(const QString& rwDir, const QString& stageDir) const {
    Delivery result;
    // A mark whose file is gone is what a crash between the last two steps leaves.
    for (const QString& m : QDir(m_folder).entryList({QStringLiteral("*") + kStaged}, QDir::Files))
        if (!QFileInfo::exists(joinPath(m_folder, m.chopped(kStaged.size()))))
            QFile::remove(joinPath(m_folder, m));
    for (const QString& name : waiting()) {
        if (!deliverOne(name, rwDir, stageDir)) {
            result.complete = false;
            result.failedFile = name;
            break;
        }
        ++result.delivered;
    }
    return result;
}

bool Outbox::deliverOne(const QString& name, const QString& rwDir, const QString& stageDir) const {
    const QString local = joinPath(m_folder, name);
    const QString mark = local + kStaged;
    const QString staged = joinPath(stageDir, name);
    const QString target = joinPath(rwDir, name);

    if (!QFileInfo::exists(mark)) {
        if (!QFileInfo(rwDir).isDir())
            return false;
        if (QFileInfo::exists(target)) {
            // Already in RW (a crash after an earlier delivery): it is not sent twice.
            QFile::remove(local);
            return true;
        }
        QFile source(local);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = source.readAll();
        source.close();
        QFileDevice::FileError error = QFileDevice::NoError;
        if (!QDir().mkpath(stageDir) || !writeWhole(staged, bytes, &error))
            return false;
        if (QFileInfo(staged).size() != bytes.size())
            return false;
        if (!writeWhole(mark, QByteArray(), &error))
            return false;
    }
    if (QFileInfo::exists(staged)) {
        if (QFileInfo::exists(target)) {
            QFile::remove(staged);
        } else if (!renameInPlace(staged, target)) {
            return false;
        }
    }
    // Delivered: the outbox copy goes first, the mark after it, so a crash in between leaves
    // a mark without a file, which nothing delivers.
    QFile::remove(local);
    QFile::remove(mark);
    return true;
}
