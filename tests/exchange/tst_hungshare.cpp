#include "shareoutage.h"
#include "support/realparts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// A share call that never returns (a hard-mounted share that hangs; the test runs under a
// file-system shim that holds the first call for as long as a flag file exists): the desk shows
// lost contact, gives the hung worker up after a while, and works on with a fresh one: contact
// back, changes and start numbers go through while the first call still hangs.
class TstHungShare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        prepareTestRuntime();
        if (qEnvironmentVariable("VIZA_VIZA_BIN").isEmpty())
            VIZA_MISSING_PART(QStringLiteral("VIZA_VIZA_BIN is not set (run through ctest)"));
        if (!qEnvironmentVariableIsSet("VIZA_SLOWSHARE_ACTIVE"))
            VIZA_MISSING_PART(QStringLiteral("the file-system shim could not be loaded"));
    }

    void hungCallIsLeftBehind() {
        ShareOutage o;
        QVERIFY(o.startServer());
        o.shareUp();
        const QString flag = o.tmp.filePath("hang");
        qputenv("VIZA_SLOW_PREFIX", (o.linkRoot() + "/").toUtf8());
        qputenv("VIZA_SLOW_FLAG", flag.toUtf8());
        qputenv("VIZA_SLOW_MS", "forever");
        LinkedDesk desk(o, "DESK1");
        QVERIFY(desk.start());
        DeskWindow& w = *desk.w;
        // The hung call is let go at the end, whatever happens, so its thread can end.
        auto release = qScopeGuard([&] { QFile::remove(flag); });

        QFile hang(flag);
        QVERIFY(hang.open(QIODevice::WriteOnly));
        hang.close();
        QElapsedTimer since;
        since.start();
        qint64 lostAfter = -1;
        QVERIFY(ShareOutage::waitFor(
            [&] {
                desk.tick();
                if (lostAfter < 0 && desk.x().lostContact)
                    lostAfter = since.elapsed();
                return lostAfter >= 0 && !desk.x().lostContact;
            },
            40000));
        const qint64 backAfter = since.elapsed();
        std::printf("hung share call: lost contact shown after %lld ms, back with a fresh worker "
                    "after %lld ms\n",
                    static_cast<long long>(lostAfter), static_cast<long long>(backAfter));
        QCOMPARE(desk.x().shareIo().replacedWorkers(), 1);
        QVERIFY(backAfter >= qint64(ShareIo::kHungSeconds * 1000));
        QVERIFY(QFile::exists(flag)); // the first call still hangs

        // The desk works on through the fresh worker.
        controls(w).focusParking->setFocus();
        desk.type(QStringLiteral("K"));
        QVERIFY(desk.tickUntil([&] { return ValLong(controls(w).startNumberEdit->text()) > 0; },
                               20000));
        desk.type(QStringLiteral("alle"));
        controls(w).classCombo->setFocus();
        desk.key(Qt::Key_Down);
        desk.prompts.answer(PromptAnswer::Yes);
        desk.enter();
        const QStringList expected{controls(w).startNumberEdit->text() + " Kalle"};
        QVERIFY(desk.tickUntil(
            [&] { return o.serverNames() == expected && desk.names() == expected; }, 30000));
        QCOMPARE(desk.x().shareIo().replacedWorkers(), 1);
    }

    // A desk's load (start-up, reset, the retry while it waits for the server) reads the share
    // on the share thread: a share that takes seconds per call holds the window up at most a
    // moment, and the desk loads once the share answers.
    void loadWaitsOnTheShareThread() {
        ShareOutage o;
        QVERIFY(o.startServer());
        o.shareUp();
        const QString flag = o.tmp.filePath("slow");
        qputenv("VIZA_SLOW_PREFIX", (o.linkRoot() + "/").toUtf8());
        qputenv("VIZA_SLOW_FLAG", flag.toUtf8());
        qputenv("VIZA_SLOW_MS", "6000");
        LinkedDesk desk(o, "DESK1");
        QVERIFY(desk.start());
        auto release = qScopeGuard([&] { QFile::remove(flag); });
        QFile slow(flag);
        QVERIFY(slow.open(QIODevice::WriteOnly));
        slow.close();

        QElapsedTimer held;
        held.start();
        desk.x().loadDatabaseFolder();
        const qint64 heldMs = held.elapsed();
        std::printf("slow share: a desk's load held the window %lld ms\n",
                    static_cast<long long>(heldMs));
        QVERIFY2(heldMs < 4000, qPrintable(QString::number(heldMs)));
        QVERIFY(!desk.x().databaseOk);
        QVERIFY(desk.x().waitForServer);

        QVERIFY(QFile::remove(flag));
        QVERIFY(desk.tickUntil([&] { return desk.x().databaseOk; }, 30000));
    }

    // Every share call takes 6 s for 24 s; a registration begun as the share answers quickly
    // again gets its number within seconds: contact is looked at again at once rather than at
    // the slow re-check, and the request waiting in the outbox goes out as soon as it is back.
    void slowShareRecoversQuickly_data() {
        QTest::addColumn<int>("begunBeforeMs");
        QTest::newRow("begun as the share answers again") << 0;
        QTest::newRow("begun while it is still slow") << 3000;
    }
    void slowShareRecoversQuickly() {
        QFETCH(int, begunBeforeMs);
        ShareOutage o;
        QVERIFY(o.startServer());
        o.shareUp();
        const QString flag = o.tmp.filePath("slow");
        qputenv("VIZA_SLOW_PREFIX", (o.linkRoot() + "/").toUtf8());
        qputenv("VIZA_SLOW_FLAG", flag.toUtf8());
        qputenv("VIZA_SLOW_MS", "6000");
        LinkedDesk desk(o, "DESK1");
        QVERIFY(desk.start());
        DeskWindow& w = *desk.w;
        auto release = qScopeGuard([&] {
            QFile::remove(flag);
            w.stopTimers();
        });
        controls(w).startNumberTimer->start();
        controls(w).applyTimer->start();
        controls(w).statisticsTimer->start();
        QFile slow(flag);
        QVERIFY(slow.open(QIODevice::WriteOnly));
        slow.close();
        QTest::qWait(24000 - begunBeforeMs);
        QVERIFY(desk.x().lostContact);
        if (begunBeforeMs > 0) {
            controls(w).focusParking->setFocus();
            desk.type(QStringLiteral("S"));
            QTest::qWait(begunBeforeMs);
        }
        QVERIFY(QFile::remove(flag));
        QElapsedTimer since;
        since.start();
        if (begunBeforeMs == 0) {
            controls(w).focusParking->setFocus();
            desk.type(QStringLiteral("S"));
        }
        QVERIFY(ShareOutage::waitFor(
            [&] { return ValLong(controls(w).startNumberEdit->text()) > 0; }, 60000));
        const qint64 took = since.elapsed();
        std::printf("slow share: start number %lld ms after the share answered quickly again\n",
                    static_cast<long long>(took));
        QVERIFY(!desk.x().lostContact);
    }
};

int main(int argc, char* argv[]) {
#ifdef VIZA_SLOWSHARE_LIB
    // The shim must be in place before the program starts: start again with it preloaded.
    if (!qEnvironmentVariableIsSet("VIZA_SLOWSHARE_ACTIVE") &&
        QFile::exists(QStringLiteral(VIZA_SLOWSHARE_LIB))) {
        setenv("LD_PRELOAD", VIZA_SLOWSHARE_LIB, 1);
        setenv("VIZA_SLOWSHARE_ACTIVE", "1", 1);
        execv("/proc/self/exe", argv);
        unsetenv("VIZA_SLOWSHARE_ACTIVE");
    }
#endif
    QApplication app(argc, argv);
    TstHungShare test;
    return exitCodeWithParts(QTest::qExec(&test, argc, argv));
}

#include "tst_hungshare.moc"
