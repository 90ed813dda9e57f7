// Changes made for a competition that has since been replaced never reach the new one.
#include "exchange/exchange.h"

#include "exchange/outbox.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/vbtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Moves each file in RW and in its direct subfolders into a new RWBackup folder named after the
// time, keeping their relative paths.
void Exchange::setAsideOldDrops() {
    const QDir rw(dbFile(QStringLiteral("RW")));
    QStringList files; // relative to RW: its own files and those of the staging folders
    for (const QString& f : rw.entryList(QDir::Files | QDir::Hidden))
        files << f;
    for (const QString& sub : rw.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        for (const QString& f : QDir(rw.filePath(sub)).entryList(QDir::Files | QDir::Hidden))
            files << joinPath(sub, f);
    if (files.isEmpty())
        return;
    const QString stamp = m_env.now().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    QString aside = dbFile(QStringLiteral("RWBackup.") + stamp);
    // If that second's folder exists already, _2, _3 and so on are tried until a name is free.
    for (int k = 2; QFileInfo::exists(aside); ++k)
        aside = dbFile(QStringLiteral("RWBackup.") + stamp + QStringLiteral("_%1").arg(k));
    int moved = 0;
    int failed = 0;
    for (const QString& f : files) {
        const QString target = joinPath(aside, f);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // A file counts as moved when the rename works, or else when both the copy and the removal
        // of the source succeed; any other outcome counts as failed.
        if (QFile::rename(rw.filePath(f), target) ||
            (QFile::copy(rw.filePath(f), target) && QFile::remove(rw.filePath(f))))
            ++moved;
        else
            ++failed;
    }
    SaveLog(NumText(moved) +
            QStringLiteral(" filer i RW från den förra tävlingen flyttades till '") + aside +
            QStringLiteral("' [setAsideOldDrops]"));
    if (failed > 0)
        SaveLog(QStringLiteral("Kunde inte flytta ") + NumText(failed) +
                QStringLiteral(" filer från den förra tävlingen ur RW [setAsideOldDrops]"));
}

void Exchange::keepOutboxForThisCompetition() {
    if (m_outboxCompetition == uniqueNumber)
        return; // known already: no read of the mark for every file of an import
    const long stamped = m_outbox->competition();
    // Set before the comparison, so the outbox mark is read at most once per competition, even
    // when setting the files aside fails.
    m_outboxCompetition = uniqueNumber;
    if (stamped == uniqueNumber)
        return;
    // A stamp of 0 is unknown, and its waiting files are kept as this competition's. Only a known,
    // different stamp with waiting files moves the outbox aside. The current number is stamped in
    // every case that reaches the end.
    if (stamped != 0 && !m_outbox->waiting().isEmpty()) {
        const QString aside = m_outbox->setAside(m_env.now());
        if (!aside.isEmpty())
            SaveLog(QStringLiteral("Ändringar gjorda för en tidigare tävling skickades inte till "
                                   "servern. De ligger i '") +
                    aside + QStringLiteral("' [keepOutboxForThisCompetition]"));
    }
    m_outbox->setCompetition(uniqueNumber);
}
