// viza-server as a process with no display: its start-up time (start to the first answer of
// the results page), its memory while two desks save, and the changes per second it numbers
// and applies for two desks saving as fast as they can.
// VIZA_BENCH_SERVER_CHANGES sets the changes per desk and phase (default 1000).
#include "exchange/competition.h"
#include "server/serverprocess.h"
#include "shooters/hunterstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

namespace {

// Start to the first 200 from the results page, in milliseconds; -1 when it never answered.
double startUp(ServerProcess& server) {
    QElapsedTimer t;
    t.start();
    if (!server.start())
        return -1;
    while (server.get("/", nullptr, 500) != 200) {
        if (t.elapsed() > 30000)
            return -1;
        QThread::msleep(5);
    }
    return t.nsecsElapsed() / 1e6;
}

long rssKb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

long serverCounter(const QString& db) {
    if (!QFile::exists(db))
        return -1;
    auto s = CompetitionDatabase(CompetitionDatabase::connectionString(db))
                 .selectRows("SELECT Nr FROM Trans");
    return (s && s->recordCount() > 0) ? s->value(0, 0).toLongLong() : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VIZA_BUILD_DIR"))
        qputenv("VIZA_BUILD_DIR", (QCoreApplication::applicationDirPath() + "/..").toUtf8());
    const int perDesk = qEnvironmentVariableIsSet("VIZA_BENCH_SERVER_CHANGES")
                            ? qEnvironmentVariableIntValue("VIZA_BENCH_SERVER_CHANGES")
                            : 1000;
    QTemporaryDir tmp;
    Competition comp(tmp.path());
    ServerProcess server(comp.serverFolder, tmp.filePath("SRV"));

    const double first = startUp(server); // an empty folder: the competition is made
    server.terminate();
    const double again = startUp(server); // the same folder again
    if (first < 0 || again < 0) {
        std::printf("viza-server did not answer: %s\n", server.stderrText().constData());
        return 1;
    }
    std::printf("start-up to the first web answer: %.0f ms (new competition), %.0f ms "
                "(existing folder)\n",
                first, again);
    const long idleKb = rssKb(server.pid());

    std::unique_ptr<Instance> desks[2] = {comp.desk("DESK1"), comp.desk("DESK2")};
    for (auto& d : desks) {
        d->ex->loadDatabaseFolder();
        if (!d->ex->databaseOk) {
            std::printf("a desk could not load the folder\n");
            return 1;
        }
    }

    // Both desks save as a desk does (outbox, then RW), delivering at every fourth change.
    const QString srvDb = server.dataDir() + "/Viza.MDB";
    const long before = serverCounter(srvDb);
    long peakKb = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= perDesk; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int nr = (k + 1) * 100000 + i;
            QStringList f = newShooter(nr, 1, QStringLiteral("Skytt %1").arg(nr));
            f.insert(f.size() - 1, "TidIn");
            f.insert(f.size() - 1, "09:15");
            dropTransaction(*desks[k]->ex, f, "no name", "[bench]");
        }
        if (i % 4 == 0) {
            for (auto& d : desks)
                d->ex->onStartNumberTick();
            peakKb = qMax(peakKb, rssKb(server.pid()));
        }
    }
    for (auto& d : desks) {
        while (d->ex->waitingChanges() > 0)
            d->ex->onStartNumberTick();
    }
    const double savedMs = t.nsecsElapsed() / 1e6;
    const long total = before + 2L * perDesk;
    while (serverCounter(srvDb) < total && t.elapsed() < 600000) {
        peakKb = qMax(peakKb, rssKb(server.pid()));
        QThread::msleep(20);
    }
    const double appliedMs = t.nsecsElapsed() / 1e6;
    const long applied = serverCounter(srvDb) - before;
    peakKb = qMax(peakKb, rssKb(server.pid()));
    // The server's own pace: both desks' changes piled up in RW while it was stopped, then
    // numbered and applied at once when it starts.
    bool stopped = server.terminate();
    auto save = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            for (int k = 0; k < 2; ++k) {
                const int nr = (k + 1) * 100000 + i;
                QStringList f = newShooter(nr, 1, QStringLiteral("Skytt %1").arg(nr));
                f.insert(f.size() - 1, "TidIn");
                f.insert(f.size() - 1, "09:15");
                dropTransaction(*desks[k]->ex, f, "no name", "[bench]");
            }
        for (auto& d : desks)
            while (d->ex->waitingChanges() > 0)
                d->ex->onStartNumberTick();
    };
    save(perDesk + 1, 2 * perDesk);
    const long piled = total + 2L * perDesk;
    QElapsedTimer drain;
    drain.start();
    server.start();
    while (serverCounter(srvDb) < piled && drain.elapsed() < 600000)
        QThread::msleep(5);
    const double drainMs = drain.nsecsElapsed() / 1e6;
    const long drained = serverCounter(srvDb) - total;
    const long hwmKb = server.peakRssKb();
    stopped = server.terminate() && stopped;

    std::printf("two desks saved %d changes in %.0f ms (%.0f changes/s delivered into RW)\n",
                2 * perDesk, savedMs, 2 * perDesk / savedMs * 1000);
    std::printf("server numbered and applied them (%ld) within %.0f ms of the first save: "
                "%.0f changes/s\n",
                applied, appliedMs, applied / appliedMs * 1000);
    std::printf("%ld changes of two desks piled up in RW, numbered and applied in %.0f ms from "
                "the server's start: %.0f changes/s\n",
                drained, drainMs, drained / drainMs * 1000);
    std::printf("server memory: %ld kB resident idle, %ld kB peak sampled while the desks saved, "
                "%ld kB peak of its life (VmHWM, after the pile too)\n",
                idleKb, peakKb, hwmKb);
    std::printf("stopped by SIGTERM with exit code 0: %s\n", stopped ? "yes" : "no");
    return applied == 2L * perDesk && drained == 2L * perDesk && stopped ? 0 : 1;
}
