// The list window with 10,000 shooters on the current trail: switching to a class list and
// showing it, sorting by a heading, and a 500-row list printed to PDF, next to the raw query.
// Targets: a list shown in under 20 ms, the PDF in under 2 s.

#include "data/competitiondatabase.h"
#include "data/snapshot.h"
#include "desk/deskwindow.h"
#include "exchange/exchange.h"
#include "lists/listwindow.h"
#include "results/listquery.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int kShooters = 10000;
const int kOnTrail = 500; // checked in, not scored yet

// Median and slowest of a set of timed runs, in milliseconds.
struct Figures {
    double median = 0;
    double worst = 0;
};

// Runs body once per index, times each call on its own and sorts the times. The median is the
// element at size/2, so for 45 runs it is the 23rd fastest, and worst is the last element. runs
// must be at least one.
Figures measure(int runs, const std::function<void(int)>& body) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body(i);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void print(const char* what, const Figures& f) {
    std::printf("%-58s median %8.3f ms   worst %8.3f ms\n", what, f.median, f.worst);
}

// Adds kShooters shooters on trail 1 through batchUpdate, one transaction each, and stops at the
// first failure with the database's error text. Classes 2 to 10 come from 2 + nr % 9.
bool fill(Exchange& x) {
    CompetitionDatabase db = x.db();
    for (int nr = 1; nr <= kShooters; ++nr) {
        QStringList f{"new",
                      QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(nr),
                      "StartNr",
                      QString::number(nr),
                      "Klass",
                      QString::number(2 + nr % 9),
                      "Namn",
                      QStringLiteral("Skytt %1").arg(nr),
                      "Postnummer",
                      "901 87 Umeå",
                      "Jaktklubb",
                      "Umeå JVK",
                      "StigID",
                      "1",
                      "TidIn",
                      "08:00"};
        // Shooters 1 to 500 keep only TidIn and so stay on the trail; the rest get a score and
        // TidUt. For nr 501 this gives total 40 + 21 = 61, Pskilje 1 and Plista 61001, so Plista
        // orders by total first and Pskilje second.
        if (nr > kOnTrail) {
            const int total = 40 + nr % 160;
            f << "Ptotalt" << QString::number(total) << "Pskilje" << QString::number(nr % 20)
              << "Plista" << QString::number(total * 1000 + nr % 20) << "TidUt"
              << "10:00";
        }
        f << "*END";
        if (db.batchUpdate(f) != 0) {
            std::printf("could not add shooter %d: %s\n", nr,
                        qPrintable(db.lastError().description));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Set before QApplication is constructed, since the platform plugin is chosen at that point.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareTestRuntime();
    QApplication app(argc, argv);
    QTemporaryDir root;
    TestEnvironment env(root.path(), QStringLiteral("PC1"));
    ScriptedPrompts prompts;
    DeskWindow w(env, prompts, DeskWindow::Timers::Stopped);
    w.startUp();
    // Exits with 1 when the window never shows or the database did not open, since every figure
    // below needs both.
    if (!QTest::qWaitForWindowExposed(&w) || !w.exchange().databaseOk) {
        std::printf("the desk did not start\n");
        return 1;
    }
    Exchange& x = w.exchange();
    QElapsedTimer filling;
    filling.start();
    if (!fill(x))
        return 1;
    std::printf("%d shooters on the trail added in %.1f s\n", kShooters,
                filling.elapsed() / 1000.0);

    w.onShowList();
    // The list window opened by onShowList is found by its object name.
    auto* l = w.findChild<ListWindow*>(QStringLiteral("JaktList"));
    const int runs = 45;

    // Cycles the class through nine values with i % 9, sorted by Plista descending; the rows are
    // fetched only so the query is timed.
    print("raw class-list query (fncSelect, ~1100 rows)", measure(runs, [&](int i) {
              CompetitionDatabase db = x.db();
              auto rows = db.selectRows(ListQuery::listSql(i % 9, 1, "Plista DESC"));
          }));
    // This and the next measure isolate parts of the class-list cost: opening a connection with a
    // one-row select, and computing the place numbers.
    print("  of which: a connection and a one-row select", measure(runs, [&](int) {
              CompetitionDatabase db = x.db();
              auto rows = db.selectRows("SELECT ID FROM Viza WHERE ID=1");
          }));
    print("  of which: the place numbers",
          measure(runs, [&](int) { auto p = ListQuery::placeNumbers(env.programDir(), 100); }));
    print("switch to a class list and show it (Combo1_Click)", measure(runs, [&](int i) {
              l->classCombo->setCurrentIndex(i % 9);
              l->onClassChosen();
              QCoreApplication::processEvents();
          }));
    // Back to the first class, so every sort below works on the same list.
    l->classCombo->setCurrentIndex(0);
    l->onClassChosen();
    const int heads[] = {ListQuery::ColPtotalt, ListQuery::ColNamn, ListQuery::ColStartNr};
    print("sort by a heading (HeadClick, ~1100 rows)", measure(runs, [&](int i) {
              // Cycles through three headings, so each click picks a different column from the one
              // before.
              l->onGridHeaderClicked(heads[i % 3]);
              QCoreApplication::processEvents();
          }));
    l->classCombo->setCurrentIndex(ListQuery::kAllPosition);
    l->onClassChosen();
    // Only nine runs, because this list holds all 10,000 shooters.
    print("show all 10,000 shooters A-Ö", measure(9, [&](int) {
              l->onClassChosen();
              QCoreApplication::processEvents();
          }));

    // The on-trail list holds the 500 unscored shooters from fill, and the PDF is made from it.
    l->classCombo->setCurrentIndex(ListQuery::kOnTrailPosition);
    l->onClassChosen();
    const QString pdf = root.filePath("lista.pdf");
    print("print the 500-row list to PDF (saveListPdf)", measure(5, [&](int) {
              if (!l->saveListPdf(pdf, false))
                  std::printf("PDF failed\n");
          }));
    // Returns 0 whatever the timings; a missed target shows only in the printed figures.
    return 0;
}
