#include "exchange/exchange.h"

#include "data/competitiondatabase.h"
#include "exchange/exchangeview.h"
#include "exchange/transactionfile.h"
#include "platform/environment.h"
#include "platform/filereplace.h"
#include "platform/paths.h"
#include "platform/vbtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

using TransactionFile::errorDescription;
namespace Err = TransactionFile::Err;

long Exchange::testReadWrite(const QString& sDir) {
    const QString name = joinPath(sDir, QStringLiteral("~testRW.tmp"));
    QDir dir;
    // A crash between the two steps below leaves the folder behind; an empty one is removed
    // (rmdir takes nothing else), whatever holds content stays and the test fails as before.
    const QFileInfo left(name);
    if (left.isDir() && !left.isSymLink())
        dir.rmdir(name);
    if (!dir.mkdir(name)) {
        const long e = QFileInfo(sDir).isDir() ? Err::AccessError : Err::PathNotFound;
        SaveLog(QStringLiteral("Kunde inte skriva till '") + name + QStringLiteral("', fel ") +
                NumText(e) + QStringLiteral(" (") + errorDescription(e) +
                QStringLiteral(") [fncTestRW]"));
        return -1;
    }
    if (!dir.rmdir(name)) {
        const long e = Err::AccessError;
        SaveLog(QStringLiteral("Kunde inte radera '") + name + QStringLiteral("', fel ") +
                NumText(e) + QStringLiteral(" (") + errorDescription(e) +
                QStringLiteral(") [fncTestRW]"));
        return -1;
    }
    return 0;
}

void Exchange::BackupMDB() {
    m_view.releaseLocalDatabase();
    CompetitionDatabase::releaseFile(JaktDB);

    long k = 1;
    QString name;
    const double deadline = std::round(m_env.secondsSinceMidnight() + 5);
    bool late = false;
    while (name.isEmpty() || QFileInfo::exists(name)) {
        if (m_env.secondsSinceMidnight() >= deadline) {
            late = true;
            break;
        }
        name = JaktDB + QLatin1Char('.') + NumText(k) + QStringLiteral(".backup.mdb");
        ++k;
    }
    if (late)
        SaveLog(QStringLiteral("Kunde inte skapa en unik backupfil! ") + NumText(k) +
                QStringLiteral(" [BackupMDB]"));
    if (QFileInfo::exists(name))
        QFile::remove(name);
    if (QFileInfo::exists(JaktDB)) {
        // The results page may be reading the file this moment, and Windows refuses to move a
        // file held open: such a refusal is tried again for a short while.
        if (!FileReplace::rename(JaktDB, name).ok) {
            const long n = Err::AccessError;
            SaveLog(QStringLiteral("Kunde inte flytta MDB till backupfil! Err:") + NumText(n) +
                    QStringLiteral(" (") + errorDescription(n) + QStringLiteral(") [BackupMDB]"));
        }
    }
}

void Exchange::BackupTrans() {
    setAsideOldDrops();
    const QDir folder(dbDir());
    QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The club's start-card layout belongs to the folder, not to one competition: it stays.
    files.removeIf([](const QString& f) {
        return f.compare(QStringLiteral("Startkort.INI"), Qt::CaseInsensitive) == 0;
    });
    if (files.isEmpty())
        return;
    long k = 1;
    QString name;
    const double deadline = std::round(m_env.secondsSinceMidnight() + 5);
    while (name.isEmpty() || QFileInfo::exists(name)) {
        if (m_env.secondsSinceMidnight() >= deadline) {
            SaveLog(QStringLiteral("Kunde inte skapa en unik backupmapp! ") + NumText(k) +
                    QStringLiteral(" [BackupTrans]"));
            return;
        }
        name = dbFile(QStringLiteral("TransBackup.") + NumText(k));
        ++k;
    }
    if (!QDir().mkdir(name))
        return;
    for (const QString& f : files)
        QFile::rename(folder.filePath(f), joinPath(name, f));
}
