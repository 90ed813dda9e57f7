// Administration at club size: a 5,000-shooter competition rebuilt from a database file end to
// end (the transactions written, numbered and applied on the server, then replayed by a desk),
// and a 5,000-line list of shooters imported through the desk's card. An argument sets another
// number of shooters.
#include "competitionfile/opencompetition.h"
#include "data/competitiondatabase.h"
#include "data/dbconnection.h"
#include "desk/deskwindow.h"
#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
#include "exchange/shareio.h"
#include "platform/codepage.h"
#include "platform/settingsstore.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Shooters in both the competition file and the imported list; main replaces it with the first
// argument when that parses to a positive number.
int shooters = 5000;
// main runs the rebuild only when this is empty or "rebuild", and the import whenever it is not
// "rebuild"; inside the import, a non-empty value other than "server" or "desk" skips both sides.
QString only; // "rebuild", "server" or "desk": that part alone (for a profiler run)

// Reads Nr from Trans, the instance's transaction counter; -1 when the query fails or Trans has no
// row.
long counterOf(Exchange& x) {
    auto s = x.db().selectRows(QStringLiteral("SELECT Nr FROM Trans"));
    return s && s->recordCount() > 0 ? long(s->value(0, 0).toLongLong()) : -1;
}

// COUNT(*) always yields one row, so only a failed query is checked, and it gives -1.
long rowsOf(Exchange& x) {
    auto s = x.db().selectRows(QStringLiteral("SELECT COUNT(*) FROM Viza"));
    return s ? long(s->value(0, 0).toLongLong()) : -1;
}

// Ticks until the instance has applied everything the folder holds. The seconds spent in the
// ticks alone (the benchmark's own checks between them are not counted).
double settle(Exchange& x, int& ticks) {
    // Nanoseconds summed over the onApplyTick calls only.
    qint64 inTicks = 0;
    ticks = 0;
    // At most 2000 ticks, so a folder that never settles still ends the loop, with the time spent
    // so far.
    while (ticks < 2000) {
        QElapsedTimer t;
        t.start();
        x.onApplyTick();
        inTicks += t.nsecsElapsed();
        ++ticks;
        // RW holds files dropped into the folder and not yet taken in; an empty RW is the first
        // half of the stop test.
        const bool rwEmpty = QDir(x.dbFile(QStringLiteral("RW"))).entryList(QDir::Files).isEmpty();
        // current.trans is read afresh after each tick, so the comparison uses the folder's
        // counter as it stands at that moment.
        CompetitionDatabase files;
        QStringList f;
        files.readTransFile(x.dbFile(QStringLiteral("current.trans")), x.SepChar, f);
        // Settled when nothing waits in RW and the instance's counter equals the first field of
        // current.trans; an empty or unreadable first field reads as 0, which the -1 of a failed
        // counterOf does not match.
        if (rwEmpty && counterOf(x) == f.value(0).toLong())
            break;
    }
    return inTicks / 1e9;
}

bool makeCompetitionFile(const QString& path) {
    NewDatabaseValues v;
    v.uniqueNumber = 1;
    v.version = QStringLiteral("2.1.100");
    v.datum = QStringLiteral("2023-05-01");
    if (CompetitionDatabase().createDatabase(path, v) != 0)
        return false;
    DbError e;
    auto db = DbConnection::open(path, e);
    if (!db)
        return false;
    // One transaction around every insert, committed after the loop.
    db->run(QStringLiteral("BEGIN"));
    for (int i = 1; i <= shooters; ++i) {
        // Bound by position to ?1 ... ?8; Klass runs 2 ... 10, e.g. shooter 7 gets class 9 and
        // Ptotalt 47.
        QVariantList values{i,
                            (i % 9) + 2,
                            QStringLiteral("Skytt %1").arg(i),
                            QStringLiteral("Skogsvägen %1").arg(i % 50),
                            QStringLiteral("123 45 Byn"),
                            QStringLiteral("Östra JK"),
                            QString::number(40 + i % 60),
                            QStringLiteral("09:30")};
        // Twenty point values (i + p) % 11, each 0 ... 10, bound as ?9 ... ?28.
        for (int p = 1; p <= 20; ++p)
            values << QString::number((i + p) % 11);
        QString cols =
            QStringLiteral("StartNr, Klass, Namn, Adress, Postnummer, Jaktklubb, Ptotalt, TidIn");
        QString marks = QStringLiteral("?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8");
        // P1 takes ?9 and P20 takes ?28, continuing after the eight placeholders above.
        for (int p = 1; p <= 20; ++p) {
            cols += QStringLiteral(", P%1").arg(p);
            marks += QStringLiteral(", ?%1").arg(8 + p);
        }
        // StigID is written as the literal 1, so every shooter is on trail 1.
        db->run(QStringLiteral("INSERT INTO Viza (%1, StigID) VALUES (%2, 1)").arg(cols, marks),
                values);
    }
    db->run(QStringLiteral("COMMIT"));
    // The connection is closed before releaseFile is called on the path and before the rebuild
    // opens the file.
    db.reset();
    CompetitionDatabase::releaseFile(path);
    return true;
}

