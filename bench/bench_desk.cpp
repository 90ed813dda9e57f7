// The desk with 10,000 shooters on four trails in the local database: the time from leaving
// the start-number field to a loaded card, and one statistics refresh over all trails.
// Target: each under 20 ms, so the 5-second statistics timer never makes the desk stutter.

#include "data/competitiondatabase.h"
#include "desk/deskcontrols.h"
#include "desk/deskwindow.h"
#include "exchange/exchange.h"
#include "platform/settingsstore.h"
#include "scoring/statistics.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Four trails of 2,500 rows each: 2,400 own shooters and 100 shared ones, 10,000 rows in all.
const int kTrails = 4;
const int kPerTrail = 2500;
const int kOwn = 2400;

// Milliseconds over a set of runs.
struct Figures {
    double median = 0;
    double worst = 0;
};

// Times each call to body(i) and sorts the times; runs must be positive. The median is element
// runs / 2 (index 150 of 300), the worst the last.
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
    std::printf("%-58s median %7.3f ms   worst %7.3f ms\n", what, f.median, f.worst);
}

// 2,500 shooters on each trail: 2,400 of their own (1 ... 2400 on trail 1, 2401 ... 4800 on
// trail 2, and so on up to 9600) and shooters 1 ... 100, who walk every trail. Most are
// checked in, half have points. Start numbers 9601 ... 9999 are free.
int startNr(int stig, int k) {
    // Trail 3 with k = 5 gives 4805; k = 2450 gives 50, one of the shared shooters.
    return k <= kOwn ? (stig - 1) * kOwn + k : k - kOwn;
}
// Stops at the first failed change after printing it; the trails and shooters added before it
// stay.
void fill(Exchange& x) {
    CompetitionDatabase db = x.db();
    for (int stig = 1; stig <= kTrails; ++stig) {
        // One Stig row per trail, each holding kTrails as the number of trails.
        db.batchUpdate({"new", "SELECT * FROM Stig WHERE StigID=" + QString::number(stig), "StigID",
                        QString::number(stig), "Stigar", QString::number(kTrails), "Vodorave",
                        "Stig " + QString::number(stig), "*END"});
        for (int k = 1; k <= kPerTrail; ++k) {
            const int nr = startNr(stig, k);
            // The select includes StigID, so a shared shooter gets a separate row on each trail.
            QStringList f{
                "new",
                QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2").arg(nr).arg(stig),
                "StartNr",
                QString::number(nr),
                "Klass",
                QString::number(2 + nr % 9),
                "Namn",
                QStringLiteral("Skytt %1").arg(nr),
                "Adress",
                "Storgatan 1",
                "Postnummer",
                "901 87 Umeå",
                "Telefon",
                "-",
                "Jaktklubb",
                "UMEÅ JVK",
                "StigID",
                QString::number(stig)};
            // Four in five are checked in: start numbers divisible by 5 get no TidIn.
            if (nr % 5 != 0)
                f << "TidIn"
                  << "08:00";
            // Even start numbers get points; a zero is written "X" and adds 0 to Ptotalt, e.g.
            // shooter 2 at p = 9 gives (2 + 9) % 11 = 0.
            if (nr % 2 == 0) {
                int total = 0;
                for (int p = 1; p <= 16; ++p) {
                    const int v = (nr + p) % 11;
                    total += v;
                    f << QStringLiteral("P%1").arg(p) << (v ? QString::number(v) : "X");
                }
                f << "Ptotalt" << QString::number(total) << "Pskilje"
                  << "10"
                  << "TidUt"
                  << "10:00";
            }
            f << "*END";
            if (db.batchUpdate(f) != 0) {
                std::printf("could not add shooter %d: %s\n", nr,
                            qPrintable(db.lastError().description));
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareTestRuntime();
    QApplication app(argc, argv);
    QTemporaryDir root;
    TestEnvironment env(root.path(), QStringLiteral("PC1"));
    ScriptedPrompts prompts;
    DeskWindow w(env, prompts, DeskWindow::Timers::Stopped);
    w.startUp();
    // Returns 1 if the window never becomes active or its database did not load.
    if (!QTest::qWaitForWindowActive(&w) || !w.exchange().databaseOk) {
        std::printf("the desk did not start\n");
        return 1;
    }
    Exchange& x = w.exchange();

    QElapsedTimer filling;
    filling.start();
    fill(x);
    w.LoadInfo();
    w.InitForm();
    std::printf("%d shooters on %d trails added in %.1f s\n", kTrails * kPerTrail, kTrails,
                filling.elapsed() / 1000.0);

    // Leaving startNumberEdit: the check for edits, the lookup and the card filled, focus at rest.
    auto leaveStartNr = [&](int nr) {
        // Setting the text alone does not leave the field; moving focus to focusParking afterwards
        // does, and that is the work being timed.
        controls(w).startNumberEdit->setFocus();
        controls(w).startNumberEdit->setText(QString::number(nr));
        controls(w).focusParking->setFocus();
    };
    const Figures same = measure(300, [&](int i) {
        // Reset before each run, as a found card may move the desk to another trail (printed after
        // the loop).
        x.trailId = 1;
        // (i * 37) % 2400 spreads the lookups: run 1 asks for 38.
        leaveStartNr(startNr(1, 1 + (i * 37) % kOwn));
    });
    print("start number on the current trail -> card loaded", same);
    std::printf("  last card: %s on trail %ld\n", qPrintable(controls(w).nameEdit->text()),
                x.trailId);
    const Figures last = measure(300, [&](int i) {
        x.trailId = 1;
        // Numbers held only by trail 4: run 1 asks for 7200 + 38 = 7238.
        leaveStartNr(startNr(4, 1 + (i * 37) % kOwn));
    });
    print("start number only on trail 4 of 4 -> card loaded", last);
    std::printf("  last card: %s on trail %ld\n", qPrintable(controls(w).nameEdit->text()),
                x.trailId);
    const Figures missing = measure(300, [&](int i) {
        x.trailId = 1;
        // 9601 ... 9999, numbers no trail holds.
        leaveStartNr(kTrails * kOwn + 1 + i % 399);
    });
    print("start number on no trail -> \"finns inte i DB\"", missing);
    std::printf("  status: %s\n", qPrintable(controls(w).statusLabel->text()));

    // One statistics refresh with the combined figures over all four trails.
    if (!controls(w).combinedStatisticsAction->isChecked())
        controls(w).combinedStatisticsAction->trigger();
    const Figures stat = measure(300, [&](int) { w.UpdateStat(); });
    print("UpdateStat, current trail and all trails combined", stat);
    std::printf("  counts shown: %s | %s | %s\n", qPrintable(controls(w).startedCountEdit->text()),
                qPrintable(controls(w).finishedCountEdit->text()),
                qPrintable(controls(w).remainingCountEdit->text()));

    // For comparison: counting by fetching every matching row.
    CompetitionDatabase db = x.db();
    // Twenty runs of eight queries: two conditions on each of four trails, each fetching every
    // matching row.
    const Figures rows = measure(20, [&](int) {
        long s = 0;
        for (int stig = 1; stig <= kTrails; ++stig) {
            for (const char* where : {"TidIn<>''", "Ptotalt>'0'"}) {
                auto r = db.selectRows(QStringLiteral("SELECT * FROM Viza WHERE ") +
                                           QLatin1String(where) + QStringLiteral(" AND StigID=?"),
                                       {stig});
                s += r ? r->recordCount() : 0;
            }
        }
        (void)s;
    });
    print("(comparison) combined counts by fetching whole rows", rows);
    return 0;
}
