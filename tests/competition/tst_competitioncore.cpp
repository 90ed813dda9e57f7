// The competition core with no window at all (no QApplication): a server and a desk over one
// shared folder, driven by their own timers, and what their signals say.
#include "competition/competition.h"
#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "platform/settingsstore.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// One instance: its machine, prompts and the competition, over <root>/share/srv/JaktDB.
struct Headless {
    Headless(const QString& root, const QString& name, const QString& dbPath)
        : env(root, name), competition(env, prompts) {
        env.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), dbPath);
        env.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"),
                                   root + QStringLiteral("/share"));
    }
    TestEnvironment env;
    ScriptedPrompts prompts;
    Competition competition;
};

// What a headless owner keeps of the exchange's reports: its trace lines.
struct TraceLog : ExchangeView {
    QStringList lines;
    void trace(const QString& message) override { lines << message; }
};

QStringList renameTrail(long trail, const QString& name) {
    return {
        QStringLiteral("new"),      QStringLiteral("SELECT * FROM Stig WHERE StigID=%1").arg(trail),
        QStringLiteral("StigID"),   QString::number(trail),
        QStringLiteral("Vodorave"), name,
        QStringLiteral("*END")};
}

} // namespace

class TestCompetitionCore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void serverAndDeskRunWithoutWindows();
    void trailsWrapAndSay();
};

void TestCompetitionCore::serverAndDeskRunWithoutWindows() {
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/share/srv/JaktDB");
    QVERIFY(QDir().mkpath(folder));
    Headless server(root.path(), QStringLiteral("SRV"), folder);
    TraceLog serverLog; // reports only: the competition still reloads its settings itself
    server.competition.setDisplay(&serverLog);
    QSignalSpy serverLoaded(&server.competition, &Competition::databaseReplaced);
    QSignalSpy serverSettings(&server.competition, &Competition::settingsReloaded);
    server.competition.open();
    QVERIFY(server.competition.exchange().databaseOk);
    QVERIFY(server.competition.exchange().isServer);
    QCOMPARE(serverLoaded.count(), 1);
    QCOMPARE(serverSettings.count(), 1);
    QCOMPARE(server.competition.currentTrail(), 1L);

    const QString shareRoot = root.path() + QStringLiteral("/share");
    Headless desk(root.path(), QStringLiteral("DESK1"),
                  testSharePath(shareRoot, QStringLiteral("srv/JaktDB")));
    desk.competition.open();
    QVERIFY(desk.competition.exchange().databaseOk);
    QVERIFY(!desk.competition.exchange().isServer);
    QVERIFY(!desk.competition.contactLost());

    QSignalSpy deskApplied(&desk.competition, &Competition::resultsApplied);
    QSignalSpy deskSettings(&desk.competition, &Competition::settingsReloaded);
    QSignalSpy serverApplied(&server.competition, &Competition::resultsApplied);
    server.competition.startTimers();
    desk.competition.startTimers();

    // A settings change made at the desk travels through the server and back on the timers.
    Exchange& x = desk.competition.exchange();
    DbError error;
    QCOMPARE(x.writeChange(x.TempFile(QStringLiteral(".trans")),
                           renameTrail(1, QStringLiteral("Norra Stigen")), error),
             0L);
    QTRY_VERIFY_WITH_TIMEOUT(deskApplied.count() > 0, 20000);
    QVERIFY(serverApplied.count() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(desk.competition.currentTrailName(), QStringLiteral("Norra Stigen"),
                              5000);
    QVERIFY(deskSettings.count() > 0);
    QCOMPARE(server.competition.currentTrailName(), QStringLiteral("Norra Stigen"));
    QVERIFY(serverLog.lines.join(QLatin1Char('\n')).contains(QStringLiteral("Stigändring")));

    // The share goes away and comes back: said once each way. (Linux maps the share path
    // through the share root; Windows opens the share path itself and cannot move a folder the
    // server holds open, so there the desk's path names a share folder that is not there.)
    auto reachShare = [&](const QString& where) {
#ifdef Q_OS_WIN
        desk.competition.exchange().DBPath = testSharePath(where, QStringLiteral("srv/JaktDB"));
#else
        desk.env.settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"), where);
#endif
    };
    QSignalSpy contact(&desk.competition, &Competition::contactChanged);
    reachShare(root.path() + QStringLiteral("/gone"));
    QTRY_VERIFY_WITH_TIMEOUT(desk.competition.contactLost(), 20000);
    QCOMPARE(contact.count(), 1);
    QCOMPARE(contact.at(0).at(0).toBool(), true);
    reachShare(shareRoot);
    QTRY_VERIFY_WITH_TIMEOUT(!desk.competition.contactLost(), 20000);
    QCOMPARE(contact.count(), 2);
    QCOMPARE(contact.at(1).at(0).toBool(), false);

    desk.competition.stopTimers();
    server.competition.stopTimers();
}

void TestCompetitionCore::trailsWrapAndSay() {
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/JaktDB");
    QVERIFY(QDir().mkpath(folder));
    Headless server(root.path(), QStringLiteral("SRV"), folder);
    server.competition.open();
    server.competition.trailSettings().scrAntStigar = 3;
    QSignalSpy switched(&server.competition, &Competition::trailSwitched);
    server.competition.previousTrail();
    QCOMPARE(server.competition.currentTrail(), 3L);
    server.competition.nextTrail();
    QCOMPARE(server.competition.currentTrail(), 1L);
    server.competition.switchTrail(2);
    QCOMPARE(server.competition.exchange().trailId, 2L);
    QCOMPARE(switched.count(), 3);
    QCOMPARE(switched.at(0).at(0).toLongLong(), 3LL);

    // Column choices go into the settings store and come back.
    QSignalSpy columns(&server.competition, &Competition::columnsChanged);
    server.competition.setColumnShown(2, true);
    server.competition.setColumnShown(2, true); // no change, no signal
    QCOMPARE(columns.count(), 1);
    server.competition.storeColumnChoices();
    QCOMPARE(server.env.settings().GetSetting(QStringLiteral("Menu"), QStringLiteral("KolAdress")),
             QStringLiteral("True"));
}

QTEST_GUILESS_MAIN(TestCompetitionCore)
#include "tst_competitioncore.moc"
