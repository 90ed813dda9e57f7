#include "data/competitiondatabase.h"
#include "exchange/competition.h"
#include "exchange/transactionfile.h"
#include "server/serverprocess.h"
#include "shooters/hunterstore.h"
#include "support/realparts.h"
#include "support/replay.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTest>
#include <functional>

// viza-server as a process with no display, over one competition folder, with two desks (the
// program's exchange, as a desk window drives it) saving changes and asking for start numbers
// while the server is killed (SIGKILL) and restarted under load and stopped with SIGTERM. In
// the end every saved change was numbered exactly once, every computer's database is a replay
// of the numbered files, and the results page answers with the results.
class TstServer : public QObject {
    Q_OBJECT

    QString serverBinary;

    static bool waitFor(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    static long folderCounter(const QString& folder) {
        QStringList f;
        if (CompetitionDatabase().readTransFile(folder + "/current.trans", "\t", f) != 0)
            return -1;
        return f.value(0).toLong();
    }
    static long numberedFiles(const QString& folder) {
        long n = 0;
        while (QFile::exists(folder + QStringLiteral("/%1.trans").arg(n)))
            ++n;
        return n;
    }
    static int drops(const QString& folder) {
        return int(QDir(folder + "/RW").entryList(QDir::Files | QDir::Hidden).size());
    }
    static long localCounter(const QString& db) {
        if (!QFile::exists(db))
            return -1;
        auto s = CompetitionDatabase(CompetitionDatabase::connectionString(db))
                     .selectRows("SELECT Nr FROM Trans");
        return (s && s->recordCount() > 0) ? s->value(0, 0).toLongLong() : -1;
    }
    static QStringList rowsOf(const QString& db, const QString& where = QString()) {
        auto s = CompetitionDatabase(CompetitionDatabase::connectionString(db))
                     .selectRows("SELECT * FROM Viza " + where + " ORDER BY ID");
        QStringList out;
        for (int r = 0; s && r < s->recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < s->columnCount(); ++c)
                cells << s->value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The desk window's two exchange timers, once each.
    static void tick(Instance& desk) {
        desk.ex->onStartNumberTick();
        desk.ex->onApplyTick();
    }

    // Change number i of a desk: new shooters, their scores and now and then a removal.
    static QStringList change(int desk, int i, QList<int>& alive) {
        QStringList f;
        const int roll = (i * 37 + desk * 11) % 100;
        if (alive.isEmpty() || roll < 45) {
            const int nr = desk * 10000 + i;
            alive << nr;
            f = newShooter(nr, 1, QStringLiteral("Skytt %1").arg(nr),
                           QStringLiteral("Klubb %1").arg(desk));
            f[f.indexOf("Klass") + 1] = QString::number(2 + nr % 3);
            f.insert(f.size() - 1, "TidIn");
            f.insert(f.size() - 1, "09:15");
            return f;
        }
        const int nr = alive.at((i * 7) % alive.size());
        f << "new" << QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(nr);
        if (roll < 90) {
            f << "Ptotalt" << QString::number(10 + (i * 13) % 50) << "TidUt"
              << "11:40"
              << "Plista" << QString::number(desk * 100000 + i) << "*END";
            return f;
        }
        alive.removeOne(nr);
        return {"del", QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(nr),
                "*END"};
    }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        serverBinary = ServerProcess::binary();
        if (!QFileInfo(serverBinary).isExecutable())
            VIZA_MISSING_PART(QStringLiteral("viza-server is not built: ") + serverBinary);
    }

    void twoDesksThroughKillsAndStops() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        ServerProcess server(comp.serverFolder, tmp.filePath("SRV"));
        QVERIFY(server.start());
        QVERIFY2(waitFor([&] { return server.get("/") == 200; }, 30000), server.stderrText());
        QVERIFY(folderCounter(comp.serverFolder) >= 0);

        // No display and no platform plugin: nothing of Qt's GUI side is loaded.
        const QByteArray maps = server.maps();
        QVERIFY(!maps.isEmpty());
        QVERIFY2(!maps.contains("/platforms/"), "a platform plugin is loaded");
        QVERIFY2(!maps.contains("libQt6Widgets"), "Qt Widgets is loaded");
        QVERIFY2(!maps.contains("libQt6PrintSupport"), "Qt Print Support is loaded");

        // A second server on the same folder is refused: it would number files twice.
        {
            ServerProcess second(comp.serverFolder, tmp.filePath("SRV2"), "SRV2");
            QVERIFY(second.start());
            QVERIFY(waitFor([&] { return !second.running(); }, 20000));
            QVERIFY2(second.stderrText().contains("har redan en server"), second.stderrText());
        }

        std::unique_ptr<Instance> desks[2] = {comp.desk("DESK1"), comp.desk("DESK2")};
        for (auto& d : desks) {
            d->ex->loadDatabaseFolder();
            QVERIFY(waitFor(
                [&] {
                    tick(*d);
                    return d->ex->databaseOk;
                },
                20000));
        }

        // Start numbers: each desk asks, the server answers each with its own number.
        auto askNumbers = [&] {
            for (auto& d : desks) {
                d->view.setStartNrText("-");
                d->ex->NyttNr();
            }
        };
        auto numbersAnswered = [&] {
            return waitFor(
                [&] {
                    for (auto& d : desks)
                        tick(*d);
                    return desks[0]->view.startNrText() != "-" &&
                           desks[1]->view.startNrText() != "-";
                },
                30000);
        };
        QStringList numbers;
        askNumbers();
        QVERIFY(numbersAnswered());
        numbers << desks[0]->view.startNrText() << desks[1]->view.startNrText();
        QList<QByteArray> saved;
        // Each desk registers a shooter under its number: the next request needs a new one.
        for (auto& d : desks) {
            const long nr = d->view.startNrText().toLong();
            const QStringList f = newShooter(nr, 1, QStringLiteral("Skytt %1").arg(nr));
            QCOMPARE(int(dropTransaction(*d->ex, f, "no name", "[test]")),
                     int(DropResult::Written));
            saved << TransactionFile::encode(f, "\t");
            d->ex->lastCheckedInNumber = nr;
        }
        QVERIFY(waitFor(
            [&] {
                for (auto& d : desks)
                    tick(*d);
                for (auto& d : desks)
                    if (d->ex->db().checkStartNumber(d->ex->lastCheckedInNumber, -1) == 0)
                        return false;
                return true;
            },
            30000));

        // Changes saved at both desks while the server is killed, killed again the moment it
        // starts numbering what piled up, and stopped with SIGTERM.
        const int perDesk = qEnvironmentVariableIsSet("VIZA_SERVER_TEST_CHANGES")
                                ? qEnvironmentVariableIntValue("VIZA_SERVER_TEST_CHANGES")
                                : 240;
        QList<int> alive[2];
        int killsWhileNumbering = 0;
        for (int i = 1; i <= perDesk; ++i) {
            for (int k = 0; k < 2; ++k) {
                const QStringList f = change(k + 1, i, alive[k]);
                if (f[0] == "del") { // as the desk removes a shooter
                    Exchange& x = *desks[k]->ex;
                    DbError error;
                    QCOMPARE(x.writeChange(x.TempFile(".del"), f, error), 0L);
                } else {
                    const DropResult r = dropTransaction(*desks[k]->ex, f, "no name", "[test]");
                    QVERIFY(r == DropResult::Written || r == DropResult::Waiting);
                }
                saved << TransactionFile::encode(f, "\t");
            }
            if (i % 4 == 0)
                for (auto& d : desks)
                    tick(*d);
            if (i == perDesk / 3) {
                server.kill();
                askNumbers(); // asked while no server runs
            }
            if (i == perDesk / 3 + 40) {
                // Everything delivered into RW, then the server back; killed once it numbers.
                for (auto& d : desks)
                    tick(*d);
                const int piled = drops(comp.serverFolder);
                QVERIFY(server.start());
                if (waitFor([&] { return drops(comp.serverFolder) < piled; }, 20000)) {
                    server.kill();
                    ++killsWhileNumbering;
                }
                QVERIFY(server.start());
            }
            if (i == 2 * perDesk / 3) {
                QVERIFY2(server.terminate(), server.stderrText());
                QVERIFY(!QFile::exists(comp.serverFolder + "/viza-server.lock"));
                QVERIFY(server.start());
            }
        }
        QCOMPARE(killsWhileNumbering, 1);
        QVERIFY(numbersAnswered());
        numbers << desks[0]->view.startNrText() << desks[1]->view.startNrText();
        QVERIFY2(QSet<QString>(numbers.begin(), numbers.end()).size() == 4,
                 qPrintable(numbers.join(" ")));

        // Every computer catches up with the folder.
        const QString srvDb = server.dataDir() + "/Viza.MDB";
        auto settled = [&] {
            for (auto& d : desks)
                tick(*d);
            const long c = folderCounter(comp.serverFolder);
            if (drops(comp.serverFolder) != 0 || c != numberedFiles(comp.serverFolder) ||
                localCounter(srvDb) != c)
                return false;
            for (auto& d : desks)
                if (d->ex->waitingChanges() != 0 || d->localCounter() != c)
                    return false;
            return true;
        };
        QVERIFY2(waitFor(settled, 120000), server.stderrText());
        const QString folder = comp.serverFolder;
        const long c = folderCounter(folder);

        // Every saved change numbered exactly once; the requests were numbered as no file.
        QHash<QByteArray, int> seen;
        for (long n = 0; n < c; ++n) {
            QFile f(folder + QStringLiteral("/%1.trans").arg(n));
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++seen[f.readAll()];
        }
        QCOMPARE(long(saved.size()), c);
        for (const QByteArray& s : saved)
            QCOMPARE(seen.value(s), 1);
        QVERIFY(QDir(folder + "/Err").entryList(QDir::Files).isEmpty());

        // A replay of the numbered files is what every computer has.
        QString why;
        const QString replay = replayNumberedFiles(folder, c, tmp.filePath("replay"), why);
        QVERIFY2(!replay.isEmpty(), qPrintable(why));
        const QStringList expected = rowsOf(replay);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(rowsOf(srvDb), expected);
        for (auto& d : desks)
            QCOMPARE(rowsOf(d->ex->JaktDB), expected);

        // The results page answers with the results: every shooter of the first class (Klass 2) who
        // set out.
        QByteArray body;
        QVERIFY(waitFor([&] { return server.get("/json/stig/1/klass/1", &body) == 200; }, 10000));
        auto ranked = CompetitionDatabase(CompetitionDatabase::connectionString(replay))
                          .selectRows("SELECT Namn FROM Viza WHERE StigID=1 AND Klass=2 AND "
                                      "TidIn<>''");
        QVERIFY(ranked && ranked->recordCount() > 0);
        // The page follows the database: wait for the state the server applied last.
        QVERIFY2(waitFor(
                     [&] {
                         server.get("/json/stig/1/klass/1", &body);
                         if (!body.contains("\"Antal i listan: " +
                                            QByteArray::number(ranked->recordCount()) + "\""))
                             return false;
                         for (int r = 0; r < ranked->recordCount(); ++r)
                             if (!body.contains("\"namn\":\"" +
                                                ranked->value(r, 0).toString().toUtf8() + "\""))
                                 return false;
                         return true;
                     },
                     10000),
                 QByteArray::number(ranked->recordCount()) + " expected: " + body.left(400));

        // The page's own files are built into the server.
        QCOMPARE(server.get("/static/page.css"), 200);
        QCOMPARE(server.get("/static/page.js"), 200);

        // The log of the folder tells of the starts and the stops.
        const QStringList log = testutil::logMessages(folder + "/Logs/SRV.log");
        QVERIFY(log.count("Server utan fönster startad [viza-server]") >= 4);
        QCOMPARE(log.count("Server utan fönster stoppad [viza-server]"), 1);

        QVERIFY2(server.terminate(), server.stderrText());
        QVERIFY(!server.running());
    }

