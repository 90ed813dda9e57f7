/*
 * Gives the program its reads and writes on the competition database file. Selects and counts use
 * connections leased from DbPool. A single change runs through ChangeApply on its own connection.
 * A numbered change applies the change and steps the Trans counter in one transaction.
 * applyNumbered handles one numbered file per transaction. ApplyBatch keeps one connection and
 * transaction open over many apply calls until commit. Both use applyInTransaction, which puts
 * each file under a savepoint. Failures are kept in m_lastError, with a prefix such as
 * "fncSelect:" before the source.
 */
#include "data/competitiondatabase.h"

#include "data/changeapply.h"
#include "data/connectionstring.h"
#include "data/dbpool.h"
#include "data/dbquery.h"
#include "data/sqldialect.h"
#include "platform/vbtext.h"

namespace {

DbError withSource(DbError e, const QString& source) {
    // The caller's name goes in front. For example, source "x" becomes "fncSelect:x".
    e.source = source + e.source;
    return e;
}

DbLease connect(const QString& path, DbError& error) {
    // An empty path fails here with file not found, without asking the pool.
    if (path.isEmpty()) {
        error = makeDbError(DbErrorCode::FileNotFound,
                            QStringLiteral("The connection string names no database file."));
        return {};
    }
    return DbPool::acquire(path, error);
}

std::unique_ptr<Snapshot> selectOn(const QString& path, const QString& sql,
                                   const QVariantList& params, DbError& error) {
    DbLease db = connect(path, error);
    if (!db)
        return nullptr;
    // Selects pass through translateSql. The counting statements below are written in SQLite form
    // and do not.
    return readSnapshot(*db, translateSql(sql), params, error);
}

} // namespace

CompetitionDatabase::CompetitionDatabase(QString cnstConn, Prompts* prompts)
    : m_cnstConn(std::move(cnstConn)), m_path(dataSourceOf(m_cnstConn)), m_prompts(prompts) {}

QString CompetitionDatabase::connectionString(const QString& path) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"
                          "Data Source=") +
           path;
}

std::unique_ptr<Snapshot> CompetitionDatabase::selectRows(const QString& SQL,
                                                          const QVariantList& params) {
    DbError e;
    auto s = selectOn(m_path, SQL, params, e);
    if (!s)
        m_lastError = withSource(e, QStringLiteral("fncSelect:"));
    return s;
}

std::unique_ptr<Snapshot> CompetitionDatabase::selectRowsIn(const QString& SQL,
                                                            const QString& sPath,
                                                            const QVariantList& params) {
    // A file of the old platform is never opened here: ForeignReader reads it in a process of
    // its own, and here it is refused as a file this engine cannot read.
    DbError e;
    std::unique_ptr<Snapshot> s = selectOn(sPath, SQL, params, e);
    if (!s)
        m_lastError = withSource(e, QStringLiteral("fncSelectMDB:"));
    return s;
}

namespace {

long countRows(const QString& path, const QString& sql, const QVariantList& params,
               DbError& error) {
    DbLease db = connect(path, error);
    if (!db)
        return -1;
    auto s = readSnapshot(*db, sql, params, error);
    if (!s)
        return -1;
    // The count is the first column of the first row. -1 means the connection or the query failed.
    return long(s->value(0, 0).toLongLong());
}

} // namespace

long CompetitionDatabase::checkStartNumber(const QString& StartNr, long trailId) {
    // A text start number goes through Val before it is bound, so it is compared as a number.
    return checkNr(QVariant(Val(StartNr)), trailId);
}

long CompetitionDatabase::checkStartNumber(long StartNr, long trailId) {
    return checkNr(QVariant(qlonglong(StartNr)), trailId);
}

long CompetitionDatabase::checkNr(const QVariant& startNr, long trailId) {
    DbError e;
    const long n =
        trailId == -1
            ? countRows(m_path, QStringLiteral("SELECT COUNT(*) FROM Viza WHERE StartNr=?1"),
                        {startNr}, e)
            : countRows(m_path,
                        QStringLiteral("SELECT COUNT(*) FROM Viza WHERE StartNr=?1 AND StigID=?2"),
                        {startNr, qlonglong(trailId)}, e);
    if (n < 0)
        m_lastError = withSource(e, QStringLiteral("fncCheckNr:"));
    return n;
}

