#include "competition.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace testutil;

namespace {
// A clock that moves on by `step` seconds at every look, to stage a slow folder.
class SteppingEnvironment : public TestEnvironment {
public:
    using TestEnvironment::TestEnvironment;
    double step = 0;
    double secondsSinceMidnight() const override {
        const double v = base + moved;
        moved += step;
        return v;
    }
    double base = 43200;
    mutable double moved = 0;
};
} // namespace

// The desk's side of start numbers, with the server in the same process.
class TstStartNr : public QObject, private ServerAndDesk {
    Q_OBJECT

    QString request() const { return desk->ex->requestFile(); }
    QString answer() const { return desk->ex->answerFile(); }
    void registerShooter(long nr) {
        QVERIFY(desk->drop(newShooter(nr, 1, QStringLiteral("Upptagen"))));
        srv->ex->onApplyTick();
        desk->ex->onApplyTick();
        QCOMPARE(desk->ex->db().checkStartNumber(nr, -1), 1L);
    }

private slots:
    void initTestCase() { prepareTestRuntime(); }
    void init() {
        QVERIFY(loadServerAndDesk());
        desk->ex->trailId = 3;
    }

    void oneRequestThenTheNumberArrives() {
        desk->ex->NyttNr();
        desk->ex->NyttNr();
        QCOMPARE(fieldsOf(request()), (QStringList{"req", "DESK1", "3", "*END"}));
        QCOMPARE(desk->view.traces.last(),
                 QStringLiteral(" [NyttNr] REQ-fil finns redan: ") + request());

        desk->ex->onStartNumberTick(); // no answer yet: nothing changes
        QCOMPARE(desk->view.startNrText(), QString());

        srv->ex->checkServerData();
        QVERIFY(!QFile::exists(request()));
        desk->ex->onStartNumberTick();
        QCOMPARE(desk->view.startNrText(), QStringLiteral("1"));
        QVERIFY(!QFile::exists(answer() + ".new"));
        QVERIFY(QFile::exists(answer())); // overwritten by the next answer, never deleted here
        QVERIFY(desk->view.traces.contains(
            QStringLiteral(" [TimerStartNr_Timer] Nytt startnr finns.") + answer() + ".new"));
    }

    // An answer still lying in the folder: reused when free and not this desk's last number.
    void lyingAnswer_data() {
        QTest::addColumn<long>("lying");
        QTest::addColumn<long>("lastNr");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("trace");
        QTest::newRow("free, reused")
            << 33L << 0L << false << false << " [NyttNr] Startnr är ej upptaget: 33";
        QTest::newRow("free but this desk's last")
            << 33L << 33L << false << true << " [NyttNr] Startnr är ej upptaget: 33";
        QTest::newRow("taken") << 33L << 0L << true << true << " [NyttNr] Startnr var upptaget: 33";
        QTest::newRow("zero") << 0L << 0L << false << true << " [NyttNr] Startnr: 0";
    }
    void lyingAnswer() {
        QFETCH(long, lying);
        QFETCH(long, lastNr);
        QFETCH(bool, taken);
        QFETCH(bool, asks);
        QFETCH(QString, trace);
        if (taken)
            registerShooter(lying);
        writeFields(answer(), {QString::number(lying), "*END"});
        desk->ex->lastCheckedInNumber = lastNr;
        desk->ex->NyttNr();
        QVERIFY(desk->view.traces.contains(trace));
        QCOMPARE(QFile::exists(request()), asks);
        if (!asks) {
            QCOMPARE(desk->view.startNrText(), QStringLiteral("-"));
            desk->ex->onStartNumberTick();
            QCOMPARE(desk->view.startNrText(), QString::number(lying));
        }
    }

    void numberTakenMeanwhileAsksAgain() {
        registerShooter(1);
        srv->ex->nextStartNumber = 1; // the server hands out strictly from its counter
        desk->ex->NyttNr();
        srv->ex->checkServerData();
        desk->ex->onStartNumberTick();
        QCOMPARE(desk->view.startNrText(), QStringLiteral("-"));
        QVERIFY(desk->view.traces.contains(
            QStringLiteral(" [TimerStartNr_Timer] Startnr var redan använt! Begär nytt nr...")));
        QVERIFY(QFile::exists(request()));
        srv->ex->checkServerData();
        desk->ex->onStartNumberTick();
        QCOMPARE(desk->view.startNrText(), QStringLiteral("2"));
    }

    // No number goes out before the counter after it is kept: a server that cannot keep it
    // (and would start again from the old counter) leaves the request for a later pass.
    void numberGoesOutOnlyOnceItsCounterIsKept() {
        desk->ex->NyttNr();
        const QString counter = comp->serverFolder + "/current.nr";
        QFile::remove(counter);
        QVERIFY(QDir().mkdir(counter)); // current.nr cannot be written
        srv->ex->checkServerData();
        QVERIFY(QFile::exists(request()));
        QVERIFY(!QFile::exists(answer()));
        QVERIFY(srv->log().last().startsWith("Kunde inte skapa 'current.nr', fel "));

        QVERIFY(QDir().rmdir(counter));
        srv->ex->checkServerData();
        QCOMPARE(fieldsOf(answer()).value(0), QStringLiteral("1"));
        QCOMPARE(fieldsOf(counter).value(0), QStringLiteral("2"));
        QVERIFY(!QFile::exists(request()));
    }

