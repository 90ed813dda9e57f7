#include "competition.h"
#include "desk/waitwindow.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The waiting window lets timers run while it waits for the desk's start number.
class TstFrmWait : public QObject, private ServerAndDesk {
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestRuntime(); }
    void init() { QVERIFY(loadServerAndDesk()); }

    void returnsWhenTheNumberArrives() {
        QWidget main;
        main.setGeometry(100, 100, 800, 600);
        main.show();
        int focusCalls = 0;
        WaitWindow wait(&main, *desk->ex, [&] { ++focusCalls; });
        QCOMPARE(wait.objectName(), QStringLiteral("frmWait"));

        QTimer timers; // the two windows' timers, much faster than in real life
        connect(&timers, &QTimer::timeout, this, [&] {
            srv->ex->onApplyTick();
            desk->ex->onStartNumberTick();
        });
        timers.start(100);
        QTimer::singleShot(0, this, [&] {
            QVERIFY(wait.isVisible());
            QCOMPARE(wait.messageLabel->text(), QStringLiteral("Väntar på startnr..."));
            const QRect m = main.frameGeometry();
            QCOMPARE(wait.x(), m.left() + m.width() / 2 - wait.width() / 2);
            QCOMPARE(wait.y(), m.top() + m.height() / 2 - wait.height() / 2);
        });
        desk->ex->NyttNr();
        wait.Wait();
        timers.stop();

        QCOMPARE(desk->view.startNrText(), QStringLiteral("1"));
        QVERIFY(wait.messageLabel->text().isEmpty());
        QVERIFY(!wait.isVisible());
        QCOMPARE(focusCalls, 1);
    }

    // Server stopped: the window stays and asks again after 5 seconds, but never writes a
    // second request while the first lies in RW; Form_Terminate ends the wait.
    void serverStoppedKeepsWaitingUntilTerminated() {
        int focusCalls = 0;
        WaitWindow wait(nullptr, *desk->ex, [&] { ++focusCalls; });
        desk->ex->NyttNr();
        QTimer::singleShot(500, this, [&] { desk->env->advanceClock(6); });
        QTimer::singleShot(2600, this, [&] { wait.Form_Terminate(); });
        wait.Wait();
        QVERIFY(!wait.isVisible());
        QVERIFY(wait.messageLabel->text().isEmpty());
        QCOMPARE(focusCalls, 0);
        QCOMPARE(desk->view.traces.count(QStringLiteral(" [NyttNr] REQ-fil finns redan: ") +
                                         desk->ex->requestFile()),
                 1);
        QCOMPARE(QDir(comp->serverFolder + "/RW").entryList(QDir::Files),
                 QStringList{QStringLiteral("DESK1.req")});
    }
};

QTEST_MAIN(TstFrmWait)
#include "tst_waitwindow.moc"