long CompetitionDatabase::checkClass(const QString& Klass, long trailId) {
    // The class goes into the statement as the number its text writes.
    bool ok = false;
    // The text is trimmed, so " 5 " binds 5.0. Text such as "5a" fails the conversion, and the
    // result is -1 with a syntax error.
    const double klass = Klass.trimmed().toDouble(&ok);
    DbError e;
    long n = -1;
    if (!ok)
        e = makeDbError(DbErrorCode::SyntaxError,
                        QStringLiteral("Syntax error in query expression 'Klass=%1'.").arg(Klass));
    else
        n = countRows(
            m_path,
            QStringLiteral("SELECT COUNT(*) FROM Viza WHERE StartNr>0 AND Klass=?1 AND StigID=?2"),
            {klass, qlonglong(trailId)}, e);
    if (n < 0)
        m_lastError = withSource(e, QStringLiteral("fncCheckClass:"));
    return n;
}

long CompetitionDatabase::incrementTransCounter() {
    DbError e;
    long r = -1;
    // Without a connection, the connect error's number is returned.
    if (DbLease db = connect(m_path, e))
        r = ChangeApply::incrementCounter(*db, e);
    else
        r = e.number;
    if (r != 0)
        m_lastError = withSource(e, QStringLiteral("fncIncMDBTrans:"));
    return r;
}

namespace {

// Runs a change on its own connection: the kind is checked before a connection is opened.
template <typename Apply> long runChange(const QString& path, Apply apply, DbError& error) {
    DbLease db = connect(path, error);
    if (!db)
        return error.number;
    return apply(*db, error);
}

} // namespace

long CompetitionDatabase::eraseHunter(const QStringList& aFields) {
    DbError e;
    long r = -1;
    // The kind is checked before a connection is leased, so a wrong kind costs no connection.
    if (aFields.value(0) != QLatin1String("del"))
        e = makeDbError(-1, QStringLiteral("Not a \"del\" change."));
    else
        r = runChange(
            m_path,
            [&](DbConnection& db, DbError& err) { return ChangeApply::erase(db, aFields, err); },
            e);
    if (r != 0)
        m_lastError = withSource(e, QStringLiteral("fncEraseHunter:"));
    return r;
}

long CompetitionDatabase::batchUpdate(const QStringList& aFields) {
    DbError e;
    long r = -1;
    const QString kind = aFields.value(0);
    if (kind != QLatin1String("new") && kind != QLatin1String("upd"))
        e = makeDbError(-1, QStringLiteral("Not a \"new\" or \"upd\" change."));
    else
        r = runChange(
            m_path,
            [&](DbConnection& db, DbError& err) {
                return ChangeApply::batchUpdate(db, aFields, err);
            },
            e);
    if (r != 0)
        m_lastError = withSource(e, QStringLiteral("fncBatchUpdateDB:"));
    return r;
}

namespace {

void failBoth(CompetitionDatabase::ApplyResult& result, const DbError& e) {
    // One failure counts against both the change and the counter, so callers treat the file as not
    // applied.
    result.change = result.counter = e.number;
    result.changeError = result.counterError = e;
}

// One numbered file inside an open transaction, under its own savepoint: a failed change is
// undone alone and still counts as applied; a failed counter step undoes the whole file.
// `intact` turns false when a savepoint could not be set or undone: the transaction may then hold
// part of the file and must be rolled back as a whole.
CompetitionDatabase::ApplyResult applyInTransaction(DbConnection& db, const QStringList& aFields,
                                                    bool& intact) {
    static const QString savepoint = QStringLiteral("SAVEPOINT numbered");
    static const QString undo = QStringLiteral("ROLLBACK TO numbered");
    static const QString release = QStringLiteral("RELEASE numbered");
    CompetitionDatabase::ApplyResult result;
    intact = true;
    DbError e = db.run(savepoint);
    if (e.isError()) {
        failBoth(result, e);
        intact = false;
        return result;
    }
    result.change = aFields.value(0) == QLatin1String("del")
                        ? ChangeApply::erase(db, aFields, result.changeError)
                        : ChangeApply::batchUpdate(db, aFields, result.changeError);
    // A failed change is undone back to the savepoint. The counter still steps, so the file counts
    // as applied.
    if (result.change != 0)
        e = db.run(undo);
    if (!e.isError()) {
        result.counter = ChangeApply::incrementCounter(db, result.counterError);
        // A failed counter step undoes the change as well, so a change is never kept without its
        // number.
        if (result.counter != 0)
            e = db.run(undo);
    }
    if (!e.isError())
        e = db.run(release);
    // A failed savepoint statement is reported as a counter failure, and the transaction may hold
    // part of the file.
    if (e.isError()) {
        result.counter = e.number;
        result.counterError = e;
        intact = false;
    }
    return result;
}

} // namespace

