// Applies 20,000 change transactions to one competition database, through fncBatchUpdateDB,
// through fncApplyNumbered and through one ApplyBatch (as the apply loop runs a tick's files), and
// prints the time per change next to plain SQLite baselines.
#include "data/clsdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kShooters = 10000; // plus as many score changes: 20,000 changes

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

QString freshDatabase(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    NewDatabaseValues v;
    v.version = QStringLiteral("2.1.150");
    v.programDir = dir.path();
    clsDB db;
    if (db.fncCreateMDB(path, v) != 0)
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

struct Timing {
    qint64 wallNs = 0;
    double cpuNs = 0; // this process's processor time: the part that is not waiting for the disk
    Timing operator+(const Timing& o) const { return {wallNs + o.wallNs, cpuNs + o.cpuNs}; }
};

void report(const char* what, int n, const Timing& t) {
    std::printf("%-52s %6d ops %8.1f ms %7.1f us/op %8.0f ops/s  (cpu %5.1f us/op)\n", what, n,
                t.wallNs / 1e6, t.wallNs / 1e3 / n, n / (t.wallNs / 1e9), t.cpuNs / 1e3 / n);
}

Timing timeIt(const std::function<void()>& work) {
    QElapsedTimer t;
    const std::clock_t c0 = std::clock();
    t.start();
    work();
    const qint64 wall = t.nsecsElapsed();
    return {wall, double(std::clock() - c0) * 1e9 / CLOCKS_PER_SEC};
}

enum class Way { BatchUpdate, Numbered, ApplyBatch };

void runClsDB(const QTemporaryDir& dir, Way way) {
    const char* name = way == Way::BatchUpdate ? "fncBatchUpdateDB"
                       : way == Way::Numbered  ? "fncApplyNumbered"
                                               : "ApplyBatch";
    const QString path = freshDatabase(dir, QString::fromLatin1(name) + ".MDB");
    clsDB db(clsDB::connectionString(path));
    clsDB::ApplyBatch batch(db);
    std::vector<QStringList> shooters, scores;
    for (int nr = 1; nr <= kShooters; ++nr) {
        shooters.push_back(shooterChange(nr));
        scores.push_back(scoreChange(nr));
    }
    long failures = 0;
    auto apply = [&](const QStringList& f) {
        if (way == Way::BatchUpdate) {
            failures += db.fncBatchUpdateDB(f) != 0;
            return;
        }
        const clsDB::ApplyResult r = way == Way::Numbered ? db.fncApplyNumbered(f) : batch.apply(f);
        failures += (r.change != 0) + (r.counter != 0);
    };
    // The batch commits after each half, as a tick commits at the end of its run.
    const Timing a = timeIt([&] {
        for (const auto& f : shooters)
            apply(f);
        failures += batch.commit() != 0;
    });
    const Timing b = timeIt([&] {
        for (const auto& f : scores)
            apply(f);
        failures += batch.commit() != 0;
    });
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
    clsDB::releaseFile(path);
}

void runRaw(const QTemporaryDir& dir, bool oneTransaction) {
    const QByteArray path = dir.filePath(oneTransaction ? "raw1.db" : "raw2.db").toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    QString ddl = QStringLiteral(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=10000; "
        "CREATE TABLE Viza (ID INTEGER PRIMARY "
        "KEY AUTOINCREMENT, StartNr INTEGER, Klass INTEGER, Namn TEXT, Adress TEXT, Postnummer "
        "TEXT, Telefon TEXT, Jaktklubb TEXT, Kval INTEGER, Ptotalt TEXT");
    for (int p = 1; p <= 40; ++p)
        ddl += QStringLiteral(", P%1 TEXT").arg(p);
    ddl += QStringLiteral(", Pskilje TEXT, Plista INTEGER, TidIn TEXT, TidUt TEXT, StigID INTEGER);"
                          "CREATE INDEX i1 ON Viza(StartNr); CREATE INDEX i2 ON Viza(Klass);"
                          "CREATE INDEX i3 ON Viza(Namn); CREATE INDEX i4 ON Viza(Ptotalt);"
                          "CREATE INDEX i5 ON Viza(Plista);");
    sqlite3_exec(db, ddl.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Viza (StartNr, Klass, Namn, Adress, Postnummer, Telefon, "
                       "Jaktklubb, StigID, TidIn, Ptotalt) VALUES (?,?,?,?,?,?,?,?,?,' ')",
                       -1, &insert, nullptr);
    const int n = 2 * kShooters;
    const Timing ns = timeIt([&] {
        if (oneTransaction)
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int nr = 1; nr <= n; ++nr) {
            const QByteArray namn = QStringLiteral("Skytt Nummer %1").arg(nr).toUtf8();
            sqlite3_bind_int(insert, 1, nr);
            sqlite3_bind_int(insert, 2, 2 + nr % 9);
            sqlite3_bind_text(insert, 3, namn.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, "Skogsvägen 1", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "123 45 Älvdalen", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, "070-1000000", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, "Öje JVK", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 8, 1);
            sqlite3_bind_text(insert, 9, "09:00", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        if (oneTransaction)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_finalize(insert);
    sqlite3_close(db);
    report(oneTransaction ? "raw SQLite: prepared INSERT, one transaction"
                          : "raw SQLite: prepared INSERT, one transaction per row",
           n, ns);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf(
        "Applying %d changes (WAL journal, synchronous=NORMAL, checkpoint every 10000 pages) in "
        "%s\n",
        2 * kShooters, qPrintable(dir.path()));
    runRaw(dir, true);
    runRaw(dir, false);
    runClsDB(dir, Way::BatchUpdate);
    runClsDB(dir, Way::Numbered);
    runClsDB(dir, Way::ApplyBatch);
    return 0;
}
