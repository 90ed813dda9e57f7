// The list window on a started desk: list kinds, ranking and place numbers, header sort,
// columns, the way back to the desk and the trail switch.

#include "competition/competition.h"
#include "listfixture.h"

#include "data/snapshot.h"
#include "exchange/exchangeview.h"
#include "platform/widgets/colors.h"
#include "results/listquery.h"

#include <QAction>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }

    // Only shooters 1 to 3 belong in the list; shooter 4 is not checked in, 5 is in another class
    // and 6 is on another trail.
    void classListRanksAndPlaces() {
        ListFixture f;
        Exchange& x = f.w->exchange();
        addShooter(x, {1, 2, "Berg Bo", "85", "7", 85007});
        addShooter(x, {2, 2, "Andersson Anna", "85", "7", 85007}); // tie: name order
        addShooter(x, {3, 2, "Ceder Carl", "90", " ", 90000});
        addShooter(x, {4, 2, "Dahl Dan", "95", " ", 95000, QString()});  // not checked in
        addShooter(x, {5, 3, "Ek Eva", "99", " ", 99000});               // other class
        addShooter(x, {6, 2, "Falk Fia", "99", " ", 99000, "08:00", 2}); // other trail
        ::ListWindow* l = f.openList();
        QVERIFY(l->isVisible());
        // Opening the list hides the desk window.
        QVERIFY(!f.w->isVisible());
        QCOMPARE(l->windowTitle(), QStringLiteral("Vovize Vodorave - Listor (Gröna Stigen)"));
        QCOMPARE(l->classCombo->currentIndex(), 0);
        QCOMPARE(l->countLabel->text(), QStringLiteral("Antal i listan: 3"));
        // Startnr, Namn, Postadress, Poäng shown by default.
        QCOMPARE(ListFixture::gridRows(l),
                 QStringList({"3|Ceder Carl|901 87 Umeå|90", "2|Andersson Anna|901 87 Umeå|85",
                              "1|Berg Bo|901 87 Umeå|85"}));
        // Tied shooters still get separate place numbers, one per row.
        QCOMPARE(ListFixture::places(l), QStringList({"1", "2", "3"}));
        // The trail's colour (trail 1: green &H40FF40) behind the chooser and the count.
        QCOMPARE(bgrValue(l->countLabel->palette().color(l->countLabel->backgroundRole())),
                 0x40FF40L);
        QCOMPARE(l->listGrid->model()->headerData(ListQuery::ColPtotalt, Qt::Horizontal).toString(),
                 QStringLiteral("Poäng"));

        // "Alla deltagare A-Ö" by name; "Skyttar kvar på banan" none.
        l->classCombo->setCurrentIndex(9);
        l->onClassChosen();
        QCOMPARE(l->countLabel->text(), QStringLiteral("Antal i listan: 4"));
        // The list query is compared as text, including the repeated Namn in its ORDER BY.
        QVERIFY(l->listSql.endsWith(" ORDER BY Namn,Namn"));
        l->classCombo->setCurrentIndex(10);
        l->onClassChosen();
        QCOMPARE(l->countLabel->text(), QStringLiteral("Antal i listan: 0"));
        // An empty list leaves the place column as it was.
        QCOMPARE(ListFixture::places(l), QStringList({"1", "2", "3", "4"}));
    }

    // The points are stored as text, so "100", "95" and "8" would sort wrongly as strings;
    // ascending by value gives D (8), A (95), B (100), and the blank C comes last.
    void headerClickSortsPointsByValue() {
        ListFixture f;
        Exchange& x = f.w->exchange();
        addShooter(x, {1, 2, "A", "95", "12", 95012});
        addShooter(x, {2, 2, "B", "100", "9", 100009});
        addShooter(x, {3, 2, "C", " ", " ", 0});
        addShooter(x, {4, 2, "D", "8", "100", 8100});
        ::ListWindow* l = f.openList();
        // The header signal is emitted directly, which runs the same handler as a click on the
        // Poäng header.
        l->listGrid->horizontalHeader()->sectionClicked(ListQuery::ColPtotalt);
        QCOMPARE(l->sortOrder, QStringLiteral("Ptotalt"));
        auto names = [&] {
            QStringList n;
            for (const QString& r : ListFixture::gridRows(l))
                n << r.section('|', 1, 1);
            return n;
        };
        QCOMPARE(names(), QStringList({"D", "A", "B", "C"})); // blank last
        // A second click on the same column reverses the order, but the blank entry stays last.
        l->onGridHeaderClicked(ListQuery::ColPtotalt);
        QCOMPARE(l->sortOrder, QStringLiteral("Ptotalt DESC"));
        QCOMPARE(names(), QStringList({"B", "A", "D", "C"}));
        l->onGridHeaderClicked(ListQuery::ColPskilje);
        QCOMPARE(names(), QStringList({"B", "A", "D", "C"})); // 9, 12, 100, blank
        // The clicks alternate between ascending and descending whatever column they hit
        // (ascending, descending, ascending, descending), so this first click on Namn gives DESC.
        l->onGridHeaderClicked(ListQuery::ColNamn);
        QCOMPARE(l->sortOrder, QStringLiteral("Namn DESC"));
        QCOMPARE(names(), QStringList({"D", "C", "B", "A"}));
        // Place numbers stay 1 to 4 from top to bottom whatever the sort order.
        QCOMPARE(ListFixture::places(l), QStringList({"1", "2", "3", "4"}));
    }

    // All 120 entries are counted, but the place column stops after 100 numbers.
    void placesStopAtHundred() {
        ListFixture f;
        addClass(f.w->exchange(), 120);
        ::ListWindow* l = f.openList();
        QCOMPARE(l->countLabel->text(), QStringLiteral("Antal i listan: 120"));
        QCOMPARE(ListFixture::places(l).size(), 100);
        QCOMPARE(ListFixture::places(l).last(), QStringLiteral("100"));
    }

    void columnsFollowTheirMenus() {
        ListFixture f;
        addShooter(f.w->exchange(), {7, 2, "Berg Bo", "85", "7", 85007});
        ::ListWindow* l = f.openList();
        // Each trigger toggles a column: tie-break and time in are turned on and postal address is
        // turned off, which leaves start number, name, points, tie-break and time.
        l->tieBreakColumnAction->trigger();
        l->timeInColumnAction->trigger();
        l->postalAddressColumnAction->trigger();
        QCOMPARE(ListFixture::gridRows(l), QStringList({"7|Berg Bo|85|7|08:00"}));
        QVERIFY(f.w->competition().columnShown(
            7)); // tieBreakColumnAction, stored by the main window at exit
        QVERIFY(!f.w->competition().columnShown(3)); // postalAddressColumnAction
        // The qualified column and the edit menu are disabled in this list.
        QVERIFY(!l->qualifiedColumnAction->isEnabled());
        QVERIFY(!l->editMenu->isEnabled());
        l->classColumnAction->trigger();
        // The class column is added right after the start number.
        QCOMPARE(ListFixture::gridRows(l), QStringList({"7|2|Berg Bo|85|7|08:00"}));
    }

    void rowSelectorDoubleClickOpensShooter() {
        ListFixture f;
        addShooter(f.w->exchange(), {12, 2, "Berg Bo", "85", "7", 85007});
        ::ListWindow* l = f.openList();
        // A data cell does nothing.
        l->onGridPressed(0, ListQuery::ColNamn);
        l->onGridDoubleClicked();
        QVERIFY(l->isVisible());
        // The row selector opens the shooter at the desk.
        l->listGrid->verticalHeader()->sectionDoubleClicked(0);
        QVERIFY(!l->isVisible());
        QVERIFY(f.w->isVisible());
        QCOMPARE(controls(f.w).startNumberEdit->text(), QStringLiteral("12"));
        QCOMPARE(controls(f.w).nameEdit->text(), QStringLiteral("Berg Bo"));
        QCOMPARE(controls(f.w).totalEdit->text(), QStringLiteral("85"));
    }

    void trailSwitchInListReachesTheDesk() {
        ListFixture f;
        // Start number 5 is used on both trails with different totals, so which trail is active
        // decides the total the desk shows.
        makeTrails(*f.w, 2);
        Exchange& x = f.w->exchange();
        addShooter(x, {5, 2, "Berg Bo", "85", " ", 85000, "08:00", 1});
        addShooter(x, {5, 2, "Berg Bo", "40", " ", 40000, "09:00", 2});
        f.w->ShowCardNr(QStringLiteral("5"));
        QCOMPARE(controls(f.w).totalEdit->text(), QStringLiteral("85"));
        ::ListWindow* l = f.openList();
        // The key clicks below reach the list only once it is the active window, so the test waits
        // for that first.
        QTRY_VERIFY(l->isActiveWindow());
        QTest::keyClick(l, Qt::Key_F6); // next trail
        QCOMPARE(x.trailId, 2L);
        QCOMPARE(l->windowTitle(), QStringLiteral("Vovize Vodorave - Listor (Gula Stigen)"));
        QCOMPARE(ListFixture::gridRows(l), QStringList({"5|Berg Bo|901 87 Umeå|40"}));
        // Back at the desk, the shooter's total comes from trail 2, so the trail switch made in
        // the list reached the desk.
        QTest::keyClick(l, Qt::Key_F8); // back to registration
        QVERIFY(f.w->isVisible());
        QVERIFY(!l->isVisible());
        QCOMPARE(controls(f.w).startNumberEdit->text(), QStringLiteral("5"));
        QCOMPARE(controls(f.w).totalEdit->text(), QStringLiteral("40"));
    }

    // A list window on a competition with no desk at all follows trail switches and the
    // settings changes the exchange applies.
    void followsTheCompetitionWithoutADesk() {
        TempDeskFixture f;
        Competition competition(f.env, f.prompts);
        competition.open();
        Exchange& x = competition.exchange();
        QVERIFY(x.databaseOk);
        // Builds one change message for the Stig table: a query for the row, the key field and its
        // value, one field with its new value, and an end marker.
        const auto stig = [](int id, const QString& field, const QString& value) {
            return QStringList{QStringLiteral("new"),
                               QStringLiteral("SELECT * FROM Stig WHERE StigID=%1").arg(id),
                               QStringLiteral("StigID"),
                               QString::number(id),
                               field,
                               value,
                               QStringLiteral("*END")};
        };
        // Row 1 gets two trails and row 2 a name, so that onNextTrail has a second trail to move
        // to.
        dropAndApply(x, stig(1, QStringLiteral("Stigar"), QStringLiteral("2")));
        dropAndApply(x, stig(2, QStringLiteral("Vodorave"), QStringLiteral("Gula Stigen")));
        addShooter(x, {5, 2, "Berg Bo", "40", " ", 40000, "09:00", 2});
        ::ListWindow list(competition);
        QCOMPARE(list.windowTitle(), QStringLiteral("Vovize Vodorave - Listor (Gröna Stigen)"));
        list.onNextTrail();
        QCOMPARE(competition.currentTrail(), 2L);
        QCOMPARE(list.windowTitle(), QStringLiteral("Vovize Vodorave - Listor (Gula Stigen)"));
        QCOMPARE(ListFixture::gridRows(&list), QStringList({"5|Berg Bo|901 87 Umeå|40"}));
        // The spy is created after the earlier changes, so it counts only the rename below.
        QSignalSpy reloaded(&competition, &Competition::settingsReloaded);
        dropAndApply(x, stig(2, QStringLiteral("Vodorave"), QStringLiteral("Norra Stigen")));
        // Applying the change reloads the settings exactly once, and the title takes the new trail
        // name.
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(list.windowTitle(), QStringLiteral("Vovize Vodorave - Listor (Norra Stigen)"));
    }

    void lostContactShows() {
        ListFixture f;
        ::ListWindow* l = f.openList();
        QVERIFY(!l->errorLabel->isVisible());
        // As the exchange reports it: through the competition the windows share.
        ExchangeView& view = f.w->exchange().view();
        // The contact state is set only on the exchange's view, and the list window's label
        // follows it through the shared competition.
        view.showContact(true);
        QVERIFY(l->errorLabel->isVisible());
        QCOMPARE(bgrValue(l->errorLabel->palette().color(l->errorLabel->backgroundRole())),
                 0x8080FFL);
        view.showContact(false);
        QVERIFY(!l->errorLabel->isVisible());
    }

    void closingTheListEndsTheProgram() {
        ListFixture f;
        ::ListWindow* l = f.openList();
        // The column is turned on before closing, so the stored menu setting shows that close
        // wrote the current state.
        l->tieBreakColumnAction->trigger();
        l->close();
        QVERIFY(!l->isVisible());
        QCOMPARE(f.settings().GetSetting(QStringLiteral("Menu"), QStringLiteral("KolSkilje")),
                 QStringLiteral("True"));
        QCOMPARE(f.settings().GetSetting(QStringLiteral("Window"), QStringLiteral("WinStat")),
                 QStringLiteral("0"));
    }

    void unsavedEditsAskBeforeTheList() {
        ListFixture f;
        // The card marker stands for unsaved edits at the desk, and answering No keeps them.
        f.w->setCardMarker(true);
        f.prompts.answer(PromptAnswer::No);
        f.w->onShowList();
        QCOMPARE(f.prompts.texts(), QStringList({"Vill du kasta ändringar?"}));
        QVERIFY(f.w->isVisible());
        // The list may never have been created, so either no list or a hidden list passes.
        QVERIFY(!listOf(*f.w) || !listOf(*f.w)->isVisible());
    }
};

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
