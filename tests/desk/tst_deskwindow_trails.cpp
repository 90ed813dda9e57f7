// Switching trails: wrap-around, the discard question, and the shooter's figures of the new
// trail.

#include "competition/competition.h"
#include "deskwindow_fixture.h"
#include "lists/listwindow.h"

#include "platform/widgets/colors.h"
#include "shooters/transfields.h"

#include <QLabel>
#include <QLineEdit>

class TestDeskWindowTrails : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void wrapAround_data();
    void wrapAround();
    void discardQuestion_data();
    void discardQuestion();
    void switchLoadsFiguresOfNewTrail();
};

// The "next 4->1" and "prev 1->4" rows cover the wrap at both ends of four trails; the one-trail
// rows require a switch in either direction to stay on trail 1.
void TestDeskWindowTrails::wrapAround_data() {
    QTest::addColumn<int>("trails");
    QTest::addColumn<long>("from");
    QTest::addColumn<bool>("next");
    QTest::addColumn<long>("to");
    QTest::addColumn<QString>("title");
    QTest::newRow("next 1->2") << 4 << 1L << true << 2L << QString("Vovize Vodorave (Gula Stigen)");
    QTest::newRow("next 4->1") << 4 << 4L << true << 1L
                               << QString("Vovize Vodorave (Gröna Stigen)");
    QTest::newRow("prev 1->4") << 4 << 1L << false << 4L
                               << QString("Vovize Vodorave (Röda Stigen)");
    QTest::newRow("prev 3->2") << 3 << 3L << false << 2L
                               << QString("Vovize Vodorave (Gula Stigen)");
    QTest::newRow("one trail next")
        << 1 << 1L << true << 1L << QString("Vovize Vodorave (Gröna Stigen)");
    QTest::newRow("one trail prev")
        << 1 << 1L << false << 1L << QString("Vovize Vodorave (Gröna Stigen)");
}

void TestDeskWindowTrails::wrapAround() {
    QFETCH(int, trails);
    QFETCH(long, from);
    QFETCH(bool, next);
    QFETCH(long, to);
    QFETCH(QString, title);
    TempDeskFixture desk;
    auto w = desk.load();
    // With one trail the loaded fixture is used unchanged.
    if (trails > 1)
        makeTrails(*w, trails);
    w->exchange().trailId = from;
    // Built before the switch, so its title check below shows that an already open list window
    // takes the new trail's title.
    const ::ListWindow list(w->competition(), w.get()); // a list window follows the switch
    if (next)
        w->onNextTrail();
    else
        w->onPreviousTrail();
    QCOMPARE(w->exchange().trailId, to);
    QCOMPARE(w->windowTitle(), title);
    // replace() changes title in place; title is not read again after this line.
    QCOMPARE(list.windowTitle(), title.replace("Vodorave (", "Vodorave - Listor ("));
    // Indexed by trail id minus one; mid(2) drops the "&H" prefix and the rest is read as base 16,
    // e.g. to = 2 picks "&H40FFFF" and compares bgrValue of the caption's background with
    // 0x40FFFF.
    const QStringList colors{"&H40FF40", "&H40FFFF", "&HFFA080", "&H6060FF"};
    QCOMPARE(bgrValue(controls(w).databaseCaption->palette().color(
                 controls(w).databaseCaption->backgroundRole())),
             colors.at(int(to - 1)).mid(2).toLong(nullptr, 16));
    // The card has no unsaved edits, so a switch must not ask anything.
    QCOMPARE(desk.prompts.asked().size(), 0);
}

