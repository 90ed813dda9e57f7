#include "desk/deskflow.h"
#include "exchange/exchangetestutil.h"
#include "sourcefiles.h"
#include "support/boxanswer.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "admin/searchwindow.h"
#include "platform/widgets/qtprompts.h"

using namespace testutil;

// The database commands through the main window: the card during and after a rebuild, and the
// search window with real message boxes.
class TstAdminWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void rebuildThroughTheWindow();
    void searchWithRealBoxes();
};

void TstAdminWindow::rebuildThroughTheWindow() {
    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    const QString file = d.root.filePath(QStringLiteral("FORRA.MDB"));
    QVERIFY(makeCurrentFile(file, {QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, "
                                                  "StigID, TidIn) VALUES (1, 31, 3, 'Åsa Öberg', "
                                                  "1, '08:15')")}));
    d.prompts.answer(PromptAnswer::Yes);
    d.prompts.answerText(file);
    w.onOpenDatabase();
    QCOMPARE(d.prompts.asked().at(0).title, QStringLiteral("Vovize Viza - Öppna MDB-databas"));
    QCOMPARE(d.prompts.asked().at(0).defaultButton, 2);
    QVERIFY(d.x().databaseOk);
    QVERIFY(!w.cardFilling());
    QCOMPARE(controls(w).databaseCaption->text(), QStringLiteral("Startar upd..."));
    QVERIFY(controls(w).nameEdit->text().isEmpty());
    d.apply();
    // The card works as before: an edit marks it, the rebuilt shooter comes up.
    d.lookUp(31);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Åsa Öberg"));
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("08:15"));
    controls(w).addressEdit->setFocus();
    d.type(QStringLiteral("x"));
    QVERIFY(d.edited());

    // A new empty database here; the card is emptied.
    d.prompts.answer(PromptAnswer::Yes);
    w.onNewDatabase();
    QCOMPARE(d.prompts.pendingAnswers(), 0);
    QVERIFY(d.x().databaseOk);
    QVERIFY(controls(w).nameEdit->text().isEmpty());
    d.apply();
    d.lookUp(31);
    QCOMPARE(controls(w).statusLabel->text(), QStringLiteral("Startnr 31 finns inte i DB"));
}

// The search window keeps the activation through a real "nothing found" box and gives it back to
// the desk when it closes.
void TstAdminWindow::searchWithRealBoxes() {
    QTemporaryDir root;
    TestEnvironment env(root.path(), QStringLiteral("PC1"));
    QtPrompts prompts;
    DeskWindow w(env, prompts, DeskWindow::Timers::Stopped);
    prompts.setParent(&w);
    w.startUp();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.exchange().databaseOk);

    w.onSearchName();
    auto* sok = w.findChild<SearchWindow*>();
    QVERIFY(sok && QTest::qWaitForWindowActive(sok));
    QTest::keyClicks(sok->searchEdit, QStringLiteral("ingen"));
    answerMessageBox(QStringLiteral("Hittade inget som matchade!"), QMessageBox::Ok);
    QTest::keyClick(sok->searchEdit, Qt::Key_Return);
    QVERIFY(sok->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(sok));
    QTRY_COMPARE(QApplication::focusWidget(), sok->searchEdit);

    answerMessageBox(QStringLiteral("Hittade inget som matchade!"), QMessageBox::Cancel);
    QTest::keyClick(sok->searchEdit, Qt::Key_Return);
    QTRY_VERIFY(!sok->isVisible());

    w.onSearchName();
    QVERIFY(QTest::qWaitForWindowActive(sok));
    QTest::keyClick(sok->searchEdit, Qt::Key_Escape);
    QVERIFY(!sok->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), controls(w).focusParking);
}

QTEST_MAIN(TstAdminWindow)
#include "tst_adminwindow.moc"
