// Applies 20,000 change transactions to one competition database, through batchUpdate,
// through applyNumbered and through one ApplyBatch (as the apply loop runs a tick's files), and
// prints the time per change next to the same changes made by hand through SQLite on the same
// schema (the like-for-like baselines: ApplyBatch against one transaction, the others against
// one transaction per change).
#include "data/competitiondatabase.h"
#include "data/dbschema.h"
#include "data/swedishorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kShooters = 10000; // plus as many score changes: 20,000 changes

// A change that adds a row: its select (WHERE 1=0) matches nothing, name/value pairs follow from
// index 2, and "*END" closes it. TidIn keeps two digits: shooter 65 gets "09:05".
QStringList shooterChange(int nr) {
    return {
        QStringLiteral("new"),        QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
        QStringLiteral("StartNr"),    QString::number(nr),
        QStringLiteral("Klass"),      QString::number(2 + nr % 9),
        QStringLiteral("Namn"),       QStringLiteral("Skytt Nummer %1").arg(nr),
        QStringLiteral("Adress"),     QStringLiteral("Skogsvägen %1").arg(nr % 97),
        QStringLiteral("Postnummer"), QStringLiteral("123 45 Älvdalen"),
        QStringLiteral("Telefon"),    QStringLiteral("070-%1").arg(1000000 + nr),
        QStringLiteral("Jaktklubb"),  QStringLiteral("Öje JVK"),
        QStringLiteral("StigID"),     QStringLiteral("1"),
        QStringLiteral("TidIn"),      QStringLiteral("09:%1").arg(nr % 60, 2, 10, QLatin1Char('0')),
        QStringLiteral("*END")};
}

// A change that finds shooter nr on trail 1 and sets twenty columns: Ptotalt, TidUt, Pskilje, P1
// ... P16 and Plista. Points are (nr + p) % 6, so 0 ... 5.
QStringList scoreChange(int nr) {
    QStringList f{QStringLiteral("new"),
                  QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(nr),
                  QStringLiteral("Ptotalt"),
                  QString::number(40 + nr % 40),
                  QStringLiteral("TidUt"),
                  QStringLiteral("11:15"),
                  QStringLiteral("Pskilje"),
                  QString::number(nr % 10)};
    for (int p = 1; p <= 16; ++p)
        f << QStringLiteral("P%1").arg(p) << QString::number((nr + p) % 6);
    f << QStringLiteral("Plista") << QString::number(100000 + nr) << QStringLiteral("*END");
    return f;
}