    // A folder the server cannot take is refused at once with a clear reason.
    void badFolderRefused_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing") << "missing/JaktDB" << QByteArray("finns inte") << 1;
        QTest::newRow("a file") << "file.txt" << QByteArray("är ingen mapp") << 1;
        QTest::newRow("a share path") << "//pc7/JaktDB" << QByteArray("är en utdelning") << 2;
    }
    void badFolderRefused() {
        QFETCH(QString, folder);
        QFETCH(QByteArray, reason);
        QFETCH(int, exitCode);
        QTemporaryDir tmp;
        testutil::writeBytes(tmp.filePath("file.txt"), "x");
        const QString path = folder.startsWith("//") ? folder : tmp.filePath(folder);
        QProcess p;
        endWithTest(p);
        p.setProcessEnvironment(ServerProcess::headlessEnvironment());
        p.start(serverBinary,
                {"--folder", path, "--data", tmp.filePath("data"), "--no-web", "--name", "SRV"});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(p.readAllStandardError().contains(reason), qPrintable(path));
        // Nothing is made where the folder should have been.
        if (folder.startsWith("missing"))
            QVERIFY(!QFileInfo::exists(tmp.filePath("missing")));
    }
};

VIZA_TEST_GUILESS_MAIN(TstServer)
#include "tst_server.moc"
