/*
 * Drives a desk window through keys and menu actions and checks when a shooter card is written
 * out. Each test starts a fresh TempDesk and fills its database with setCompetition, addShooter or
 * showShooter. It queues an answer on desk.prompts before the key or action that raises the
 * question. It then checks the questions asked, the transactions desk.dropped reports in order,
 * the focus and the edited flag.
 */
#include "deskflow.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

// When the card is written: the class list's save question, the check for unsaved edits
// before a card (or the program) is left, and the copy of an identity to the shooter's other
// trails.
class TestRegistrationSaving : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void classListEnterEdges();
    void updateIsCopiedToOtherTrails();
    void leavingAnEditedCard_data();
    void leavingAnEditedCard();
    void newShooterSavedWhenLeft();
    void newShooterWithoutClass();
    void classChosenAfterStartNumberTyped();
    void closingWithAnEditedCard();
};

void TestRegistrationSaving::classListEnterEdges() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    // Class 1 loads as list index 0, which counts as no class; the Down key below then reaches the
    // first real class.
    showShooter(desk, 7, QStringLiteral("Bo Ek"), 1);

    // No class chosen: Enter does nothing.
    controls(w).classCombo->setFocus();
    desk.enter();
    QCOMPARE(desk.focus(), controls(w).classCombo);
    // No name: back to the name field (and no question).
    controls(w).nameEdit->clear();
    desk.key(Qt::Key_Down);
    desk.enter();
    QCOMPARE(desk.focus(), controls(w).nameEdit);
    QVERIFY(desk.prompts.asked().isEmpty());
    QVERIFY(desk.dropped().isEmpty());
}

void TestRegistrationSaving::updateIsCopiedToOtherTrails() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    // There are three trails, and shooter 7 is only on trails 1 and 2; only trail 1 has a check-in
    // time.
    setCompetition(desk, 3, 8, 0);
    addShooter(desk, 1, 7, QStringLiteral("Bo Ek"), 3, {"TidIn", "08:00"});
    addShooter(desk, 2, 7, QStringLiteral("Bo Ek"), 3);
    desk.lookUp(7);

    controls(w).addressEdit->setFocus();
    desk.type(QStringLiteral("nya vägen 2"));
    // The four Enters go from the address through the postal address, phone and club fields to the
    // class list, as the focus check confirms.
    for (int i = 3; i <= 6; ++i)
        desk.enter();
    QCOMPARE(desk.focus(), controls(w).classCombo);
    desk.prompts.answer(PromptAnswer::Yes);
    desk.enter();
    QCOMPARE(desk.prompts.texts(),
             QStringList{QStringLiteral("Ska uppgifterna för Bo Ek uppdateras?")});
    // Saving from the class list gives the title with trailing dots; leaving the card by typing
    // another number gives it without them.
    QCOMPARE(desk.prompts.asked().first().title, QStringLiteral("Uppdatering av skytt..."));

    // One identity transaction is written for each trail that holds number 7, in trail order. The
    // second one targets StigID=2 even though the desk stays on trail 1.
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(columnValue(saved.at(0), "StigID"), QStringLiteral("1"));
    QCOMPARE(columnValue(saved.at(1), "StigID"), QStringLiteral("2"));
    QCOMPARE(saved.at(1).at(1), QStringLiteral("SELECT * FROM Viza WHERE StartNr=7 AND StigID=2"));
    // The address is capitalised when the field is left. columnValue finds no TidIn in either
    // transaction, so an update does not re-stamp the check-in time.
    for (const QStringList& f : saved) {
        QCOMPARE(columnValue(f, "Adress"), QStringLiteral("Nya Vägen 2"));
        QCOMPARE(columnValue(f, "TidIn"), QStringLiteral("<none>"));
    }
    QCOMPARE(desk.x().trailId, 1L);
    // An update is not a check-in, so lastCheckedInNumber stays 0.
    QCOMPARE(desk.x().lastCheckedInNumber, 0L);
    QCOMPARE(controls(w).statusLabel->text(), QStringLiteral("Uppdaterade startnr 7"));
    QCOMPARE(desk.focus(), controls(w).focusParking);
    QVERIFY(!desk.edited());
}

