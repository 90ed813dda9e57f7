/*
 * Checks the score rules without a window. It covers the limits each trail type sets, the cleaning
 * of a typed point, the sums for the total and the tie-break, the splitting of a typed total, the
 * ranking key and the score transaction. The functions take plain values, so the data rows fix
 * exact inputs and outputs. The ranking key rows follow total × 422101 + tie-break.
 * plistaRanksByTotalThenTieBreak checks that this order holds and fits 32 bits for every legal
 * pair.
 */
#include "scoring/scorerules.h"
#include "shooters/transfields.h"

#include <QTest>

class TestScoreRules : public QObject {
    Q_OBJECT
private slots:
    void trailTypes();
    void cleaning_data();
    void cleaning();
    void totals_data();
    void totals();
    void totalEntry_data();
    void totalEntry();
    void plista_data();
    void plista();
    void plistaRanksByTotalThenTieBreak();
    void limitTexts();
    void scoreTransaction();
    void scoreTransactionWithoutTotal();
};

void TestScoreRules::trailTypes() {
    // A Hagelstig station has two fields of up to 10 points each. So 8 stations use 16 fields, and
    // 10 stations top out at 20 × 10 = 200. The tie-break sits at field index 20.
    const TrailRules hagel = TrailRules::forType(QStringLiteral("Hagelstig"), 8);
    QCOMPARE(hagel.tieBreakIndex, 20);
    QCOMPARE(hagel.maxPointsPerStation, 10L);
    QCOMPARE(hagel.maxTieBreakPoints, 200L);
    QCOMPARE(hagel.fieldsInUse(), 16);
    QCOMPARE(TrailRules::forType(QStringLiteral("Hagelstig"), 10).highestTotal(), 200L);

    // A Kulstig station has four fields of up to 11 points each, so 6 stations give 24 × 11 = 264.
    // The tie-break sits at field index 40.
    const TrailRules kul = TrailRules::forType(QStringLiteral("Kulstig"), 6);
    QCOMPARE(kul.tieBreakIndex, 40);
    QCOMPARE(kul.maxPointsPerStation, 11L);
    QCOMPARE(kul.maxTieBreakPoints, 440L);
    QCOMPARE(kul.highestTotal(), 264L);
}

void TestScoreRules::cleaning_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tieBreak");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // A 0 in a point field means a full 10. In the tie-break field it clears the field instead.
    QTest::newRow("0 means a full score") << "0" << false << "10" << 10;
    QTest::newRow("0 in the tie-break is empty") << "0" << true << "" << 0;
    QTest::newRow("x") << "x" << false << "X" << 0;
    // An empty or blank point field becomes X, worth 0.
    QTest::newRow("nothing typed") << "" << false << "X" << 0;
    QTest::newRow("nothing in the tie-break") << "" << true << "X" << 0;
    QTest::newRow("loaded blank") << " " << false << "X" << 0;
    QTest::newRow("7a") << "7a" << false << "7" << 7;
    // Only digits are kept and, outside the tie-break, only the first two: 123 gives 12 and -1b1
    // gives 11. No trail limit is applied here.
    QTest::newRow("123 keeps two digits") << "123" << false << "12" << 12;
    QTest::newRow("tie-break keeps all digits") << "123" << true << "123" << 123;
    // An X followed by more text, or a 00, gives an empty text worth 0 rather than X.
    QTest::newRow("X5 is empty") << "X5" << false << "" << 0;
    QTest::newRow("XX is empty") << "xX" << false << "" << 0;
    QTest::newRow("00") << "00" << false << "" << 0;
    QTest::newRow("leading zero") << "09" << false << "9" << 9;
    QTest::newRow("signs and letters dropped") << "-1b1" << false << "11" << 11;
}

void TestScoreRules::cleaning() {
    QFETCH(QString, typed);
    QFETCH(bool, tieBreak);
    QFETCH(QString, text);
    QFETCH(int, value);
    const CleanedPoint c = cleanPointText(typed, tieBreak);
    QCOMPARE(c.text, text);
    QCOMPARE(c.value, long(value));
}

