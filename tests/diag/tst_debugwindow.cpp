// The debug window and its trace text.

#include "competition/competition.h"
#include "debuglog/debugtrace.h"
#include "desk/deskwindow.h"
#include "diag/debugwindow.h"
#include "exchange/exchange.h"
#include "platform/widgets/colors.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestDebugWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any test slot.
    void initTestCase() { prepareTestRuntime(); }
    void traceNewestFirstAndCut();
    void filledBeforeFirstShown();
    void ctrlDOpensIt();
};

// Each trace line is the timestamp "yyyy-MM-dd HH:mm:ss", then the message (which brings its own
// leading blank), then CR LF. The newest line comes first, so the 09:05:04 line precedes the
// 09:05:03 line.
void TestDebugWindow::traceNewestFirstAndCut() {
    DebugTrace trace;
    const QDateTime at(QDate(2024, 5, 12), QTime(9, 5, 3));
    trace.add(" first", at);
    trace.add(" second", at.addSecs(1));
    QCOMPARE(trace.text(), QStringLiteral("2024-05-12 09:05:04 second\r\n"
                                          "2024-05-12 09:05:03 first\r\n"));
    // Overfills the trace so that `cut()` has old text to drop.
    for (int i = 0; i < 600; ++i)
        trace.add(QStringLiteral(" line %1").arg(i), at);
    QVERIFY(trace.text().size() > DebugTrace::maxChars);
    const QString newest = trace.text().left(100);
    // `cut()` keeps exactly `maxChars` characters from the front. The newest lines survive and the
    // oldest tail is removed.
    trace.cut();
    QCOMPARE(trace.text().size(), DebugTrace::maxChars);
    QVERIFY(trace.text().startsWith(newest));
}

void TestDebugWindow::filledBeforeFirstShown() {
    QTemporaryDir root;
    TestEnvironment env(root.path(), "PC9");
    ScriptedPrompts prompts;
    DeskWindow w(env, prompts, DeskWindow::Timers::Stopped);
    // The fixed time is set after the window is built. Every trace line below is stamped 10:00:00.
    env.setFixedTime(QDateTime(QDate(2024, 5, 12), QTime(10, 0, 0)));
    DebugWindow* d = w.debugWindow();
    QVERIFY(d);
    // The debug window exists from construction but stays hidden until it is asked for.
    QVERIFY(!d->isVisible());
    QCOMPARE(d->windowTitle(), QStringLiteral("Vovize Debug"));

    // The timers write while nobody looks.
    w.trace(" [TimerWriteDB_Timer] Stigändring.");
    w.trace(" [NyttNr] Startnr: 12");
    w.setTimerCaption(ExchangeView::TimerFrame::WriteDB, "-> TimerWriteDB_Timer");
    w.setRuntime("0.001234");
    w.exchange().lostContact = true;
    w.exchange().thisComputer = "PC9";
    w.exchange().DBPath = "/srv/JaktDB";
    w.competition().startNrTimer()->setInterval(60000);

    w.onShowDebugWindow();
    QVERIFY(d->isVisible());
    // Lines traced while the window was hidden appear once it is shown, newest first. The window
    // shows LF line ends, not the CR LF of the trace text.
    QCOMPARE(d->txtTest->toPlainText(),
             QStringLiteral("2024-05-12 10:00:00 [NyttNr] Startnr: 12\n"
                            "2024-05-12 10:00:00 [TimerWriteDB_Timer] Stigändring.\n"));
    QCOMPARE(d->frameTimerWriteDB->title(), QStringLiteral("-> TimerWriteDB_Timer"));
    QCOMPARE(d->frameInfo->title(), QString());
    QCOMPARE(d->txtRuntime->text(), QStringLiteral("0.001234"));
    QCOMPARE(d->txtComp->text(), QStringLiteral("PC9"));
    QCOMPARE(d->txtDBPath->text(), QStringLiteral("/srv/JaktDB"));
    QCOMPARE(d->txtAppPath->text(), env.programDir());
    QCOMPARE(d->txtLostConn->text(), QStringLiteral("True"));
    QCOMPARE(bgrValue(d->txtLostConn->palette().color(QPalette::Base)), 0xC0C0FFL);
    QCOMPARE(d->txtTimerStartnr->text(), QStringLiteral("60000"));
    // Neither interval is set by the test, so the window reports values it holds itself, even with
    // `Timers::Stopped`.
    QCOMPARE(d->txtTimerWriteDB->text(), QStringLiteral("1007"));
    QCOMPARE(d->txtTimerStatistik->text(), QStringLiteral("5011"));

    // Lines while shown appear at once; contact restored shows False on light green.
    w.trace(" [TimerStartNr_Timer] Nytt startnr finns.");
    QVERIFY(d->txtTest->toPlainText().startsWith("2024-05-12 10:00:00 [TimerStartNr_Timer]"));
    w.exchange().lostContact = false;
    // `lostContact` is written as a plain field, so the status is refreshed explicitly before the
    // check.
    w.refreshDebugStatus();
    QCOMPARE(d->txtLostConn->text(), QStringLiteral("False"));
    QCOMPARE(bgrValue(d->txtLostConn->palette().color(QPalette::Base)), 0xC0FFC0L);

    // Closing only hides it; the text stays.
    d->onClose();
    QVERIFY(!d->isVisible());
    w.onShowDebugWindow();
    QVERIFY(d->txtTest->toPlainText().contains("Stigändring"));
}

void TestDebugWindow::ctrlDOpensIt() {
    QTemporaryDir root;
    TestEnvironment env(root.path(), "PC9");
    ScriptedPrompts prompts;
    DeskWindow w(env, prompts, DeskWindow::Timers::Stopped);
    w.show();
    // The key click must reach an active window for the Ctrl+D shortcut to fire.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(w.debugWindow()->isVisible());
}

QTEST_MAIN(TestDebugWindow)
#include "tst_debugwindow.moc"
