#include "shareoutage.h"
#include "support/realparts.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

// A share whose every file call hangs for seconds (the test runs under a file-system shim that
// makes it so): the desk window keeps answering keys and its own lookups, shows that contact is
// lost, and is back within seconds of the share answering again.
class TstSlowShare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        prepareTestRuntime();
        if (qEnvironmentVariable("VIZA_VIZA_BIN").isEmpty())
            VIZA_MISSING_PART(QStringLiteral("VIZA_VIZA_BIN is not set (run through ctest)"));
        if (!qEnvironmentVariableIsSet("VIZA_SLOWSHARE_ACTIVE"))
            VIZA_MISSING_PART(QStringLiteral("the file-system shim could not be loaded"));
    }

    void windowStaysUsable() {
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
        controls(w).startNumberTimer->start();
        controls(w).applyTimer->start();
        controls(w).statisticsTimer->start();
        // A shooter the desk has in its own database.
        CompetitionDatabase files;
        QCOMPARE(files.writeTransFile(o.folder + "/RW/TEST.1.trans", "\t",
                                      {"new", "SELECT * FROM Viza WHERE StartNr=7 AND StigID=1",
                                       "StartNr", "7", "Namn", "Bo Ek", "Klass", "2", "StigID", "1",
                                       "*END"}),
                 0L);
        QVERIFY(
            ShareOutage::waitFor([&] { return desk.names() == QStringList{"7 Bo Ek"}; }, 20000));

        // The shim counts slowed calls made on the window's thread: there must be none.
        using CallCount = long (*)();
        const auto mainThreadCalls =
            reinterpret_cast<CallCount>(dlsym(RTLD_DEFAULT, "viza_slowshare_main_thread_calls"));
        QVERIFY2(mainThreadCalls, "the file-system shim has no call count");
        const long callsBefore = mainThreadCalls();

        QFile slow(flag);
        QVERIFY(slow.open(QIODevice::WriteOnly));
        slow.close();
        QElapsedTimer since;
        since.start();
        qint64 longestGap = 0;
        qint64 lostAfter = -1;
        bool looked = false;
        while (since.elapsed() < 12000) {
            QElapsedTimer gap;
            gap.start();
            QTest::qWait(50);
            longestGap = qMax(longestGap, gap.elapsed());
            if (lostAfter < 0 && desk.x().lostContact)
                lostAfter = since.elapsed();
            if (!looked && since.elapsed() > 3000) {
                // Typing and a lookup on the desk's own database, while the share hangs.
                desk.lookUp(7);
                QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));
                looked = true;
            }
        }
        std::printf("slow share: longest pause of the window %lld ms, lost contact shown after "
                    "%lld ms\n",
                    static_cast<long long>(longestGap), static_cast<long long>(lostAfter));
        QCOMPARE(mainThreadCalls() - callsBefore, 0L);
        QVERIFY(lostAfter > 0);
        QCOMPARE(controls(w).statusLabel->text(), QStringLiteral("Ingen kontakt med servern"));

        QVERIFY(QFile::remove(flag));
        QElapsedTimer back;
        back.start();
        // The call under way when the share came back may still take its full time.
        QVERIFY(ShareOutage::waitFor([&] { return !desk.x().lostContact; }, 10000));
        std::printf("slow share: contact back %lld ms after the share answered again\n",
                    static_cast<long long>(back.elapsed()));
        QVERIFY(controls(w).statusLabel->text() != QStringLiteral("Ingen kontakt med servern"));

        // A sluggish share, every call half a second: slower than the window waits, never
        // lost, and its answers are still used: changes arrive and a start number comes.
        qputenv("VIZA_SLOW_MS", "500");
        QVERIFY(slow.open(QIODevice::WriteOnly));
        slow.close();
        QCOMPARE(files.writeTransFile(o.folder + "/RW/TEST.2.trans", "\t",
                                      {"new", "SELECT * FROM Viza WHERE StartNr=8 AND StigID=1",
                                       "StartNr", "8", "Namn", "Eva Ek", "Klass", "2", "StigID",
                                       "1", "*END"}),
                 0L);
        desk.escape();
        QElapsedTimer sluggish;
        sluggish.start();
        QVERIFY(ShareOutage::waitFor(
            [&] {
                return desk.names() == QStringList{"7 Bo Ek", "8 Eva Ek"};
            },
            60000));
        const qint64 replayed = sluggish.elapsed();
        controls(w).focusParking->setFocus();
        desk.type(QStringLiteral("K"));
        QVERIFY(ShareOutage::waitFor(
            [&] { return ValLong(controls(w).startNumberEdit->text()) > 0; }, 60000));
        std::printf("sluggish share: change replayed after %lld ms, start number after %lld ms "
                    "more\n",
                    static_cast<long long>(replayed),
                    static_cast<long long>(sluggish.elapsed() - replayed));
        QVERIFY(!desk.x().lostContact);
        QVERIFY(QFile::remove(flag));
        w.stopTimers();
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
    TstSlowShare test;
    return exitCodeWithParts(QTest::qExec(&test, argc, argv));
}

#include "tst_slowshare.moc"