void TestDeskWindowTrails::discardQuestion_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestDeskWindowTrails::discardQuestion() {
    QFETCH(bool, yes);
    TempDeskFixture desk;
    auto w = desk.load();
    makeTrails(*w, 2);
    controls(w).startNumberEdit->setText("12");
    controls(w).nameEdit->setText("Anna");
    // This marker colour is what makes the card count as having unsaved edits; without it no
    // question is asked and the size check below fails.
    w->setBackground(controls(w).cardMarker, bgrColor(0x8080FF)); // unsaved edits
    // The answer is queued before the switch so the question is answered without a user.
    desk.prompts.answer(yes ? PromptAnswer::Yes : PromptAnswer::No);
    w->onNextTrail();

    QCOMPARE(desk.prompts.asked().size(), 1);
    const auto& q = desk.prompts.asked().first();
    QCOMPARE(q.text, QStringLiteral("Vill du kasta ändringar?"));
    QCOMPARE(q.title, QStringLiteral("Varning!"));
    QCOMPARE(q.icon, PromptIcon::Exclamation);
    QCOMPARE(q.buttons, PromptButtons::YesNo);
    QCOMPARE(q.defaultButton, 2);
    const long marker =
        bgrValue(controls(w).cardMarker->palette().color(controls(w).cardMarker->backgroundRole()));
    // Yes lets the switch go ahead: trail 2, a changed marker and the typed start number kept; No
    // stays on trail 1 with the marker and the name untouched.
    if (yes) {
        QCOMPARE(w->exchange().trailId, 2L);
        QVERIFY(marker != 0x8080FF);
        QCOMPARE(controls(w).startNumberEdit->text(), QStringLiteral("12"));
    } else {
        QCOMPARE(w->exchange().trailId, 1L);
        QCOMPARE(marker, 0x8080FFL);
        QCOMPARE(controls(w).nameEdit->text(), QStringLiteral("Anna"));
    }
}

// Shooter 5 gets a registration and a score only on trail 2; after the switch from trail 1 the
// card must show trail 2's figures.
void TestDeskWindowTrails::switchLoadsFiguresOfNewTrail() {
    TempDeskFixture desk;
    auto w = desk.load();
    makeTrails(*w, 2);
    HunterCard card;
    card.startNr = "5";
    card.classPos = 1;
    card.namn = "Anna Berg";
    dropAndApply(w->exchange(), hunterTransFields(card, 2, true, "09:05"));
    ScoreCard score;
    score.startNr = "5";
    // These three values land in pointEdits[0] to [2], and tieBreak lands in pointEdits[20], as
    // asserted after the switch.
    score.pointFields = QStringList{"7", "X", "10"};
    score.tieBreak = "150";
    score.sumTot = "17";
    TrailRules rules;
    rules.stationCount = 6;
    dropAndApply(w->exchange(), scoreTransFields(score, 2, rules, "10:40"));

    controls(w).startNumberEdit->setText("5");
    controls(w).classCombo->setCurrentIndex(1);
    controls(w).timesLabel->setText("-");
    // Saving first leaves nothing to discard, so the switch below raises no question.
    w->SaveCard(); // the card as loaded: nothing to discard
    w->onNextTrail();
    QCOMPARE(w->exchange().trailId, 2L);
    QCOMPARE(controls(w).pointEdits[0]->text(), QStringLiteral("7"));
    QCOMPARE(controls(w).pointEdits[1]->text(), QStringLiteral("X"));
    QCOMPARE(controls(w).pointEdits[2]->text(), QStringLiteral("10"));
    QCOMPARE(controls(w).pointEdits[20]->text(), QStringLiteral("150"));
    QCOMPARE(controls(w).totalEdit->text(), QStringLiteral("17"));
    // The registration time from the hunter card and the time from the score card are joined as
    // "in - out".
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("09:05 - 10:40"));
    QVERIFY(!w->cardFilling());
    // The focus is asserted on an active window (without the activation no widget has it).
    if (!QTest::qWaitForWindowActive(w.get(), 1000))
        w->activateWindow(); // the operator's click, where nothing else activates the window
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(QApplication::focusWidget(), controls(w).focusParking);
}

QTEST_MAIN(TestDeskWindowTrails)
#include "tst_deskwindow_trails.moc"
