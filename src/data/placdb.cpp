/*
 * Creates PlacDB.MDB in the program folder when no file of that name exists, holding the Plac
 * table with the numbers 1 to 100 inserted in one transaction. A failed create or table step ends
 * it quietly, and insert errors are not checked.
 */
#include "data/placdb.h"

#include "data/databasefile.h"
#include "data/dbconnection.h"
#include "data/dbschema.h"
#include "platform/paths.h"

#include <QFileInfo>

void ensurePlaceDatabase(const QString& programDir) {
    const QString path = joinPath(programDir, QStringLiteral("PlacDB.MDB"));
    if (QFileInfo::exists(path))
        return;
    DbError error;
    std::unique_ptr<DbConnection> db = DbConnection::create(path, kDatabaseLocale, error);
    if (!db)
        return;
    if (db->execOnce(DbSchema::createTableSql(DbSchema::plac())).isError())
        return;
    db->execOnce(QStringLiteral("BEGIN"));
    for (int nr = 1; nr <= 100; ++nr)
        db->run(QStringLiteral("INSERT INTO Plac (Nr) VALUES (?1)"), {nr});
    db->execOnce(QStringLiteral("COMMIT"));
}
