#pragma once

#include "data/dberror.h"
#include "data/snapshot.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Prompts;

// The values a new competition database is created with.
struct NewDatabaseValues {
    long uniqueNumber = 0; // identity of the competition, written into Trans.Id
    QString version;       // program version, Trans.Ver
    QString programDir;    // Stig.Startkort = program folder + "/Startkort.INI"
    QString klubb;         // the organising club, Stig.Klubb (may be empty)
    QString datum;         // Stig.Datum: the date alone, as "2024-05-12"
};

// The one class through which the program reads and changes the competition database, reads and
// writes transaction-format files and creates databases. It keeps no state between operations:
// each opens its own connection with the connection string it was made with and closes it again.
// (lastError() only remembers the last failure, for the caller's log line.)
class CompetitionDatabase {
public:
    explicit CompetitionDatabase(QString cnstConn = QString(), Prompts* prompts = nullptr);

    // "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=" + path.
    static QString connectionString(const QString& path);

    // A detached snapshot of the statement's result on the local database, or nullptr when it
    // could not be run. Outside text goes in as bound parameters (?), never into the SQL text.
    std::unique_ptr<Snapshot> selectRows(const QString& SQL, const QVariantList& params = {});
    // The same on the database file sPath.
    std::unique_ptr<Snapshot> selectRowsIn(const QString& SQL, const QString& sPath,
                                           const QVariantList& params = {});

    // Number of Viza rows with that start number (on that trail; trailId -1 = all trails).
    // A text start number counts by its leading number. On an engine error: -1, and
    // lastError() has the error with its source prefixed "checkStartNumber:".
    long checkStartNumber(const QString& StartNr, long trailId);
    long checkStartNumber(long StartNr, long trailId);
    // Number of Viza rows on the trail in the class with a start number above 0; -1 on error.
    long checkClass(const QString& Klass, long trailId);
    // Trans.Nr + 1. 0 or the error number.
    long incrementTransCounter();
    // Applies a "del" change: 0 removed; -2 the statement did not pick exactly one row; -1 not a
    // "del", a statement the program does not write (it removes shooters only), or fields other
    // than the statement and "*END"; else the error number.
    long eraseHunter(const QStringList& aFields);
    // Applies a "new"/"upd" change: 0 stored; -1 wrong kind, an "upd" without a row, a
    // statement the program does not write, or fields that are not column/value pairs closed by
    // "*END"; else the error number (a column the table lacks: DbErrorCode::ItemNotFound; the
    // row is then not stored).
    long batchUpdate(const QStringList& aFields);
    // Creates the competition database file (tables, indexes, the Trans and Stig rows).
    // 0, the engine's error number when the file could not be made, or -1.
    long createDatabase(const QString& JaktDB, const NewDatabaseValues& values);
    // Writes one transaction-format line (UTF-16 LE with FF FE, fields joined by sSep, no line
    // end). 0 or the error number.
    long writeTransFile(const QString& sFile, const QString& sSep, const QStringList& aFields);
    // Reads a transaction-format file: 0 and aFields set when its first line ends in "*END";
    // -1 (aFields untouched) otherwise.
    long readTransFile(const QString& sFile, const QString& sSep, QStringList& aFields);

    // Applies one numbered change ("new", "upd" or "del") and raises Trans.Nr in one database
    // transaction, so a crash between the two cannot apply a change twice. `change` is the
    // result batchUpdate / eraseHunter would give, `counter` the result
    // incrementTransCounter would give. When the counter cannot be raised nothing is kept (the
    // change is rolled back) and `counter` holds the error number.
    struct ApplyResult {
        long change = 0;
        DbError changeError;
        long counter = 0;
        DbError counterError;
    };
    ApplyResult applyNumbered(const QStringList& aFields);
    // The same for a run of numbered files: see ApplyBatch below.
    class ApplyBatch;

    // The last failure of this object's operations (number, description, source).
    const DbError& lastError() const { return m_lastError; }

    // Closes whatever the engine keeps open on this database file, before it is moved or deleted.
    static void releaseFile(const QString& path);
    // Why no connection can be opened on the database file (no error when one can).
    static DbError openError(const QString& path);

    // Test seam: every counter step (incrementTransCounter, applyNumbered) fails with this error
    // number until it is set back to 0.
    static void setCounterFailureForTest(long errorNumber);

private:
    long checkNr(const QVariant& startNr, long trailId);

    QString m_cnstConn;
    QString m_path; // the file m_cnstConn names
    Prompts* m_prompts;
    DbError m_lastError;
};

// Applies a run of numbered changes through one connection and one database transaction, so the
// run pays for one commit instead of one per file. Each file is applied inside its own savepoint:
// its results are those of applyNumbered, and a file whose counter step fails leaves no trace,
// while the files before it stay in the run (unless the savepoint itself could not be set or
// undone: then the whole run is undone). Nothing is kept until commit(); whatever was not
// committed (a crash, a failed commit, the batch dropped) is undone as a whole and Trans.Nr still
// names the first file of the run, so each file still takes effect exactly once.
// While a run is open the database is locked for other writers and other connections do not see
// the run: commit before anything else reads or writes the database.
class CompetitionDatabase::ApplyBatch {
public:
    explicit ApplyBatch(const CompetitionDatabase& database);
    ~ApplyBatch(); // rolls back what was not committed
    ApplyBatch(const ApplyBatch&) = delete;
    ApplyBatch& operator=(const ApplyBatch&) = delete;

    // Applies one numbered change and raises Trans.Nr, opening the run if none is open. After a
    // counter failure the caller stops the run: later files would be counted under the wrong
    // number.
    ApplyResult apply(const QStringList& aFields);
    // Makes the run permanent and ends it: 0 (also when no run is open), or the error number
    // when it could not be committed, and then nothing of the run was kept.
    long commit();
    // Whether files were applied since the last commit.
    bool isOpen() const;
    const DbError& lastError() const { return m_lastError; }

private:
    struct Run;
    QString m_path;
    std::unique_ptr<Run> m_run;
    DbError m_lastError;
};