CompetitionDatabase::ApplyResult CompetitionDatabase::applyNumbered(const QStringList& aFields) {
    ApplyResult result;
    DbError e;
    DbLease db = connect(m_path, e);
    // BEGIN IMMEDIATE takes the write lock before anything is read. Without a connection, the
    // connect error stands in for it.
    DbError begin = db ? db->run(QStringLiteral("BEGIN IMMEDIATE")) : e;
    if (begin.isError()) {
        failBoth(result, begin);
        m_lastError = withSource(begin, QStringLiteral("fncApplyNumbered:"));
        return result;
    }
    bool intact = true;
    result = applyInTransaction(*db, aFields, intact);
    // Commit only after both steps succeeded. A failed commit is reported as a counter failure and
    // rolled back below.
    if (result.counter == 0) {
        const DbError commit = db->run(QStringLiteral("COMMIT"));
        if (commit.isError()) {
            result.counter = commit.number;
            result.counterError = commit;
        }
    }
    // The counter's error is kept ahead of the change's, because it means the file was not applied
    // at all.
    if (result.counter != 0) {
        db->run(QStringLiteral("ROLLBACK"));
        m_lastError = withSource(result.counterError, QStringLiteral("fncApplyNumbered:"));
    } else if (result.change != 0) {
        m_lastError = withSource(result.changeError, QStringLiteral("fncApplyNumbered:"));
    }
    return result;
}

struct CompetitionDatabase::ApplyBatch::Run {
    DbLease db;
};

CompetitionDatabase::ApplyBatch::ApplyBatch(const CompetitionDatabase& database)
    : m_path(database.m_path) {}

CompetitionDatabase::ApplyBatch::~ApplyBatch() =
    default; // the lease rolls back an open transaction

bool CompetitionDatabase::ApplyBatch::isOpen() const {
    return bool(m_run);
}

CompetitionDatabase::ApplyResult
CompetitionDatabase::ApplyBatch::apply(const QStringList& aFields) {
    ApplyResult result;
    // The first apply leases the connection and begins the transaction. Later applies reuse them
    // until commit.
    if (!m_run) {
        DbError e;
        DbLease db = connect(m_path, e);
        if (db)
            e = db->run(QStringLiteral("BEGIN IMMEDIATE"));
        if (e.isError()) {
            failBoth(result, e);
            m_lastError = withSource(e, QStringLiteral("ApplyBatch:"));
            return result;
        }
        m_run = std::make_unique<Run>(Run{std::move(db)});
    }
    bool intact = true;
    result = applyInTransaction(*m_run->db, aFields, intact);
    // The whole batch is rolled back, including files applied earlier in it. The next apply starts
    // a new transaction.
    if (!intact) {
        m_run->db->run(QStringLiteral("ROLLBACK"));
        m_run.reset();
    }
    // A counter failure with the savepoint still intact leaves the transaction open for the next
    // file.
    if (result.counter != 0)
        m_lastError = withSource(result.counterError, QStringLiteral("ApplyBatch:"));
    else if (result.change != 0)
        m_lastError = withSource(result.changeError, QStringLiteral("ApplyBatch:"));
    return result;
}

long CompetitionDatabase::ApplyBatch::commit() {
    // With nothing open, there is nothing to commit, and this counts as success.
    if (!m_run)
        return 0;
    const std::unique_ptr<Run> run = std::move(m_run); // gives the connection back when done
    const DbError e = run->db->run(QStringLiteral("COMMIT"));
    if (!e.isError())
        return 0;
    // A failed commit is rolled back, so none of the batch's files stay.
    run->db->run(QStringLiteral("ROLLBACK"));
    m_lastError = withSource(e, QStringLiteral("ApplyBatch:"));
    return e.number;
}

void CompetitionDatabase::releaseFile(const QString& path) {
    DbPool::releaseFile(path);
}

DbError CompetitionDatabase::openError(const QString& path) {
    // The lease is dropped at once. Only the error is wanted, and it is empty when the file opens.
    DbError e;
    connect(path, e);
    return e;
}

void CompetitionDatabase::setCounterFailureForTest(long errorNumber) {
    ChangeApply::setCounterFailure(errorNumber);
}
