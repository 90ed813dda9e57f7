// The results page under load with 10,000 shooters on four trails: requests per second for a
// class page and for the JSON poll (unchanged: 304; changed: rebuilt), from a load generator in
// this process talking to 127.0.0.1 only, bounded in time and count. And its effect on the
// desk: the apply loop's catch-up rate and a card lookup, unloaded and while the page is under
// load (target: within 10 % of the unloaded figures).

#include "competition/competition.h"
#include "data/competitiondatabase.h"
#include "desk/deskcontrols.h"
#include "desk/deskwindow.h"
#include "exchange/exchange.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"
#include "web/webservice.h"

#include "staticserver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int kTrails = 4;
const int kPerTrail = 2500;

void fill(Exchange& x) {
    CompetitionDatabase db = x.db();
    for (int stig = 1; stig <= kTrails; ++stig) {
        db.batchUpdate({"new", "SELECT * FROM Stig WHERE StigID=" + QString::number(stig), "StigID",
                        QString::number(stig), "Stigar", QString::number(kTrails), "Vodorave",
                        "Stig " + QString::number(stig), "*END"});
        for (int k = 1; k <= kPerTrail; ++k) {
            const int nr = (stig - 1) * kPerTrail + k;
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
                QString::number(stig),
                "TidIn",
                "08:00"};
            if (nr % 2 == 0) {
                const int total = 100 + nr % 97;
                f << "Ptotalt" << QString::number(total) << "Pskilje" << QString::number(nr % 13)
                  << "Plista" << QString::number(total * 1000 + nr % 13) << "TidUt"
                  << "10:00";
            }
            f << "*END";
            db.batchUpdate(f);
        }
    }
}

// One answer on a kept-alive connection; its status, 0 when none came.
int readAnswer(QTcpSocket& s, QByteArray& buffer, QByteArray* etag) {
    QElapsedTimer t;
    t.start();
    int end = -1;
    while ((end = int(buffer.indexOf("\r\n\r\n"))) < 0) {
        if (t.elapsed() > 5000 ||
            (!s.waitForReadyRead(1000) && s.state() != QTcpSocket::ConnectedState))
            return 0;
        buffer += s.readAll();
    }
    const QByteArray head = buffer.left(end);
    const int status = head.mid(9, 3).toInt();
    qint64 length = 0;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith("content-length:"))
            length = l.mid(15).trimmed().toLongLong();
        if (etag && l.toLower().startsWith("etag:"))
            *etag = l.mid(5).trimmed();
    }
    if (status == 304)
        length = 0;
    while (buffer.size() < end + 4 + length) {
        if (t.elapsed() > 5000 || !s.waitForReadyRead(1000))
            return 0;
        buffer += s.readAll();
    }
    buffer.remove(0, int(end + 4 + length));
    return status;
}

// The request with its If-None-Match set to the ETag.
QByteArray withEtag(const QByteArray& request, const QByteArray& etag) {
    const qsizetype at = request.indexOf("If-None-Match: ");
    if (at < 0)
        return request;
    const qsizetype end = request.indexOf("\r\n", at);
    return request.left(at) + "If-None-Match: " + etag + request.mid(end);
}

