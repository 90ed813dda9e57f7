/*
 * Runs the real program binary as processes over a temporary share: one server and three desks,
 * with four writer threads dropping change files into the folder's RW directory while the main
 * thread SIGKILLs and restarts instances. start writes each instance's ini and environment and
 * launches it; kill stops it and counts the kill. computer writes drop files and appends their
 * encoded bytes to dropped under droppedLock, so the dropped list becomes the record of what must
 * be numbered. initTestCase must set folder first, and the server must have produced current.trans
 * before the desks start. After the writers finish, stopped instances are restarted and the test
 * waits until RW is empty and every local counter equals the folder's counter. Then each dropped
 * byte string must appear in exactly one numbered file, and every database must match a fresh
 * replay of those files.
 */
#include "data/competitiondatabase.h"
#include "exchange/transactionfile.h"
#include "support/childprocess.h"
#include "support/realparts.h"
#include "support/replay.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// The real program as processes under load: one server and three desks over one folder, four
// computers dropping changes at the same time, and every instance killed (SIGKILL) and started
// again at random moments, the server also right while it numbers. In the end every drop was
// numbered exactly once and every local database is a replay of the numbered files.
//
// VIZA_SOAK_CHANGES sets the number of changes (default 4000), VIZA_SOAK_SECONDS the time the
// computers take to drop them (default 75).
class TstSoak : public QObject {
    Q_OBJECT

    struct Instance {
        // Computer name, sent to the program as COMPUTERNAME and used for its config and program
        // directories.
        QString computer;
        // The server gets the folder itself; the desks get the share path //srv/JaktDB.
        QString dbPath;
        std::unique_ptr<QProcess> process;
        // Raised only by kill, and only when a running process was actually stopped.
        int kills = 0;
    };

    // Holds every instance's config and program directory, the share and the replay database, all
    // removed with the test object.
    QTemporaryDir tmp;
    QString folder;
    std::vector<Instance> instances; // [0] is the server
    // The fixed seed makes the kill and restart draws repeat from run to run, but when they land
    // still depends on timing.
    QRandomGenerator rng{20240512};

    // What the computers dropped: the bytes of every drop file.
    std::mutex droppedLock;
    // Appended to by all four writer threads, and only after a successful write, so a failed drop
    // is never expected among the numbered files.
    QList<QByteArray> dropped;

    QString programDir(const QString& computer) const {
        return tmp.filePath(computer + "/program");
    }

