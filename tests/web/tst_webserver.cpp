// The results page over plain HTTP: ranking as in the list window, ETag and 304, unknown pages,
// no write path, escaping, nothing private, bounded requests and connections, a taken port.

#include "webfixture.h"

#include "lists/listquery.h"
#include "web/resultsserver.h"
#include "web/webdialog.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSpinBox>
#include <QTcpServer>
#include <QThread>
#include <atomic>

namespace {

// The HTTP module alone, with none of the page server's bounds: answers every request.
class BareServer : public QAbstractHttpServer {
public:
    std::atomic<qsizetype> largestBody{0};

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        largestBody = std::max(largestBody.load(), request.body().size());
        makeResponder(request, socket).write(QByteArray("ok"), "text/plain");
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

QJsonObject json(const HttpAnswer& a) {
    return QJsonDocument::fromJson(a.body).object();
}

QStringList jsonRows(const HttpAnswer& a) {
    QStringList rows;
    for (const QJsonValue& v : json(a).value(QStringLiteral("rows")).toArray()) {
        const QJsonObject r = v.toObject();
        rows << QStringList{r.value("plac").toString(), r.value("startnr").toString(),
                            r.value("namn").toString(), r.value("klubb").toString(),
                            r.value("poang").toString()}
                    .join('|');
    }
    return rows;
}

} // namespace

class TestWebServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }

    void classPageRanksAsTheListWindow() {
        WebFixture f;
        QVERIFY(f.port > 0);
        Exchange& x = f.w->exchange();
        addShooter(x, {1, 2, "Berg Bo", "85", "7", 85007});
        addShooter(x, {2, 2, "Andersson Anna", "85", "7", 85007}); // tie: name order
        addShooter(x, {3, 2, "Ceder Carl", "90", " ", 90000});
        addShooter(x, {4, 2, "Dahl Dan", "95", " ", 95000, QString()});  // not checked in
        addShooter(x, {5, 2, "Ek Eva"});                                 // still out
        addShooter(x, {6, 3, "Falk Fia", "99", " ", 99000});             // other class
        addShooter(x, {7, 2, "Gran Gun", "99", " ", 99000, "08:00", 2}); // other trail

        const HttpAnswer a = httpGet(f.port, "/json/stig/1/klass/1");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(jsonRows(a),
                 QStringList({"1|3|Ceder Carl|Umeå JVK|90", "2|2|Andersson Anna|Umeå JVK|85 / 7",
                              "3|1|Berg Bo|Umeå JVK|85 / 7", "4|5|Ek Eva|Umeå JVK|-"}));
        QCOMPARE(json(a).value("title").toString(), QStringLiteral("Öppen"));

        // The list window shows the same rows in the same order with the same places.
        ::JaktList* l = f.openList();
        QStringList windowRows;
        const QStringList places = ListFixture::places(l);
        const QStringList grid = ListFixture::gridRows(l);
        for (int r = 0; r < grid.size(); ++r)
            windowRows << places.value(r) + '|' + grid.at(r).section('|', 0, 1);
        QStringList pageRows;
        for (const QString& r : jsonRows(a))
            pageRows << r.section('|', 0, 2);
        QCOMPARE(pageRows, windowRows);

        // The HTML page carries the same rows, and the index counts them.
        const HttpAnswer page = httpGet(f.port, "/stig/1/klass/1");
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<td class=\"namn\">Andersson Anna</td>"));
        QVERIFY(page.body.indexOf("Ceder Carl") < page.body.indexOf("Andersson Anna"));
        QVERIFY(page.body.contains("Antal i listan: 4"));
        const QJsonObject counts = json(httpGet(f.port, "/json/index")).value("counts").toObject();
        QCOMPARE(counts.value("n-1-1").toInt(), 4);
        QCOMPARE(counts.value("n-1-2").toInt(), 1);
        QCOMPARE(counts.value("n-1-kvar").toInt(), 1);
        const HttpAnswer index = httpGet(f.port, "/");
        QVERIFY(index.body.contains("<a href=\"/stig/1/klass/1\">Öppen</a>"));
        QVERIFY(index.body.contains("<a href=\"/stig/1/kvar\">"));
        QVERIFY(index.body.contains("<a href=\"/stig/1/tavla\">"));
        QCOMPARE(jsonRows(httpGet(f.port, "/json/stig/1/kvar")).size(), 1);

        // The display passes only classes with shooters.
        const QJsonArray shown =
            json(httpGet(f.port, "/json/stig/1/tavla")).value("classes").toArray();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).toObject().value("title").toString(),
                 QStringLiteral("ÖPPEN - GRÖNA STIGEN"));
    }

    void placesStopWhereThePlaceNumbersEnd() {
        WebFixture f;
        addClass(f.w->exchange(), 120);
        const QStringList rows = jsonRows(httpGet(f.port, "/json/stig/1/klass/1"));
        QCOMPARE(rows.size(), 120);
        QCOMPARE(rows.at(99).section('|', 0, 0), QStringLiteral("100"));
        QCOMPARE(rows.at(100).section('|', 0, 0), QString());
        QCOMPARE(rows.at(119).section('|', 0, 0), QString());
    }

    void unchangedResultsAnswerNotModified() {
        WebFixture f;
        Exchange& x = f.w->exchange();
        addShooter(x, {1, 2, "Berg Bo", "85", "7", 85007});
        const HttpAnswer first = httpGet(f.port, "/json/stig/1/klass/1");
        const QByteArray etag = first.header("ETag");
        QVERIFY(!etag.isEmpty());
        const HttpAnswer same =
            httpGet(f.port, "/json/stig/1/klass/1", "If-None-Match: " + etag + "\r\n");
        QCOMPARE(same.status, 304);
        QVERIFY(same.body.isEmpty());
        QCOMPARE(same.header("ETag"), etag);

        // A change applied to the database: a new state.
        dropAndApply(x, {"new", "SELECT * FROM Viza WHERE StartNr=1 AND StigID=1", "Ptotalt", "95",
                         "Plista", "95007", "*END"});
        const HttpAnswer changed =
            httpGet(f.port, "/json/stig/1/klass/1", "If-None-Match: " + etag + "\r\n");
        QCOMPARE(changed.status, 200);
        QVERIFY(changed.header("ETag") != etag);
        QCOMPARE(jsonRows(changed), QStringList({"1|1|Berg Bo|Umeå JVK|95 / 7"}));

        // HEAD: the headers of GET, no body.
        const HttpAnswer head =
            rawHttp(f.port, "HEAD /stig/1/klass/1 HTTP/1.1\r\nHost: x\r\n\r\n", 5000, true);
        QCOMPARE(head.status, 200);
        QVERIFY(head.header("Content-Length").toInt() > 100);
        QVERIFY(head.body.isEmpty());
    }

    void keptAliveConnectionAnswersInTurn() {
        WebFixture f;
        addShooter(f.w->exchange(), {1, 2, "Berg Bo", "85", "7", 85007});
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, f.port);
        QVERIFY(s.waitForConnected(2000));
        QByteArray all;
        for (int i = 0; i < 3; ++i) {
            s.write("GET /json/stig/1/klass/1 HTTP/1.1\r\nHost: x\r\n\r\n");
            QElapsedTimer t;
            t.start();
            while (all.count("Berg Bo") < i + 1 && t.elapsed() < 3000)
                if (!s.waitForReadyRead(200))
                    all += s.readAll();
                else
                    all += s.readAll();
            QVERIFY2(all.count("Berg Bo") == i + 1, all.constData());
        }
    }

    void unknownPagesAndWritesAreRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray tail = " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
        QTest::newRow("no trail 5") << "GET /stig/5/klass/1" + tail << 404;
        QTest::newRow("trail 2 of 1") << "GET /stig/2/klass/1" + tail << 404;
        QTest::newRow("class 10") << "GET /stig/1/klass/10" + tail << 404;
        QTest::newRow("class 0") << "GET /json/stig/1/klass/0" + tail << 404;
        QTest::newRow("leading zero") << "GET /stig/01/klass/1" + tail << 404;
        QTest::newRow("text class") << "GET /stig/1/klass/x" + tail << 404;
        QTest::newRow("other file") << "GET /static/../../etc/passwd" + tail << 404;
        QTest::newRow("unknown") << "GET /admin" + tail << 404;
        QTest::newRow("POST") << "POST /stig/1/klass/1" + tail << 405;
        QTest::newRow("POST unknown") << "POST /nothing" + tail << 405;
        QTest::newRow("PUT") << "PUT /" + tail << 405;
        QTest::newRow("DELETE") << "DELETE /json/index" + tail << 405;
        QTest::newRow("OPTIONS") << "OPTIONS /" + tail << 405;
    }
    void unknownPagesAndWritesAreRefused() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        static WebFixture* f = nullptr;
        if (!f)
            f = new WebFixture; // one server for every row; ends with the process
        const HttpAnswer a = rawHttp(f->port, request);
        QCOMPARE(a.status, status);
        if (status == 405)
            QCOMPARE(a.header("Allow"), QByteArray("GET, HEAD"));
    }

    void hostileTextsAreEscapedAndNothingPrivateLeaves() {
        WebFixture f;
        Exchange& x = f.w->exchange();
        Shooter evil{1, 2, "<script>alert(1)</script>", "90", "3", 90003};
        evil.klubb = "\"><img src=x onerror=alert(2)>";
        evil.adress = "Hemligvägen 7";
        addShooter(x, evil);
        addShooter(x, {2, 2, "Berg Bo"});
        // A class name from the settings is outside text too.
        changeStig(*f.w, 1, {"Klass2", "<b>Junior</b>"});
        dropAndApply(x, {"new", "SELECT * FROM Viza WHERE StartNr=2 AND StigID=1", "Telefon",
                         "070-1234567", "Postnummer", "12345 Hemlby", "Klass", "3", "*END"});

        const QList<QByteArray> paths{"/",
                                      "/stig/1/klass/1",
                                      "/stig/1/klass/2",
                                      "/stig/1/kvar",
                                      "/stig/1/tavla",
                                      "/json/index",
                                      "/json/stig/1/klass/1",
                                      "/json/stig/1/klass/2",
                                      "/json/stig/1/kvar",
                                      "/json/stig/1/tavla",
                                      "/static/trails.css",
                                      "/static/page.js",
                                      "/static/page.css"};
        for (const QByteArray& path : paths) {
            const HttpAnswer a = httpGet(f.port, path);
            QVERIFY2(a.status == 200, path);
            for (const char* secret : {"Hemligv", "070-1234567", "12345", "Hemlby", "901 87"})
                QVERIFY2(!a.body.contains(secret), path + " shows " + secret);
            // Also in JSON: "<" travels as \u003c, so no answer holds markup from the database.
            QVERIFY2(!a.body.contains("<script>alert"), path);
            QVERIFY2(!a.body.contains("<img"), path);
            QVERIFY2(!a.body.contains("<b>Junior"), path);
        }
        const HttpAnswer page = httpGet(f.port, "/stig/1/klass/1");
        QVERIFY(page.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
        QVERIFY(page.body.contains("&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"));
        QVERIFY(httpGet(f.port, "/").body.contains("&lt;b&gt;Junior&lt;/b&gt;"));
        // In JSON the texts travel as JSON strings; the page's script sets them as text.
        QCOMPARE(json(httpGet(f.port, "/json/stig/1/klass/1"))
                     .value("rows")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("namn")
                     .toString(),
                 QStringLiteral("<script>alert(1)</script>"));
        QVERIFY(httpGet(f.port, "/static/page.js").body.contains("textContent"));
        QVERIFY(!httpGet(f.port, "/static/page.js").body.contains("innerHTML"));
    }

    void requestsAndConnectionsAreBounded() {
        WebFixture f;
        // The server's own bounds: 16 KB to a request, 100 header lines.
        const HttpAnswer big = rawHttp(
            f.port, "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(20000, 'a') + "\r\n\r\n");
        QCOMPARE(big.status, 413);
        QCOMPARE(big.header("Connection"), QByteArray("close"));
        QByteArray many = "GET / HTTP/1.1\r\nHost: x\r\n";
        for (int i = 0; i < 150; ++i)
            many += "X-" + QByteArray::number(i) + ": 1\r\n";
        const HttpAnswer lines = rawHttp(f.port, many + "\r\n");
        QCOMPARE(lines.status, 431);
        const HttpAnswer body =
            rawHttp(f.port, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n" +
                                QByteArray(1000000, 'b'));
        QCOMPARE(body.status, 413);
        // A normal request still works afterwards.
        QCOMPARE(httpGet(f.port, "/").status, 200);

        // A server of its own with small bounds: connections and a client that never finishes.
        auto source = std::make_shared<ResultsSource>();
        source->setDatabase(f.w->exchange().JaktDB);
        BoundedTcpServer::Limits limits;
        limits.maxConnections = 3;
        limits.requestTimeoutMs = 300;
        QThread thread;
        thread.start();
        auto* server = new ResultsServer(source, f.env.programDir(), limits);
        server->moveToThread(&thread);
        QString error;
        bool ok = false;
        QMetaObject::invokeMethod(
            server, [&] { ok = server->start(QHostAddress::LocalHost, 0, error); },
            Qt::BlockingQueuedConnection);
        QVERIFY2(ok, qPrintable(error));
        const quint16 port = server->port();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(held.back()->waitForConnected(2000));
            held.back()->write("GET / HTTP/1.1\r\nHost:"); // and nothing more
            held.back()->flush();
        }
        QTest::qWait(100);
        QCOMPARE(httpGet(port, "/").status, 503); // the fourth is turned away
        // The slow clients are cut off after the request time; then there is room again.
        for (auto& s : held)
            QTRY_VERIFY_WITH_TIMEOUT(s->state() == QAbstractSocket::UnconnectedState ||
                                         (s->waitForDisconnected(50), false),
                                     3000);
        QTRY_COMPARE_WITH_TIMEOUT(httpGet(port, "/").status, 200, 3000);
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    // What the module bounds by itself (noted so a newer module's change shows up here).
    void theModulesOwnBounds() {
        BareServer bare;
        QThread thread;
        thread.start();
        bare.moveToThread(&thread);
        quint16 port = 0;
        QMetaObject::invokeMethod(
            &bare, [&] { port = bare.listen(QHostAddress::LocalHost, 0); },
            Qt::BlockingQueuedConnection);
        QVERIFY(port > 0);
        const HttpAnswer huge = rawHttp(
            port, "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(100000, 'a') + "\r\n\r\n");
        const HttpAnswer body =
            rawHttp(port, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n" +
                              QByteArray(2000000, 'b'));
        QByteArray many = "GET / HTTP/1.1\r\nHost: x\r\n";
        for (int i = 0; i < 1000; ++i)
            many += "X-" + QByteArray::number(i) + ": 1\r\n";
        const HttpAnswer lines = rawHttp(port, many + "\r\n");
        // Qt HTTP Server 6.4 takes all three: it bounds neither the header nor the body (held
        // in memory whole) nor the number of header lines, nor connections. Hence the page
        // server's own bounds.
        QCOMPARE(huge.status, 200);
        QCOMPARE(body.status, 200);
        QCOMPARE(qlonglong(bare.largestBody.load()), 2000000LL);
        QCOMPARE(lines.status, 200);
        QMetaObject::invokeMethod(
            &bare, [&] { bare.moveToThread(QCoreApplication::instance()->thread()); },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    void takenPortIsReportedAndTheChoiceIsKept() {
        WebFixture f;
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::Any, 0));
        const quint16 taken = other.serverPort();
        f.web->stop();
        const QString error = f.web->start(QString(), taken);
        QVERIFY(!f.web->running());
        QVERIFY2(error.startsWith(QStringLiteral("Resultatsidan kunde inte startas: port ") +
                                  QString::number(taken) + QStringLiteral(" går inte att använda")),
                 qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("Välj en annan port")));

        // The dialog: the message, and the dialog stays open; then a free port is kept.
        WebDialog dialog(*f.web, f.prompts);
        dialog.chkWebb->setChecked(true);
        dialog.txtPort->setValue(taken);
        f.prompts.setAutoOk(true);
        QVERIFY(!dialog.apply());
        QCOMPARE(f.prompts.asked().last().text, error);
        QCOMPARE(f.prompts.asked().last().title, QStringLiteral("Vovize Viza"));
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 free = probe.serverPort();
        probe.close();
        dialog.txtPort->setValue(free);
        dialog.cmbAdress->setCurrentIndex(dialog.cmbAdress->findData("127.0.0.1"));
        QVERIFY(dialog.apply());
        QVERIFY(f.web->running());
        QVERIFY(
            dialog.lblAdress->text().contains(QStringLiteral("http://127.0.0.1:%1/").arg(free)));
        QCOMPARE(f.settings().GetSetting("Web", "On"), QStringLiteral("True"));
        QCOMPARE(f.settings().GetSetting("Web", "Port"), QString::number(free));
        QCOMPARE(f.settings().GetSetting("Web", "Address"), QStringLiteral("127.0.0.1"));
        // Bound to the chosen address only.
        QCOMPARE(f.web->address(), QStringLiteral("127.0.0.1"));
        QCOMPARE(httpGet(free, "/").status, 200);
        for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback())
                continue;
            QTcpSocket other;
            other.connectToHost(a, free);
            QVERIFY2(!other.waitForConnected(1000), qPrintable(a.toString()));
            break;
        }

        // The next start serves again from the stored choice; switching off is kept too.
        f.web->stop();
        auto again = f.load();
        QVERIFY(WebService::of(*again).running());
        QCOMPARE(WebService::of(*again).port(), free);
        WebDialog off(WebService::of(*again), f.prompts);
        off.chkWebb->setChecked(false);
        QVERIFY(off.apply());
        QVERIFY(!WebService::of(*again).running());
        QCOMPARE(f.settings().GetSetting("Web", "On"), QStringLiteral("False"));
    }

    void commandLineOption() {
        TempDeskFixture f;
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 free = probe.serverPort();
        probe.close();
        auto w = f.load({"/STIG:1", QStringLiteral("/WEB:%1").arg(free)});
        QVERIFY(WebService::of(*w).running());
        QCOMPARE(WebService::of(*w).port(), free);
        QCOMPARE(httpGet(free, "/").status, 200);
        // Not stored: the option is for this run.
        QCOMPARE(f.settings().GetSetting("Web", "On"), QString());
        w.reset();

        f.prompts.setAutoOk(true);
        auto bad = f.load({"/WEB:port"});
        QVERIFY(!WebService::of(*bad).running());
        QCOMPARE(
            f.prompts.asked().last().text,
            QStringLiteral("Resultatsidan kunde inte startas: \"port\" är ingen port (1-65535)."));
        bad.reset();
        // "/WEB:" alone is port 8080 (served, or reported when something else holds it).
        auto plain = f.load({"/WEB:"});
        WebService& web = WebService::of(*plain);
        QVERIFY(web.running() ? web.port() == 8080
                              : f.prompts.asked().last().text.contains("port 8080 "));
    }
};

QTEST_MAIN(TestWebServer)
#include "tst_webserver.moc"
