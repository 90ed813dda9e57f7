#include "deskflow.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

// Checking shooters in with the button, and the counts of the statistics frame.
class TestCheckin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void checkInAtFiveMinutesPastSeven();
    void checkInWithoutClass();
    void checkInRemovesNameSearchCopy();
    void countsPerTrailAndCombined();
};

namespace {

QStringList stats(const DeskWindow& w) {
    return {controls(w).startedCountEdit->text(), controls(w).finishedCountEdit->text(),
            controls(w).remainingCountEdit->text()};
}

} // namespace

void TestCheckin::checkInAtFiveMinutesPastSeven() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    showShooter(desk, 8, QStringLiteral("Eva Berg"), 2);
    QVERIFY(controls(w).checkInButton->isVisibleTo(&w));
    QVERIFY(!controls(w).timesLabel->isVisibleTo(&w));
    QVERIFY(!controls(w).pointEdits[0]->isEnabled());

    QTest::mouseClick(controls(w).checkInButton, Qt::LeftButton);
    const QList<QStringList> saved = desk.dropped();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first(),
             (QStringList{"new",        "SELECT * FROM Viza WHERE StartNr=8 AND StigID=1",
                          "StartNr",    "8",
                          "Klass",      "2",
                          "Namn",       "Eva Berg",
                          "Adress",     "Storgatan 1",
                          "Postnummer", "901 87 Umeå",
                          "Telefon",    "-",
                          "Jaktklubb",  "UMEÅ JVK",
                          "StigID",     "1",
                          "TidIn",      "07:05",
                          "*END"}));
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("07:05"));
    QVERIFY(controls(w).timesLabel->isVisibleTo(&w));
    QVERIFY(!controls(w).checkInButton->isVisibleTo(&w));
    QVERIFY(controls(w).pointEdits[0]->isEnabled());
    QCOMPARE(desk.x().lastCheckedInNumber, 8L);
    QCOMPARE(desk.focus(), controls(w).focusParking);

    // Once applied, the card shows the time from the database.
    desk.apply();
    desk.lookUp(8);
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("07:05"));
}

void TestCheckin::checkInWithoutClass() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    showShooter(desk, 9, QStringLiteral("Ola Alm"), 1);
    w.onCheckIn();
    QVERIFY(desk.dropped().isEmpty());
    QCOMPARE(controls(w).timesLabel->text(), QStringLiteral("-"));
    QCOMPARE(desk.focus(), controls(w).classCombo);
}

// A shooter picked in the name search (a row without a start number) and checked in under a
// number: the numberless copy goes, as a removal change that every computer applies.
void TestCheckin::checkInRemovesNameSearchCopy() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    addShooter(desk, 1, 0, QStringLiteral("Eva Berg"), 2);
    addShooter(desk, 1, 4, QStringLiteral("Ola Alm"), 2);
    CompetitionDatabase db = desk.x().db();
    const auto copy = db.selectRows(QStringLiteral("SELECT ID FROM Viza WHERE Namn=?"),
                                    {QStringLiteral("Eva Berg")});
    QVERIFY(copy && copy->recordCount() == 1);
    const long id = long(copy->value(0, 0).toLongLong());

    w.ShowID(id);
    w.setSearchedRowId(id);
    controls(w).startNumberEdit->setText(QStringLiteral("8"));
    w.onCheckIn();
    QCOMPARE(desk.dropped().size(), 1);
    QCOMPARE(w.searchedRowId(), -1L);
    QCOMPARE(db.checkStartNumber(0, 1), 1L); // not before the change is applied
    desk.apply();
    QCOMPARE(db.checkStartNumber(0, 1), 0L);
    QCOMPARE(db.checkStartNumber(4, 1), 1L); // only that row goes
}

void TestCheckin::countsPerTrailAndCombined() {
    TempDesk desk;
    QVERIFY(desk.start());
    DeskWindow& w = *desk.w;
    addShooter(desk, 1, 1, QStringLiteral("A"), 2, {"TidIn", "08:00", "Ptotalt", "150"});
    addShooter(desk, 1, 2, QStringLiteral("B"), 2, {"TidIn", "08:10"}); // out on the trail
    addShooter(desk, 1, 3, QStringLiteral("C"), 2, {"TidIn", "08:20", "Ptotalt", "120"});
    addShooter(desk, 1, 4, QStringLiteral("D"), 2, {"TidIn", ""}); // registered only
    addShooter(desk, 2, 5, QStringLiteral("E"), 2, {"TidIn", "08:30", "Ptotalt", "99"});

    // Checked in, finished, still out on the trail (B).
    w.UpdateStat();
    QCOMPARE(stats(w), (QStringList{"3", "2", "1"}));
    // With one trail the combined figures change nothing but the brief emptying.
    controls(w).combinedStatisticsAction->trigger();
    QVERIFY(controls(w).combinedStatisticsAction->isChecked());
    QCOMPARE(stats(w), (QStringList{"", "", ""}));
    w.onStatisticsTick();
    QCOMPARE(stats(w), (QStringList{"3", "2", "1"}));

    setCompetition(desk, 2, 8, 0);
    w.UpdateStat();
    QCOMPARE(stats(w), (QStringList{"3 (4)", "2 (3)", "1 (1)"}));
    desk.x().trailId = 2;
    w.UpdateStat();
    QCOMPARE(stats(w), (QStringList{"1 (4)", "1 (3)", "0 (1)"}));

    // While contact is lost the timer leaves the counts alone.
    addShooter(desk, 2, 6, QStringLiteral("F"), 2, {"TidIn", "09:00"});
    desk.x().lostContact = true;
    w.onStatisticsTick();
    QCOMPARE(stats(w), (QStringList{"1 (4)", "1 (3)", "0 (1)"}));
    desk.x().lostContact = false;
    w.onStatisticsTick();
    QCOMPARE(stats(w), (QStringList{"2 (5)", "1 (3)", "1 (2)"}));

    controls(w).combinedStatisticsAction->trigger();
    w.UpdateStat();
    QCOMPARE(stats(w), (QStringList{"2", "1", "1"}));
}

QTEST_MAIN(TestCheckin)
#include "tst_checkin.moc"
