/*
 * Sets up a scratch database with the current Viza and Stig tables and their indexes. It then
 * tries changes on it through ChangeApply::batchUpdate inside one open transaction, so each try
 * sees the ones before it. A setup failure is kept and returned by every later try.
 */
#include "data/changetrial.h"

#include "data/changeapply.h"
#include "data/dbschema.h"

ChangeTrial::ChangeTrial() {
    m_db = DbConnection::openScratch(m_setupError);
    if (!m_db)
        return;
    for (const TableDef* table : {&DbSchema::viza(), &DbSchema::stig()}) {
        DbError e = m_db->execOnce(DbSchema::createTableSql(*table));
        for (const QString& sql : DbSchema::createIndexSql(*table))
            if (!e.isError())
                e = m_db->execOnce(sql);
        // A failed table or index leaves no trial database. Every later try then returns this
        // error.
        if (e.isError()) {
            m_setupError = e;
            m_db.reset();
            return;
        }
    }
    // One transaction that is never committed: the rows only have to be tried.
    m_db->execOnce(QStringLiteral("BEGIN"));
}

DbError ChangeTrial::tryChange(const QStringList& fields) {
    if (!m_db)
        return m_setupError;
    DbError error;
    const long result = ChangeApply::batchUpdate(*m_db, fields, error);
    m_db->trimStatements();
    if (result == 0)
        return DbError();
    // A refusal without a described error still gets one, so the caller always sees an error.
    if (!error.isError())
        error = makeDbError(-1, QStringLiteral("The change was refused."));
    return error;
}
