// The widget-free rules of result lists: queries and sort, page arithmetic with its clamps,
// column geometry, the date line, export lines and the unattended display's next class.

#include "results/autocycle.h"
#include "results/listexport.h"
#include "results/listquery.h"
#include "results/pagelayout.h"

#include <QtTest>

// Checks the list rules as plain functions, with no window or database.
class TestListLogic : public QObject {
    Q_OBJECT
private slots:
    void queries() {
        const QString cols = QStringLiteral(
            "SELECT ID,StartNr,Klass,Namn,Adress,Postnummer as Postadress,Telefon,Jaktklubb,Kval,"
            "Ptotalt,P1,P2,P3,P4,P5,P6,P7,P8,P9,P10,P11,P12,P13,P14,P15,P16,P17,P18,P19,P20,"
            "Pskilje,Plista,TidIn,TidUt FROM Viza WHERE TidIn<>''");
        // The first argument picks the list: 0 to 8 filter on stored class index plus 2, and the
        // second argument is the StigID.
        QCOMPARE(ListQuery::listSql(0, 1, QStringLiteral("Plista DESC")),
                 cols + " AND Klass=2 AND StigID=1 ORDER BY Plista DESC,Namn");
        QCOMPARE(ListQuery::listSql(8, 3, QStringLiteral("Plista DESC")),
                 cols + " AND Klass=10 AND StigID=3 ORDER BY Plista DESC,Namn");
        // List 9 has no class filter; the chosen sort column is still followed by Namn, which here
        // gives "Namn,Namn".
        QCOMPARE(ListQuery::listSql(9, 2, QStringLiteral("Namn")),
                 cols + " AND StigID=2 ORDER BY Namn,Namn");
        // List 10 keeps only shooters whose total is still the blank ' '.
        QCOMPARE(ListQuery::listSql(10, 1, QStringLiteral("Namn")),
                 cols + " AND Ptotalt=' ' AND StigID=1 ORDER BY Namn,Namn");
        // Totals and tie-breaks order by their numeric value, blanks last.
        QCOMPARE(ListQuery::listSql(0, 1, QStringLiteral("Ptotalt DESC")),
                 cols + " AND Klass=2 AND StigID=1 ORDER BY trim(Ptotalt)='',"
                        "CAST(trim(Ptotalt) AS REAL) DESC,Namn");
        // The debug list: finished shooters, best first within each club.
        QCOMPARE(ListQuery::listSql(11, 1, QStringLiteral("Jaktklubb")),
                 cols + " AND Ptotalt<>' ' AND StigID=1 ORDER BY Jaktklubb,Plista DESC,Namn");
        // Class lists start sorted by Plista, highest first; lists 9 and 10 start by name and list
        // 11 by club.
        QCOMPARE(ListQuery::initialSort(0), QStringLiteral("Plista DESC"));
        QCOMPARE(ListQuery::initialSort(9), QStringLiteral("Namn"));
        QCOMPARE(ListQuery::initialSort(10), QStringLiteral("Namn"));
        QCOMPARE(ListQuery::initialSort(11), QStringLiteral("Jaktklubb"));
    }

    // A click on a new column sorts it ascending; a second click on the same column switches it to
    // DESC.
    void headerClicksAlternate() {
        QString sort = QStringLiteral("Plista DESC");
        sort = ListQuery::toggledSort(sort, QStringLiteral("Namn"));
        QCOMPARE(sort, QStringLiteral("Namn"));
        sort = ListQuery::toggledSort(sort, QStringLiteral("Namn"));
        QCOMPARE(sort, QStringLiteral("Namn DESC"));
        sort = ListQuery::toggledSort(sort, QStringLiteral("Ptotalt"));
        QCOMPARE(sort, QStringLiteral("Ptotalt"));
    }

    void rowsPerPage_data() {
        QTest::addColumn<QString>("fontR");
        QTest::addColumn<QString>("fontT");
        QTest::addColumn<QString>("top");
        QTest::addColumn<int>("rows");
        // A4 (16838 twips high), bottom margin 1,76 cm.
        QTest::newRow("defaults") << "24"
                                  << "10"
                                  << "0,88" << 55;
        QTest::newRow("point decimal") << "24"
                                       << "10"
                                       << "0.88" << 55;
        QTest::newRow("large list font") << "24"
                                         << "20"
                                         << "0,88" << 26;
        QTest::newRow("font text is not a number") << "24"
                                                   << "abc"
                                                   << "0,88" << 572;
        QTest::newRow("font size zero") << "0"
                                        << "0"
                                        << "0,88" << 591;
        QTest::newRow("margins fill the page") << "24"
                                               << "10"
                                               << "40" << 1;
    }
    void rowsPerPage() {
        QFETCH(QString, fontR);
        QFETCH(QString, fontT);
        QFETCH(QString, top);
        QFETCH(int, rows);
        const auto s = PageLayout::fromTexts("0,88", "1,41", top, "1,76", fontR, fontT);
        QCOMPARE(PageLayout::rowsPerPage(16838, s), rows);
    }

    void pages() {
        // pageCount rounds up: 56 rows at 55 per page make 2 pages and 120 make 3.
        QCOMPARE(PageLayout::pageCount(1, 55), 1);
        QCOMPARE(PageLayout::pageCount(55, 55), 1);
        QCOMPARE(PageLayout::pageCount(56, 55), 2);
        QCOMPARE(PageLayout::pageCount(120, 55), 3);
        QCOMPARE(PageLayout::pageCount(10, 0), 10); // never a division by nothing
        // An empty list still has one page.
        QCOMPARE(PageLayout::pageCount(0, 55), 1);
    }

