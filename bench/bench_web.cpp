// The results page under load with 10,000 shooters on four trails: requests per second for a
// class page and for the JSON poll (unchanged: 304; changed: rebuilt), from a load generator in
// this process talking to 127.0.0.1 only, bounded in time and count. And its effect on the
// desk: the apply loop's catch-up rate and a card lookup, unloaded and while the page is under
// load (target: within 10 % of the unloaded figures).

#include "data/clsdb.h"
#include "desk/jaktmain.h"
#include "exchange/exchange.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"
#include "web/webservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

const int kTrails = 4;
const int kPerTrail = 2500;

void fill(Exchange& x) {
    clsDB db = x.db();
    for (int stig = 1; stig <= kTrails; ++stig) {
        db.fncBatchUpdateDB({"new", "SELECT * FROM Stig WHERE StigID=" + QString::number(stig),
                             "StigID", QString::number(stig), "Stigar", QString::number(kTrails),
                             "Vodorave", "Stig " + QString::number(stig), "*END"});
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
            db.fncBatchUpdateDB(f);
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
                while (!stop && done < maxRequests && clock.elapsed() < maxMs) {
                    s.write(request);
                    s.waitForBytesWritten(1000);
                    const int status = readAnswer(s, buffer, nullptr);
                    if (status != 200 && status != 304) {
                        ++failed;
                        lastFailure = status;
                        return;
                    }
                    ++done;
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

double rate(quint16 port, const QByteArray& request, int ms) {
    Load l;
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
    return r;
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
    JaktMain w(env, prompts, JaktMain::Timers::Stopped);
    w.Form_Load();
    if (!QTest::qWaitForWindowActive(&w) || !w.exchange().bDBOK) {
        std::printf("the desk did not start\n");
        return 1;
    }
    Exchange& x = w.exchange();
    fill(x);
    w.LoadInfo();
    w.InitForm();

    WebService& web = WebService::of(w);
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
        clsDB db = x.db();
        QElapsedTimer t;
        t.start();
        int n = 0;
        while (n < 300 && t.elapsed() < 10000) {
            db.fncIncMDBTrans();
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
            x.lStigID = 1;
            w.Txt1->setFocus();
            w.Txt1->setText(QString::number(1 + (i * 37) % kPerTrail));
            w.Picture1->setFocus();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(ms);
    };
    int nextNr = 0;
    auto catchUp = [&] {
        const int files = 2000;
        for (int i = 0; i < files; ++i, ++nextNr) {
            const int nr = 1 + nextNr % kPerTrail;
            clsDB().fncWriteTrans(x.TempFile(".trans"), x.SepChar,
                                  {"new",
                                   QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND "
                                                  "StigID=1")
                                       .arg(nr),
                                   "TidUt", QStringLiteral("11:%1").arg(i % 60, 2, 10, QChar('0')),
                                   "*END"});
        }
        auto counter = [&] {
            auto s = x.db().fncSelect("SELECT Nr FROM Trans");
            return s ? s->value(0, 0).toLongLong() : -1;
        };
        const qint64 target = counter() + files;
        QElapsedTimer t;
        t.start();
        int ticks = 0;
        while (counter() < target && ticks < 200) {
            x.TimerWriteDB_Timer();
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
            pagesServed += pages.finish() / 3;
        }
        const double ci = median(cardIdle), cl = median(cardLoaded);
        const double ai = median(applyIdle), al = median(applyLoaded);
        std::printf("%s: %.0f polls/s and %.0f pages/s served meanwhile\n",
                    flatOut ? "flat-out load" : "site load", served, pagesServed);
        std::printf("  card lookup, median of 200:  unloaded %.3f ms, loaded %.3f ms (%+.0f %%)\n",
                    ci, cl, (cl / ci - 1) * 100);
        std::printf("  apply catch-up of 2000 files: unloaded %.0f /s, loaded %.0f /s (%+.0f %%)\n",
                    ai, al, (al / ai - 1) * 100);
    }
    web.stop();
    return 0;
}
