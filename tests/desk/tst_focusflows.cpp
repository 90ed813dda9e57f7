#include "boxflow.h"

#include "scoring/scorerules.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

// Desk flows in which a message box takes the activation and the focus moves while or right
// after it is up: the focus handlers the program's own moves call for still run, in order.
class TestFocusFlows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void newShooterAfterSaveLeavesTheLastOneAlone();
    void nameLeftForABoxIsCapitalised();
    void limitCancelReturnsToTheField_data();
    void limitCancelReturnsToTheField();
    void limitCancelWhileLeavingTheCard_data();
    void limitCancelWhileLeavingTheCard();
    void checkInRefusedForClassIsCompletedBySave();
    void classListLeftAfterSaveAsksOnce();
    void saveQuestionAfterStartNumberWait();
};

// F1 saves the edited card and opens an empty one; F1 again on it must not take the saved
// shooter's number, and the new card becomes a new shooter.
void TestFocusFlows::newShooterAfterSaveLeavesTheLastOneAlone() {
    BoxDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    addShooter(desk, 1, 1, QStringLiteral("Bo Ek"), 3, {"TidIn", "08:00"});
    desk.lookUp(1);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));
    controls(w).phoneEdit->setFocus(Qt::MouseFocusReason);
    desk.type(QStringLiteral("090-1"));
    QVERIFY(desk.edited());

    desk.boxes.answer(PromptAnswer::Yes);
    desk.key(Qt::Key_F1);
    QCOMPARE(desk.boxes.texts(),
             QStringList{QStringLiteral("Ska uppgifterna för Bo Ek uppdateras?")});
    desk.apply();
    QVERIFY(desk.backToDesk());
    QCOMPARE(desk.focus(), controls(w).nameEdit);
    QCOMPARE(controls(w).nameEdit->text(), QString());
    QVERIFY(ValLong(w.loadedStartNr()) <
            1); // the empty card has no number yet; 1 was the last card's

    // F1 on the new card with a name only: no number of its own, so it is simply emptied.
    desk.type(QStringLiteral("kalle"));
    desk.key(Qt::Key_F1);
    QCOMPARE(desk.boxes.texts().size(), 1);
    QCOMPARE(desk.focus(), controls(w).nameEdit);
    QCOMPARE(controls(w).nameEdit->text(), QString());

    desk.type(QStringLiteral("kalle"));
    for (int i = 2; i <= 6; ++i)
        desk.enter();
    QCOMPARE(desk.focus(), controls(w).classCombo);
    desk.key(Qt::Key_Down);
    const long nr = desk.takeStartNumber();
    QVERIFY(nr > 1);
    desk.boxes.answer(PromptAnswer::Yes);
    desk.enter();
    QCOMPARE(desk.boxes.texts().last(), QStringLiteral("Ska Kalle läggas till Gröna Stigen?"));
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(columnValue(saved.first(), "StartNr"), QString::number(nr));
    QCOMPARE(columnValue(saved.first(), "Namn"), QStringLiteral("Kalle"));
    QCOMPARE(columnValue(saved.first(), "TidIn"), QStringLiteral("07:05"));

    // Shooter 1 keeps what the first save gave it.
    desk.apply();
    desk.lookUp(1);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));
    QCOMPARE(controls(w).phoneEdit->text(), QStringLiteral("090-1"));
    QCOMPARE(controls(w).classCombo->currentIndex(), 2);
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("08:00"));
}

// A name typed and left because F1 asked about the missing class: the name field's leave
// handling runs when the focus goes to the class list.
void TestFocusFlows::nameLeftForABoxIsCapitalised() {
    BoxDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    addShooter(desk, 1, 7, QStringLiteral("Bo Ek"), 3, {"TidIn", "08:00"});
    desk.lookUp(7);
    controls(w).classCombo->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 3; ++i)
        desk.key(Qt::Key_Up);
    QCOMPARE(controls(w).classCombo->currentIndex(), 0);
    controls(w).nameEdit->setFocus(Qt::MouseFocusReason);
    desk.type(QStringLiteral("kalle svensson"));

    desk.boxes.answer(PromptAnswer::No);
    desk.key(Qt::Key_F1);
    QCOMPARE(desk.boxes.texts(),
             QStringList{QStringLiteral("Ingen klass angivet. Vill du kasta ändringar?")});
    QVERIFY(desk.backToDesk());
    QCOMPARE(desk.focus(), controls(w).classCombo);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Kalle Svensson"));
    QVERIFY(BoxDesk::colour(controls(w).nameEdit) != kFocusColour);
    QCOMPARE(BoxDesk::colour(controls(w).classCombo), kFocusColour);

    desk.key(Qt::Key_Down);
    desk.boxes.answer(PromptAnswer::Yes);
    desk.enter();
    QCOMPARE(desk.boxes.texts().last(),
             QStringLiteral("Ska uppgifterna för Kalle Svensson uppdateras?"));
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(columnValue(saved.first(), "StartNr"), QStringLiteral("7"));
    QCOMPARE(columnValue(saved.first(), "Namn"), QStringLiteral("Kalle Svensson"));
}

