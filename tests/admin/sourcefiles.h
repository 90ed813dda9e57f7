#pragma once

// Competition database files to open, in the layouts the program has had: the current one and
// older ones (point columns "P00" ... "P91", no trails).

#include "data/competitiondatabase.h"
#include "data/databasefile.h"
#include "data/dbconnection.h"

#include <QStringList>
#include <QVariantList>

// Runs statements on a database file made for the test; false (with a warning) on the first
// that fails.
inline bool runOn(DbConnection& db, const QStringList& statements) {
    for (const QString& sql : statements) {
        const DbError e = db.execOnce(sql);
        if (e.isError()) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(e.description));
            return false;
        }
    }
    return true;
}

// A file of the current layout (as the program makes it), then the statements.
inline bool makeCurrentFile(const QString& path, const QStringList& statements) {
    NewDatabaseValues v;
    v.uniqueNumber = 4711;
    v.version = QStringLiteral("2.1.100");
    v.programDir = QStringLiteral("C:/Viza");
    v.datum = QStringLiteral("2023-05-01");
    if (CompetitionDatabase().createDatabase(path, v) != 0)
        return false;
    DbError e;
    auto db = DbConnection::open(path, e);
    const bool ok = db && runOn(*db, statements);
    db.reset();
    CompetitionDatabase::releaseFile(path);
    return ok;
}

// A file of an old layout: only the tables the statements create.
inline bool makeOldFile(const QString& path, const QStringList& statements) {
    removeDatabaseFile(path);
    DbError e;
    auto db = DbConnection::create(path, kDatabaseLocale, e);
    const bool ok = db && runOn(*db, statements);
    db.reset();
    CompetitionDatabase::releaseFile(path);
    return ok;
}

// The old layout's Viza table: start number, class, name, the twenty point columns of ten
// stations ("P00" ... "P91"), and a column the current table no longer has.
inline QString oldVizaTable() {
    QString sql = QStringLiteral("CREATE TABLE Viza (ID INTEGER PRIMARY KEY, StartNr INTEGER, "
                                 "Klass INTEGER, Namn TEXT, Ptotalt TEXT");
    for (int s = 0; s <= 9; ++s)
        for (int k = 0; k <= 1; ++k)
            sql += QStringLiteral(", P%1%2 TEXT").arg(s).arg(k);
    return sql + QStringLiteral(", Gammal TEXT)");
}