// Load from `connections` clients, each sending the request again as soon as its answer is in,
// until stop, maxRequests in all, or maxMs.
struct Load {
    quint16 port = 0;
    QByteArray request;
    int connections = 4;
    qint64 maxRequests = 1000000;
    int maxMs = 60000;
    int pauseMs = 0; // between a client's requests: 0 as fast as it can
    std::atomic<bool> stop{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> full{0};        // 200 answers
    std::atomic<qint64> notModified{0}; // 304 answers
    std::atomic<qint64> failed{0};
    std::atomic<int> lastFailure{0};
    std::vector<std::thread> threads;
    QElapsedTimer clock;

    void start() {
        clock.start();
        for (int c = 0; c < connections; ++c)
            threads.emplace_back([this] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                if (!s.waitForConnected(3000)) {
                    ++failed;
                    return;
                }
                QByteArray buffer;
                // A poll carries the ETag of the client's last full answer, as a browser's does.
                QByteArray mine = request;
                const bool polling = request.contains("If-None-Match: ");
                while (!stop && done < maxRequests && clock.elapsed() < maxMs) {
                    s.write(mine);
                    s.waitForBytesWritten(1000);
                    QByteArray etag;
                    const int status = readAnswer(s, buffer, &etag);
                    if (status != 200 && status != 304) {
                        ++failed;
                        lastFailure = status;
                        return;
                    }
                    ++done;
                    ++(status == 200 ? full : notModified);
                    if (polling && status == 200 && !etag.isEmpty())
                        mine = withEtag(request, etag);
                    if (pauseMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                }
            });
    }
    // Requests per second.
    double finish() {
        stop = true;
        for (auto& t : threads)
            t.join();
        threads.clear();
        return done * 1000.0 / std::max<qint64>(1, clock.elapsed());
    }
};

double rate(quint16 port, const QByteArray& request, int ms, int connections = 4) {
    Load l;
    l.connections = connections;
    l.port = port;
    l.request = request;
    l.maxMs = ms;
    l.start();
    for (auto& t : l.threads)
        t.join();
    l.threads.clear();
    const double r = l.done * 1000.0 / std::max<qint64>(1, l.clock.elapsed());
    if (l.failed)
        std::printf("  (%lld clients failed, the last with status %d)\n",
                    qlonglong(l.failed.load()), l.lastFailure.load());
    std::printf("  (answers: %lld of 200, %lld of 304)\n", qlonglong(l.full.load()),
                qlonglong(l.notModified.load()));
    return r;
}

// Processor time (user and system) in clock ticks of a process or of one thread of it.
qint64 cpuTicks(const QString& statPath) {
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // After "(name) ": state, then fields 4..; utime and stime are fields 14 and 15.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return f.value(11).toLongLong() + f.value(12).toLongLong();
}

// The page server's thread, by the name its service gives it.
QString serverThreadStat() {
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ResultsPage")
            return QStringLiteral("/proc/self/task/%1/stat").arg(tid);
    }
    return QString();
}