void TestFocusFlows::limitCancelWhileLeavingTheCard_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    // A "Hagelstig" of 10 stations: at most 200 points, a tie-break of at most 200.
    QTest::newRow("too high a total") << "250" << totalLimitMessage(200);
    QTest::newRow("too high a tie-break") << "150/250" << tieBreakLimitMessage(200);
}

// Leaving an edited card (F1) saves it; Cancel on the limit box that the save raises keeps the
// card open with what was typed, in the field, once: no second box, nothing saved, and the
// corrected entry is what gets saved.
void TestFocusFlows::limitCancelWhileLeavingTheCard() {
    QFETCH(QString, typed);
    QFETCH(QString, box);
    BoxDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    setCompetition(desk, 1, 10, 0);
    addShooter(desk, 1, 3, QStringLiteral("Bo Ek"), 2, {"TidIn", "08:00"});
    desk.lookUp(3);
    controls(w).totalEdit->setFocus(Qt::MouseFocusReason);
    desk.type(typed);
    QVERIFY(desk.edited());
    const QString entered = controls(w).totalEdit->text();
    QVERIFY(entered.endsWith(typed));

    desk.boxes.answer(PromptAnswer::Yes);
    desk.boxes.answer(PromptAnswer::Cancel);
    desk.key(Qt::Key_F1);
    QCOMPARE(desk.boxes.texts(),
             (QStringList{QStringLiteral("Ska uppgifterna för Bo Ek uppdateras?"), box}));
    QVERIFY(desk.backToDesk());
    QCOMPARE(desk.focus(), controls(w).totalEdit);
    QCOMPARE(controls(w).totalEdit->text(), entered);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));
    QVERIFY(desk.edited());
    QVERIFY(desk.dropped().isEmpty());
    QCOMPARE(desk.boxes.texts().size(), 2);

    // Corrected and saved: the typed points, never the maximum.
    QTest::keyClick(controls(w).totalEdit, Qt::Key_A, Qt::ControlModifier);
    desk.type(QStringLiteral("180/57"));
    desk.enter();
    QCOMPARE(desk.boxes.texts().size(), 2);
    const QList<QStringList> saved = desk.dropped();
    QVERIFY(!saved.isEmpty());
    QCOMPARE(columnValue(saved.first(), "Ptotalt"), QStringLiteral("180"));
    QCOMPARE(columnValue(saved.first(), "Pskilje"), QStringLiteral("57"));
    QCOMPARE(desk.focus(), controls(w).focusParking);
}

void TestFocusFlows::limitCancelReturnsToTheField_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("next");
    // A "Hagelstig" of 8 stations: 16 point fields, the tie-break field is 20.
    QTest::newRow("a point field") << 0 << 1;
    QTest::newRow("the last point field, before the tie-break") << 15 << 20;
}

// Cancel on the limit box: back into the field, which shows the focus colour; the field Enter
// was heading for never had the focus, keeps its colour and its text, and nothing is saved.
void TestFocusFlows::limitCancelReturnsToTheField() {
    QFETCH(int, field);
    QFETCH(int, next);
    BoxDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    setCompetition(desk, 1, 8, 0);
    addShooter(desk, 1, 3, QStringLiteral("Bo Ek"), 2, {"TidIn", "08:00"});
    desk.lookUp(3);
    QVERIFY(controls(w).pointEdits[0]->isEnabled());
    controls(w).pointEdits[size_t(field)]->setFocus(Qt::MouseFocusReason);
    const long normal = BoxDesk::colour(controls(w).pointEdits[size_t(next)]);
    const QString nextText = controls(w).pointEdits[size_t(next)]->text();
    QVERIFY(normal != kFocusColour);

    desk.type(QStringLiteral("15"));
    desk.boxes.answer(PromptAnswer::Cancel);
    desk.enter();
    QCOMPARE(desk.boxes.asked().size(), 1);
    QCOMPARE(desk.boxes.asked().first().title, QStringLiteral("Poänginmatning"));
    QVERIFY(desk.backToDesk());
    QCOMPARE(desk.focus(), controls(w).pointEdits[size_t(field)]);
    QCOMPARE(controls(w).pointEdits[size_t(field)]->text(), QString());
    QCOMPARE(BoxDesk::colour(controls(w).pointEdits[size_t(field)]), kFocusColour);
    QCOMPARE(BoxDesk::colour(controls(w).pointEdits[size_t(next)]), normal);
    QCOMPARE(controls(w).pointEdits[size_t(next)]->text(), nextText);
    QVERIFY(desk.dropped().isEmpty());

    // Typed again within the limit, the entry goes on to the next field.
    desk.type(QStringLiteral("9"));
    desk.enter();
    QCOMPARE(desk.focus(), controls(w).pointEdits[size_t(next)]);
    QCOMPARE(controls(w).pointEdits[size_t(field)]->text(), QStringLiteral("9"));
    QCOMPARE(BoxDesk::colour(controls(w).pointEdits[size_t(next)]), kFocusColour);
}

