/*
 * Builds a new competition database file. Any file at the path is removed, and a fresh connection
 * creates the file. Then the Viza, Trans and Stig tables are built with their indexes, and one
 * Trans row and one Stig row are inserted. Every schema and insert step runs even after an earlier
 * one has failed, and a shared slot keeps the latest failure. Checks after the Trans insert and
 * after the Stig insert turn that failure into -1, a Critical prompt and a lastError() whose
 * source is prefixed "fncCreateMDB:".
 */
#include "data/competitiondatabase.h"

#include "data/databasefile.h"
#include "data/dbconnection.h"
#include "data/dbschema.h"
#include "platform/paths.h"
#include "platform/prompts.h"

namespace {

const QString kTitle = QStringLiteral("Ny Databas");

// Joins the message, the error number and the description in parentheses: "Kunde inte skapa
// databas. Fel:" with number 42 gives "Kunde inte skapa databas. Fel:42 (description)".
QString errorText(const QString& message, const DbError& e) {
    return message + QString::number(e.number) + QStringLiteral(" (") + e.description +
           QLatin1Char(')');
}

// Initial text values are cut to their column's size, so a long program folder or club name
// cannot stop a database from being made.
QString fit(const QString& text, const TableDef& table, const char* column) {
    // Searches the table definition for the named column; when none matches, the text stays whole.
    // With a column size of 50, a 70-character club name keeps its first 50 characters.
    for (const ColumnDef& c : table.columns)
        if (c.name == QLatin1String(column))
            return text.left(c.size);
    return text;
}

} // namespace

long CompetitionDatabase::createDatabase(const QString& JaktDB, const NewDatabaseValues& values) {
    // DbConnection::create refuses a path that already exists, so the old file goes first. The
    // result is ignored because create then reports the failure itself.
    removeDatabaseFile(JaktDB); // a failure shows when the file is made

    DbError error;
    std::unique_ptr<DbConnection> db = DbConnection::create(JaktDB, kDatabaseLocale, error);
    if (!db) {
        // Clears whatever the failed attempt may have left, so a later try starts from an empty
        // path.
        removeDatabaseFile(JaktDB);
        m_lastError = error;
        m_lastError.source = QStringLiteral("fncCreateMDB:") + error.source;
        showMessage(m_prompts, errorText(QStringLiteral("Kunde inte skapa databas. Fel:"), error),
                    kTitle, PromptIcon::Critical);
        // The engine's own number is returned here, whereas failures after the file exists return
        // -1 and leave the file in place.
        return error.number;
    }

    // Every step runs; the checks below look at whether any of them failed.
    DbError last;
    // Only a failed step overwrites last, so after a run of steps it holds the latest failure, or
    // no error when every step succeeded.
    auto step = [&](const DbError& e) {
        if (e.isError())
            last = e;
    };
    auto buildTable = [&](const TableDef& table) {
        step(db->execOnce(DbSchema::createTableSql(table)));
        for (const QString& sql : DbSchema::createIndexSql(table))
            step(db->execOnce(sql));
    };
    buildTable(DbSchema::viza());
    buildTable(DbSchema::trans());
    buildTable(DbSchema::stig());

    const TableDef& trans = DbSchema::trans();
    // Nr starts at 0, the counter incrementTransCounter raises. Ver is cut to the Trans column
    // size.
    step(db->run(QStringLiteral("INSERT INTO Trans (Nr, Id, Ver, StartNr) VALUES (0, ?1, ?2, 1)"),
                 {qlonglong(values.uniqueNumber), fit(values.version, trans, "Ver")}));
    // Copies the latest step error into lastError with the fncCreateMDB: prefix, shows it and
    // returns -1.
    auto fail = [&](const QString& message) {
        m_lastError = last;
        m_lastError.source = QStringLiteral("fncCreateMDB:") + last.source;
        showMessage(m_prompts, errorText(message, last), kTitle, PromptIcon::Critical);
        return -1L;
    };
    // This check follows every table, index and the Trans insert, so any of those failures is
    // reported as a Trans failure.
    if (last.isError())
        return fail(QStringLiteral("Kunde inte skapa tabell 'TRANS'. Fel:"));

    const TableDef& stig = DbSchema::stig();
    // ?1 to ?4 bind, in order: the club, a fixed text, the date cut to its first 10 characters,
    // and the program folder joined with Startkort.INI. Each is cut to its Stig column size, so
    // "2024-05-12 08:00" becomes "2024-05-12".
    step(db->run(
        QStringLiteral("INSERT INTO Stig (StigID, Stigar, Hemsida, Stationer, Klubb, Vodorave, "
                       "Datum, MargV, MargH, MargT, MargB, FontStrlR, FontStrlT, Startkort, "
                       "AutoPrint, Stigtyp) VALUES (1, 1, '', 8, ?1, ?2, ?3, 0.88, 1.41, 0.88, "
                       "1.76, 24, 10, ?4, 0, 0)"),
        {fit(values.klubb, stig, "Klubb"), QStringLiteral("Gröna Stigen"),
         fit(values.datum.left(10), stig, "Datum"),
         fit(joinPath(values.programDir, QStringLiteral("Startkort.INI")), stig, "Startkort")}));
    if (last.isError())
        return fail(QStringLiteral("Kunde inte skapa tabell 'STIG'. Fel:"));
    return 0;
}
