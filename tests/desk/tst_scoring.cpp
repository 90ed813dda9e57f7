/*
 * Drives score entry on a desk window from the keyboard and checks the fields, the prompts and the
 * saved transactions. openCard sets up a single-trail competition with a checked-in shooter whose
 * point fields are enabled. Each test then either walks the point fields with Enter or types a
 * total, with an optional /tie-break, into the total field. A value over the limit raises a prompt
 * whose answer chooses between typing again and taking the maximum. Enter in the tie-break or
 * total field checks the card and saves a score transaction followed by an identity transaction.
 */
#include "deskflow.h"

#include "scoring/scorerules.h"

#include <QAction>
#include <QFrame>
#include <QLabel>

// Score entry driven from the keyboard: station by station, or the total directly.
class TestScoring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void stationByStationOnHagelstig();
    void stationByStationOnKulstig();
    void pointLimitByTrailType_data();
    void pointLimitByTrailType();
    void totalTypedDirectly_data();
    void totalTypedDirectly();
    void typingTotalOverPoints();
};

namespace {

// A desk with shooter 3 checked in and loaded on a competition of the given kind.
void openCard(Desk& desk, int stations, int stigtyp, const QStringList& more = {}) {
    // The tests below show that stigtyp 0 gives Hagelstig limits and stigtyp 1 gives Kulstig
    // limits.
    setCompetition(desk, 1, stations, stigtyp);
    showShooter(desk, 3, QStringLiteral("Bo Ek"), 2, QStringList{"TidIn", "08:00"} + more);
    QVERIFY(controls(desk.w).pointEdits[0]->isEnabled());
}

} // namespace

void TestScoring::stationByStationOnHagelstig() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    openCard(desk, 8, 0);
    // The menu action puts the focus on the first point field, and each Enter then moves it to the
    // next field.
    controls(w).enterPointsAction->trigger();
    QCOMPARE(desk.focus(), controls(w).pointEdits[0]);

    // Each entry tries a cleaning rule: 0 gives 10, x gives X, 7a gives 7, 123 gives 12 (over the
    // limit) and an empty field gives X.
    const QStringList typed{"10", "10", "10", "9", "0", "x", "7a", "123",
                            "",   "8",  "8",  "8", "8", "8", "8",  "8"};
    for (int i = 0; i < typed.size(); ++i) {
        QCOMPARE(desk.focus(), controls(w).pointEdits[size_t(i)]);
        desk.type(typed.at(i));
        if (i == 7) {
            // 12 is above 10: Cancel to type again, then OK to take the maximum.
            desk.prompts.answer(PromptAnswer::Cancel);
            desk.enter();
            QCOMPARE(desk.focus(), controls(w).pointEdits[7]);
            // Cancel empties the field and keeps the focus on it so the value can be typed again.
            QCOMPARE(controls(w).pointEdits[7]->text(), QString());
            desk.type(typed.at(i));
            desk.prompts.answer(PromptAnswer::OK);
        }
        desk.enter();
        // After the fourth field the tie-break already reads 10 + 10 + 10 + 9 = 39. The 9 ends the
        // run, so the later tens leave it unchanged.
        if (i == 3)
            QCOMPARE(controls(w).pointEdits[20]->text(), QStringLiteral("39"));
    }
    // Past the last station the tie-break field, holding the run of full scores plus one.
    QCOMPARE(desk.focus(), controls(w).pointEdits[20]);
    const QStringList shown{"10", "10", "10", "9", "10", "X", "7", "10",
                            "X",  "8",  "8",  "8", "8",  "8", "8", "8"};
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(controls(w).pointEdits[size_t(i)]->text(), shown.at(i));
    QCOMPARE(controls(w).pointEdits[20]->text(), QStringLiteral("39"));
    // 122 = 39 + 10 + 0 + 7 + 10 + 0 + 7 × 8.
    QCOMPARE(controls(w).totalEdit->text(), QStringLiteral("122"));
    QVERIFY(desk.edited());

    const QString limit = pointLimitMessage(10);
    // The Cancel pass and the OK pass each raise the limit prompt, and each prompt beeps once.
    QCOMPARE(desk.prompts.texts(), (QStringList{limit, limit}));
    QCOMPARE(desk.prompts.asked().first().title, QStringLiteral("Poänginmatning"));
    QCOMPARE(desk.prompts.asked().first().buttons, PromptButtons::OKCancel);
    QCOMPARE(desk.prompts.asked().first().icon, PromptIcon::Information);
    QCOMPARE(desk.prompts.beeps(), 2);

    // Enter in the tie-break field goes through the total, which checks and saves the card.
    desk.enter();
    QCOMPARE(desk.focus(), controls(w).focusParking);
    QVERIFY(!desk.edited());
    const QList<QStringList> saved = desk.dropped();
    // There are two transactions: the score, then the identity.
    QCOMPARE(saved.size(), 2);
    QStringList expected{"new",     "SELECT * FROM Viza WHERE StartNr=3 AND StigID=1",
                         "Ptotalt", "122",
                         "TidUt",   "07:05",
                         "Pskilje", "39"};
    for (int i = 0; i < shown.size(); ++i)
        expected << QStringLiteral("P%1").arg(i + 1) << shown.at(i);
    // Only P1 to P16 are written, since 8 stations use 16 fields.
    expected << "Plista" << QString::number(rankingKey("122", "39")) << "*END";
    QCOMPARE(saved.at(0), expected);
    // The identity is saved with it, without a new check-in time.
    QCOMPARE(columnValue(saved.at(1), "Namn"), QStringLiteral("Bo Ek"));
    QCOMPARE(columnValue(saved.at(1), "TidIn"), QStringLiteral("<none>"));
}

