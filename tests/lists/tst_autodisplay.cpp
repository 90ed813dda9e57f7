// The unattended display: which class each tick shows, waiting for shooters, the seconds per
// class, a database replaced under it, and "/V" from the command line.

#include "listfixture.h"

#include "lists/autodisplaysettings.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Ticks the display n times and gives the class entry shown after each tick.
QStringList ticks(::ListWindow* l, int n) {
    // Collects the class label after each tick, so a test can compare the whole sequence in one
    // go.
    QStringList shown;
    for (int i = 0; i < n; ++i) {
        l->onDisplayTick();
        shown << l->classLabel->text();
    }
    return shown;
}

// Clears every box first, so only the given slots stay checked; slot c is box c-1.
void tick(::ListWindow* l, const QList<int>& classes) {
    for (QCheckBox* box : l->autoInst->chkVisaKlass)
        box->setChecked(false);
    for (int c : classes)
        l->autoInst->chkVisaKlass[size_t(c - 1)]->setChecked(true);
}

} // namespace

// Drives the unattended display through its window: the settings dialog, the timer and the class
// label.
class TestAutoDisplay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }

    void cycle_data() {
        // Slot numbers run from 1; the stored class for slot c is c+1.
        QTest::addColumn<QList<int>>("ticked"); // class slots 1 ... 9
        QTest::addColumn<QList<int>>("withShooters");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("3 and 7 alternate") << QList<int>{3, 7} << QList<int>{1, 2, 3, 4, 5, 6, 7}
                                           << QStringList{"KLASS 3", "KLASS 7", "KLASS 3"};
        QTest::newRow("ticked class without shooters skipped")
            << QList<int>{2, 3, 7} << QList<int>{3, 7}
            << QStringList{"KLASS 3", "KLASS 7", "KLASS 3"};
        QTest::newRow("wrap keeps to the ticks")
            << QList<int>{2, 9} << QList<int>{1, 2, 9}
            << QStringList{"KLASS 2", "KLASS 9", "KLASS 2", "KLASS 9"};
        // When no checked class has shooters, the label shows the waiting text instead of a class.
        QTest::newRow("no ticked class has shooters")
            << QList<int>{4} << QList<int>{1} << QStringList{"Väntar på skyttar..."};
    }
    void cycle() {
        QFETCH(QList<int>, ticked);
        QFETCH(QList<int>, withShooters);
        QFETCH(QStringList, shown);
        ListFixture f;
        f.w->trailSettings().cmbJaktklass = {"Klass 1", "Klass 2", "Klass 3", "Klass 4", "Klass 5",
                                             "Klass 6", "Klass 7", "Klass 8", "Klass 9"};
        // Puts one shooter in stored class c+1, slot c, with start number c*10, so classes never
        // share a start number.
        for (int c : withShooters)
            addClass(f.w->exchange(), 1, c + 1, c * 10);
        // Called after the shooters are written and before the list opens, in the same order the
        // other tests use.
        f.w->UpdateStat();
        ::ListWindow* l = f.openList();
        tick(l, ticked);
        // OK with at least one checked box starts the mode, which hides the class combo and starts
        // the timer.
        l->autoInst->okButton->click();
        QVERIFY(l->autoOn());
        QVERIFY(l->displayTimer->isActive());
        QVERIFY(!l->classCombo->isVisible());
        // Ticks exactly as many times as labels are expected.
        QCOMPARE(ticks(l, int(shown.size())), shown);
    }

    void settingsAndStart() {
        ListFixture f;
        addClass(f.w->exchange(), 2);
        f.w->UpdateStat();
        ::ListWindow* l = f.openList();
        l->autoDisplayAction->trigger();
        QVERIFY(l->autoInst->isVisible());
        QVERIFY(l->windowTitle().contains(QStringLiteral(" - Listor skapade med Vovize Viza, ")));
        // OK with no class ticked does not start the mode.
        tick(l, {});
        l->autoInst->okButton->click();
        QVERIFY(!l->autoOn());
        tick(l, {1});
        l->autoInst->txtTimeDelay->setText(QString());
        // An empty delay is read as one second: the timer gets 1000 ms and the field is rewritten
        // to "1".
        l->autoInst->okButton->click();
        QVERIFY(l->autoOn());
        QCOMPARE(l->displayTimer->interval(), 1000);
        QCOMPARE(l->autoInst->txtTimeDelay->text(), QStringLiteral("1"));
        l->autoInst->txtTimeDelay->setText(QStringLiteral("90"));
        // Applying 90 seconds clamps the delay to 60, giving a 60000 ms interval.
        l->setAutoDisplay(true);
        QCOMPARE(l->displayTimer->interval(), 60000);
        QCOMPARE(l->autoInst->txtTimeDelay->text(), QStringLiteral("60"));
        // The menu item switches it off again.
        l->autoDisplayAction->trigger();
        QVERIFY(!l->autoOn());
        QVERIFY(!l->displayTimer->isActive());
        QVERIFY(l->classCombo->isVisible());
    }

    void waitsForShootersAndHealsAfterReplacedDatabase() {
        ListFixture f;
        ::ListWindow* l = f.openList();
        // The label shows the combo's entry in capitals, so these are the expected texts for slots
        // 1 and 2.
        const QString first = l->classCombo->itemText(0).toUpper();
        const QString second = l->classCombo->itemText(1).toUpper();
        tick(l, {1, 2});
        l->setAutoDisplay(true);
        f.w->UpdateStat();
        // No shooters yet, so the tick shows the waiting text and hides the grid.
        QCOMPARE(ticks(l, 1), QStringList({"Väntar på skyttar..."}));
        QVERIFY(!l->listGrid->isVisible());

        Exchange& x = f.w->exchange();
        // Three shooters in stored class 3, slot 2, so the next tick lands on the second entry.
        addClass(x, 3, 3);
        f.w->UpdateStat();
        QCOMPARE(ticks(l, 1), QStringList({second}));
        QVERIFY(l->listGrid->isVisible());
        QCOMPARE(l->countLabel->text(), QStringLiteral("Antal i listan: 3"));

        // The database is taken away and comes back with other results.
        const QString saved = f.root.filePath(QStringLiteral("kopia.mdb"));
        // Released first so the file can be copied and removed while the window still refers to
        // it.
        CompetitionDatabase::releaseFile(x.JaktDB);
        QVERIFY(QFile::copy(x.JaktDB, saved));
        QVERIFY(QFile::remove(x.JaktDB));
        // A tick while the file is gone must leave the timer running.
        ticks(l, 1);
        QVERIFY(l->displayTimer->isActive());
        QVERIFY(QFile::copy(saved, x.JaktDB));
        // Two shooters in class 2 with start numbers 50 and 51, which stay clear of numbers 1 to 3
        // in the restored copy; slot 1 then comes back into the cycle.
        addClass(x, 2, 2, 50);
        QCOMPARE(ticks(l, 2), QStringList({first, second}));
        QVERIFY(l->displayTimer->isActive());
    }

    void commandLineStartsTheDisplay() {
        TempDeskFixture f;
        // /TID:15 sets the seconds per class and /V opens the list straight into the display,
        // without showing the desk.
        auto w = f.load({QStringLiteral("/TID:15"), QStringLiteral("/V")});
        ::ListWindow* l = listOf(*w);
        QVERIFY(l);
        QVERIFY(l->isVisible());
        QVERIFY(!w->isVisible());
        QVERIFY(l->autoOn());
        QCOMPARE(l->displayTimer->interval(), 15000);
        for (const QCheckBox* box : l->autoInst->chkVisaKlass)
            QVERIFY(box->isChecked());
        // Back at the desk the display stops.
        l->onAutoDisplay();
        QVERIFY(!l->autoOn());
        QVERIFY(w->isVisible());
    }
};

QTEST_MAIN(TestAutoDisplay)
#include "tst_autodisplay.moc"
