#include "competition.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace testutil;

// A server and desks over one database folder, every timer driven by hand.
class TstCompetition : public QObject {
    Q_OBJECT

    static void tickAll(const std::vector<Instance*>& all, int rounds) {
        for (int i = 0; i < rounds; ++i)
            for (Instance* in : all) {
                in->ex->onApplyTick();
                in->ex->onStartNumberTick();
            }
    }

private slots:
    void initTestCase() { prepareTestRuntime(); }

    void desksAndServerConverge() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        auto d1 = comp.desk(QStringLiteral("DESK1"));
        auto d2 = comp.desk(QStringLiteral("DESK2"));

        // A desk that starts before the server waits silently.
        d1->ex->loadDatabaseFolder();
        QVERIFY(!d1->ex->databaseOk);
        QVERIFY(d1->prompts.asked().isEmpty());

        srv->ex->loadDatabaseFolder();
        d1->ex->loadDatabaseFolder();
        d2->ex->loadDatabaseFolder();
        for (Instance* in : {srv.get(), d1.get(), d2.get()}) {
            QVERIFY2(in->ex->databaseOk, qPrintable(in->ex->thisComputer));
            QCOMPARE(in->ex->uniqueNumber, srv->ex->uniqueNumber);
        }
        QVERIFY(!d1->ex->isServer);
#ifdef Q_OS_WIN
        // Windows opens the share itself: the desk's folder is the share path as it is.
        QCOMPARE(d1->ex->dbDir(),
                 testSharePath(comp.root + QStringLiteral("/share"), QStringLiteral("srv/JaktDB")));
#else
        QCOMPARE(d1->ex->dbDir(), QFileInfo(comp.serverFolder).absoluteFilePath());
#endif

        // Everybody asks for a number and drops a change in the same moment.
        d1->ex->trailId = 1;
        d2->ex->trailId = 2;
        for (Instance* in : {srv.get(), d1.get(), d2.get()})
            in->ex->NyttNr();
        QVERIFY(d1->drop(newShooter(0, 1, QStringLiteral("Utan Nummer"))));
        QVERIFY(d2->drop(newShooter(0, 2, QStringLiteral("Också Utan"))));
        const std::vector<Instance*> all{srv.get(), d1.get(), d2.get()};
        tickAll(all, 2);

        QSet<QString> numbers;
        for (Instance* in : all) {
            const QString nr = in->view.startNrText();
            QVERIFY2(nr.toLong() > 0, qPrintable(in->ex->thisComputer + ": " + nr));
            numbers.insert(nr);
        }
        QCOMPARE(numbers.size(), 3);

        // Each registers its shooter under its number; desk 1 also removes one and scores one.
        for (Instance* in : all) {
            const long nr = in->view.startNrText().toLong();
            QVERIFY(in->drop(
                newShooter(nr, in->ex->trailId, QStringLiteral("Skytt ") + in->ex->thisComputer)));
            in->ex->lastCheckedInNumber = nr;
        }
        const long n1 = d1->view.startNrText().toLong();
        QVERIFY(
            d1->drop({QStringLiteral("new"),
                      QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(n1),
                      QStringLiteral("Ptotalt"), QStringLiteral("87"), QStringLiteral("*END")}));
        tickAll(all, 2);
        // Drop files are numbered in name order, not in time order: a removal is dropped once
        // the shooter it removes has been seen.
        QVERIFY(d2->drop({QStringLiteral("del"),
                          QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1")
                              .arg(srv->view.startNrText()),
                          QStringLiteral("*END")}));
        tickAll(all, 2);

        const QStringList expected = srv->rows();
        QCOMPARE(expected.size(), 4); // two without number, two with (one removed)
        QVERIFY(expected.join('\n').contains(QStringLiteral("|87|")));
        QCOMPARE(d1->rows(), expected);
        QCOMPARE(d2->rows(), expected);

        // Seven changes were numbered; every instance has applied all of them.
        QCOMPARE(fieldsOf(comp.serverFolder + "/current.trans").value(0), QStringLiteral("7"));
        QCOMPARE(fieldsOf(comp.serverFolder + "/current.nr").value(0),
                 QString::number(srv->ex->nextStartNumber));
        QCOMPARE(srv->ex->nextStartNumber, 4L);
        for (Instance* in : all)
            QCOMPARE(in->localCounter(), 7L);
        QVERIFY(filesIn(comp.serverFolder + "/RW").isEmpty());