// This process's resident memory in MB (the page server runs on a thread of it).
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Clients that send 300 requests for the class page in one packet each and never read, from
// as many loopback addresses as the per-address bound needs. Returns their sockets.
std::vector<int> nonReadingClients(quint16 port, int count) {
    QByteArray requests;
    for (int i = 0; i < 300; ++i)
        requests += "GET /stig/1/klass/1 HTTP/1.1\r\nHost: b\r\n\r\n";
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + i / 16); // 127.0.0.2 ...
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(fd);
            continue;
        }
        ::send(fd, requests.constData(), size_t(requests.size()), MSG_DONTWAIT);
        fds.push_back(fd);
    }
    return fds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    if (!QTest::qWaitForWindowActive(&w) || !w.exchange().databaseOk) {
        std::printf("the desk did not start\n");
        return 1;
    }
    Exchange& x = w.exchange();
    fill(x);
    w.LoadInfo();
    w.InitForm();

    WebService& web = WebService::of(w.competition());
    const QString error = web.start(QStringLiteral("127.0.0.1"), 0);
    if (!error.isEmpty()) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    const quint16 port = web.port();
    std::printf("%d shooters on %d trails; results page on 127.0.0.1:%u\n", kTrails * kPerTrail,
                kTrails, port);

    const QByteArray page = "GET /stig/1/klass/1 HTTP/1.1\r\nHost: b\r\n\r\n";
    const QByteArray json = "GET /json/stig/1/klass/1 HTTP/1.1\r\nHost: b\r\n\r\n";
    QByteArray etag;
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        s.waitForConnected(3000);
        s.write(json);
        QByteArray buffer;
        readAnswer(s, buffer, &etag);
    }
    const QByteArray poll =
        "GET /json/stig/1/klass/1 HTTP/1.1\r\nHost: b\r\nIf-None-Match: " + etag + "\r\n\r\n";
    // The class page beside nginx serving the same bytes, in turns, in this run.
    {
        // The page's bytes, for nginx to serve.
        QTcpSocket g;
        g.connectToHost(QHostAddress::LocalHost, port);
        g.waitForConnected(3000);
        g.write("GET /stig/1/klass/1 HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n");
        QByteArray whole;
        while (g.waitForReadyRead(2000))
            whole += g.readAll();
        const QByteArray body = whole.mid(whole.indexOf("\r\n\r\n") + 4);
        StaticServer nginx;
        if (!nginx.start({{QStringLiteral("/stig/1/klass/1"), body}})) {
            std::printf("nginx did not start: no comparison\n");
        } else {
            // Besides the rates (which the load of the machine moves), the processor time
            // each server spends on one request: the page's thread, nginx's processes.
            const QString ownStat = serverThreadStat();
            const double tickUs = 1e6 / double(sysconf(_SC_CLK_TCK));
            for (const int clients : {1, 4}) {
                std::vector<double> own, theirs;
                qint64 ownTicks = 0, theirTicks = 0;
                double ownCount = 0, theirCount = 0;
                for (int round = 0; round < 3; ++round) {
                    qint64 t0 = cpuTicks(ownStat);
                    own.push_back(rate(port, page, 2000, clients));
                    ownTicks += cpuTicks(ownStat) - t0;
                    ownCount += own.back() * 2;
                    auto nginxTicks = [&] {
                        qint64 sum = 0;
                        for (const qint64 id : nginx.processes())
                            sum += cpuTicks(QStringLiteral("/proc/%1/stat").arg(id));
                        return sum;
                    };
                    t0 = nginxTicks();
                    theirs.push_back(rate(nginx.port(), page, 2000, clients));
                    theirTicks += nginxTicks() - t0;
                    theirCount += theirs.back() * 2;
                }
                const double ownUs = ownTicks * tickUs / std::max(1.0, ownCount);
                const double theirUs = theirTicks * tickUs / std::max(1.0, theirCount);
                std::printf("class page (HTML, %d bytes), %d clients, 3 x 2 s each: %8.0f "
                            "requests/s, nginx %8.0f, ratio %.2f; processor time per request "
                            "%.1f us, nginx %.1f us, ratio %.2f\n",
                            int(body.size()), clients, median(own), median(theirs),
                            median(own) / median(theirs), ownUs, theirUs, theirUs / ownUs);
            }
        }
    }
    // Memory while clients send many requests and never read their answers.
    for (const int clients : {1, 200}) {
        const double before = residentMb();
        std::vector<int> fds = nonReadingClients(port, clients);
        QTest::qWait(3000);
        const double after = residentMb();
        std::printf("%3d clients that never read (300 requests each): resident %.0f MB -> %.0f "
                    "MB (%+.1f MB, %d connected)\n",
                    clients, before, after, after - before, int(fds.size()));
        for (const int fd : fds)
            ::close(fd);
        QTest::qWait(500);
    }
    // "bench_web page": the comparison and the memory only.
    if (argc > 1 && qstrcmp(argv[1], "page") == 0) {
        web.stop();
        return 0;
    }
    std::printf("class page (HTML), 4 clients, 5 s:           %8.0f requests/s\n",
                rate(port, page, 5000));
    std::printf("JSON poll unchanged (304), 4 clients, 5 s:   %8.0f requests/s\n",
                rate(port, poll, 5000));
    std::printf("JSON full answer (200), 4 clients, 5 s:      %8.0f requests/s\n",
                rate(port, json, 5000));
    // Changed: the counter moves before every request, so every answer is built anew.
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        s.waitForConnected(3000);
        QByteArray buffer;
        CompetitionDatabase db = x.db();
        QElapsedTimer t;
        t.start();
        int n = 0;
        while (n < 300 && t.elapsed() < 10000) {
            db.incrementTransCounter();
            s.write(json);
            if (readAnswer(s, buffer, nullptr) != 200)
                break;
            ++n;
        }
        std::printf("JSON poll changed (rebuilt each time), 1 client: %5.0f requests/s\n",
                    n * 1000.0 / std::max<qint64>(1, t.elapsed()));
    }

    // The desk: a card lookup and the apply loop's catch-up, unloaded and under load.
    auto cardLookup = [&] {
        std::vector<double> ms;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            x.trailId = 1;
            controls(w).startNumberEdit->setFocus();
            controls(w).startNumberEdit->setText(QString::number(1 + (i * 37) % kPerTrail));
            controls(w).focusParking->setFocus();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(ms);
    };
    int nextNr = 0;
    auto catchUp = [&] {
        const int files = 2000;
        for (int i = 0; i < files; ++i, ++nextNr) {
            const int nr = 1 + nextNr % kPerTrail;
            CompetitionDatabase().writeTransFile(
                x.TempFile(".trans"), x.SepChar,
                {"new",
                 QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND "
                                "StigID=1")
                     .arg(nr),
                 "TidUt", QStringLiteral("11:%1").arg(i % 60, 2, 10, QChar('0')), "*END"});
        }
        auto counter = [&] {
            auto s = x.db().selectRows("SELECT Nr FROM Trans");
            return s ? s->value(0, 0).toLongLong() : -1;
        };
        const qint64 target = counter() + files;
        QElapsedTimer t;
        t.start();
        int ticks = 0;
        while (counter() < target && ticks < 200) {
            x.onApplyTick();
            ++ticks;
        }
        return files * 1000.0 / std::max<qint64>(1, t.elapsed());
    };

    // Two loads: a site's worth (four clients polling every 20 ms, about 200 polls/s, what 600
    // phones polling every 3 s ask, and a page load every 100 ms), and everything the machine
    // can give (six clients as fast as they can, which on a small machine takes processor time
    // from the desk whatever the server does).
    for (const bool flatOut : {false, true}) {
        std::vector<double> cardIdle, cardLoaded, applyIdle, applyLoaded;
        double served = 0, pagesServed = 0;
        qint64 full200 = 0, not304 = 0;
        for (int round = 0; round < 3; ++round) {
            cardIdle.push_back(cardLookup());
            applyIdle.push_back(catchUp());
            Load polls;
            polls.port = port;
            polls.request = poll;
            polls.pauseMs = flatOut ? 0 : 20;
            polls.start();
            Load pages;
            pages.port = port;
            pages.request = page;
            pages.connections = flatOut ? 2 : 1;
            pages.pauseMs = flatOut ? 0 : 100;
            pages.start();
            QTest::qWait(200);
            cardLoaded.push_back(cardLookup());
            applyLoaded.push_back(catchUp());
            served += polls.finish() / 3;
            full200 += polls.full;
            not304 += polls.notModified;
            pagesServed += pages.finish() / 3;
        }
        const double ci = median(cardIdle), cl = median(cardLoaded);
        const double ai = median(applyIdle), al = median(applyLoaded);
        std::printf("%s: %.0f polls/s and %.0f pages/s served meanwhile (polls answered: %lld "
                    "of 200, %lld of 304)\n",
                    flatOut ? "flat-out load" : "site load", served, pagesServed,
                    qlonglong(full200), qlonglong(not304));
        std::printf("  card lookup, median of 200:  unloaded %.3f ms, loaded %.3f ms (%+.0f %%)\n",
                    ci, cl, (cl / ci - 1) * 100);
        std::printf("  apply catch-up of 2000 files: unloaded %.0f /s, loaded %.0f /s (%+.0f %%)\n",
                    ai, al, (al / ai - 1) * 100);
    }
    web.stop();
    return 0;
}