// Server and desk use one folder: the server's path is share/srv/JaktDB, the desk's is
// //srv/JaktDB with share as its ShareRoot. Both answer through one ScriptedPrompts.
void rebuildBenchmark(const QString& root) {
    const QString share = root + QStringLiteral("/share");
    const QString folder = share + QStringLiteral("/srv/JaktDB");
    QDir().mkpath(folder);
    TestEnvironment srvEnv(root, QStringLiteral("SRV"));
    srvEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), folder);
    ScriptedPrompts prompts;
    HeadlessView srvView, deskView;
    Exchange srv(srvEnv, prompts, srvView);
    srv.loadDatabaseFolder();
    TestEnvironment deskEnv(root, QStringLiteral("DESK1"));
    deskEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"),
                                   QStringLiteral("//srv/JaktDB"));
    deskEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"), share);
    Exchange desk(deskEnv, prompts, deskView);
    desk.loadDatabaseFolder();

    const QString file = root + QStringLiteral("/FORRA.MDB");
    // A failed set-up prints one line and skips every measurement.
    if (!makeCompetitionFile(file) || !srv.databaseOk || !desk.databaseOk) {
        std::printf("rebuild: set-up failed\n");
        return;
    }
    // Only printed, next to the counter after the rebuild.
    const long before = counterOf(srv);
    QElapsedTimer t;
    t.start();
    // Timed alone: the write phase covers rebuildFromFile and none of the server's ticks.
    rebuildFromFile(srv, AdminHooks{}, file);
    const double write = t.nsecsElapsed() / 1e9;
    // Counted before any tick, so this is every file the rebuild dropped into RW; it gives the
    // write rate.
    const long dropped = long(QDir(srv.dbFile(QStringLiteral("RW"))).entryList(QDir::Files).size());
    int srvTicks = 0, deskTicks = 0;
    // The server settles first, numbering and applying the dropped files; the desk settles after
    // it, against the folder the server has numbered.
    const double number = settle(srv, srvTicks);
    const double replay = settle(desk, deskTicks);
    // The rebuilt competition starts its counter afresh: every file it holds is one of the
    // rebuild's.
    const long files = counterOf(srv);
    const long deskFiles = counterOf(desk);
    // The sum of the three phases; the checks inside settle are left out.
    const double total = write + number + replay;
    std::printf("rebuild of %d shooters (%ld transactions; counter before %ld):\n", shooters, files,
                before);
    std::printf("  write transactions + Debug.TXT, reload: %.2f s = %.0f transactions/s (%ld "
                "files in RW)\n",
                write, dropped / write, dropped);
    std::printf("  server numbers and applies:     %.2f s in %d ticks = %.0f transactions/s\n",
                number, srvTicks, files / number);
    std::printf("  desk replays (after its reset): %.2f s in %d ticks = %.0f transactions/s\n",
                replay, deskTicks, deskFiles / replay);
    // Viza rows on each side, printed together for comparison.
    std::printf("  end to end: %.2f s; rows server %ld, desk %ld\n", total, rowsOf(srv),
                rowsOf(desk));
}

// A tab-separated list with a header line and CRLF line ends, written as Windows-1252. Klass
// cycles through nine codes: shooter 10 takes index 10 % 9 = 1, "D".
QString writeList(const QString& root) {
    QString text = QStringLiteral("Namn\tEfternamn\tKlass\tKlubb\tAdress\tPostnr\tOrt\r\n");
    for (int i = 1; i <= shooters; ++i)
        text += QStringLiteral("skytt\tnummer %1\t%2\tÖstra jk\tSkogsvägen %3\t123 45\tbyn\r\n")
                    .arg(i)
                    .arg(QStringLiteral("O D J YO AO V 7 8 9").split(' ').at(i % 9))
                    .arg(i % 50);
    const QString file = root + QStringLiteral("/lista.txt");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(encodeWindows1252(text));
    f.close();
    return file;
}