// A rifle trail: four fields a station up to 11 points, the tie-break the run of elevens plus
// the first shot below, all 24 point columns and the ranking key in the saved transaction.
void TestScoring::stationByStationOnKulstig() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    openCard(desk, 6, 1);
    // Six Kulstig stations put the tie-break at field 40 instead of 20.
    QCOMPARE(w.tieBreakIndex(), 40L);
    controls(w).enterPointsAction->trigger();
    QStringList typed{"11", "11", "11", "11", "11", "9"};
    while (typed.size() < 24)
        typed << QStringLiteral("0"); // a full score on a Hagelstig, 10 here
    for (int i = 0; i < typed.size(); ++i) {
        QCOMPARE(desk.focus(), controls(w).pointEdits[size_t(i)]);
        desk.type(typed.at(i));
        desk.enter();
    }
    QCOMPARE(desk.focus(), controls(w).pointEdits[40]);
    QCOMPARE(controls(w).pointEdits[5]->text(), QStringLiteral("9"));
    QCOMPARE(controls(w).pointEdits[23]->text(), QStringLiteral("10"));
    QCOMPARE(controls(w).pointEdits[40]->text(), QStringLiteral("64")); // 5 x 11 + 9
    QCOMPARE(controls(w).totalEdit->text(), QStringLiteral("244"));     // 55 + 9 + 18 x 10
    QVERIFY(desk.prompts.asked().isEmpty());

    // Enter in the tie-break field saves with no prompt, since no value went above 11.
    desk.enter();
    QCOMPARE(desk.focus(), controls(w).focusParking);
    const QList<QStringList> saved = desk.dropped();
    QVERIFY(!saved.isEmpty());
    const QStringList& score = saved.at(0);
    QCOMPARE(columnValue(score, "Ptotalt"), QStringLiteral("244"));
    QCOMPARE(columnValue(score, "Pskilje"), QStringLiteral("64"));
    for (int i = 0; i < 24; ++i)
        QCOMPARE(columnValue(score, QStringLiteral("P%1").arg(i + 1)), i < 5 ? QStringLiteral("11")
                                                                       : i == 5
                                                                           ? QStringLiteral("9")
                                                                           : QStringLiteral("10"));
    QCOMPARE(columnValue(score, "P25"), QStringLiteral("<none>"));
    QCOMPARE(columnValue(score, "Plista"), QStringLiteral("102992708")); // 244 x 422101 + 64
}

void TestScoring::pointLimitByTrailType_data() {
    QTest::addColumn<int>("stigtyp");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kept");
    // 11 is over the Hagelstig limit of 10 but is the Kulstig maximum. 12 on a Kulstig is capped
    // to 11 once OK is given.
    QTest::newRow("11 on a Hagelstig") << 0 << "11" << pointLimitMessage(10) << "10";
    QTest::newRow("11 on a Kulstig") << 1 << "11" << QString() << "11";
    QTest::newRow("12 on a Kulstig") << 1 << "12" << pointLimitMessage(11) << "11";
}

void TestScoring::pointLimitByTrailType() {
    QFETCH(int, stigtyp);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    TempDesk desk;
    QVERIFY(desk.start());
    openCard(desk, 6, stigtyp);
    controls(desk.w).enterPointsAction->trigger();
    desk.type(typed);
    // An answer is queued only when a prompt is expected; texts() records every question, so an
    // unexpected prompt fails the compare.
    if (!message.isEmpty())
        desk.prompts.answer(PromptAnswer::OK);
    desk.enter();
    QCOMPARE(desk.prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(controls(desk.w).pointEdits[0]->text(), kept);
    // Whether or not a prompt came, the focus moves on to the second field.
    QCOMPARE(desk.focus(), controls(desk.w).pointEdits[1]);
}

void TestScoring::totalTypedDirectly_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<PromptAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("ptotalt");
    QTest::addColumn<QString>("tidUt");
    QTest::addColumn<QString>("pskilje");
    QTest::addColumn<QString>("plista");
    const PromptAnswer none = PromptAnswer::Retry; // no message expected
    QTest::newRow("150/45") << "150/45" << none << QString() << "150"
                            << "07:05"
                            << "45" << QString::number(rankingKey("150", "45"));
    // After OK the tie-break over 200 is capped to 200, and the total stands.
    QTest::newRow("150/250, OK") << "150/250" << PromptAnswer::OK << tieBreakLimitMessage(200)
                                 << "150"
                                 << "07:05"
                                 << "200" << QString::number(rankingKey("150", "200"));
    // A total above 200 (10 stations × 2 fields × 10) is capped to 200. With no tie-break typed,
    // Pskilje goes out blank and the key uses an empty tie-break.
    QTest::newRow("250, OK") << "250" << PromptAnswer::OK << totalLimitMessage(200) << "200"
                             << "07:05"
                             << " " << QString::number(rankingKey("200", ""));
    // A total of 0 is saved as a blank, with no TidUt and a ranking key of 0.
    QTest::newRow("0") << "0" << none << QString() << " "
                       << ""
                       << " "
                       << "0";
}

