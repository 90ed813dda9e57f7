#include "exchange/locallog.h"
#include "exchange/outbox.h"
#include "exchange/shareoutage.h"
#include "exchange/transactionfile.h"
#include "support/realparts.h"
#include "support/replay.h"
#include "support/smbserver.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

// A competition over a real SMB share: the server's folder served by smbd on 127.0.0.1 and
// reached by the desks through smbnetfs. A desk window typed at by key strokes (on an X server
// when the test runs through run_on_x), a desk program, and a third computer that drops
// changes all the while; smbd is stopped and restarted, then frozen, while desks save; a desk
// program is killed in the middle of a delivery. In the end every change was numbered exactly
// once and every local database is a replay of the numbered files. Prints the figures: changes
// per second over SMB beside a local folder, and how soon lost contact shows and clears.
class TstSmbShare : public QObject {
    Q_OBJECT

    // The changes one computer drops through an outbox, recorded byte for byte.
    struct Dropper {
        Outbox outbox;
        QString computer;
        QString rw;
        QString stage;
        std::mutex lock;
        QList<QByteArray> written;

        Dropper(const QString& outboxDir, const QString& rwDir, const QString& computer)
            : outbox(outboxDir), computer(computer), rw(rwDir),
              stage(rwDir + "/" + computer + ".sending") {}

        void write(const QString& name, const QStringList& fields) {
            const QByteArray bytes = TransactionFile::encode(fields, "\t");
            if (outbox.write(name, bytes).isError())
                return;
            std::lock_guard<std::mutex> l(lock);
            written << bytes;
        }
        bool deliverAll(int ms) {
            QElapsedTimer t;
            t.start();
            while (!outbox.waiting().isEmpty()) {
                if (t.elapsed() > ms)
                    return false;
                if (!outbox.deliver(rw, stage).complete)
                    QThread::msleep(200);
            }
            return true;
        }
    };

    static QStringList shooter(int nr, const QString& name, const QString& token) {
        const int stig = 1 + nr % 2;
        return {
            "new",
            QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2").arg(nr).arg(stig),
            "StartNr",
            QString::number(nr),
            "Klass",
            QString::number(2 + nr % 9),
            "Namn",
            name,
            "Telefon",
            token,
            "StigID",
            QString::number(stig),
            "*END"};
    }
    static QStringList score(int nr, int plista) {
        return {"new",
                QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2")
                    .arg(nr)
                    .arg(1 + nr % 2),
                "Ptotalt",
                QString::number(nr % 60),
                "TidUt",
                "11:40",
                "Plista",
                QString::number(plista),
                "*END"};
    }
    static QString dropName(const QString& computer, long long stamp) {
        return QStringLiteral("%1.%2.trans").arg(computer).arg(stamp);
    }

