// The server numbers 1,000 drop files from four computers in one pass over RW.
#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    TestEnvironment env(tmp.path(), QStringLiteral("SRV"));
    ScriptedPrompts prompts;
    HeadlessView view;
    Exchange ex(env, prompts, view);
    ex.DBPath = tmp.filePath(QStringLiteral("JaktDB"));
    ex.isServer = true;
    // The three folders are created before any file is dropped into RW.
    for (const char* sub : {"RW", "Err", "Logs"})
        QDir().mkpath(ex.dbFile(QLatin1String(sub)));

    CompetitionDatabase db;
    const QStringList computers{"DESK1", "DESK2", "DESK3", "SRV"};
    for (int i = 0; i < 1000; ++i) {
        // Round-robin over the four computers: i=5 goes to DESK2 and i=7 to SRV, so each computer
        // writes 250 files.
        const QString comp = computers[i % 4];
        db.writeTransFile(
            ex.dbFile(QStringLiteral("RW/%1.%2.trans").arg(comp).arg(400000000000LL + i)),
            ex.SepChar,
            {"new", QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(i),
             "Namn", QStringLiteral("Skytt %1").arg(i), "TidIn", "10:00", "*END"});
    }
    QElapsedTimer t;
    t.start();
    // Only this pass is timed; writing the drop files above is not.
    ex.checkServerData();
    const double ms = t.nsecsElapsed() / 1e6;
    const int left = QDir(ex.dbFile("RW")).entryList(QDir::Files).size();
    std::printf("server pass over 1000 drop files from 4 computers: %.1f ms (%.0f files/s), "
                "numbered %ld, left in RW %d\n",
                ms, 1000 / ms * 1000, ex.currentTransNumber, left);
    // Success needs RW emptied and the counter at exactly 1,000, one number per file.
    return left == 0 && ex.currentTransNumber == 1000 ? 0 : 1;
}