// The import on the server (its files go straight into RW) and on a desk (through its outbox
// into the share's RW).
void importBenchmark(const QString& root) {
    // The same two-instance layout as the rebuild, but each Exchange is owned by a DeskWindow
    // started with Timers::Stopped; apply ticks come only from the settle calls below.
    const QString share = root + QStringLiteral("/share");
    const QString folder = share + QStringLiteral("/srv/JaktDB");
    QDir().mkpath(folder);
    TestEnvironment srvEnv(root, QStringLiteral("SRV"));
    srvEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), folder);
    TestEnvironment deskEnv(root, QStringLiteral("DESK1"));
    deskEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"),
                                   QStringLiteral("//srv/JaktDB"));
    deskEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"), share);
    ScriptedPrompts prompts;
    DeskWindow srvWindow(srvEnv, prompts, DeskWindow::Timers::Stopped);
    srvWindow.startUp();
    DeskWindow deskWindow(deskEnv, prompts, DeskWindow::Timers::Stopped);
    deskWindow.startUp();
    // References into the windows, valid while the windows live.
    Exchange& srv = srvWindow.exchange();
    Exchange& desk = deskWindow.exchange();
    if (!srv.databaseOk || !desk.databaseOk) {
        std::printf("import: set-up failed\n");
        return;
    }
    const QString file = writeList(root);
    // The server's RW: files from either side are counted here.
    const QString rw = srv.dbFile(QStringLiteral("RW"));
    // The server's turn runs first, then the desk's; both end in the server's database, so when
    // both run, the desk's import goes over the rows the server's import added.
    for (DeskWindow* w : {&srvWindow, &deskWindow}) {
        Exchange& x = w->exchange();
        const bool onDesk = w == &deskWindow;
        if (!only.isEmpty() && only != QLatin1String(onDesk ? "desk" : "server"))
            continue;
        int ticks = 0;
        // Settles leftovers first, discarding the time, so the counter read next is the baseline
        // for this import alone.
        settle(srv, ticks);
        const long before = counterOf(srv);
        // Answers are queued before the import starts: the list's path for the text prompt, then
        // Yes.
        prompts.answerText(file);
        prompts.answer(PromptAnswer::Yes);
        QElapsedTimer t;
        t.start();
        w->onImportShooters();
        const double import = t.nsecsElapsed() / 1e9;
        // A desk's files may still be on their way from its outbox.
        x.shareIo().drain();
        // Taken from the same start, so it includes the import's own time.
        const double delivered = t.nsecsElapsed() / 1e9;
        // Read before the server ticks: the files waiting to be numbered.
        const long files = long(QDir(rw).entryList(QDir::Files).size());
        // settle resets ticks, so the printed count belongs to this apply alone.
        const double apply = settle(srv, ticks);
        // How far this import raised the counter.
        const long numbered = counterOf(srv) - before;
        std::printf("import of a %d-line list on the %s: %.2f s = %.0f files/s (%ld files in RW "
                    "after %.2f s; the duplicate test and one transaction each)\n",
                    shooters, onDesk ? "desk" : "server", import, files / import, files, delivered);
        std::printf("  server numbers and applies: %.2f s in %d ticks = %.0f transactions/s; "
                    "%ld numbered, rows %ld\n",
                    apply, ticks, numbered / apply, numbered, rowsOf(srv));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is made, so the windows are created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareTestRuntime();
    QApplication app(argc, argv);
    // A zero, negative or non-numeric argument keeps 5,000.
    if (argc > 1 && std::atoi(argv[1]) > 0)
        shooters = std::atoi(argv[1]);
    if (argc > 2)
        only = QString::fromLocal8Bit(argv[2]);
    // Each benchmark gets its own temporary directory, removed when tmp leaves its scope, so the
    // import starts with no files from the rebuild.
    if (only.isEmpty() || only == QLatin1String("rebuild")) {
        QTemporaryDir tmp;
        rebuildBenchmark(tmp.path());
    }
    if (only != QLatin1String("rebuild")) {
        QTemporaryDir tmp;
        importBenchmark(tmp.path());
    }
    return 0;
}