// A shooter registered without time or class: the card offers the check-in and no point
// entry; a check-in refused for the missing class is completed when the class is saved.
void TestFocusFlows::checkInRefusedForClassIsCompletedBySave() {
    BoxDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    addShooter(desk, 1, 3, QStringLiteral("Bo Ek"), 2, {"TidIn", "08:00"});
    addShooter(desk, 1, 5, QStringLiteral("Per Al"), 1);
    desk.lookUp(3);
    QVERIFY(controls(w).pointEdits[0]->isEnabled());

    desk.lookUp(5);
    QVERIFY(controls(w).checkInButton->isVisibleTo(&w));
    QVERIFY(!controls(w).timesLabel->isVisibleTo(&w));
    QVERIFY(!controls(w).pointEdits[0]->isEnabled());

    controls(w).checkInButton->click();
    QCOMPARE(desk.focus(), controls(w).classCombo);
    QVERIFY(desk.dropped().isEmpty());
    desk.key(Qt::Key_Down);
    desk.boxes.answer(PromptAnswer::Yes);
    desk.enter();
    QCOMPARE(desk.boxes.texts(),
             QStringList{QStringLiteral("Ska uppgifterna för Per Al uppdateras?")});
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(columnValue(saved.first(), "Klass"), QStringLiteral("2"));
    QCOMPARE(columnValue(saved.first(), "TidIn"), QStringLiteral("07:05"));
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("07:05"));
    QCOMPARE(desk.x().lastCheckedInNumber, 5L);

    // The next save of the same card is an update again.
    desk.apply();
    controls(w).phoneEdit->setFocus(Qt::MouseFocusReason);
    desk.type(QStringLiteral("090-1"));
    for (int i = 5; i <= 6; ++i)
        desk.enter();
    desk.boxes.answer(PromptAnswer::Yes);
    desk.enter();
    QCOMPARE(desk.dropped().size(), 1);
    QCOMPARE(columnValue(desk.dropped().first(), "TidIn"), QStringLiteral("<none>"));
}

// A new shooter whose class was chosen without Enter, saved by F1: one question, one save,
// though leaving the class list after a stopped key otherwise acts as Enter.
void TestFocusFlows::classListLeftAfterSaveAsksOnce() {
    BoxDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    desk.type(QStringLiteral("L"));
    QVERIFY(desk.takeStartNumber() >= 1);
    desk.type(QStringLiteral("isa"));
    for (int i = 2; i <= 6; ++i)
        desk.enter();
    QCOMPARE(desk.focus(), controls(w).classCombo);
    desk.key(Qt::Key_Down);

    desk.boxes.answer(PromptAnswer::Yes);
    desk.key(Qt::Key_F1);
    QCOMPARE(desk.boxes.texts(), QStringList{QStringLiteral("Ska Lisa läggas till Gröna Stigen?")});
    QCOMPARE(desk.dropped().size(), 1);
    QVERIFY(desk.backToDesk());
    QCOMPARE(desk.focus(), controls(w).focusParking);
    QCOMPARE(w.lastFieldIndex(), 0L);
    QVERIFY(!desk.edited());
}

// Enter in the class list before the start number has come: the waiting window is shown, and
// once the number is there leaving the list asks the save question, once.
void TestFocusFlows::saveQuestionAfterStartNumberWait() {
    BoxDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    desk.type(QStringLiteral("Lisa"));
    for (int i = 2; i <= 6; ++i)
        desk.enter();
    desk.key(Qt::Key_Down);
    QVERIFY(ValLong(controls(w).startNumberEdit->text()) < 1);

    long nr = 0;
    QTimer::singleShot(0, [&] { nr = desk.takeStartNumber(); });
    desk.boxes.answer(PromptAnswer::Yes);
    desk.enter();
    QVERIFY(nr >= 1);
    QCOMPARE(desk.boxes.texts(), QStringList{QStringLiteral("Ska Lisa läggas till Gröna Stigen?")});
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(columnValue(saved.first(), "StartNr"), QString::number(nr));
    QCOMPARE(columnValue(saved.first(), "TidIn"), QStringLiteral("07:05"));
    QVERIFY(desk.backToDesk());
    QCOMPARE(desk.focus(), controls(w).focusParking);
    QVERIFY(w.keyPreviewOn());
    QVERIFY(!desk.edited());
}

QTEST_MAIN(TestFocusFlows)
#include "tst_focusflows.moc"
