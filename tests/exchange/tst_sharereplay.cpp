#include "competition.h"

#include <QFile>
#include <QTest>

using namespace testutil;

// A desk catching up on the numbered files while its share comes and goes: a file it cannot
// read because the share is away is read later, never skipped.
class TstShareReplay : public QObject, private ServerAndDesk {
    Q_OBJECT

    QString link() const { return tmp->filePath("link"); }

    // The server with `count` shooters numbered, and a fresh desk on a linked share root.
    void serverWithShooters(int count) {
        tmp = std::make_unique<QTemporaryDir>();
        comp = std::make_unique<Competition>(tmp->path());
        srv = comp->server();
        srv->ex->loadDatabaseFolder();
        for (int i = 1; i <= count; ++i)
            QVERIFY(srv->drop(newShooter(i, 1, QStringLiteral("Skytt %1").arg(i))));
        srv->ex->onApplyTick();
        QCOMPARE(srv->localCounter(), long(count));
        QVERIFY(QFile::link(tmp->filePath("share"), link()));
        desk = comp->desk(QStringLiteral("DESK1"));
        desk->env->settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"),
                                          link());
        desk->ex->loadDatabaseFolder();
        QVERIFY(desk->ex->databaseOk);
    }

private slots:
    void initTestCase() { prepareTestRuntime(); }

    void shareGoneDuringCatchUp() {
        // More files than one read-ahead takes: those read before the share went are applied,
        // the first one asked for after it is not.
        const long ahead = Exchange::kReadAhead;
        serverWithShooters(int(ahead) + 12);
        desk->view.onDBN = [&](const QString& caption) {
            if (caption == QLatin1String("Upd:5"))
                QFile::remove(link());
        };
        desk->ex->onApplyTick();
        QCOMPARE(desk->localCounter(), ahead); // 0 ... ahead-1 read ahead, then not reachable
        QVERIFY(desk->ex->lostContact);
        QVERIFY(desk->view.contactLost);
        for (int i = 0; i < 6; ++i) {
            desk->ex->onStartNumberTick();
            desk->ex->onApplyTick();
        }
        QCOMPARE(desk->localCounter(), ahead);
        QCOMPARE(desk->ex->lastErrorCount, 0L);

        QVERIFY(QFile::link(tmp->filePath("share"), link()));
        desk->ex->onStartNumberTick();
        QVERIFY(!desk->ex->lostContact);
        desk->ex->onApplyTick();
        QCOMPARE(desk->localCounter(), ahead + 12);
        QCOMPARE(desk->rows(), srv->rows());
        desk->ex->shareIo().drain();
        QVERIFY(desk->log().filter(QStringLiteral("Hoppar över")).isEmpty());
    }

    // A file the share holds but that is broken: contact stays, the file is tried again after
    // a pause, and on the fourth failure it is skipped with a warning on the desk.
    void brokenFileOnReachableShare() {
        serverWithShooters(4);
        {
            QFile broken(comp->serverFolder + "/2.trans");
            QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write("not a transaction"); // no byte-order mark, no "*END"
        }
        for (int attempt = 1; attempt <= 4; ++attempt) {
            desk->ex->onApplyTick();
            QVERIFY(!desk->ex->lostContact);
            QCOMPARE(desk->localCounter(), attempt < 4 ? 2L : 3L);
            desk->ex->onApplyTick(); // too soon for the same file; after a skip, on
            QCOMPARE(desk->localCounter(), attempt < 4 ? 2L : 4L);
            QCOMPARE(desk->ex->lastErrorCount, attempt < 4 ? long(attempt - 1) : 0L);
            desk->env->advanceClock(Exchange::kUnreadableRetrySeconds + 1);
        }
        QVERIFY(desk->view.status.contains(QStringLiteral("2.trans' gick inte att läsa och "
                                                          "hoppades över. Databasen kan sakna "
                                                          "ändringar.")));
        desk->ex->shareIo().drain();
        QCOMPARE(desk->log().count(QStringLiteral(
                     "För många fel i samma trans. Hoppar över transen. [TimerWriteDB.Timer]")),
                 1);
    }

    // A file the share lists but will not open (as an SMB client does for minutes after a
    // server restart): never skipped; after a while the desk shows lost contact, which the
    // contact check keeps until the file reads; then it is applied.
    void unopenableFileOnReachableShare() {
        serverWithShooters(4);
        const QString two = comp->serverFolder + "/2.trans";
        QVERIFY(QFile::rename(two, two + ".away"));
        for (int attempt = 1; attempt <= 6; ++attempt) {
            desk->ex->onApplyTick();
            QCOMPARE(desk->localCounter(), 2L);
            desk->ex->onStartNumberTick();
            desk->env->advanceClock(2);
        }
        QVERIFY(desk->ex->lostContact);
        QVERIFY(desk->view.contactLost);
        desk->ex->onStartNumberTick();
        QVERIFY(desk->ex->lostContact); // the share answers, the file still does not
        QVERIFY(QFile::rename(two + ".away", two));
        desk->ex->onStartNumberTick();
        QVERIFY(!desk->ex->lostContact);
        desk->ex->onApplyTick();
        QCOMPARE(desk->localCounter(), 4L);
        QCOMPARE(desk->rows(), srv->rows());
        desk->ex->shareIo().drain();
        QVERIFY(desk->log().filter(QStringLiteral("Hoppar över")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstShareReplay)
#include "tst_sharereplay.moc"