    void start(Instance& in) {
        const QString config = tmp.filePath(in.computer + "/config");
        QDir().mkpath(programDir(in.computer));
        {
            // Scoped so that QSettings writes the ini when it is destroyed, before the process
            // starts and reads it.
            QSettings ini(config + "/Vovize Viza/Vovize Viza.ini", QSettings::IniFormat);
            ini.setValue("DB/Path", in.dbPath);
            ini.setValue("DB/ShareRoot", tmp.filePath("share"));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("COMPUTERNAME", in.computer);
        env.insert("VIZA_PROGRAM_DIR", programDir(in.computer));
        // Points the program's own QSettings lookup at the config directory, where the ini above
        // sits under "Vovize Viza".
        env.insert("XDG_CONFIG_HOME", config);
        // Replaces any earlier QProcess for this instance; kill has already waited for that one to
        // finish.
        in.process = std::make_unique<QProcess>();
        endWithTest(*in.process);
        in.process->setProcessEnvironment(env);
        // The program's stderr appears in the test output, and its stdout is discarded.
        in.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        in.process->setStandardOutputFile(QProcess::nullDevice());
        in.process->start(qEnvironmentVariable("VIZA_VIZA_BIN"), {});
        QVERIFY(in.process->waitForStarted(10000));
    }

    // SIGKILL, by the process's own id.
    void kill(Instance& in) {
        // Nothing to do for an instance never started or already exited, and its kill count stays
        // as it was.
        if (!in.process || in.process->state() == QProcess::NotRunning)
            return;
        in.process->kill();
        in.process->waitForFinished(10000);
        ++in.kills;
    }

    // Polls every 100 ms. done is tested before the deadline, so a true condition returns at once,
    // and one last test happens after the time is up.
    static bool waitFor(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    int dropCount() const {
        // Hidden files are counted too, so a dot-named file in RW also keeps the folder from
        // counting as empty.
        return int(QDir(folder + "/RW").entryList(QDir::Files | QDir::Hidden).size());
    }

    // Returns -1 while current.trans cannot be read; its first field is the folder's counter. The
    // wait after the server starts relies on this.
    long folderCounter() const {
        QStringList f;
        if (CompetitionDatabase().readTransFile(folder + "/current.trans", "\t", f) != 0)
            return -1;
        return f.value(0).toLong();
    }

    // Counts consecutive numbered files from 0.trans and stops at the first gap: with 0, 1, 2 and
    // 4 present it returns 3.
    long numberedFiles() const {
        long n = 0;
        while (QFile::exists(folder + QStringLiteral("/%1.trans").arg(n)))
            ++n;
        return n;
    }

    static QString dbOf(const QString& dir) { return dir + "/Viza.MDB"; }

    // Returns -1 for a missing database or an empty Trans table; otherwise the Nr of its first
    // row.
    static long localCounter(const QString& db) {
        if (!QFile::exists(db))
            return -1;
        auto s = CompetitionDatabase(CompetitionDatabase::connectionString(db))
                     .selectRows("SELECT Nr FROM Trans");
        return (s && s->recordCount() > 0) ? s->value(0, 0).toLongLong() : -1;
    }

    // Rows are ordered by ID and joined by '|', so two databases compare equal only with the same
    // rows in the same order.
    static QStringList rowsOf(const QString& db) {
        auto s = CompetitionDatabase(CompetitionDatabase::connectionString(db))
                     .selectRows("SELECT * FROM Viza ORDER BY ID");
        QStringList out;
        for (int r = 0; s && r < s->recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < s->columnCount(); ++c)
                cells << s->value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // One computer dropping its share of the changes: new shooters, scores and removals of its
    // own shooters, written as the program writes a drop file.
    void computer(int k, int changes, int spanMs) {
        // Each computer has its own seed, so its sequence of rolls repeats between runs.
        QRandomGenerator r(1000 + k);
        CompetitionDatabase files;
        const QString name = QStringLiteral("PC%1").arg(k);
        QList<int> alive;
        int nextNr = 1;
        long long stamp = 100000000000LL; // fixed width, so name order is drop order
        for (int i = 0; i < changes; ++i) {
            QStringList f;
            const int roll = int(r.bounded(100));
            const QString token = QStringLiteral("%1-%2").arg(name).arg(i);
            // Rolls 0 to 44 add a shooter, 45 to 84 score one and 85 to 99 remove one. An empty
            // alive list forces an addition, so a score or a removal always has a shooter to name.
            if (alive.isEmpty() || roll < 45) {
                // Start numbers never collide between computers: PC2's third shooter is 20003, and
                // its StigID is 1 + 20003 % 2 = 2.
                const int nr = k * 10000 + nextNr++;
                const int stig = 1 + nr % 2;
                alive << nr;
                f << "new"
                  << QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2")
                         .arg(nr)
                         .arg(stig)
                  << "StartNr" << QString::number(nr) << "Klass" << QString::number(2 + nr % 9)
                  << "Namn" << QStringLiteral("Skytt %1").arg(nr) << "Adress"
                  << "Vägen 1"
                  << "Postnummer"
                  << "123 45 Byn"
                  << "Telefon" << token << "Jaktklubb" << QStringLiteral("Klubb %1").arg(k)
                  << "StigID" << QString::number(stig) << "TidIn"
                  << "09:15";
            } else if (roll < 85) {
                // The same shooter can be scored several times; the unique Plista keeps those
                // drops distinct.
                const int nr = alive[int(r.bounded(alive.size()))];
                f << "new"
                  << QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2")
                         .arg(nr)
                         .arg(1 + nr % 2);
                int total = 0;
                QStringList points;
                for (int p = 1; p <= 6; ++p) {
                    // Each of the six points is between 0 and 10, so Ptotalt is between 0 and 60.
                    const int v = int(r.bounded(11));
                    total += v;
                    points << QStringLiteral("P%1").arg(p) << QString::number(v);
                }
                f << "Ptotalt" << QString::number(total) << "TidUt"
                  << "11:40"
                  << "Pskilje" << QString::number(r.bounded(10)) << points << "Plista"
                  << QString::number(k * 100000 + i); // unique: every drop differs
            } else {
                // takeAt takes the shooter out of alive, so no later change on this computer names
                // a removed shooter.
                const int nr = alive.takeAt(int(r.bounded(alive.size())));
                f << "del"
                  << QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2")
                         .arg(nr)
                         .arg(1 + nr % 2);
            }
            f << "*END";
            const QString ext = f[0] == "del" ? ".del" : ".trans";
            // The stamp is raised before use, so the first drop of PC1 is PC1.100000000001.trans,
            // or .del for a removal.
            const QString path =
                folder + QStringLiteral("/RW/%1.%2%3").arg(name).arg(++stamp).arg(ext);
            if (files.writeTransFile(path, "\t", f) == 0) {
                std::lock_guard<std::mutex> lock(droppedLock);
                dropped << TransactionFile::encode(f, "\t");
            }
            // Sleeps between 0 and 2*spanMs/changes ms. With the defaults each computer makes 1000
            // changes over 75000 ms, so it sleeps 0 to 150 ms, about 75 s in all.
            QThread::msleep(r.bounded(2 * spanMs / changes + 1));
        }
    }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        if (qEnvironmentVariable("VIZA_VIZA_BIN").isEmpty())
            VIZA_MISSING_PART(QStringLiteral("VIZA_VIZA_BIN is not set (run through ctest)"));
        // This puts the folder at the desks' //srv/JaktDB under the share root written into every
        // ini.
        folder = tmp.filePath("share/srv/JaktDB");
        QDir().mkpath(folder);
    }

    void killedAndRestartedUnderLoad() {
        // Each computer drops changes/4, so a remainder is never dropped: 4002 gives 1000 each.
        const int changes = qEnvironmentVariableIsSet("VIZA_SOAK_CHANGES")
                                ? qEnvironmentVariableIntValue("VIZA_SOAK_CHANGES")
                                : 4000;
        const int spanMs = 1000 * (qEnvironmentVariableIsSet("VIZA_SOAK_SECONDS")
                                       ? qEnvironmentVariableIntValue("VIZA_SOAK_SECONDS")
                                       : 75);
        // instances[0] is the server, whose database path is the folder itself.
        instances.push_back({"SRV", folder, nullptr});
        for (int i = 1; i <= 3; ++i)
            instances.push_back({QStringLiteral("DESK%1").arg(i), "//srv/JaktDB", nullptr});

        // The server starts alone and must create current.trans before any desk starts.
        start(instances[0]);
        QVERIFY2(waitFor([&] { return folderCounter() >= 0; }, 30000), "no current.trans");
        for (int i = 1; i <= 3; ++i)
            start(instances[size_t(i)]);
        // Every desk must have a local database with a Trans row before the load begins.
        QVERIFY(waitFor(
            [&] {
                for (int i = 1; i <= 3; ++i)
                    if (localCounter(dbOf(programDir(instances[size_t(i)].computer))) < 0)
                        return false;
                return true;
            },
            30000));

        QElapsedTimer clock;
        clock.start();
        std::atomic<int> writersLeft{4};
        std::vector<std::thread> writers;
        for (int k = 1; k <= 4; ++k)
            writers.emplace_back([&, k] {
                computer(k, changes / 4, spanMs);
                --writersLeft;
            });

        // Chaos while they drop: random kills and restarts, and now and then a server killed
        // the moment the drop folder starts to empty.
        int killsWhileNumbering = 0;
        // The first kill during numbering comes 8 s after the drops start.
        qint64 nextNumberingKill = 8000;
        while (writersLeft > 0) {
            if (clock.elapsed() > nextNumberingKill && writersLeft > 0) {
                Instance& srv = instances[0];
                // The server is held down until at least 150 drops pile up, so the restarted
                // server has a backlog to number.
                kill(srv);
                waitFor([&] { return dropCount() >= 150 || writersLeft == 0; }, 20000);
                start(srv);
                int peak = dropCount();
                QElapsedTimer spent;
                spent.start();
                bool caught = false;
                while (spent.elapsed() < 20000) {
                    const int now = dropCount();
                    // A fall below the highest count seen means the server has begun taking drops,
                    // and it is killed right then. The count is polled every 2 ms.
                    if (now < peak) {
                        kill(srv);
                        caught = true;
                        break;
                    }
                    peak = qMax(peak, now);
                    QThread::usleep(2000);
                }
                killsWhileNumbering += caught ? 1 : 0;
                QThread::msleep(300 + rng.bounded(1000));
                start(srv);
                // The next kill during numbering comes 15 to 25 s later.
                nextNumberingKill = clock.elapsed() + 15000 + rng.bounded(10000);
                continue;
            }
            QThread::msleep(2000 + rng.bounded(4000));
            // The victim can be any of the four instances, the server included.
            Instance& victim = instances[rng.bounded(int(instances.size()))];
            kill(victim);
            QThread::msleep(200 + rng.bounded(1500));
            start(victim);
        }
        for (auto& w : writers)
            w.join();
        const double dropSeconds = clock.elapsed() / 1000.0;
        // Every instance runs again before convergence is judged.
        for (Instance& in : instances)
            if (in.process->state() == QProcess::NotRunning)
                start(in);

        // Converge: the drop folder empty, every local counter at the folder's counter.
        QElapsedTimer converge;
        converge.start();
        auto settled = [&] {
            if (dropCount() != 0)
                return false;
            const long c = folderCounter();
            // The counter must equal the run of numbered files, so no number is missing or lies
            // beyond the counter.
            if (c != numberedFiles())
                return false;
            for (const Instance& in : instances)
                if (localCounter(dbOf(programDir(in.computer))) != c)
                    return false;
            return true;
        };
        // Allows up to 300 s after the last drop.
        const bool converged = waitFor(settled, 300000);
        const double convergeSeconds = converge.elapsed() / 1000.0;
        const long c = folderCounter();

        QString kills;
        for (const Instance& in : instances)
            kills += QStringLiteral(" %1:%2").arg(in.computer).arg(in.kills);
        // The figures are printed before any check, so a failed run still reports them.
        qInfo().noquote() << QStringLiteral(
                                 "soak: %1 changes dropped in %2 s (%3 changes/s); converged %4 "
                                 "s after the last drop; %5 changes/s end to end; kills%6; "
                                 "server killed while numbering: %7")
                                 .arg(dropped.size())
                                 .arg(dropSeconds, 0, 'f', 1)
                                 .arg(dropped.size() / dropSeconds, 0, 'f', 1)
                                 .arg(convergeSeconds, 0, 'f', 1)
                                 .arg(dropped.size() / (dropSeconds + convergeSeconds), 0, 'f', 1)
                                 .arg(kills)
                                 .arg(killsWhileNumbering);
        QVERIFY2(converged, qPrintable(QStringLiteral("RW %1, counter %2, files %3")
                                           .arg(dropCount())
                                           .arg(c)
                                           .arg(numberedFiles())));
        // At least one server must have been killed while it numbered, or the run never tested
        // that case.
        QVERIFY(killsWhileNumbering > 0);

        // Every drop numbered exactly once, nothing else numbered, nothing stalled.
        QCOMPARE(long(dropped.size()), c);
        // Every drop is a distinct byte string, through its token, its unique Plista or the one
        // removal of its shooter, so a count of 1 means numbered exactly once.
        QHash<QByteArray, int> seen;
        for (long n = 0; n < c; ++n) {
            QFile f(folder + QStringLiteral("/%1.trans").arg(n));
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++seen[f.readAll()];
        }
        for (const QByteArray& d : dropped)
            QCOMPARE(seen.value(d), 1);
        // A drop that was set aside in Err would also fail the run.
        QVERIFY(QDir(folder + "/Err").entryList(QDir::Files).isEmpty());

        // A replay of the numbered files into a fresh database is what every computer has.
        QString why;
        const QString replay = replayNumberedFiles(folder, c, tmp.filePath("replay"), why);
        QVERIFY2(!replay.isEmpty(), qPrintable(why));
        const QStringList expected = rowsOf(replay);
        // An empty replay would let empty databases match it.
        QVERIFY(!expected.isEmpty());
        QStringList id; // the competition's identity, which every copy carries
        CompetitionDatabase().readTransFile(folder + "/current.trans", "\t", id);
        for (const Instance& in : instances) {
            const QString db = dbOf(programDir(in.computer));
            QCOMPARE(localCounter(db), c);
            QCOMPARE(rowsOf(db), expected);
            auto trans = CompetitionDatabase(CompetitionDatabase::connectionString(db))
                             .selectRows("SELECT Id FROM Trans");
            // Every copy's Trans Id equals the second field of current.trans.
            QCOMPARE(trans->value(0, 0).toLongLong(), id.value(1).toLongLong());
            // Nobody had to rebuild from file 0.
            QVERIFY2(QDir(programDir(in.computer)).entryList({"*.backup.mdb"}).isEmpty(),
                     qPrintable(in.computer));
        }
    }

    // Kills instances still running, so no program outlives the test.
    void cleanupTestCase() {
        for (Instance& in : instances)
            if (in.process && in.process->state() != QProcess::NotRunning) {
                in.process->kill();
                in.process->waitForFinished(5000);
            }
    }
};

// Runs the test without a GUI application.
VIZA_TEST_GUILESS_MAIN(TstSoak)
#include "tst_soak.moc"