void TestRegistrationSaving::leavingAnEditedCard_data() {
    QTest::addColumn<PromptAnswer>("answer");
    QTest::addColumn<int>("transactions");
    // Yes writes two transactions, the score first and then the identity. No writes none, but the
    // next card is still loaded.
    QTest::newRow("Yes saves scores and identity") << PromptAnswer::Yes << 2;
    QTest::newRow("No drops the edits") << PromptAnswer::No << 0;
}

void TestRegistrationSaving::leavingAnEditedCard() {
    QFETCH(PromptAnswer, answer);
    QFETCH(int, transactions);
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    // The Ptotalt of 120 on this shooter shows that the save made on leaving also carries the
    // loaded score.
    addShooter(desk, 1, 7, QStringLiteral("Bo Ek"), 3, {"TidIn", "08:00", "Ptotalt", "120"});
    addShooter(desk, 1, 5, QStringLiteral("Per Al"), 2);
    desk.lookUp(7);
    controls(w).phoneEdit->setFocus();
    desk.type(QStringLiteral("090-123"));
    QVERIFY(desk.edited());

    // Another start number: the edits are not dropped without an answer.
    controls(w).startNumberEdit->setFocus();
    // Typing 5 over an edited card raises the update question about Bo Ek before shooter 5 is
    // loaded.
    desk.type(QStringLiteral("5"));
    desk.prompts.answer(answer);
    desk.enter();
    QCOMPARE(desk.prompts.texts(),
             QStringList{QStringLiteral("Ska uppgifterna för Bo Ek uppdateras?")});
    QCOMPARE(desk.prompts.asked().first().title, QStringLiteral("Uppdatering av skytt"));
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), transactions);
    if (transactions) {
        QCOMPARE(columnValue(saved.at(0), "Ptotalt"), QStringLiteral("120"));
        QCOMPARE(columnValue(saved.at(1), "Telefon"), QStringLiteral("090-123"));
    }
    // Whatever the answer, the desk ends on Per Al's card with nothing marked edited.
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Per Al"));
    QVERIFY(!desk.edited());
}

void TestRegistrationSaving::newShooterSavedWhenLeft() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    // A letter at rest starts a new shooter and writes a start-number request. Here apply lets
    // this computer answer its own request, and the two ticks bring the number into the card.
    desk.type(QStringLiteral("L"));
    desk.apply(); // this computer is the server: it answers its own request
    desk.x().onStartNumberTick();
    desk.x().onStartNumberTick();
    const long nr = ValLong(controls(w).startNumberEdit->text());
    QVERIFY(nr >= 1);
    desk.type(QStringLiteral("isa"));
    desk.enter();
    // The two Enters leave the name and the address fields. The class is then set directly, so
    // only leaving the card can save it.
    desk.enter();
    controls(w).classCombo->setCurrentIndex(2); // by the mouse wheel: the list never had the focus

    // Leaving through the menu: saved as a check-in, without a start card.
    desk.prompts.answer(PromptAnswer::Yes);
    controls(w).newShooterAction->trigger();
    QCOMPARE(desk.prompts.texts(),
             QStringList{QStringLiteral("Ska Lisa läggas till Gröna Stigen?")});
    QCOMPARE(desk.prompts.asked().first().title, QStringLiteral("Registrering av ny skytt"));
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(columnValue(saved.first(), "StartNr"), QString::number(nr));
    // Klass is list index 2 plus one.
    QCOMPARE(columnValue(saved.first(), "Klass"), QStringLiteral("3"));
    QCOMPARE(columnValue(saved.first(), "TidIn"), QStringLiteral("07:05"));
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Lisa")); // the card stays
    // Saving a new shooter counts as a check-in: lastCheckedInNumber takes the new number, and
    // TidIn gets the time.
    QCOMPARE(desk.x().lastCheckedInNumber, nr);
}