// A failure to create ends the program through qFatal; each call needs its own file name within
// dir.
QString freshDatabase(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    NewDatabaseValues v;
    v.version = QStringLiteral("2.1.150");
    v.programDir = dir.path();
    CompetitionDatabase db;
    if (db.createDatabase(path, v) != 0)
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

// Wall and processor time of one timed block; + joins the two halves for the "all changes" line.
struct Timing {
    qint64 wallNs = 0;
    double cpuNs = 0; // this process's processor time: the part that is not waiting for the disk
    Timing operator+(const Timing& o) const { return {wallNs + o.wallNs, cpuNs + o.cpuNs}; }
};

// From nanoseconds: 10,000 ops in 250 ms of wall time print as 25.0 us/op and 40000 ops/s.
void report(const char* what, int n, const Timing& t) {
    std::printf("%-52s %6d ops %8.1f ms %7.1f us/op %8.0f ops/s  (cpu %5.1f us/op)\n", what, n,
                t.wallNs / 1e6, t.wallNs / 1e3 / n, n / (t.wallNs / 1e9), t.cpuNs / 1e3 / n);
}

// std::clock counts processor time in CLOCKS_PER_SEC units, converted here to nanoseconds; it is
// read just before the wall timer starts.
Timing timeIt(const std::function<void()>& work) {
    QElapsedTimer t;
    const std::clock_t c0 = std::clock();
    t.start();
    work();
    const qint64 wall = t.nsecsElapsed();
    return {wall, double(std::clock() - c0) * 1e9 / CLOCKS_PER_SEC};
}

// The three program paths runClsDB measures.
enum class Way { BatchUpdate, Numbered, ApplyBatch };

void runClsDB(const QTemporaryDir& dir, Way way) {
    // The name labels the report lines and names the database file.
    const char* name = way == Way::BatchUpdate ? "fncBatchUpdateDB"
                       : way == Way::Numbered  ? "fncApplyNumbered"
                                               : "ApplyBatch";
    const QString path = freshDatabase(dir, QString::fromLatin1(name) + ".MDB");
    CompetitionDatabase db(CompetitionDatabase::connectionString(path));
    // Made for every way; only the ApplyBatch way applies through it, but commit is called after
    // each half in all three.
    CompetitionDatabase::ApplyBatch batch(db);
    std::vector<QStringList> shooters, scores;
    // Every change is built before timing, so the string work is not measured.
    for (int nr = 1; nr <= kShooters; ++nr) {
        shooters.push_back(shooterChange(nr));
        scores.push_back(scoreChange(nr));
    }
    // One per failure; a change through applyNumbered or the batch can add two, one for the change
    // and one for the counter.
    long failures = 0;
    auto apply = [&](const QStringList& f) {
        if (way == Way::BatchUpdate) {
            failures += db.batchUpdate(f) != 0;
            return;
        }
        const CompetitionDatabase::ApplyResult r =
            way == Way::Numbered ? db.applyNumbered(f) : batch.apply(f);
        failures += (r.change != 0) + (r.counter != 0);
    };
    // The batch commits after each half, as a tick commits at the end of its run.
    const Timing a = timeIt([&] {
        for (const auto& f : shooters)
            apply(f);
        failures += batch.commit() != 0;
    });
    // The score updates run after all shooters exist, so each select finds the row its shooter
    // change added.
    const Timing b = timeIt([&] {
        for (const auto& f : scores)
            apply(f);
        failures += batch.commit() != 0;
    });
    // The error text comes from whichever object applied the changes, the batch or the database;
    // only its last error is shown, however many failed.
    if (failures)
        std::printf(
            "  !! %ld changes failed: %s\n", failures,
            qPrintable((way == Way::ApplyBatch ? batch.lastError() : db.lastError()).description));
    report(qPrintable(QStringLiteral("%1: new shooters (WHERE 1=0)").arg(QLatin1String(name))),
           kShooters, a);
    report(
        qPrintable(QStringLiteral("%1: score updates (StartNr, StigID)").arg(QLatin1String(name))),
        kShooters, b);
    report(qPrintable(QStringLiteral("%1: all changes").arg(QLatin1String(name))), 2 * kShooters,
           a + b);
    CompetitionDatabase::releaseFile(path);
}

// The same work by hand: the same changes (10,000 new shooters added, then 10,000 score changes
// that find their row by start number and trail and update it) on a database of the program's
// own schema and indexes, through prepared SQLite statements, in one transaction or one per
// change.
void runRaw(const QTemporaryDir& dir, bool oneTransaction) {
    // Made by the program so schema and indexes match its own; released before SQLite opens it
    // directly.
    const QString file = freshDatabase(dir, oneTransaction ? "raw1.MDB" : "raw2.MDB");
    CompetitionDatabase::releaseFile(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // The schema's indexes use this collation, and SQLite cannot use them on a connection where it
    // is not registered, so it is registered before any statement. The lambda has no captures and
    // converts to the function pointer SQLite takes.
    sqlite3_create_collation(db, DbSchema::kCollation, SQLITE_UTF8, nullptr,
                             [](void*, int la, const void* a, int lb, const void* b) {
                                 return SwedishOrder::compareUtf8(static_cast<const char*>(a), la,
                                                                  static_cast<const char*>(b), lb);
                             });
    // The same settings as the header main prints.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=10000", nullptr, nullptr,
                 nullptr);
    // Builds a statement from a sample change's column names, every second field from index 2. The
    // insert puts ' ' into Ptotalt ahead of the named columns; the update reads "UPDATE Viza SET
    // Ptotalt=?, TidUt=?, ... Plista=? WHERE ID=?".
    auto prepare = [&](const QStringList& f, bool insert) {
        QStringList names;
        for (int k = 2; k + 1 < f.size(); k += 2)
            names << f[k];
        QString sql;
        if (insert) {
            QStringList marks;
            for (int k = 0; k < names.size(); ++k)
                marks << "?";
            sql = "INSERT INTO Viza (Ptotalt, " + names.join(", ") + ") VALUES (' ', " +
                  marks.join(", ") + ")";
        } else {
            sql = "UPDATE Viza SET " + names.join("=?, ") + "=? WHERE ID=?";
        }
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        return st;
    };
    // Binds values in field order from parameter 1 and returns the next free index: a score
    // change's 20 pairs return 21, where the row ID goes. SQLITE_TRANSIENT makes SQLite copy each
    // value, since v ends with the iteration.
    auto bindValues = [](sqlite3_stmt* st, const QStringList& f) {
        int col = 1;
        for (int k = 2; k + 1 < f.size(); k += 2, ++col) {
            const QByteArray v = f[k + 1].toUtf8();
            sqlite3_bind_text(st, col, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        return col;
    };
    // Prepared once from change 1: every change of a kind names the same columns in the same
    // order.
    sqlite3_stmt* insert = prepare(shooterChange(1), true);
    sqlite3_stmt* update = prepare(scoreChange(1), false);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID FROM Viza WHERE StartNr=?1 AND StigID=1", -1, &find, nullptr);
    sqlite3_stmt* counter = nullptr;
    // Raised once per change, including a score change whose row is not found.
    sqlite3_prepare_v2(db, "UPDATE Trans SET Nr=Nr+1", -1, &counter, nullptr);
    std::vector<QStringList> shooters, scores;
    for (int nr = 1; nr <= kShooters; ++nr) {
        shooters.push_back(shooterChange(nr));
        scores.push_back(scoreChange(nr));
    }
    // IMMEDIATE takes the write lock at once rather than at the first write.
    auto begin = [&] { sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); };
    auto commit = [&] { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); };
    // Reset after each step so the statement can run again; its bindings stay until rebound.
    auto step = [](sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    };
    const Timing a = timeIt([&] {
        if (oneTransaction)
            begin();
        for (const auto& f : shooters) {
            if (!oneTransaction)
                begin();
            bindValues(insert, f);
            step(insert);
            step(counter);
            if (!oneTransaction)
                commit();
        }
        if (oneTransaction)
            commit();
    });
    const Timing b = timeIt([&] {
        if (oneTransaction)
            begin();
        for (int i = 0; i < kShooters; ++i) {
            if (!oneTransaction)
                begin();
            // scores[i] was built for start number i + 1.
            sqlite3_bind_int(find, 1, i + 1);
            // A missing row skips the update, but the counter below is still raised.
            if (sqlite3_step(find) == SQLITE_ROW) {
                const sqlite3_int64 id = sqlite3_column_int64(find, 0);
                sqlite3_bind_int64(update, bindValues(update, scores[size_t(i)]), id);
                step(update);
            }
            // Reset whether or not a row came back, so the next bind starts from a fresh
            // statement.
            sqlite3_reset(find);
            step(counter);
            if (!oneTransaction)
                commit();
        }
        if (oneTransaction)
            commit();
    });
    // Statements are finalized before the connection closes.
    for (sqlite3_stmt* st : {insert, update, find, counter})
        sqlite3_finalize(st);
    sqlite3_close(db);
    const char* how = oneTransaction ? "raw SQLite, one transaction" : "raw SQLite, one per change";
    report(qPrintable(QStringLiteral("%1: new shooters").arg(QLatin1String(how))), kShooters, a);
    report(qPrintable(QStringLiteral("%1: score updates").arg(QLatin1String(how))), kShooters, b);
    report(qPrintable(QStringLiteral("%1: all changes").arg(QLatin1String(how))), 2 * kShooters,
           a + b);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf(
        "Applying %d changes (WAL journal, synchronous=NORMAL, checkpoint every 10000 pages) in "
        "%s\n",
        2 * kShooters, qPrintable(dir.path()));
    // Raw baselines first, then the three program ways; each works on its own file in dir.
    runRaw(dir, true);
    runRaw(dir, false);
    runClsDB(dir, Way::BatchUpdate);
    runClsDB(dir, Way::Numbered);
    runClsDB(dir, Way::ApplyBatch);
    return 0;
}
