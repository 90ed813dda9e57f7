#include "data/foreignsqlite.h"

#include "data/dbconnection.h"
#include "data/dbquery.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace ForeignSqlite {

namespace {

// Checked every few thousand steps of the engine: ends a statement that runs too long, whatever
// the file makes it do.
struct Budget {
    QDeadlineTimer deadline;
    bool expired = false;
};

int checkBudget(void* data) {
    auto* budget = static_cast<Budget*>(data);
    if (budget->deadline.hasExpired())
        budget->expired = true;
    return budget->expired ? 1 : 0;
}

QString quotedName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

void refuse(ForeignExchange::Reply& reply, ForeignExchange::Refusal why, const QString& table) {
    reply.refusal = why;
    reply.refusedTable = table;
    reply.refusedRow = 0;
}

void readOpenTables(DbConnection& db, int maxRows, int seconds, ForeignExchange::Reply& reply) {
    Budget budget{QDeadlineTimer(qint64(seconds) * 1000)};
    sqlite3_progress_handler(db.handle(), 4000, checkBudget, &budget);

    for (ForeignExchange::Table& table : reply.tables) {
        // Only an ordinary table is read: a view (or a virtual table) would run what the file
        // says.
        DbError e;
        const auto kind = readSnapshot(
            db, QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name=?1 COLLATE NOCASE"),
            {table.name}, e);
        if (budget.expired)
            return refuse(reply, ForeignExchange::Refusal::TooSlow, table.name);
        if (!kind || kind->recordCount() == 0)
            continue;
        const bool ordinary =
            kind->recordCount() == 1 && kind->value(0, 0).toString() == QLatin1String("table") &&
            kind->value(0, 1).toString().trimmed().startsWith(QLatin1String("CREATE TABLE"),
                                                              Qt::CaseInsensitive);
        if (!ordinary)
            return refuse(reply, ForeignExchange::Refusal::NotATable, table.name);

        auto rows = readSnapshot(db,
                                 QStringLiteral("SELECT * FROM %1 LIMIT %2")
                                     .arg(quotedName(table.name))
                                     .arg(qint64(maxRows) + 1),
                                 {}, e);
        if (budget.expired)
            return refuse(reply, ForeignExchange::Refusal::TooSlow, table.name);
        if (!rows)
            continue; // unreadable: as if missing
        if (rows->recordCount() > maxRows)
            return refuse(reply, ForeignExchange::Refusal::TooManyRows, table.name);
        table.found = true;
        table.rows = std::move(rows);
    }
}

} // namespace

void readTables(const QString& path, const QStringList& tables, int maxRows, int seconds,
                ForeignExchange::Reply& reply) {
    reply = ForeignExchange::Reply();
    for (const QString& name : tables)
        reply.tables.push_back({name, false, nullptr});
    // A read-only connection to a file with a write-ahead log makes its -wal and -shm files
    // and cannot remove them: the ones this read made go again, so the folder the file came
    // from (a USB stick) is left as it was.
    QStringList made;
    for (const char* suffix : {"-wal", "-shm"})
        if (!QFileInfo::exists(path + QLatin1String(suffix)))
            made << path + QLatin1String(suffix);
    DbError error;
    auto db = DbConnection::openForeign(path, error);
    if (!db)
        return; // not one of our files: every table missing
    readOpenTables(*db, maxRows, seconds, reply);
    db.reset();
    for (const QString& file : made)
        QFile::remove(file);
}

} // namespace ForeignSqlite