    void columnBoxes() {
        // Plac, Startnr fixed; Namn, Postadress share; Poäng fixed.
        const auto boxes = PageLayout::columnBoxes({true, true, false, false, true}, 500, 10000);
        QCOMPARE(boxes.size(), 5);
        QCOMPARE(boxes[0].x, 500.0);
        QCOMPARE(boxes[2].x, 2500.0);
        QCOMPARE(boxes[2].width, 3500.0);
        // 500 + 1000 + 1000 + 3500 + 3500 = 9500 for the last column.
        QCOMPARE(boxes[4].x, 9500.0);
        // Only fixed columns: no division by zero.
        const auto fixedOnly = PageLayout::columnBoxes({true, true}, 0, 3000);
        // Two fixed columns from margin 0: the second starts at 1000.
        QCOMPARE(fixedOnly[1].x, 1000.0);
        // Too narrow a page: shared columns get no width and shortening ends at nothing.
        const auto narrow = PageLayout::columnBoxes({true, false}, 0, 500);
        // The shared width is 500 − 1000 = −500, and it is not clamped to zero.
        QVERIFY(narrow[1].width < 0);
        QCOMPARE(PageLayout::shorten("Anna Andersson", narrow[1].width,
                                     [](const QString& t) { return t.size() * 100.0; }),
                 QString());
        // At 100 units per character, 400 fits four characters, and the result is "Anna".
        QCOMPARE(PageLayout::shorten("Anna Andersson", 400,
                                     [](const QString& t) { return t.size() * 100.0; }),
                 QStringLiteral("Anna"));
    }

    void dateLine() {
        // Seconds are dropped and there are five spaces before Kl.
        QCOMPARE(PageLayout::dateLine(QDateTime(QDate(2026, 5, 2), QTime(14, 5, 33))),
                 QStringLiteral("Lördag, 2 maj 2026     Kl:14:05"));
        // Hours are zero-padded, so 8:00 prints as 08:00.
        QCOMPARE(PageLayout::dateLine(QDateTime(QDate(2026, 12, 14), QTime(8, 0))),
                 QStringLiteral("Måndag, 14 dec 2026     Kl:08:00"));
    }

    void exportLines() {
        // Every field, even an empty one, gets a trailing tab, and the line ends in CRLF.
        QCOMPARE(ListExport::line({QStringLiteral("Åsa"), QString(), QStringLiteral("€5")}),
                 QByteArray("\xC5sa\t\t\x80"
                            "5\t\r\n"));
        // A character that the export encoding cannot hold is written as "?".
        QCOMPARE(ListExport::line({QStringLiteral("Ω")}), QByteArray("?\t\r\n"));
        // .TXT is added unless the name already ends in .txt; a different extension such as .csv
        // gets .TXT appended after it.
        QCOMPARE(ListExport::withTxtExtension("lista"), QStringLiteral("lista.TXT"));
        QCOMPARE(ListExport::withTxtExtension("lista.txt"), QStringLiteral("lista.txt"));
        QCOMPARE(ListExport::withTxtExtension("lista.csv"), QStringLiteral("lista.csv.TXT"));
    }

    void nextClass_data() {
        // Character i stands for slot i+1; stored class numbers are slot plus one, so current 4 is
        // slot 3.
        QTest::addColumn<QString>("ticks");    // nine 0/1
        QTest::addColumn<QString>("shooters"); // nine counts, "e" for a failed count
        QTest::addColumn<long>("current");
        QTest::addColumn<long>("klass");
        QTest::addColumn<long>("found");
        QTest::newRow("3 and 7 ticked, from 3") << "001000100"
                                                << "111111111" << 4L << 8L << 1L;
        QTest::newRow("3 and 7 ticked, from 7") << "001000100"
                                                << "111111111" << 8L << 4L << 1L;
        QTest::newRow("ticked class without shooters skipped") << "011000100"
                                                               << "101111111" << 4L << 8L << 1L;
        // After the wrap the ticks still count: class 1 is not ticked.
        QTest::newRow("wrap skips unticked first class") << "010000001"
                                                         << "111111111" << 10L << 3L << 1L;
        QTest::newRow("from a general list") << "000010000"
                                             << "111111111" << 11L << 6L << 1L;
        QTest::newRow("only the class shown") << "000100000"
                                              << "111111111" << 5L << 5L << 1L;
        // With found 0 the class stays at current.
        QTest::newRow("no ticked class has shooters") << "110000000"
                                                      << "001111111" << 2L << 2L << 0L;
        // The count for class 3 fails, so the search goes on to class 4, slot 3.
        QTest::newRow("failed count is no shooter") << "111000000"
                                                    << "1e1111111" << 2L << 4L << 1L;
        QTest::newRow("nothing ticked") << "000000000"
                                        << "111111111" << 2L << 2L << 0L;
    }
    void nextClass() {
        QFETCH(QString, ticks);
        QFETCH(QString, shooters);
        QFETCH(long, current);
        QFETCH(long, klass);
        QFETCH(long, found);
        std::array<bool, 9> t{};
        for (int i = 0; i < 9; ++i)
            t[size_t(i)] = ticks[i] == QLatin1Char('1');
        // The counting callback gets a stored class and reads its character at k−2; 'e' gives −1.
        const auto next = AutoCycle::next(current, t, [&](long k) -> long {
            const QChar c = shooters[int(k - 2)];
            return c == QLatin1Char('e') ? -1 : c.digitValue();
        });
        // Both the class chosen and whether any class was found are checked.
        QCOMPARE(next.klass, klass);
        QCOMPARE(next.found, found);
    }
};

QTEST_APPLESS_MAIN(TestListLogic)
#include "tst_listlogic.moc"