void TestScoring::totalTypedDirectly() {
    QFETCH(QString, typed);
    QFETCH(PromptAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QString, ptotalt);
    QFETCH(QString, tidUt);
    QFETCH(QString, pskilje);
    QFETCH(QString, plista);
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    openCard(desk, 10, 0);
    controls(w).totalEdit->setFocus();
    desk.type(typed);
    if (!message.isEmpty())
        desk.prompts.answer(answer);
    desk.enter();
    QCOMPARE(desk.prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const QList<QStringList> saved = desk.dropped();
    // Every row saves both the score and the identity, even the row with a 0 total.
    QCOMPARE(saved.size(), 2);
    QCOMPARE(columnValue(saved.at(0), "Ptotalt"), ptotalt);
    QCOMPARE(columnValue(saved.at(0), "TidUt"), tidUt);
    QCOMPARE(columnValue(saved.at(0), "Pskilje"), pskilje);
    QCOMPARE(columnValue(saved.at(0), "Plista"), plista);
    // A total typed directly leaves all point fields blank, P20 among them.
    QCOMPARE(columnValue(saved.at(0), "P20"), QStringLiteral(" "));
    QCOMPARE(desk.focus(), controls(w).focusParking);
}

void TestScoring::typingTotalOverPoints() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    // The card loads two point fields (10 + 9) with a total of 19, so typing into the total
    // collides with the points.
    openCard(desk, 10, 0, {"P1", "10", "P2", "9", "Pskilje", "19", "Ptotalt", "19"});
    QCOMPARE(controls(w).totalEdit->text(), QStringLiteral("19"));

    controls(w).totalEdit->setFocus();
    // Ctrl+A selects the loaded 19, so the next keys replace it.
    QTest::keyClick(controls(w).totalEdit, Qt::Key_A, Qt::ControlModifier);
    // The first key asks whether to delete the points. No keeps them, so the next key asks again,
    // and Yes empties the point fields and the tie-break. The typed characters stay in the total
    // either way, which ends as 150/250.
    desk.prompts.answer(PromptAnswer::No);
    desk.type(QStringLiteral("1"));
    desk.prompts.answer(PromptAnswer::Yes);
    desk.type(QStringLiteral("5"));
    desk.type(QStringLiteral("0/250")); // fields now empty: no further question
    const QString question = deletePointsQuestion();
    QCOMPARE(desk.prompts.texts(), (QStringList{question, question}));
    QCOMPARE(desk.prompts.asked().first().title, QStringLiteral("Varning!"));
    QCOMPARE(controls(w).pointEdits[0]->text(), QString());
    QCOMPARE(controls(w).pointEdits[20]->text(), QString());

    // Cancelling a too high tie-break keeps the card open with its edits.
    desk.prompts.answer(PromptAnswer::Cancel);
    desk.enter();
    // pointsAccepted stays false and the focus goes back to the total, which keeps 150/250 for the
    // next Enter.
    QVERIFY(!w.pointsAccepted());
    QCOMPARE(desk.focus(), controls(w).totalEdit);
    QVERIFY(desk.dropped().isEmpty());
    QVERIFY(desk.edited());

    // Enter again and OK: the tie-break becomes the maximum; the point fields go out empty.
    desk.prompts.clear();
    desk.prompts.answer(PromptAnswer::OK);
    desk.enter();
    QCOMPARE(desk.prompts.texts(), QStringList{tieBreakLimitMessage(200)});
    QVERIFY(w.pointsAccepted());
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 2);
    // The save uses the capped tie-break, so the key is rankingKey("150", "200").
    QCOMPARE(columnValue(saved.at(0), "Ptotalt"), QStringLiteral("150"));
    QCOMPARE(columnValue(saved.at(0), "Pskilje"), QStringLiteral("200"));
    QCOMPARE(columnValue(saved.at(0), "P1"), QStringLiteral(" "));
    QCOMPARE(columnValue(saved.at(0), "Plista"), QString::number(rankingKey("150", "200")));
}

QTEST_MAIN(TestScoring)
#include "tst_scoring.moc"
