// The search window and the removal with real message boxes on a real X server (Xvfb with twm):
// the search window keeps the activation through its "nothing found" box and hands it back to
// the desk; the removal question's No keeps the card, Yes empties it.

#include "desk/deskflow.h"
#include "support/boxanswer.h"
#include "support/realparts.h"
#include "support/xserver.h"

#include "admin/searchwindow.h"
#include "platform/widgets/qtprompts.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

bool activate(QWidget* w) {
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

} // namespace

class TestAdminBoxesX11 : public QObject {
    Q_OBJECT
public:
    bool haveX = false;
    QString noX;

private slots:
    void initTestCase() {
        if (!haveX)
            VIZA_MISSING_PART(QStringLiteral("no real X server for this test: ") + noX);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void searchAndRemoval() {
        QTemporaryDir root;
        TestEnvironment env(root.path(), QStringLiteral("PC1"));
        QtPrompts prompts;
        DeskWindow w(env, prompts, DeskWindow::Timers::Stopped);
        prompts.setParent(&w);
        w.startUp();
        QVERIFY(activate(&w));
        Exchange& x = w.exchange();
        dropAndApply(x, {QStringLiteral("new"),
                         QStringLiteral("SELECT * FROM Viza WHERE StartNr=12 AND StigID=1"),
                         QStringLiteral("StartNr"), QStringLiteral("12"), QStringLiteral("Klass"),
                         QStringLiteral("2"), QStringLiteral("Namn"), QStringLiteral("Anna O'neil"),
                         QStringLiteral("StigID"), QStringLiteral("1"), QStringLiteral("*END")});

        // Nothing found: OK back to the text, the search window still in front.
        w.onSearchName();
        auto* sok = w.findChild<SearchWindow*>();
        QVERIFY(sok && QTest::qWaitForWindowActive(sok));
        QTest::keyClicks(sok->searchEdit, QStringLiteral("%"));
        answerMessageBox(QStringLiteral("Hittade inget som matchade!"), QMessageBox::Ok);
        QTest::keyClick(sok->searchEdit, Qt::Key_Return);
        QVERIFY(sok->isVisible());
        QTRY_VERIFY(sok->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), sok->searchEdit);

        // Found: Enter on the line loads the card in the desk, which has the activation again.
        sok->searchEdit->clear();
        QTest::keyClicks(sok->searchEdit, QStringLiteral("o'ne"));
        QTest::keyClick(sok->searchEdit, Qt::Key_Return);
        QCOMPARE(sok->resultList->count(), 1);
        QTest::keyClick(sok->resultList, Qt::Key_Return);
        QVERIFY(!sok->isVisible());
        QTRY_VERIFY(w.isActiveWindow());
        QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Anna O'neil"));
        QTRY_COMPARE(QApplication::focusWidget(), controls(w).focusParking);

        // The removal question: No keeps the card, Yes empties it and drops the removal.
        const QString question =
            QStringLiteral("Är du säker på att du vill radera Anna O'neil från Gröna Stigen?");
        answerMessageBox(question, QMessageBox::No);
        w.onRemoveShooter();
        QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Anna O'neil"));
        answerMessageBox(question, QMessageBox::Yes);
        w.onRemoveShooter();
        QVERIFY(controls(w).nameEdit->text().isEmpty());
        x.onApplyTick();
        QCOMPARE(x.db().checkStartNumber(12, 1), 0L);
        QTRY_VERIFY(w.isActiveWindow());
    }
};

int main(int argc, char* argv[]) {
    prepareTestRuntime();
    TestAdminBoxesX11 test;
    XServer x;
    test.haveX = x.start();
    test.noX = x.errorString();
    if (test.haveX) {
        qputenv("DISPLAY", x.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // The application is never torn down: its xcb connection's teardown could hang the
    // process after the tests are done. The display and twm are stopped, then the process ends.
    auto* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    const int result = exitCodeWithParts(QTest::qExec(&test, argc, argv));
    x.stop();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}

#include "tst_adminboxes_x11.moc"