        // A desk that starts late replays everything from 0.trans.
        auto late = comp.desk(QStringLiteral("DESK3"));
        late->ex->loadDatabaseFolder();
        QVERIFY(late->ex->databaseOk);
        QCOMPARE(late->localCounter(), 0L);
        late->ex->onApplyTick();
        QCOMPARE(late->rows(), expected);
        QCOMPARE(late->localCounter(), 7L);
    }

    void serverResetIsSeenByDesk() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        auto desk = comp.desk(QStringLiteral("DESK1"));
        srv->ex->loadDatabaseFolder();
        desk->ex->loadDatabaseFolder();
        QVERIFY(desk->drop(newShooter(5, 1, QStringLiteral("Före Nollställning"))));
        tickAll({srv.get(), desk.get()}, 2);
        QCOMPARE(desk->rows().size(), 1);
        const long oldId = srv->ex->uniqueNumber;

        // The server starts a new competition in the same folder.
        srv->ex->BackupTrans();
        srv->ex->loadDatabaseFolder();
        QVERIFY(srv->ex->databaseOk);
        QVERIFY(srv->ex->uniqueNumber != oldId);
        QVERIFY(QFileInfo::exists(comp.serverFolder + "/TransBackup.1/0.trans"));
        QVERIFY(srv->rows().isEmpty());

        desk->ex->onApplyTick();
        QVERIFY(desk->log().contains(QStringLiteral(
            "Databasen nollställd på servern. Skapar nu en ny MDB-fil. [TimerWriteDB.Timer]")));
        QVERIFY(desk->ex->databaseOk);
        QCOMPARE(desk->ex->uniqueNumber, srv->ex->uniqueNumber);
        QVERIFY(desk->rows().isEmpty());
        QVERIFY(QFileInfo::exists(desk->ex->JaktDB + ".1.backup.mdb"));

        // And carries on with the new competition.
        QVERIFY(desk->drop(newShooter(1, 1, QStringLiteral("Efter"))));
        tickAll({srv.get(), desk.get()}, 2);
        QCOMPARE(desk->rows(), srv->rows());
        QCOMPARE(desk->rows().size(), 1);
    }

    // Changes made for a competition that the server has since started afresh never land in
    // the new one: those lying in RW (and in a desk's staging folder) are moved into a dated
    // folder when the new competition starts, and a desk's outbox that still holds some for
    // the old one sets them aside instead of sending them. Both are logged.
    void oldChangesNeverReachANewCompetition() {
        ServerAndDesk c;
        QVERIFY(c.loadServerAndDesk());
        Instance& srv = *c.srv;
        Instance& desk = *c.desk;
        auto outboxDrop = [&](const QString& name) {
            const QString file = desk.ex->TempFile(QStringLiteral(".trans"));
            return desk.ex->dropFile(file, newShooter(0, 1, name)).state;
        };
        // The desk loses the share: its change waits in the outbox. (Linux maps the share path
        // through the share root; Windows opens the share path itself, so there the desk's
        // path names a share folder that is not there.)
        auto reachShare = [&](const QString& root) {
#ifdef Q_OS_WIN
            desk.ex->DBPath = testSharePath(root, QStringLiteral("srv/JaktDB"));
#else
            desk.env->settings().SaveSetting("DB", "ShareRoot", root);
#endif
        };
        const QString shareRoot = c.comp->root + QStringLiteral("/share");
        reachShare(c.comp->root + "/gone");
        QCOMPARE(outboxDrop(QStringLiteral("Väntar I Outbox")), Exchange::Drop::Waiting);
        // Left in RW by another desk, and staged by a third, before the server numbered them.
        auto other = c.comp->desk(QStringLiteral("DESK2"));
        other->ex->loadDatabaseFolder();
        QVERIFY(other->drop(newShooter(0, 1, QStringLiteral("Kvar I RW"))));
        const QString staging = c.comp->serverFolder + "/RW/DESK3.sending";
        QDir().mkpath(staging);
        QVERIFY(CompetitionDatabase().writeTransFile(
                    staging + "/DESK3.5.trans", "\t",
                    newShooter(0, 1, QStringLiteral("Halvvägs"))) == 0);

        srv.ex->BackupTrans();
        srv.ex->loadDatabaseFolder();
        QVERIFY(srv.ex->databaseOk);
        QVERIFY(QDir(c.comp->serverFolder + "/RW").entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(staging).entryList(QDir::Files).isEmpty());
        const QStringList aside = QDir(c.comp->serverFolder).entryList({"RWBackup.*"}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        const QString asideDir = c.comp->serverFolder + "/" + aside.first();
        QCOMPARE(QDir(asideDir).entryList(QDir::Files).size(), 1);
        QVERIFY(QFileInfo::exists(asideDir + "/DESK3.sending/DESK3.5.trans"));
        QVERIFY(srv.log().contains(QStringLiteral("2 filer i RW från den förra tävlingen "
                                                  "flyttades till '") +
                                   asideDir + QStringLiteral("' [setAsideOldDrops]")));

        // The share is back: the desk's old change is set aside, not sent; the desk follows the
        // new competition and its next change goes through.
        reachShare(shareRoot);
        desk.ex->deliverOutbox();
        desk.ex->shareIo().drain();
        QVERIFY(desk.ex->outbox().waiting().isEmpty());
        QVERIFY(QDir(c.comp->serverFolder + "/RW").entryList(QDir::Files).isEmpty());
        const QStringList deskAside =
            QDir(desk.env->programDir()).entryList({"OutboxBackup.*"}, QDir::Dirs);
        QCOMPARE(deskAside.size(), 1);
        QCOMPARE(QDir(desk.env->programDir() + "/" + deskAside.first())
                     .entryList({"DESK1.*.trans"}, QDir::Files)
                     .size(),
                 1);
        tickAll({&srv, &desk}, 3);
        QCOMPARE(desk.ex->uniqueNumber, srv.ex->uniqueNumber);
        QVERIFY(srv.rows().isEmpty());
        QVERIFY(desk.log()
                    .filter(QStringLiteral("Ändringar gjorda för en tidigare tävling "
                                           "skickades inte till servern."))
                    .size() == 1);

        QCOMPARE(outboxDrop(QStringLiteral("Ny Tävling")), Exchange::Drop::Delivered);
        tickAll({&srv, &desk}, 3);
        QCOMPARE(srv.rows().size(), 1);
        QVERIFY(srv.rows().first().contains(QStringLiteral("Ny Tävling")));
        QCOMPARE(desk.rows(), srv.rows());
    }
};

QTEST_GUILESS_MAIN(TstCompetition)
#include "tst_competition.moc"
