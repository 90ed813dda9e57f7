// A desk joins a competition whose folder already holds 20,000 numbered files (shooters,
// check-ins, scores, settings) and replays them through its apply timer. In the same run: the
// same work done by hand on SQLite (the same files read, the same rows found, updated and added
// in a database of the same schema, the counter raised, one transaction), and the earlier, cheaper
// baseline that only appended the values to a plain table.
// An argument sets another number of files (for a profiler run), with shooters in proportion.
#include "data/competitiondatabase.h"
#include "data/dbschema.h"
#include "data/swedishorder.h"
#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
#include "exchange/transactionfile.h"
#include "platform/settingsstore.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sqlite3.h>

namespace {
int fileCount = 20000; // set by the argument
int shooterCount = 6000;

QString viza(int nr) {
    return QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(nr);
}

// File i of the competition: shooters first, then check-ins, scores and now and then settings.
QStringList changeFor(int i) {
    if (i < shooterCount)
        return {"new",        viza(i + 1),
                "StartNr",    QString::number(i + 1),
                "Klass",      "2",
                "Namn",       QStringLiteral("Skytt %1").arg(i + 1),
                "Adress",     "Skogsvägen 1",
                "Postnummer", "123 45 Byn",
                "Telefon",    "0123-45678",
                "Jaktklubb",  "Östra JK",
                "StigID",     "1",
                "*END"};
    const int nr = (i % shooterCount) + 1;
    if (i % 97 == 0)
        return {"upd", "SELECT * FROM Stig WHERE StigID=1", "MargV", "1.2", "MargH", "1.4", "*END"};
    if (i < 2 * shooterCount)
        return {"new", viza(nr), "TidIn", "09:30", "*END"};
    QStringList f{"new", viza(nr), "Ptotalt", "87", "TidUt", "11:05", "Pskilje", "45"};
    for (int p = 1; p <= 20; ++p)
        f << QStringLiteral("P%1").arg(p) << QString::number(p % 11);
    f << "Plista" << QString::number(87045) << "*END";
    return f;
}

struct Seconds {
    double wall = 0;
    double cpu = 0; // this process's processor time: the part that is not waiting for the disk
};

class Stopwatch {
public:
    Stopwatch() : m_cpu(std::clock()) { m_wall.start(); }
    Seconds elapsed() const {
        return {m_wall.nsecsElapsed() / 1e9, double(std::clock() - m_cpu) / CLOCKS_PER_SEC};
    }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu;
};

// The old baseline: the same files read and their values appended to a plain table without
// indexes, one transaction, one prepared statement per column set. Cheaper than the replay's
// work (no lookups, no updates): kept so the earlier figure can be compared.
Seconds appendBaseline(const QString& folder, const QString& dbFile) {
    const Stopwatch t;
    sqlite3* h = nullptr;
    sqlite3_open(dbFile.toUtf8().constData(), &h);
    QStringList cols{"StartNr", "Klass",     "Namn",    "Adress", "Postnummer",
                     "Telefon", "Jaktklubb", "Ptotalt", "TidIn",  "TidUt",
                     "Pskilje", "Plista",    "StigID",  "MargV",  "MargH"};
    for (int p = 1; p <= 20; ++p)
        cols << QStringLiteral("P%1").arg(p);
    sqlite3_exec(h, ("CREATE TABLE Raw (Sel TEXT, " + cols.join(" TEXT, ") + " TEXT)").toUtf8(),
                 nullptr, nullptr, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    std::map<QString, sqlite3_stmt*> statements;
    for (int i = 0; i < fileCount; ++i) {
        const auto first =
            TransactionFile::readFirstLine(folder + "/" + QString::number(i) + ".trans");
        const QStringList f = first.line.split('\t');
        QStringList names{"Sel"};
        for (int k = 2; k + 1 < f.size(); k += 2)
            names << f[k];
        const QString key = names.join(',');
        sqlite3_stmt*& st = statements[key];
        if (!st) {
            QStringList marks;
            for (int k = 0; k < names.size(); ++k)
                marks << "?";
            sqlite3_prepare_v2(
                h, ("INSERT INTO Raw (" + key + ") VALUES (" + marks.join(',') + ")").toUtf8(), -1,
                &st, nullptr);
        }
        sqlite3_reset(st);
        const QByteArray sel = f[1].toUtf8();
        sqlite3_bind_text(st, 1, sel.constData(), int(sel.size()), SQLITE_TRANSIENT);
        for (int k = 2, col = 2; k + 1 < f.size(); k += 2, ++col) {
            const QByteArray v = f[k + 1].toUtf8();
            sqlite3_bind_text(st, col, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
    }
    for (auto& [k, st] : statements)
        sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return t.elapsed();
}

// The like-for-like baseline: the same files read, and the same work done to a database of the
// program's own schema and indexes (made by the program, as the desk's is), by hand-written
// SQLite calls in one transaction: a shooter's row found by start number and trail, then
// updated or added (a new row with Ptotalt " ", as the program adds it), the trail settings
// row updated, and the counter raised once per file.
Seconds sameWorkBaseline(const QString& folder, const QString& dbFile) {
    NewDatabaseValues v;
    v.version = "2.1.150";
    CompetitionDatabase().createDatabase(dbFile, v);
    CompetitionDatabase::releaseFile(dbFile);
    const Stopwatch t;
    sqlite3* h = nullptr;
    sqlite3_open(dbFile.toUtf8().constData(), &h);
    // The text order the schema's indexes use, as the program's connections register it.
    sqlite3_create_collation(h, DbSchema::kCollation, SQLITE_UTF8, nullptr,
                             [](void*, int la, const void* a, int lb, const void* b) {
                                 return SwedishOrder::compareUtf8(static_cast<const char*>(a), la,
                                                                  static_cast<const char*>(b), lb);
                             });
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::printf("same-work baseline: BEGIN failed: %s\n", sqlite3_errmsg(h));
    std::map<QString, sqlite3_stmt*> statements;
    auto statement = [&](const QString& sql) {
        sqlite3_stmt*& st = statements[sql];
        if (!st && sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            std::printf("same-work baseline: %s: %s\n", qPrintable(sql), sqlite3_errmsg(h));
        sqlite3_reset(st);
        return st;
    };
    auto bindValues = [](sqlite3_stmt* st, const QStringList& f, int first) {
        for (int k = 2, col = first; k + 1 < f.size(); k += 2, ++col) {
            const QByteArray value = f[k + 1].toUtf8();
            sqlite3_bind_text(st, col, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
    };
    static const QRegularExpression pick("StartNr=(\\d+) AND StigID=(\\d+)");
    for (int i = 0; i < fileCount; ++i) {
        const auto first =
            TransactionFile::readFirstLine(folder + "/" + QString::number(i) + ".trans");
        const QStringList f = first.line.split('\t');
        QStringList names;
        for (int k = 2; k + 1 < f.size(); k += 2)
            names << f[k];
        if (f[1].contains("FROM Stig")) {
            sqlite3_stmt* st =
                statement("UPDATE Stig SET " + names.join("=?, ") + "=? WHERE StigID=1");
            bindValues(st, f, 1);
            sqlite3_step(st);
        } else {
            const QRegularExpressionMatch m = pick.match(f[1]);
            sqlite3_stmt* find = statement("SELECT ID FROM Viza WHERE StartNr=?1 AND StigID=?2");
            sqlite3_bind_int64(find, 1, m.captured(1).toLongLong());
            sqlite3_bind_int64(find, 2, m.captured(2).toLongLong());
            if (sqlite3_step(find) == SQLITE_ROW) {
                const sqlite3_int64 id = sqlite3_column_int64(find, 0);
                sqlite3_stmt* st =
                    statement("UPDATE Viza SET " + names.join("=?, ") + "=? WHERE ID=?");
                bindValues(st, f, 1);
                sqlite3_bind_int64(st, int(names.size()) + 1, id);
                sqlite3_step(st);
            } else {
                QStringList marks;
                for (int k = 0; k < names.size(); ++k)
                    marks << "?";
                // A new row gets Ptotalt " " first; the change's own value overrides it.
                const bool total = names.contains("Ptotalt");
                sqlite3_stmt* st = statement(
                    "INSERT INTO Viza (" + QString(total ? "" : "Ptotalt, ") + names.join(", ") +
                    ") VALUES (" + QString(total ? "" : "' ', ") + marks.join(", ") + ")");
                bindValues(st, f, 1);
                sqlite3_step(st);
            }
            sqlite3_reset(find);
        }
        sqlite3_step(statement("UPDATE Trans SET Nr=Nr+1"));
    }
    for (auto& [k, st] : statements)
        sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const Seconds took = t.elapsed();
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(h, "SELECT (SELECT COUNT(*) FROM Viza), (SELECT Nr FROM Trans)", -1, &check,
                       nullptr);
    if (sqlite3_step(check) == SQLITE_ROW)
        std::printf("same-work baseline: Viza rows %lld, counter %lld\n",
                    sqlite3_column_int64(check, 0), sqlite3_column_int64(check, 1));
    sqlite3_finalize(check);
    sqlite3_close(h);
    return took;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0) {
        fileCount = std::atoi(argv[1]);
        shooterCount = std::max(1, fileCount * 3 / 10);
    }
    QTemporaryDir tmp;
    const QString share = tmp.filePath("share");
    const QString folder = share + "/srv/JaktDB";
    QDir().mkpath(folder);

    // The server makes the folder; its files are written here directly.
    TestEnvironment srvEnv(tmp.path(), "SRV");
    srvEnv.settings().SaveSetting("DB", "Path", folder);
    ScriptedPrompts prompts;
    HeadlessView srvView;
    Exchange srv(srvEnv, prompts, srvView);
    srv.loadDatabaseFolder();
    CompetitionDatabase files;
    for (int i = 0; i < fileCount; ++i)
        files.writeTransFile(folder + "/" + QString::number(i) + ".trans", "\t", changeFor(i));
    files.writeTransFile(
        folder + "/current.trans", "\t",
        {QString::number(fileCount), QString::number(srv.uniqueNumber), "2.1.150", "*END"});

    TestEnvironment deskEnv(tmp.path(), "DESK1");
    deskEnv.settings().SaveSetting("DB", "Path", "//srv/JaktDB");
    deskEnv.settings().SaveSetting("DB", "ShareRoot", share);
    HeadlessView deskView;
    Exchange desk(deskEnv, prompts, deskView);
    desk.loadDatabaseFolder();
    if (!desk.databaseOk) {
        std::printf("desk could not load\n");
        return 1;
    }

    const Stopwatch t;
    int ticks = 0;
    long nr = 0;
    while (nr < fileCount && ticks < 1000) {
        desk.onApplyTick();
        ++ticks;
        auto s = desk.db().selectRows("SELECT Nr FROM Trans");
        nr = s ? s->value(0, 0).toLongLong() : -1;
        if (desk.lostContact)
            break;
    }
    const Seconds replay = t.elapsed();
    auto count = desk.db().selectRows("SELECT COUNT(*) FROM Viza");
    const Seconds same = sameWorkBaseline(folder, tmp.filePath("same.db"));
    const Seconds append = appendBaseline(folder, tmp.filePath("raw.db"));

    std::printf("catch-up of %d numbered files: %.2f s (cpu %.2f s) in %d ticks = %.0f "
                "transactions/s (counter %ld, Viza rows %lld)\n",
                fileCount, replay.wall, replay.cpu, ticks, fileCount / replay.wall, nr,
                count ? count->value(0, 0).toLongLong() : -1);
    std::printf("same work by hand (read, find, update or insert, counter; the program's schema "
                "and indexes; one SQLite transaction): %.2f s (cpu %.2f s) = %.0f files/s\n",
                same.wall, same.cpu, fileCount / same.wall);
    std::printf("replay / same work = %.2f, cpu %.2f (target <= 1.5)\n", replay.wall / same.wall,
                replay.cpu / same.cpu);
    std::printf("old baseline, read + append to an unindexed table: %.2f s (cpu %.2f s); replay / "
                "append = %.2f, cpu %.2f\n",
                append.wall, append.cpu, replay.wall / append.wall, replay.cpu / append.cpu);
    return nr == fileCount ? 0 : 1;
}