    void missingAnswerOnlyTraces() {
        desk->view.setStartNrText(QStringLiteral("-"));
        desk->ex->onStartNumberTick();
        QCOMPARE(desk->view.startNrText(), QStringLiteral("-"));
        QCOMPARE(desk->view.traces.last(),
                 QStringLiteral(" [TimerStartNr_Timer] Hittade inte ") + answer());
    }

    // Without RW the request waits in the desk's outbox and reaches the server once RW is back.
    void requestWaitsWhileRwIsGone() {
        QDir(comp->serverFolder + "/RW").removeRecursively();
        desk->ex->NyttNr();
        QVERIFY(!QFile::exists(request()));
        QVERIFY(desk->ex->outbox().contains(QStringLiteral("DESK1.req")));
        desk->ex->onStartNumberTick();
        QVERIFY(desk->ex->lostContact);
        QCOMPARE(desk->view.startNrInterval, int(Exchange::kLostCheckMs));

        QDir().mkpath(comp->serverFolder + "/RW");
        desk->ex->onStartNumberTick(); // contact back: the outbox goes out at once
        desk->ex->shareIo().drain();
        QVERIFY(!desk->ex->lostContact);
        QCOMPARE(fieldsOf(request()), (QStringList{"req", "DESK1", "3", "*END"}));
        QVERIFY(!desk->ex->outbox().contains(QStringLiteral("DESK1.req")));
        srv->ex->checkServerData();
        desk->ex->onStartNumberTick();
        QCOMPARE(desk->view.startNrText(), QStringLiteral("1"));
    }

    // A request that cannot even be kept in the outbox is traced and logged.
    void unwritableRequestIsLogged() {
        QDir(comp->serverFolder + "/RW").removeRecursively();
        QFile blocker(desk->env->programDir() + "/Outbox"); // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        desk->ex->NyttNr();
        QVERIFY(desk->view.traces.last().startsWith(
            QStringLiteral(" [NyttNr] Kunde inte skriva startnrbegäran! (ret:")));
        QDir().mkpath(comp->serverFolder + "/RW");
        desk->ex->onStartNumberTick(); // the log lines reach the share with the contact
        desk->ex->shareIo().drain();
        QVERIFY(
            desk->log().last().startsWith(QStringLiteral("Kunde inte skapa startnrbegäran, fel ")));
        QVERIFY(desk->log().last().endsWith(QStringLiteral(") [NyttNr]")));
    }

    // How long the look into the folder took decides the contact state, tick by tick.
    void contactMeasurement_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("runtime");
        QTest::newRow("5.5 s: lost") << 43200.0 << 5.5 << true << "5.500000";
        QTest::newRow("exactly 5 s: good") << 43200.0 << 5.0 << false << "5.000000";
        QTest::newRow("across midnight: good") << 86399.5 << -86399.0 << false << "-86399.000000";
    }
    void contactMeasurement() {
        QFETCH(double, base);
        QFETCH(double, step);
        QFETCH(bool, lost);
        QFETCH(QString, runtime);
        struct Runtime : RecordingView {
            QString runtime;
            void setRuntime(const QString& t) override { runtime = t; }
        } view;
        SteppingEnvironment env(tmp->path(), QStringLiteral("DESK9"));
        env.settings().SaveSetting("DB", "Path",
                                   testSharePath(tmp->path() + "/share", "srv/JaktDB"));
        env.settings().SaveSetting("DB", "ShareRoot", tmp->path() + "/share");
        ScriptedPrompts prompts;
        Exchange ex(env, prompts, view);
        ex.loadDatabaseFolder();
        QVERIFY(ex.databaseOk);
        env.base = base;
        env.moved = 0;
        env.step = step;
        ex.onStartNumberTick();
        QCOMPARE(view.runtime, runtime);
        QCOMPARE(ex.lostContact, lost);
        QCOMPARE(view.contactLost, lost);
        // While lost, contact is looked at again within seconds.
        QCOMPARE(view.startNrInterval, lost ? int(Exchange::kLostCheckMs) : 1000);
        QCOMPARE(view.traces.contains(QStringLiteral(
                     " [TimerStartNr_Timer] Tappade kontakt med server! Över 5 sek responstid.")),
                 lost);
        env.step = 0.01;
        ex.NyttNr(); // a request looks at once: the folder answers, so it goes out
        QVERIFY(!ex.lostContact);
        QVERIFY(QFile::exists(ex.requestFile()));

        env.step = 0.01; // the next quick look restores contact
        ex.onStartNumberTick();
        QVERIFY(!ex.lostContact);
        QCOMPARE(view.startNrInterval, 1000);
        QVERIFY(!view.contactLost);
    }
};

QTEST_GUILESS_MAIN(TstStartNr)
#include "tst_startnr.moc"