void TestScoreRules::totals_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("tieBreak");
    // The tie-break is the run of full scores plus the first shot below it: 10 + 10 + 7 = 27. A
    // missed first shot gives 0.
    QTest::newRow("run broken by a 7") << QStringList{"10", "10", "7", "10"} << 37 << 27;
    QTest::newRow("tie-break 39") << QStringList{"10", "10", "10", "9", "10"} << 49 << 39;
    QTest::newRow("first shot missed") << QStringList{"X", "10", "10"} << 20 << 0;
    QTest::newRow("all full, unused fields empty")
        << QStringList{"10", "10", "10", "10", "", ""} << 40 << 40;
    // Blank fields, as they come from the database, count as nothing in both sums.
    QTest::newRow("blanks as loaded") << QStringList{" ", " "} << 0 << 0;
}

void TestScoreRules::totals() {
    QFETCH(QStringList, fields);
    QFETCH(int, total);
    QFETCH(int, tieBreak);
    const Totals t = computeTotals(fields, 10);
    QCOMPARE(t.total, long(total));
    QCOMPARE(t.tieBreak, long(tieBreak));
}

void TestScoreRules::totalEntry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("hasTieBreak");
    QTest::addColumn<int>("tieBreak");
    // The text after a slash is the tie-break. A bare slash still sets hasTieBreak, with the value
    // 0. No limit is applied here, so 250 stays 250.
    QTest::newRow("total only") << "150" << 150 << false << 0;
    QTest::newRow("with tie-break") << "150/45" << 150 << true << 45;
    QTest::newRow("tie-break over the limit") << "150/250" << 150 << true << 250;
    QTest::newRow("slash without tie-break") << "150/" << 150 << true << 0;
    QTest::newRow("only a tie-break") << "/45" << 0 << true << 45;
}

void TestScoreRules::totalEntry() {
    QFETCH(QString, typed);
    QFETCH(int, total);
    QFETCH(bool, hasTieBreak);
    QFETCH(int, tieBreak);
    const TotalEntry e = parseTotalEntry(typed);
    QCOMPARE(e.total, long(total));
    QCOMPARE(e.hasTieBreak, hasTieBreak);
    QCOMPARE(e.tieBreak, long(tieBreak));
}

void TestScoreRules::plista_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("tieBreak");
    QTest::addColumn<qlonglong>("key");
    // 180 × 422101 + 57 = 75978237. An X tie-break counts as 0, so 12/X gives 12 × 422101, and two
    // empty strings give 0.
    QTest::newRow("180/57") << "180"
                            << "57" << 75978237LL;
    QTest::newRow("nothing") << ""
                             << "" << 0LL;
    QTest::newRow("X tie-break") << "12"
                                 << "X" << 5065212LL;
    // 440/440 is the Kulstig maximum for 10 stations, and 440 × 422101 + 440 = 185724880 stays
    // below 2^31.
    QTest::newRow("highest possible") << "440"
                                      << "440" << 185724880LL;
}

void TestScoreRules::plista() {
    QFETCH(QString, total);
    QFETCH(QString, tieBreak);
    QFETCH(qlonglong, key);
    QCOMPARE(qlonglong(rankingKey(total, tieBreak)), key);
}

// Over every legal total and tie-break of both trail types, a higher key is a higher total or,
// at equal totals, a higher tie-break; and every key fits the 32-bit column.
void TestScoreRules::plistaRanksByTotalThenTieBreak() {
    for (const QString& type : {QStringLiteral("Hagelstig"), QStringLiteral("Kulstig")}) {
        const TrailRules rules = TrailRules::forType(type, 10);
        // previous starts at -1 so that the key for 0/0 passes. Each key must rise strictly, so
        // two pairs that share a key fail as well.
        long previous = -1;
        for (long total = 0; total <= rules.highestTotal(); ++total) {
            for (long tieBreak = 0; tieBreak <= rules.maxTieBreakPoints; ++tieBreak) {
                const long key = rankingKey(QString::number(total), QString::number(tieBreak));
                if (key <= previous || key > 2147483647L)
                    QFAIL(qPrintable(QStringLiteral("%1: %2/%3 gives %4 after %5")
                                         .arg(type)
                                         .arg(total)
                                         .arg(tieBreak)
                                         .arg(key)
                                         .arg(previous)));
                previous = key;
            }
        }
    }
}