    static long folderCounter(const QString& folder) {
        QStringList f;
        if (CompetitionDatabase().readTransFile(folder + "/current.trans", "\t", f) != 0)
            return -1;
        return f.value(0).toLong();
    }
    static long localCounter(const QString& db) {
        if (!QFile::exists(db))
            return -1;
        auto s = CompetitionDatabase(CompetitionDatabase::connectionString(db))
                     .selectRows("SELECT Nr FROM Trans");
        return (s && s->recordCount() > 0) ? s->value(0, 0).toLongLong() : -1;
    }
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
    static QString logTail(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return path + ": none\n";
        const QByteArray b = f.readAll().mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2)
            .right(3000);
    }
    static QString openThroughMount(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot open: ") + f.errorString();
        return QStringLiteral("%1 bytes").arg(f.readAll().size());
    }
    static int files(const QString& dir) { return int(QDir(dir).entryList(QDir::Files).size()); }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        if (qEnvironmentVariable("VIZA_VIZA_BIN").isEmpty())
            VIZA_MISSING_PART(QStringLiteral("VIZA_VIZA_BIN is not set (run through ctest)"));
        const QString why = SmbServer::missing();
        if (!why.isEmpty())
            VIZA_MISSING_PART(why);
    }

    void competitionOverSmb() {
        ShareOutage o;
        QVERIFY(o.startServer());
        SmbServer smb;
        QVERIFY2(smb.start(o.folder), qPrintable(smb.errorString()));
        QVERIFY2(smb.mount(o.tmp.filePath("mnt")), qPrintable(smb.errorString()));
        // The desks' share root: //srv/JaktDB is <root>/srv/JaktDB, the share over SMB.
        const QString smbRoot = o.tmp.filePath("smbroot");
        QDir().mkpath(smbRoot);
        QVERIFY(QFile::link(smb.hostPath(), smbRoot + "/srv"));
        const QString viaSmb = smbRoot + "/srv/JaktDB";

        // The files travel over SMB: a file written through the mount lands in the served
        // folder, and smbd shows the session.
        {
            QFile proof(viaSmb + "/proof.txt");
            QVERIFY(proof.open(QIODevice::WriteOnly));
            proof.write("over smb");
            proof.close();
            QFile served(o.folder + "/proof.txt");
            QVERIFY(served.open(QIODevice::ReadOnly));
            QCOMPARE(served.readAll(), QByteArray("over smb"));
            QString status;
            QVERIFY2(smb.sessionShown(&status), qPrintable(status));
            QVERIFY(QFile::remove(viaSmb + "/proof.txt"));
            QVERIFY(!QFile::exists(o.folder + "/proof.txt"));
        }

        // A desk program whose outbox holds many changes (saved while it had no contact), and
        // one more desk program on the plain folder for the local figures.
        const int queued = 400;
        Dropper desk2(o.programDir("DESK2") + "/Outbox", viaSmb + "/RW", "DESK2");
        for (int i = 0; i < queued; ++i)
            desk2.write(
                dropName("DESK2", 100000000000LL + i),
                shooter(20000 + i, QStringLiteral("Kö %1").arg(i), "D2-" + QString::number(i)));
        QProcess* d2 = o.startProgram("DESK2", "//srv/JaktDB", smbRoot);
        QVERIFY(d2);
        QVERIFY(o.startProgram("DESK3", "//srv/JaktDB", o.tmp.filePath("share")));

        // Killed in the middle of its delivery, then started again.
        const QString d2Outbox = o.programDir("DESK2") + "/Outbox";
        QVERIFY2(ShareOutage::waitFor([&] { return files(d2Outbox) < queued - 5; }, 60000),
                 qPrintable(QString::number(files(d2Outbox))));
        ShareOutage::killHard(d2);
        const int leftAtKill = int(desk2.outbox.waiting().size());
        qInfo("smb: desk program killed with %d of %d changes still to deliver", leftAtKill,
              queued);
        QVERIFY(leftAtKill > 0);
        QVERIFY(o.startProgram("DESK2", "//srv/JaktDB", smbRoot));

        // Figures, while the share is in its first state: a batch from a computer over SMB,
        // then one dropped on the folder itself; each timed until the desk program over SMB
        // and the one on the folder have it.
        const QString srvDb = o.programDir("SRV") + "/Viza.MDB";
        const QString smbDeskDb = o.programDir("DESK2") + "/Viza.MDB";
        const QString localDeskDb = o.programDir("DESK3") + "/Viza.MDB";
        auto caughtUp = [&] {
            const long c = folderCounter(o.folder);
            return files(o.folder + "/RW") == 0 && files(d2Outbox) == 0 &&
                   localCounter(srvDb) == c && localCounter(smbDeskDb) == c &&
                   localCounter(localDeskDb) == c;
        };
        auto state = [&] {
            const long next = localCounter(smbDeskDb);
            return QStringLiteral("folder %1, RW %2, DESK2 outbox %3, server %4, desk over SMB "
                                  "%5, desk on the folder %6; %5.trans through the mount: %7\n"
                                  "DESK2 log:\n")
                       .arg(folderCounter(o.folder))
                       .arg(files(o.folder + "/RW"))
                       .arg(files(d2Outbox))
                       .arg(localCounter(srvDb))
                       .arg(next)
                       .arg(localCounter(localDeskDb))
                       .arg(openThroughMount(viaSmb + QStringLiteral("/%1.trans").arg(next))) +
                   logTail(o.folder + "/Logs/DESK2.log") +
                   logTail(o.programDir("DESK2") + "/DESK2.log");
        };
        QVERIFY2(ShareOutage::waitFor(caughtUp, 180000), qPrintable(state()));
        auto batch = [&](Dropper& d, long long first, int n, double& deliverSeconds,
                         double& smbReplay, double& localReplay) {
            const long target = folderCounter(o.folder) + n;
            // Start numbers within the column's range (a short integer), so that every change
            // is one the desks keep.
            for (int i = 0; i < n; ++i)
                d.write(
                    dropName(d.computer, 300000000000LL + first + i),
                    shooter(int(4000 + first + i), "Mätning", "M-" + QString::number(first + i)));
            QElapsedTimer t;
            t.start();
            QVERIFY(d.deliverAll(120000));
            deliverSeconds = t.elapsed() / 1000.0;
            smbReplay = localReplay = -1;
            QVERIFY2(ShareOutage::waitFor(
                         [&] {
                             if (smbReplay < 0 && localCounter(smbDeskDb) >= target)
                                 smbReplay = t.elapsed() / 1000.0;
                             if (localReplay < 0 && localCounter(localDeskDb) >= target)
                                 localReplay = t.elapsed() / 1000.0;
                             return smbReplay >= 0 && localReplay >= 0;
                         },
                         120000),
                     qPrintable(QStringLiteral("target %1, ").arg(target) + state()));
        };
        const int n = 200;
        Dropper measured(o.tmp.filePath("PC5/Outbox"), viaSmb + "/RW", "PC5");
        double smbDeliver = 0, smbReplaySmb = 0, smbReplayLocal = 0;
        batch(measured, 0, n, smbDeliver, smbReplaySmb, smbReplayLocal);
        if (QTest::currentTestFailed())
            return;
        Dropper local(o.tmp.filePath("PC4/Outbox"), o.folder + "/RW", "PC4");
        double localDeliver = 0, localReplaySmb = 0, localReplayLocal = 0;
        batch(local, n, n, localDeliver, localReplaySmb, localReplayLocal);
        if (QTest::currentTestFailed())
            return;
        qInfo("smb: %d changes delivered over SMB at %.0f changes/s, on the local folder at %.0f "
              "changes/s",
              n, n / smbDeliver, n / localDeliver);
        qInfo("smb: numbered and replayed by a desk over SMB at %.0f changes/s, by a desk on the "
              "local folder at %.0f changes/s (batch over SMB); %.0f and %.0f changes/s (batch "
              "on the folder)",
              n / smbReplaySmb, n / smbReplayLocal, n / localReplaySmb, n / localReplayLocal);

        // A desk's log line written into its log on the share the way the desks write it:
        // it arrives, and the share goes on handing over the numbered files right after (an
        // append-mode open made smbnetfs fail every open on the server for seconds, so a desk
        // retrying its log never read its next file).
        for (int i = 0; i < 3; ++i) {
            QVERIFY(
                LocalLog::append(viaSmb + "/Logs/PROBE.log", QStringLiteral("rad %1\r\n").arg(i)));
            QCOMPARE(openThroughMount(viaSmb + "/0.trans").section(' ', 1),
                     QStringLiteral("bytes"));
        }
        QVERIFY(logTail(o.folder + "/Logs/PROBE.log").contains(QStringLiteral("rad 2")));
        QVERIFY(QFile::remove(o.folder + "/Logs/PROBE.log"));

        // A third computer drops changes through the share all the while.
        Dropper pc3(o.tmp.filePath("PC3/Outbox"), viaSmb + "/RW", "PC3");
        std::atomic<bool> pc3Done{false};
        std::atomic<bool> pc3Delivered{false};
        std::atomic<bool> stopThird{false};
        std::thread third([&] {
            QList<int> mine;
            for (int i = 0; i < 240 && !stopThird; ++i) {
                if (mine.isEmpty() || i % 3 != 2) {
                    const int nr = 30000 + i;
                    mine << nr;
                    pc3.write(dropName("PC3", 200000000000LL + i),
                              shooter(nr, QStringLiteral("Tredje %1").arg(i),
                                      "PC3-" + QString::number(i)));
                } else {
                    pc3.write(dropName("PC3", 200000000000LL + i),
                              score(mine.at(i % mine.size()), i));
                }
                pc3.outbox.deliver(pc3.rw, pc3.stage);
                QThread::msleep(120);
            }
            pc3Done = true;
            pc3Delivered = !stopThird && pc3.deliverAll(180000);
        });
        auto joinThird = qScopeGuard([&] {
            stopThird = true;
            if (third.joinable())
                third.join();
        });

        // The desk window, typed at.
        Desk desk(o.tmp.path(), "DESK1", "//srv/JaktDB", smbRoot);
        QVERIFY(desk.start() || ShareOutage::waitFor([&] { return desk.x().databaseOk; }, 20000));
        DeskWindow& w = *desk.w;
        // A test that stops half-way leaves a card open: its close question is answered No.
        auto closeQuietly = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i)
                desk.prompts.answer(PromptAnswer::No);
            desk.w.reset();
        });
        // The desk's two share timers at their own pace (1 s), ticked by the test between its
        // key strokes.
        QElapsedTimer pace;
        pace.start();
        auto tickUntil = [&](const std::function<bool()>& done, int ms) {
            return ShareOutage::waitFor(
                [&] {
                    if (pace.elapsed() >= 1000) {
                        pace.restart();
                        desk.x().onStartNumberTick();
                        desk.x().onApplyTick();
                    }
                    return done();
                },
                ms);
        };
        QStringList typed;
        auto begin = [&](const QString& name) {
            // At an operator's pace: the last shooter saved is on the desk's card list first
            // (a number handed out is free until the shooter who got it is replayed).
            if (!typed.isEmpty())
                QVERIFY2(
                    tickUntil(
                        [&] { return ShareOutage::names(desk.x().JaktDB).contains(typed.last()); },
                        90000),
                    qPrintable(typed.last()));
            controls(w).focusParking->setFocus();
            desk.type(name.left(1));
            QVERIFY2(
                tickUntil([&] { return ValLong(controls(w).startNumberEdit->text()) > 0; }, 60000),
                qPrintable(QStringLiteral("Txt1 '%1', lost %2, timer %4 %5, busy %6 s, trace:\n%3")
                               .arg(controls(w).startNumberEdit->text())
                               .arg(desk.x().lostContact)
                               .arg(w.debugTrace().text().left(3000))
                               .arg(controls(w).startNumberTimer->isActive())
                               .arg(controls(w).startNumberTimer->interval())
                               .arg(desk.x().shareIo().busySeconds())));
            desk.type(name.mid(1));
            controls(w).classCombo->setFocus();
            desk.key(Qt::Key_Down);
        };
        auto save = [&](const QString& name) {
            typed << controls(w).startNumberEdit->text() + " " + name;
            controls(w).classCombo->setFocus();
            desk.prompts.answer(PromptAnswer::Yes);
            desk.enter();
            QVERIFY(!desk.edited());
        };
        auto registerOne = [&](const QString& name) {
            begin(name);
            if (!QTest::currentTestFailed())
                save(name);
        };
        for (int i = 0; i < 6; ++i)
            registerOne(QStringLiteral("Anna%1").arg(QChar(u'a' + i)));
        if (QTest::currentTestFailed())
            return;

        // smbd stopped while the desk saves, and started again.
        QElapsedTimer clock;
        begin(QStringLiteral("Stoppad"));
        smb.stop();
        clock.start();
        save(QStringLiteral("Stoppad"));
        QVERIFY(tickUntil([&] { return desk.x().lostContact; }, 30000));
        const double stopLost = clock.elapsed() / 1000.0;
        tickUntil([] { return false; }, 8000);
        QVERIFY2(smb.restart(), qPrintable(smb.errorString()));
        clock.restart();
        QVERIFY(tickUntil([&] { return !desk.x().lostContact; }, 60000));
        const double stopBack = clock.elapsed() / 1000.0;
        qInfo("smb: smbd stopped: contact shown lost after %.1f s, back %.1f s after the restart",
              stopLost, stopBack);
        for (int i = 0; i < 4; ++i)
            registerOne(QStringLiteral("Bertil%1").arg(QChar(u'a' + i)));
        if (QTest::currentTestFailed())
            return;

        // smbd frozen while the desk saves, and let go.
        begin(QStringLiteral("Frusen"));
        smb.freeze();
        clock.restart();
        save(QStringLiteral("Frusen"));
        QVERIFY(tickUntil([&] { return desk.x().lostContact; }, 30000));
        const double freezeLost = clock.elapsed() / 1000.0;
        tickUntil([] { return false; }, 8000);
        smb.thaw();
        clock.restart();
        QVERIFY(tickUntil([&] { return !desk.x().lostContact; }, 60000));
        const double freezeBack = clock.elapsed() / 1000.0;
        qInfo("smb: smbd frozen: contact shown lost after %.1f s, back %.1f s after it went on",
              freezeLost, freezeBack);
        for (int i = 0; i < 6; ++i)
            registerOne(QStringLiteral("Cecilia%1").arg(QChar(u'a' + i)));
        if (QTest::currentTestFailed())
            return;
        // Every request the desk made was answered over the share: all numbers differ.
        QStringList numbers;
        for (const QString& t : typed)
            numbers << t.section(' ', 0, 0);
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());

        QVERIFY(tickUntil([&] { return pc3Done.load(); }, 240000));
        third.join();
        QVERIFY(pc3Delivered.load());

        // Converged: nothing waits anywhere, every database at the folder's counter.
        const QStringList dbs{srvDb, smbDeskDb, localDeskDb, desk.x().JaktDB};
        auto settled = [&] {
            const long c = folderCounter(o.folder);
            if (files(o.folder + "/RW") != 0 || desk.x().waitingChanges() != 0 ||
                files(d2Outbox) != 0)
                return false;
            for (const QString& db : dbs)
                if (localCounter(db) != c)
                    return false;
            return true;
        };
        QVERIFY2(tickUntil(settled, 240000),
                 qPrintable(QStringLiteral("window desk %1 (lost %2, status '%3', %4 waiting), ")
                                .arg(localCounter(desk.x().JaktDB))
                                .arg(desk.x().lostContact)
                                .arg(controls(w).statusLabel->text())
                                .arg(desk.x().waitingChanges()) +
                            state()));

        // Every change numbered exactly once, nothing else numbered.
        const long c = folderCounter(o.folder);
        QHash<QByteArray, int> seen;
        for (long k = 0; k < c; ++k) {
            QFile f(o.folder + QStringLiteral("/%1.trans").arg(k));
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++seen[f.readAll()];
        }
        QVERIFY(!QFile::exists(o.folder + QStringLiteral("/%1.trans").arg(c)));
        QList<QByteArray> known = desk2.written + pc3.written + measured.written + local.written;
        for (const QByteArray& b : known)
            QCOMPARE(seen.value(b), 1);
        QCOMPARE(c, long(known.size() + typed.size()));
        QVERIFY(QDir(o.folder + "/Err").entryList(QDir::Files).isEmpty());

        // Every local database is a replay of the numbered files.
        QString why;
        const QString replay = replayNumberedFiles(o.folder, c, o.tmp.filePath("replay"), why);
        QVERIFY2(!replay.isEmpty(), qPrintable(why));
        const QStringList expected = rowsOf(replay);
        for (const QString& db : dbs)
            QCOMPARE(rowsOf(db), expected);
        // The typed shooters are there, each once.
        const QStringList names = ShareOutage::names(desk.x().JaktDB);
        for (const QString& t : typed)
            QCOMPARE(names.count(t), 1);

        // Every card was saved: the window closes without a question.
        closeQuietly.dismiss();
        desk.w.reset();
        o.stopAll();
        smb.unmount();
        smb.stop();
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TstSmbShare test;
    return exitCodeWithParts(QTest::qExec(&test, argc, argv));
}

#include "tst_smbshare.moc"