void TestRegistrationSaving::newShooterWithoutClass() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    showShooter(desk, 7, QStringLiteral("Bo Ek"), 3);
    controls(w).classCombo->setFocus();
    // From index 2 (class 3), three Up keys reach index 0, which counts as no class. Moving the
    // focus away afterwards keeps the card marked edited.
    desk.key(Qt::Key_Up);
    desk.key(Qt::Key_Up);
    desk.key(Qt::Key_Up);
    QCOMPARE(controls(w).classCombo->currentIndex(), 0);
    controls(w).nameEdit->setFocus();
    QVERIFY(desk.edited());

    desk.prompts.answer(PromptAnswer::No);
    // Leaving without a class asks whether to discard the edits. No keeps the card and its edits,
    // puts the focus on the class list, and drops nothing.
    controls(w).newShooterAction->trigger();
    QCOMPARE(desk.prompts.texts(),
             QStringList{QStringLiteral("Ingen klass angivet. Vill du kasta ändringar?")});
    QCOMPARE(desk.prompts.asked().first().defaultButton, 2);
    QCOMPARE(desk.focus(), controls(w).classCombo);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Bo Ek"));
    QVERIFY(desk.edited());
    QVERIFY(desk.dropped().isEmpty());
}

// A card without a class left by typing another number: kept open, the class chosen and the
// card saved; the desk is then at rest and answers the next digit.
void TestRegistrationSaving::classChosenAfterStartNumberTyped() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    addShooter(desk, 1, 5, QStringLiteral("Per Al"), 2);
    showShooter(desk, 7, QStringLiteral("Bo Ek"), 3);
    // Index 0 clears the class, and that change alone marks the card edited.
    controls(w).classCombo->setCurrentIndex(0);
    QVERIFY(desk.edited());

    controls(w).startNumberEdit->setFocus();
    desk.type(QStringLiteral("5"));
    desk.prompts.answer(PromptAnswer::No);
    // No to discarding keeps Bo Ek's card open and sends the focus to the class list. The update
    // question that follows is still about Bo Ek.
    desk.enter();
    QCOMPARE(desk.focus(), controls(w).classCombo);
    desk.key(Qt::Key_Down);
    desk.prompts.answer(PromptAnswer::Yes);
    // Once Down has picked a class, Enter on the list asks the update question, and Yes writes one
    // transaction.
    desk.enter();
    QCOMPARE(desk.prompts.texts(),
             (QStringList{QStringLiteral("Ingen klass angivet. Vill du kasta ändringar?"),
                          QStringLiteral("Ska uppgifterna för Bo Ek uppdateras?")}));
    QCOMPARE(desk.dropped().size(), 1);
    QCOMPARE(desk.focus(), controls(w).focusParking);

    // The desk is at rest again, so number 5 can now be looked up.
    desk.lookUp(5);
    QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Per Al"));
}

// Closing the window with an edited card asks, as leaving the card for another trail does: No
// keeps the program and the card, Yes ends it. A card without edits closes without a word.
void TestRegistrationSaving::closingWithAnEditedCard() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    addShooter(desk, 1, 7, QStringLiteral("Bo Ek"), 3);
    desk.lookUp(7);
    controls(w).phoneEdit->setFocus();
    desk.type(QStringLiteral("090-123"));
    QVERIFY(desk.edited());

    desk.prompts.answer(PromptAnswer::No);
    // close() returns false when the discard question gets No. The window stays up, and the typed
    // phone number stays in its field.
    QVERIFY(!w.close());
    QCOMPARE(desk.prompts.texts(), QStringList{QStringLiteral("Vill du kasta ändringar?")});
    QCOMPARE(desk.prompts.asked().first().title, QStringLiteral("Varning!"));
    QCOMPARE(desk.prompts.asked().first().buttons, PromptButtons::YesNo);
    QCOMPARE(desk.prompts.asked().first().defaultButton, 2);
    QVERIFY(w.isVisible());
    QVERIFY(desk.edited());
    QCOMPARE(controls(w).phoneEdit->text(), QStringLiteral("090-123"));

    desk.prompts.answer(PromptAnswer::Yes);
    // Yes lets the window close with the edits discarded. Only one new question is asked, nothing
    // is dropped, and the DB/Path setting matches the desk's DBPath.
    QVERIFY(w.close());
    QCOMPARE(desk.prompts.asked().size(), 2);
    QVERIFY(!w.isVisible());
    QCOMPARE(desk.settings().GetSetting("DB", "Path"), desk.x().DBPath);
    QVERIFY(desk.dropped().isEmpty());
}

QTEST_MAIN(TestRegistrationSaving)
#include "tst_registration_saving.moc"
