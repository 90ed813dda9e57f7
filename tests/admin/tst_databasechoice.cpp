#include "competitionfile/opencompetition.h"
#include "exchange/competition.h"

#include <QFileInfo>
#include <QTest>

using namespace testutil;

namespace {

QString storedPath(Instance& in) {
    return in.env->settings().GetSetting(QStringLiteral("DB"), QStringLiteral("Path"));
}

} // namespace

// Which competition a computer works with: a new one of its own, or a server's.
class TstDatabaseChoice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void connectAnswers();
    void deskWaitsForServerAndLoads();
    void newDatabaseOnFormerDesk();
};

void TstDatabaseChoice::connectAnswers() {
    QTemporaryDir tmp;
    Competition comp(tmp.path());
    auto d = comp.desk(QStringLiteral("DESK1"));
    const QString own = d->env->programDir() + QStringLiteral("/JaktDB");

    // Blanks around a name are trimmed; a server nobody can reach gets a message and the desk
    // keeps trying.
    d->prompts.answerText(QStringLiteral("  pc7 "));
    connectToServer(*d->ex);
    QCOMPARE(storedPath(*d), QStringLiteral("\\\\pc7\\JaktDB"));
    QVERIFY(!d->ex->databaseOk);
    QVERIFY(d->ex->waitForServer);
    QCOMPARE(d->view.dbn, QStringLiteral("Väntar på server..."));
    QCOMPARE(d->prompts.asked().at(0).title, QStringLiteral("Anslut till Vovize Viza server"));
    QCOMPARE(d->prompts.texts().last(),
             QStringLiteral("Kunde inte nå databasen på servern pc7. Programmet fortsätter att "
                            "försöka ansluta."));

    // A path instead of a name is refused; the setting stays.
    for (const QString& answer : {QStringLiteral("..\\x"), QStringLiteral("pc7/JaktDB"),
                                  QStringLiteral("\\\\pc8"), QStringLiteral("..")}) {
        d->prompts.clear();
        d->prompts.answerText(answer);
        connectToServer(*d->ex);
        QCOMPARE(d->prompts.asked().size(), 2);
        QCOMPARE(storedPath(*d), QStringLiteral("\\\\pc7\\JaktDB"));
    }
    // Cancel changes nothing.
    d->prompts.answerText(QString());
    connectToServer(*d->ex);
    QCOMPARE(storedPath(*d), QStringLiteral("\\\\pc7\\JaktDB"));

    // "c:" in any case: this computer's own folder, as the server.
    d->prompts.clear();
    d->prompts.answerText(QStringLiteral("c:"));
    connectToServer(*d->ex);
    QCOMPARE(storedPath(*d), own);
    QVERIFY(d->ex->databaseOk && d->ex->isServer);
    QCOMPARE(d->prompts.asked().size(), 1);
}

// A desk started before the server loads by itself once the server's folder is there.
void TstDatabaseChoice::deskWaitsForServerAndLoads() {
    QTemporaryDir tmp;
    Competition comp(tmp.path());
    QDir(comp.serverFolder).removeRecursively();
    auto d = comp.desk(QStringLiteral("DESK1"));
    d->ex->loadDatabaseFolder();
    QVERIFY(!d->ex->databaseOk);
    d->ex->onApplyTick();
    QCOMPARE(d->view.dbn, QStringLiteral("Väntar på server..."));
    QVERIFY(!d->ex->databaseOk);

    QDir().mkpath(comp.serverFolder);
    auto srv = comp.server();
    srv->ex->loadDatabaseFolder();
    QVERIFY(srv->drop(newShooter(3, 1, QStringLiteral("Tidig Skytt"))));
    srv->ex->onApplyTick();

    d->ex->onApplyTick(); // within 5 seconds of the last try: still waiting
    QVERIFY(!d->ex->databaseOk);
    d->env->advanceClock(6);
    d->ex->onApplyTick();
    QVERIFY(d->ex->databaseOk);
    QVERIFY(!d->ex->waitForServer);
    d->ex->onApplyTick();
    QCOMPARE(d->rows(), srv->rows());
}

// "Skapa ny lokal databas" on a computer that was a desk: the competition it once held in its own
// folder is moved aside instead of replaying into the new database; the server's share is left
// alone.
void TstDatabaseChoice::newDatabaseOnFormerDesk() {
    QTemporaryDir tmp;
    Competition comp(tmp.path());
    auto srv = comp.server();
    srv->ex->loadDatabaseFolder();
    QVERIFY(srv->drop(newShooter(1, 1, QStringLiteral("På Servern"))));
    srv->ex->onApplyTick();
    const QStringList shareFiles = filesIn(comp.serverFolder);

    // The computer first ran a competition of its own ...
    auto pc = comp.desk(QStringLiteral("PC2"));
    const QString own = pc->env->programDir() + QStringLiteral("/JaktDB");
    pc->env->settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), own);
    pc->ex->loadDatabaseFolder();
    QVERIFY(pc->ex->isServer);
    QVERIFY(pc->drop(newShooter(7, 1, QStringLiteral("Gammal Lokal"))));
    pc->ex->onApplyTick();
    QCOMPARE(pc->rows().size(), 1);
    // ... then worked as a desk of the server.
    pc->env->settings().SaveSetting(
        QStringLiteral("DB"), QStringLiteral("Path"),
        testSharePath(tmp.path() + QStringLiteral("/share"), QStringLiteral("srv/JaktDB")));
    pc->ex->loadDatabaseFolder();
    QVERIFY(pc->ex->databaseOk && !pc->ex->isServer);

    pc->prompts.answer(PromptAnswer::No);
    newLocalDatabase(*pc->ex, AdminHooks{});
    QVERIFY(!pc->ex->isServer);

    bool cleared = false;
    AdminHooks hooks;
    hooks.clearCard = [&] { cleared = true; };
    pc->prompts.clear();
    pc->prompts.answer(PromptAnswer::Yes);
    newLocalDatabase(*pc->ex, hooks);
    QCOMPARE(pc->prompts.asked().at(0).title, QStringLiteral("Vovize Viza - Ny databas"));
    QCOMPARE(pc->prompts.asked().at(0).defaultButton, 2);
    QVERIFY(pc->ex->databaseOk && pc->ex->isServer);
    QVERIFY(cleared);
    QCOMPARE(storedPath(*pc), own);
    QVERIFY(QFileInfo::exists(own + QStringLiteral("/TransBackup.1/0.trans")));
    QVERIFY(!QFileInfo::exists(own + QStringLiteral("/0.trans")));
    for (int i = 0; i < 3; ++i)
        pc->ex->onApplyTick();
    QVERIFY(pc->rows().isEmpty());
    QVERIFY(pc->log().contains(QStringLiteral("Skapade en ny tom databas [JaktMain.mNydb_Click]")));
    QCOMPARE(filesIn(comp.serverFolder), shareFiles);
}

QTEST_GUILESS_MAIN(TstDatabaseChoice)
#include "tst_databasechoice.moc"
