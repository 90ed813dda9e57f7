/*
 * Checks that a desk given a mixed-case name shows up on the share only under its upper-case name,
 * and that files it left under its own case still arrive. Each test builds a server and a desk
 * over a temporary competition folder and drives the exchange by hand. Requests, drops and log
 * lines are queued, the share queue is drained, and server and desk apply ticks then run in turn.
 * The second test first seeds an outbox entry, a staged copy with its mark and a pending local
 * log, all under the mixed-case name.
 */
#include "competition.h"
#include "exchange/outbox.h"
#include "exchange/shareio.h"
#include "exchange/transactionfile.h"

#include <QTest>

// A share does not tell Desk1 from DESK1: every file a computer names after itself on the share
// carries its name in upper case, as Windows gives computer names. What a desk left under its
// name in its own case (staged deliveries, log lines) still arrives.
class TstComputerNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestRuntime(); }

    void namesOnTheShareAreUpperCase() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        srv->ex->loadDatabaseFolder();
        auto desk = comp.desk(QStringLiteral("Desk1"));
        desk->ex->loadDatabaseFolder();
        QVERIFY(desk->ex->databaseOk);
        QCOMPARE(desk->ex->thisComputer, QStringLiteral("DESK1"));

        desk->ex->NyttNr();
        // Drained first, so the request is on the share before the check looks for it.
        desk->ex->shareIo().drain();
        QVERIFY(QFileInfo::exists(comp.serverFolder + "/RW/DESK1.req"));
        // The server's tick answers the request, and the answer file must carry the upper-case
        // name.
        srv->ex->onApplyTick();
        QVERIFY(QFileInfo::exists(comp.serverFolder + "/DESK1.nr"));
        QVERIFY(desk->drop(newShooter(1, 1, QStringLiteral("Anna"))));
        desk->ex->SaveLog(QStringLiteral("En rad"));
        desk->ex->shareIo().drain();
        // The server numbers the drop, then the desk's tick applies it, which gives one row.
        srv->ex->onApplyTick();
        desk->ex->onApplyTick();
        QCOMPARE(desk->rows().size(), 1);
        QVERIFY(QFileInfo::exists(comp.serverFolder + "/Logs/DESK1.log"));
        // RW is listed with folders too, so a staging folder under the mixed-case name would also
        // fail the check.
        const QStringList names =
            QDir(comp.serverFolder).entryList(QDir::Files) +
            QDir(comp.serverFolder + "/RW").entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
            QDir(comp.serverFolder + "/Logs").entryList(QDir::Files);
        for (const QString& n : names)
            QVERIFY2(!n.contains(QLatin1String("Desk1")), qPrintable(n));
    }

    // A delivery cut off after the copy by a run that staged under "Desk1.sending" (copied and
    // marked, not yet renamed), and log lines waiting in "Desk1.log": both arrive, once.
    void leftoversInTheGivenCaseArrive() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        srv->ex->loadDatabaseFolder();
        auto desk = comp.desk(QStringLiteral("Desk1"));
        const QString program = desk->env->programDir();
        const QString name = QStringLiteral("Desk1.100000000000.trans");
        const QByteArray bytes = TransactionFile::encode(newShooter(5, 1, QStringLiteral("Berit")),
                                                         QStringLiteral("\t"));
        // The outbox entry, its copy in the mixed-case staging folder and the ".staged" mark stand
        // for a delivery that was copied but never renamed.
        Outbox(program + "/Outbox").write(name, bytes);
        const QString oldStage = comp.serverFolder + "/RW/Desk1.sending";
        QDir().mkpath(oldStage);
        QFile staged(oldStage + "/" + name);
        QVERIFY(staged.open(QIODevice::WriteOnly));
        staged.write(bytes);
        staged.close();
        QFile mark(program + "/Outbox/" + name + ".staged");
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        QFile log(program + "/Desk1.log");
        QVERIFY(log.open(QIODevice::WriteOnly));
        const QString old = QStringLiteral("2026-01-01 10:00:00 Gammal rad\r\n");
        // A UTF-16 byte-order mark followed by the line's raw UTF-16 code units, ending in CRLF.
        log.write(QByteArray("\xFF\xFE", 2) +
                  QByteArray(reinterpret_cast<const char*>(old.utf16()), old.size() * 2));
        log.close();

        desk->ex->loadDatabaseFolder();
        QVERIFY(desk->ex->databaseOk);
        desk->ex->deliverOutbox();
        desk->ex->shareIo().drain();
        desk->ex->SaveLog(QStringLiteral("Ny rad"));
        desk->ex->shareIo().drain();
        // After two rounds of server and desk ticks, both the staged copy and the outbox entry
        // must have become a single row.
        for (int i = 0; i < 2; ++i) {
            srv->ex->onApplyTick();
            desk->ex->onApplyTick();
        }
        QCOMPARE(desk->rows().size(), 1);
        QCOMPARE(srv->rows().size(), 1);
        QVERIFY(QDir(program + "/Outbox").entryList(QDir::Files).isEmpty());
        // The local log is gone once its old line has reached the share's upper-case log.
        QVERIFY(!QFileInfo::exists(program + "/Desk1.log"));
        const QStringList lines =
            testutil::logMessages(comp.serverFolder + QStringLiteral("/Logs/DESK1.log"));
        QVERIFY2(lines.join('|').contains(QStringLiteral("Gammal rad")),
                 qPrintable(lines.join('|')));
    }
};

QTEST_GUILESS_MAIN(TstComputerNames)
#include "tst_computernames.moc"
