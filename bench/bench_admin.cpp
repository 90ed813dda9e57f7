// Administration at club size: a 5,000-shooter competition rebuilt from a database file end to
// end (the transactions written, numbered and applied on the server, then replayed by a desk),
// and a 5,000-line list of shooters imported through the desk's card. An argument sets another
// number of shooters.
#include "admin/opencompetition.h"
#include "data/clsdb.h"
#include "data/dbconnection.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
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

int shooters = 5000;

long counterOf(Exchange& x) {
    auto s = x.db().fncSelect(QStringLiteral("SELECT Nr FROM Trans"));
    return s && s->recordCount() > 0 ? long(s->value(0, 0).toLongLong()) : -1;
}

long rowsOf(Exchange& x) {
    auto s = x.db().fncSelect(QStringLiteral("SELECT COUNT(*) FROM Viza"));
    return s ? long(s->value(0, 0).toLongLong()) : -1;
}

// Ticks until the instance has applied everything the folder holds; the seconds it took.
double settle(Exchange& x, int& ticks) {
    QElapsedTimer t;
    t.start();
    ticks = 0;
    while (ticks < 2000) {
        x.TimerWriteDB_Timer();
        ++ticks;
        const bool rwEmpty = QDir(x.dbFile(QStringLiteral("RW"))).entryList(QDir::Files).isEmpty();
        clsDB files;
        QStringList f;
        files.fncReadTrans(x.dbFile(QStringLiteral("current.trans")), x.SepChar, f);
        if (rwEmpty && counterOf(x) == f.value(0).toLong())
            break;
    }
    return t.nsecsElapsed() / 1e9;
}

bool makeCompetitionFile(const QString& path) {
    NewDatabaseValues v;
    v.lUniqueNr = 1;
    v.version = QStringLiteral("2.1.100");
    v.datum = QStringLiteral("2023-05-01");
    if (clsDB().fncCreateMDB(path, v) != 0)
        return false;
    DbError e;
    auto db = DbConnection::open(path, e);
    if (!db)
        return false;
    db->run(QStringLiteral("BEGIN"));
    for (int i = 1; i <= shooters; ++i) {
        QVariantList values{i,
                            (i % 9) + 2,
                            QStringLiteral("Skytt %1").arg(i),
                            QStringLiteral("Skogsvägen %1").arg(i % 50),
                            QStringLiteral("123 45 Byn"),
                            QStringLiteral("Östra JK"),
                            QString::number(40 + i % 60),
                            QStringLiteral("09:30")};
        for (int p = 1; p <= 20; ++p)
            values << QString::number((i + p) % 11);
        QString cols =
            QStringLiteral("StartNr, Klass, Namn, Adress, Postnummer, Jaktklubb, Ptotalt, TidIn");
        QString marks = QStringLiteral("?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8");
        for (int p = 1; p <= 20; ++p) {
            cols += QStringLiteral(", P%1").arg(p);
            marks += QStringLiteral(", ?%1").arg(8 + p);
        }
        db->run(QStringLiteral("INSERT INTO Viza (%1, StigID) VALUES (%2, 1)").arg(cols, marks),
                values);
    }
    db->run(QStringLiteral("COMMIT"));
    db.reset();
    clsDB::releaseFile(path);
    return true;
}

void rebuildBenchmark(const QString& root) {
    const QString share = root + QStringLiteral("/share");
    const QString folder = share + QStringLiteral("/srv/JaktDB");
    QDir().mkpath(folder);
    TestEnvironment srvEnv(root, QStringLiteral("SRV"));
    srvEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), folder);
    ScriptedPrompts prompts;
    HeadlessView srvView, deskView;
    Exchange srv(srvEnv, prompts, srvView);
    srv.subLoadDB();
    TestEnvironment deskEnv(root, QStringLiteral("DESK1"));
    deskEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"),
                                   QStringLiteral("//srv/JaktDB"));
    deskEnv.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"), share);
    Exchange desk(deskEnv, prompts, deskView);
    desk.subLoadDB();

    const QString file = root + QStringLiteral("/FORRA.MDB");
    if (!makeCompetitionFile(file) || !srv.bDBOK || !desk.bDBOK) {
        std::printf("rebuild: set-up failed\n");
        return;
    }
    QElapsedTimer t;
    t.start();
    rebuildFromFile(srv, AdminHooks{}, file);
    const double write = t.nsecsElapsed() / 1e9;
    int srvTicks = 0, deskTicks = 0;
    const double number = settle(srv, srvTicks);
    const double replay = settle(desk, deskTicks);
    const long files = counterOf(srv);
    const double total = write + number + replay;
    std::printf("rebuild of %d shooters (%ld transactions):\n", shooters, files);
    std::printf("  write transactions + Debug.TXT: %.2f s = %.0f transactions/s\n", write,
                files / write);
    std::printf("  server numbers and applies:     %.2f s in %d ticks = %.0f transactions/s\n",
                number, srvTicks, files / number);
    std::printf("  desk replays (after its reset): %.2f s in %d ticks = %.0f transactions/s\n",
                replay, deskTicks, files / replay);
    std::printf("  end to end: %.2f s; rows server %ld, desk %ld\n", total, rowsOf(srv),
                rowsOf(desk));
}

void importBenchmark(const QString& root) {
    TestEnvironment env(root, QStringLiteral("PC1"));
    ScriptedPrompts prompts;
    JaktMain w(env, prompts, JaktMain::Timers::Stopped);
    w.Form_Load();
    Exchange& x = w.exchange();
    if (!x.bDBOK) {
        std::printf("import: set-up failed\n");
        return;
    }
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

    prompts.answerText(file);
    prompts.answer(PromptAnswer::Yes);
    QElapsedTimer t;
    t.start();
    w.mImportDB_Click();
    const double import = t.nsecsElapsed() / 1e9;
    int ticks = 0;
    const double apply = settle(x, ticks);
    std::printf("import of a %d-line list: %.2f s = %.0f lines/s (the duplicate test and one "
                "transaction each)\n",
                shooters, import, shooters / import);
    std::printf("  server numbers and applies: %.2f s in %d ticks = %.0f transactions/s; rows "
                "%ld\n",
                apply, ticks, shooters / apply, rowsOf(x));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareTestRuntime();
    QApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0)
        shooters = std::atoi(argv[1]);
    {
        QTemporaryDir tmp;
        rebuildBenchmark(tmp.path());
    }
    {
        QTemporaryDir tmp;
        importBenchmark(tmp.path());
    }
    return 0;
}
