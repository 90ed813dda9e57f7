/*
 * Releases pooled handles, deletes the file and its side files, and reports whether it is gone.
 */
#include "data/databasefile.h"

#include "data/dbpool.h"

#include <QFile>

bool removeDatabaseFile(const QString& path) {
    DbPool::releaseFile(path);
    for (const char* side : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(side));
    QFile::remove(path);
    return !QFile::exists(path);
}
