#include "exchange/outbox.h"

#include "exchange/droporder.h"
#include "exchange/transactionfile.h"
#include "platform/filereplace.h"
#include "platform/files.h"
#include "platform/filesync.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kPart = QStringLiteral(".part");
const QString kStaged = QStringLiteral(".staged");
const QString kGroup = QStringLiteral(".group");
// Files staged together, under one sync: bounded so a long queue still moves in steps.
constexpr int kStageBatch = 500;

// Writes the whole file without making it durable: the caller syncs a group of files at once.
bool writeUnsynced(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    return true;
}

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
    return FileReplace::rename(from, to).ok;
}

bool isWaitingName(const QString& name) {
    return !name.endsWith(kPart) && !name.endsWith(kStaged) && !name.endsWith(kGroup);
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

DbError Outbox::writeToGroup(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(m_folder);
    const QString path = joinPath(m_folder, name + kGroup);
    if (!writeUnsynced(path, bytes))
        return TransactionFile::fileError(QFileDevice::WriteError, path);
    return DbError{};
}

DbError Outbox::commitGroup(const QStringList& names) const {
    QStringList paths;
    for (const QString& name : names)
        paths << joinPath(m_folder, name + kGroup);
    // Durable before any of them counts as waiting: a file given its name is a saved change.
    if (!syncFiles(m_folder, paths))
        return TransactionFile::fileError(QFileDevice::WriteError, m_folder);
    for (int i = 0; i < names.size(); ++i) {
        const QString target = joinPath(m_folder, names.at(i));
        if (!renameInPlace(paths.at(i), target)) {
            // The files before it wait already; this one and the rest stay out of the queue.
            discardGroup(names.mid(i));
            return TransactionFile::fileError(QFileDevice::RenameError, target);
        }
    }
    syncFolder(m_folder);
    return DbError{};
}

void Outbox::discardGroup(const QStringList& names) const {
    for (const QString& name : names)
        QFile::remove(joinPath(m_folder, name + kGroup));
}

void Outbox::discardUnfinishedGroups() const {
    for (const QString& f : QDir(m_folder).entryList({QStringLiteral("*") + kGroup}, QDir::Files))
        QFile::remove(joinPath(m_folder, f));
}

QStringList Outbox::waiting() const {
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::NoSort);
    QFileInfoList list;
    for (const QFileInfo& f : files)
        if (isWaitingName(f.fileName()))
            list << f;
    // Creation order (this computer's files only).
    std::sort(list.begin(), list.end(), madeBefore);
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

long Outbox::competition() const {
    QFile file(m_folder + QStringLiteral(".competition"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const long id = QString::fromLatin1(file.read(32)).trimmed().toLong(&ok);
    return ok ? id : 0;
}

void Outbox::setCompetition(long identity) const {
    QFileDevice::FileError error = QFileDevice::NoError;
    const QString path = m_folder + QStringLiteral(".competition");
    if (writeWhole(path + kPart, QByteArray::number(qlonglong(identity)), &error))
        renameInPlace(path + kPart, path);
}

bool Outbox::madeForOtherCompetition(const QString& currentTransPath) const {
    const long mine = competition();
    if (mine == 0 || waiting().isEmpty())
        return false;
    const TransactionFile::FirstLine first = TransactionFile::readFirstLine(currentTransPath);
    if (!first.complete)
        return false;
    bool ok = false;
    const long theirs = first.line.section(QLatin1Char('\t'), 1, 1).toLong(&ok);
    return ok && theirs != 0 && theirs != mine;
}

QString Outbox::setAside(const QDateTime& at) const {
    const QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    if (files.isEmpty())
        return QString();
    QString aside = m_folder + at.toString(QStringLiteral("'Backup.'yyyy-MM-dd_HHmmss"));
    for (int k = 2; QFileInfo::exists(aside); ++k)
        aside = m_folder + at.toString(QStringLiteral("'Backup.'yyyy-MM-dd_HHmmss")) +
                QStringLiteral("_%1").arg(k);
    if (!QDir().mkpath(aside))
        return QString();
    for (const QString& f : files)
        QFile::rename(joinPath(m_folder, f), joinPath(aside, f));
    return aside;
}

Outbox::Delivery Outbox::deliver(const QString& rwDir, const QString& stageDir) const {
    Delivery result;
    // A mark whose file is gone is what a crash between the last two steps leaves.
    for (const QString& m : QDir(m_folder).entryList({QStringLiteral("*") + kStaged}, QDir::Files))
        if (!QFileInfo::exists(joinPath(m_folder, m.chopped(kStaged.size()))))
            QFile::remove(joinPath(m_folder, m));
    const QStringList names = waiting();
    for (qsizetype start = 0; start < names.size(); start += kStageBatch) {
        const QStringList batch = names.mid(start, kStageBatch);
        const int ready = stage(batch, rwDir, stageDir);
        for (int i = 0; i < batch.size(); ++i) {
            if (i >= ready || !finish(batch.at(i), rwDir, stageDir)) {
                result.complete = false;
                result.failedFile = batch.at(i);
                return result;
            }
            ++result.delivered;
        }
    }
    return result;
}

int Outbox::stage(const QStringList& names, const QString& rwDir, const QString& stageDir) const {
    int ready = 0;
    QStringList staged; // copies written now, not yet durable
    QStringList marks;
    for (const QString& name : names) {
        const QString local = joinPath(m_folder, name);
        const QString mark = local + kStaged;
        if (QFileInfo::exists(mark)) {
            ++ready; // staged completely before
            continue;
        }
        if (!QFileInfo(rwDir).isDir())
            break;
        if (QFileInfo::exists(joinPath(rwDir, name))) {
            // Already in RW (a crash after an earlier delivery): it is not sent twice.
            QFile::remove(local);
            ++ready;
            continue;
        }
        QFile source(local);
        if (!source.open(QIODevice::ReadOnly))
            break;
        const QByteArray bytes = source.readAll();
        source.close();
        const QString copy = joinPath(stageDir, name);
        if (!QDir().mkpath(stageDir) || !writeUnsynced(copy, bytes) ||
            QFileInfo(copy).size() != bytes.size())
            break;
        staged << copy;
        marks << mark;
        ++ready;
    }
    if (staged.isEmpty())
        return ready;
    // The files staged now are the last `staged.size()` of the ready ones: without their
    // syncs none of them is ready, and they are staged again next time.
    const int before = ready - int(staged.size());
    if (!syncFiles(stageDir, staged))
        return before;
    for (int i = 0; i < marks.size(); ++i)
        if (!writeUnsynced(marks.at(i), QByteArray())) {
            for (int k = i; k < marks.size(); ++k)
                QFile::remove(marks.at(k));
            marks = marks.mid(0, i);
            ready = before + i;
            break;
        }
    if (!syncFiles(m_folder, marks)) {
        for (const QString& m : marks)
            QFile::remove(m);
        return before;
    }
    return ready;
}

bool Outbox::finish(const QString& name, const QString& rwDir, const QString& stageDir) const {
    const QString local = joinPath(m_folder, name);
    const QString mark = local + kStaged;
    const QString staged = joinPath(stageDir, name);
    const QString target = joinPath(rwDir, name);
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