void TestScoreRules::limitTexts() {
    // The messages are compared in full, with the limit written into the text, so any change in
    // wording must be matched here.
    QCOMPARE(
        pointLimitMessage(10),
        QStringLiteral("Du har matat in ett för högt värde!\n\nTryck OK för att ändra din "
                       "inmatning till 10 eller tryck Avbryt för att mata in värdet på nytt."));
    QCOMPARE(tieBreakLimitMessage(200),
             QStringLiteral("Du har matat in för högt skilje!\n\nTryck OK för att ändra din "
                            "inmatning till 200 poäng eller tryck Avbryt för att mata in skiljen "
                            "på nytt."));
    QCOMPARE(totalLimitMessage(160),
             QStringLiteral("Du har matat in för höga poäng!\n\nTryck OK för att ändra din "
                            "inmatning till 160 poäng eller tryck Avbryt för att mata in poängen "
                            "på nytt."));
}

void TestScoreRules::scoreTransaction() {
    // A "Hagelstig" of 6 stations: 12 point columns; values above the cap are capped.
    ScoreCard card;
    card.startNr = QStringLiteral("17");
    // Fourteen values are given, but only the first 12 are written. Both "" and " " go out as " ",
    // and 12 is capped to 10.
    card.pointFields =
        QStringList{"10", "X", "7", "", " ", "12", "10", "10", "10", "10", "10", "10", "", ""};
    card.tieBreak = QStringLiteral("10");
    card.sumTot = QStringLiteral("89");
    const QStringList f = scoreTransFields(
        card, 2, TrailRules::forType(QStringLiteral("Hagelstig"), 6), QStringLiteral("14:30"));
    // The order is fixed: the header, then Ptotalt, TidUt and Pskilje, then the point columns,
    // Plista and *END.
    const QStringList expected{"new",     "SELECT * FROM Viza WHERE StartNr=17 AND StigID=2",
                               "Ptotalt", "89",
                               "TidUt",   "14:30",
                               "Pskilje", "10",
                               "P1",      "10",
                               "P2",      "X",
                               "P3",      "7",
                               "P4",      " ",
                               "P5",      " ",
                               "P6",      "10",
                               "P7",      "10",
                               "P8",      "10",
                               "P9",      "10",
                               "P10",     "10",
                               "P11",     "10",
                               "P12",     "10",
                               "Plista",  QString::number(89 * 422101 + 10),
                               "*END"};
    QCOMPARE(f, expected);
}

void TestScoreRules::scoreTransactionWithoutTotal() {
    ScoreCard card;
    card.startNr = QStringLiteral("3");
    // With no total and no tie-break, both go out as a blank, TidUt stays empty and Plista is 0.
    card.tieBreak = QString();
    const QStringList f = scoreTransFields(
        card, 1, TrailRules::forType(QStringLiteral("Kulstig"), 6), QStringLiteral("14:30"));
    QCOMPARE(f.mid(2, 6), (QStringList{"Ptotalt", " ", "TidUt", "", "Pskilje", " "}));
    // The count is 2 header entries, three pairs, 24 point pairs for a 6-station Kulstig, the
    // Plista pair and *END, which makes 59.
    QCOMPARE(f.count(), 2 + 6 + 24 * 2 + 2 + 1);
    // Counting from the end, P24 is the last point column name and the second-to-last entry is the
    // Plista value.
    QCOMPARE(f.at(f.size() - 5), QStringLiteral("P24"));
    QCOMPARE(f.at(f.size() - 2), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestScoreRules)
#include "tst_scorerules.moc"
