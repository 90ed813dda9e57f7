// The results page over plain HTTP: ranking as in the list window, ETag and 304, unknown pages,
// no write path, escaping, nothing private, bounded requests and connections, a taken port.

#include "competition/competition.h"
#include "webfixture.h"

#include "results/listquery.h"
#include "web/resultsserver.h"
#include "webcontrol/webdialog.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSpinBox>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#ifndef Q_OS_WIN
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// A server of the page's own on a thread of its own, with the bounds given.
struct OwnServer {
    // The server object is moved onto this thread, so its sockets and timers run there while the
    // test's own thread blocks in waits and reads.
    QThread thread;
    // Created on the test's thread, moved to the server thread, and deleted there by the
    // destructor.
    ResultsServer* server = nullptr;
    quint16 port = 0;
    OwnServer(const QString& database, const QString& programDir,
              const BoundedTcpServer::Limits& limits) {
        // The source is given the database path before the server is built around it.
        auto source = std::make_shared<ResultsSource>();
        source->setDatabase(database);
        // The thread must be running before the blocking start call below, because a
        // BlockingQueuedConnection to an object whose thread has no event loop would wait forever.
        thread.start();
        server = new ResultsServer(source, programDir, limits);
        // From here on, the server must be called through queued calls, not directly, so that
        // start and delete run on its own thread.
        server->moveToThread(&thread);
        QString error;
        // Runs start on the server's thread and waits for it to return, so the error captured by
        // reference is still alive and the port is set before it is read. Port 0 lets the system
        // pick a free one.
        QMetaObject::invokeMethod(
            server, [&] { server->start(QHostAddress::LocalHost, 0, error); },
            Qt::BlockingQueuedConnection);
        // Read only after the blocking call returns. The first caller checks own.port > 0 to learn
        // whether the start worked.
        port = server->port();
    }
    ~OwnServer() {
        // The delete must be queued before quit. If the thread stopped first, the queued delete
        // would never run and wait() would leave the server behind.
        QMetaObject::invokeMethod(
            server, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

// A kept-alive client connection on 127.0.0.1, from the loopback address given.
std::unique_ptr<QTcpSocket> connectFrom(quint16 port, const char* from = "127.0.0.1") {
    auto s = std::make_unique<QTcpSocket>();
    // Binding before connecting sets the source address that the server sees as the client's
    // address; the test uses this to look like a second client from 127.0.0.2. The local port is
    // left to the system.
    s->bind(QHostAddress(QString::fromLatin1(from)));
    s->connectToHost(QHostAddress::LocalHost, port);
    // The result is not checked here; callers look at state() themselves.
    s->waitForConnected(2000);
    return s;
}

// Whether a request for "/" gets the status within the time. (Not QTRY_COMPARE: it asks once
// more after success, and a connection just closed by the client may still hold its place.)
bool statusBecomes(quint16 port, int status, int ms) {
    QElapsedTimer t;
    t.start();
    // Asks once every 50 ms and returns on the first matching answer, sending no further request
    // after it. With ms of 0 it returns false without asking.
    while (t.elapsed() < ms) {
        if (httpGet(port, "/").status == status)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Whether the server closes the connection within the time.
bool closedWithin(QTcpSocket& s, int ms) {
    QElapsedTimer t;
    t.start();
    // There is no event loop here, so waitForReadyRead is what lets the socket notice a close from
    // the server. Any answer bytes are read and thrown away. A socket that never connected counts
    // as closed at once.
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
        s.waitForReadyRead(50);
        s.readAll();
    }
    return s.state() != QAbstractSocket::ConnectedState;
}

QJsonObject json(const HttpAnswer& a) {
    // A body that is not a JSON object gives an empty object, so jsonRows then yields an empty
    // list rather than failing.
    return QJsonDocument::fromJson(a.body).object();
}

QStringList jsonRows(const HttpAnswer& a) {
    QStringList rows;
    // Each row is flattened to plac|startnr|namn|klubb|poang; for example the first row of the
    // ranking test is "1|3|Ceder Carl|Umeå JVK|90". Missing keys become empty fields.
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
    std::unique_ptr<WebFixture> m_shared;

private slots:
    void initTestCase() { prepareTestRuntime(); }
    // Drops the shared fixture, and with it its server, before the test object goes.
    void cleanupTestCase() { m_shared.reset(); }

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

        // Traced: Ceder's 90 ranks first; Andersson and Berg tie at 85 / 7 and go in name order;
        // Ek, still out, comes last with place 4 and "-". Dahl, Falk and Gran are absent: not
        // checked in, another class, another trail.
        const HttpAnswer a = httpGet(f.port, "/json/stig/1/klass/1");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(jsonRows(a),
                 QStringList({"1|3|Ceder Carl|Umeå JVK|90", "2|2|Andersson Anna|Umeå JVK|85 / 7",
                              "3|1|Berg Bo|Umeå JVK|85 / 7", "4|5|Ek Eva|Umeå JVK|-"}));
        // The class title comes from the class name, not the URL.
        QCOMPARE(json(a).value("title").toString(), QStringLiteral("Öppen"));

        // The list window shows the same rows in the same order with the same places.
        ::ListWindow* l = f.openList();
        QStringList windowRows;
        const QStringList places = ListFixture::places(l);
        const QStringList grid = ListFixture::gridRows(l);
        // Each window row is its place plus the first two grid fields, matched against the first
        // three JSON fields (plac|startnr|namn), so both lists have the same shape.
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
        // The HTML footer counts the same four rows as the JSON.
        QVERIFY(page.body.contains("Antal i listan: 4"));
        const QJsonObject counts = json(httpGet(f.port, "/json/index")).value("counts").toObject();
        // Counts are keyed by trail and class. n-1-2 is Falk, the one shooter in the other class.
        // n-1-kvar is the one still out.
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
        // Only the two classes that hold shooters appear. The title is upper-cased and carries the
        // trail name.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).toObject().value("title").toString(),
                 QStringLiteral("ÖPPEN - GRÖNA STIGEN"));
    }

    void placesStopWhereThePlaceNumbersEnd() {
        WebFixture f;
        // 120 shooters in one class, more than there are place numbers.
        addClass(f.w->exchange(), 120);
        const QStringList rows = jsonRows(httpGet(f.port, "/json/stig/1/klass/1"));
        QCOMPARE(rows.size(), 120);
        // Row 100 (index 99) has place 100. From row 101 on the place is empty while the rows
        // themselves are still listed.
        QCOMPARE(rows.at(99).section('|', 0, 0), QStringLiteral("100"));
        QCOMPARE(rows.at(100).section('|', 0, 0), QString());
        QCOMPARE(rows.at(119).section('|', 0, 0), QString());
    }

    void unchangedResultsAnswerNotModified() {
        WebFixture f;
        Exchange& x = f.w->exchange();
        addShooter(x, {1, 2, "Berg Bo", "85", "7", 85007});
        // The ETag of the first answer is sent back in If-None-Match to revalidate.
        const HttpAnswer first = httpGet(f.port, "/json/stig/1/klass/1");
        const QByteArray etag = first.header("ETag");
        QVERIFY(!etag.isEmpty());
        const HttpAnswer same =
            httpGet(f.port, "/json/stig/1/klass/1", "If-None-Match: " + etag + "\r\n");
        // Unchanged state gives 304 with no body and the same ETag.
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
        // HEAD carries the Content-Length the GET body would have, over 100 bytes, while sending
        // no body.
        QVERIFY(head.header("Content-Length").toInt() > 100);
        QVERIFY(head.body.isEmpty());
    }

    void keptAliveConnectionAnswersInTurn() {
        WebFixture f;
        addShooter(f.w->exchange(), {1, 2, "Berg Bo", "85", "7", 85007});
        // HTTP/1.1 with no Connection header keeps the socket open. Three requests go one after
        // another on it.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, f.port);
        QVERIFY(s.waitForConnected(2000));
        QByteArray all;
        // Each round waits until the name has been seen i + 1 times, so every answer must arrive
        // before the next request is written.
        for (int i = 0; i < 3; ++i) {
            s.write("GET /json/stig/1/klass/1 HTTP/1.1\r\nHost: x\r\n\r\n");
            QElapsedTimer t;
            t.start();
            while (all.count("Berg Bo") < i + 1 && t.elapsed() < 3000)
                if (!s.waitForReadyRead(200))
                    all += s.readAll();
                else
                    all += s.readAll();
            // Exactly i + 1: a repeated or missing answer fails the round.
            QVERIFY2(all.count("Berg Bo") == i + 1, all.constData());
        }
    }

    void unknownPagesAndWritesAreRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // Every row carries an empty body, so the POST and PUT rows send complete requests.
        const QByteArray tail = " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
        QTest::newRow("no trail 5") << "GET /stig/5/klass/1" + tail << 404;
        QTest::newRow("trail 2 of 1") << "GET /stig/2/klass/1" + tail << 404;
        QTest::newRow("class 10") << "GET /stig/1/klass/10" + tail << 404;
        QTest::newRow("class 0") << "GET /json/stig/1/klass/0" + tail << 404;
        // Only the one spelling of a number is a route; "01" is not "1".
        QTest::newRow("leading zero") << "GET /stig/01/klass/1" + tail << 404;
        QTest::newRow("text class") << "GET /stig/1/klass/x" + tail << 404;
        // Route numbers are ASCII digits and nothing else.
        QTest::newRow("NUL after the trail") << "GET /stig/1%00abc/klass/1" + tail << 404;
        QTest::newRow("blank after the trail") << "GET /stig/1%20/kvar" + tail << 404;
        QTest::newRow("line feed after the class") << "GET /stig/1/klass/1%0a" + tail << 404;
        QTest::newRow("plus sign") << "GET /stig/%2B1/tavla" + tail << 404;
        QTest::newRow("Arabic-Indic digit") << "GET /stig/%D9%A1/kvar" + tail << 404;
        // %31 decodes to the ASCII digit 1 and is accepted. The encoded plus, the blank, the NUL
        // and the Arabic-Indic digit decode to something other than 0-9 and are refused.
        QTest::newRow("escaped digit") << "GET /stig/%31/klass/1" + tail << 200;
        QTest::newRow("query") << "GET /stig/1/kvar?sek=5" + tail << 200;
        // A request target in absolute form is routed by its path alone.
        QTest::newRow("absolute form") << "GET http://x/stig/1/kvar" + tail << 200;
        QTest::newRow("other file") << "GET /static/../../etc/passwd" + tail << 404;
        QTest::newRow("unknown") << "GET /admin" + tail << 404;
        // Any method other than GET or HEAD is 405, even on an unknown path, and the Allow header
        // names the two allowed methods.
        QTest::newRow("POST") << "POST /stig/1/klass/1" + tail << 405;
        QTest::newRow("POST unknown") << "POST /nothing" + tail << 405;
        QTest::newRow("PUT") << "PUT /" + tail << 405;
        QTest::newRow("DELETE") << "DELETE /json/index" + tail << 405;
        QTest::newRow("OPTIONS") << "OPTIONS /" + tail << 405;
    }
    void unknownPagesAndWritesAreRefused() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // Lazily made, so all rows of this test and of standardAnswers hit one server.
        if (!m_shared)
            m_shared = std::make_unique<WebFixture>(); // one server for every row
        const HttpAnswer a = rawHttp(m_shared->port, request);
        QCOMPARE(a.status, status);
        if (status == 405)
            QCOMPARE(a.header("Allow"), QByteArray("GET, HEAD"));
        // A page reached by another spelling names its data by the one spelling.
        if (status == 200 && request.contains("/klass/1 "))
            QVERIFY2(a.body.contains("data-json=\"/json/stig/1/klass/1\""), a.body.constData());
        if (status == 200 && request.contains("kvar"))
            QVERIFY2(a.body.contains("data-json=\"/json/stig/1/kvar\""), a.body.constData());
    }

    void hostileTextsAreEscapedAndNothingPrivateLeaves() {
        WebFixture f;
        Exchange& x = f.w->exchange();
        // The name and the club break out of an element and out of an attribute, and the address
        // is a private field.
        Shooter evil{1, 2, "<script>alert(1)</script>", "90", "3", 90003};
        evil.klubb = "\"><img src=x onerror=alert(2)>";
        evil.adress = "Hemligvägen 7";
        addShooter(x, evil);
        addShooter(x, {2, 2, "Berg Bo"});
        // A class name from the settings is outside text too.
        changeStig(*f.w, 1, {"Klass2", "<b>Junior</b>"});
        // Shooter 2 gets a phone number and postcode and is moved to Klass 3, which shows on class
        // page 2 under the marked-up class name.
        dropAndApply(x, {"new", "SELECT * FROM Viza WHERE StartNr=2 AND StigID=1", "Telefon",
                         "070-1234567", "Postnummer", "12345 Hemlby", "Klass", "3", "*END"});

        // Every page, every JSON answer and every static file is checked against the same list of
        // texts.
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
            // None of the private values may appear in any answer, whether page, JSON or static
            // file.
            for (const char* secret : {"Hemligv", "070-1234567", "12345", "Hemlby", "901 87"})
                QVERIFY2(!a.body.contains(secret), path + " shows " + secret);
            // Also in JSON: "<" travels as \u003c, so no answer holds markup from the database.
            QVERIFY2(!a.body.contains("<script>alert"), path);
            QVERIFY2(!a.body.contains("<img"), path);
            QVERIFY2(!a.body.contains("<b>Junior"), path);
        }
        const HttpAnswer page = httpGet(f.port, "/stig/1/klass/1");
        // In HTML, < > and " become &lt; &gt; &quot;, so the texts show as text and no element or
        // attribute comes from the database.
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
        // The script sets texts through textContent and never uses innerHTML, so the raw JSON
        // strings never become markup.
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
        // 150 header lines against the bound of 100 gives 431.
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

        // A server of its own with small bounds. Connections: the fourth is turned away while
        // three are held (their time bounds far off), and let in once one of them goes.
        {
            BoundedTcpServer::Limits limits;
            // Three connections at most. The time bounds are set far off so the held connections
            // are not cut while the test runs.
            limits.maxConnections = 3;
            limits.firstByteTimeoutMs = limits.requestTimeoutMs = 60000;
            OwnServer own(f.w->exchange().JaktDB, f.env.programDir(), limits);
            QVERIFY(own.port > 0);
            std::vector<std::unique_ptr<QTcpSocket>> held;
            for (int i = 0; i < 3; ++i) {
                held.push_back(connectFrom(own.port));
                // An unfinished header keeps each connection open and waiting.
                held.back()->write("GET / HTTP/1.1\r\nHost:"); // and nothing more
                held.back()->flush();
            }
            // Retried until the fourth connection is answered 503 rather than silently dropped.
            QTRY_COMPARE_WITH_TIMEOUT(httpGet(own.port, "/").status, 503, 5000);
            // Destroying one socket closes it and frees a place. statusBecomes is used here
            // because QTRY would ask once more after success.
            held.pop_back();
            QVERIFY(statusBecomes(own.port, 200, 5000));
        }
        // Time: a request that never ends is cut off after the request time, a connection that
        // sends nothing after the first-byte time; a finished request keeps its connection.
        {
            BoundedTcpServer::Limits limits;
            // 300 ms for both bounds. The 200 ms wait below stays under the first-byte bound, so
            // slow and done send their first bytes in time.
            limits.requestTimeoutMs = 300;
            limits.firstByteTimeoutMs = 300;
            OwnServer own(f.w->exchange().JaktDB, f.env.programDir(), limits);
            auto slow = connectFrom(own.port);
            auto silent = connectFrom(own.port);
            auto done = connectFrom(own.port);
            QTest::qWait(200);
            slow->write("GET / HTTP/1.1\r\nHost:");
            slow->flush();
            done->write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
            done->flush();
            // Slow sent part of a header and is cut at the request time. Silent sent nothing and
            // is cut at the first-byte time.
            QVERIFY(closedWithin(*slow, 3000));
            QVERIFY(closedWithin(*silent, 3000));
            // Done finished its request and is still open a second later.
            QVERIFY(!closedWithin(*done, 1000));
        }
    }

    // The default first-byte time: a phone that opens connections and sends nothing holds them
    // a few seconds, not the half minute of a kept-alive one.
    void silentConnectionsGoSoon() {
        WebFixture f;
        // The fixture's default bounds.
        auto silent = connectFrom(f.port);
        QElapsedTimer t;
        t.start();
        QVERIFY(closedWithin(*silent, 6000));
        // The close falls between about 1.5 and 6 seconds, which pins the default first-byte time
        // to a few seconds.
        QVERIFY2(t.elapsed() >= 1500, qPrintable(QString::number(t.elapsed())));
    }

    // One address cannot fill the server: its 17th connection is turned away, another address
    // still gets in.
    void oneAddressCannotTakeEveryConnection() {
        WebFixture f;
        BoundedTcpServer::Limits limits;
        // The time bounds are pushed out so the 16 silent connections stay held. The default
        // connection bound is left as it is.
        limits.firstByteTimeoutMs = limits.idleTimeoutMs = 60000;
        OwnServer own(f.w->exchange().JaktDB, f.env.programDir(), limits);
        std::vector<std::unique_ptr<QTcpSocket>> phone;
        for (int i = 0; i < 16; ++i) {
            phone.push_back(connectFrom(own.port));
            QVERIFY(phone.back()->state() == QAbstractSocket::ConnectedState);
        }
        QTRY_COMPARE_WITH_TIMEOUT(httpGet(own.port, "/").status, 503, 5000);
        // A second loopback address still gets in while the first holds 16.
        auto other = connectFrom(own.port, "127.0.0.2");
        QVERIFY(other->state() == QAbstractSocket::ConnectedState);
        other->write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        // The comma expression waits briefly, then checks the status line. peek leaves the bytes
        // in the socket's buffer.
        QTRY_VERIFY_WITH_TIMEOUT((other->waitForReadyRead(50), other->peek(12) == "HTTP/1.1 200"),
                                 5000);
        // Freeing one of the first address's connections lets it in again.
        phone.pop_back();
        QVERIFY(statusBecomes(own.port, 200, 5000));
    }

    // A client that sends many requests at once and never reads: the server stops reading
    // them while its answers wait, and answers every one once the client reads.
    void clientThatNeverReadsIsHeldBack() {
#ifdef Q_OS_WIN
        QSKIP("the client that never reads is a POSIX socket; the server's rule is the same");
#else
        WebFixture f;
        addClass(f.w->exchange(), 120);
        // Counted by a hook that runs before each JSON answer. It is atomic so the test's thread
        // can read it whichever thread the hook runs on.
        std::atomic<int> answered{0};
        f.web->setBeforeJson([&answered](const QString&) { ++answered; });
        // 3000 requests of 120 rows each: the answers far outrun the socket buffers of a client
        // that does not read.
        const int total = 3000;
        QByteArray requests;
        for (int i = 0; i < total; ++i)
            requests += "GET /json/stig/1/klass/1 HTTP/1.1\r\nHost: x\r\n\r\n";
        // A plain socket: nothing reads it behind the test's back.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(f.port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        qsizetype sentBytes = 0;
        // Sends what is left without blocking. A partial send moves sentBytes on, and once the
        // server stops reading, send fails and nothing moves.
        auto sendSome = [&] {
            const ssize_t n = ::send(fd, requests.constData() + sentBytes,
                                     size_t(requests.size() - sentBytes), MSG_DONTWAIT);
            if (n > 0)
                sentBytes += n;
        };
        // Wait until the server has stopped answering.
        int seen = -1;
        // At most 50 rounds of 200 ms, ending early once a round adds no answers, which shows the
        // server has paused.
        for (int i = 0; i < 50 && seen != answered.load(); ++i) {
            seen = answered.load();
            sendSome();
            QTest::qWait(200);
        }
        // Under a third answered: the server stopped reading while its answers could not leave.
        QVERIFY2(answered.load() < total / 3, qPrintable(QString::number(answered.load())));
        // Reading now: every answer comes, whole and in turn.
        qint64 answers = 0;
        QByteArray buffer;
        QElapsedTimer t;
        t.start();
        char chunk[65536];
        // Up to 60 s. Sending goes on each pass, because the server reads the rest of the requests
        // only as its answers drain.
        while (answers < total && t.elapsed() < 60000) {
            sendSome();
            pollfd p{fd, POLLIN, 0};
            // A 100 ms poll timeout goes back round to send more.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, n);
            qsizetype at = 0;
            for (;;) {
                // Offsets are absolute in the buffer. For example, with at at 0, the header end at
                // 140 and Content-Length 5000, the answer is whole at 5144 bytes, and the next one
                // starts there.
                const qsizetype head = buffer.indexOf("\r\n\r\n", at);
                if (head < 0)
                    break;
                // Each answer is expected to carry Content-Length; its value is cut out between
                // the header name (16 bytes) and the line end.
                const qsizetype lengthAt = buffer.indexOf("Content-Length: ", at);
                const qsizetype lengthEnd = buffer.indexOf("\r\n", lengthAt);
                const qint64 length =
                    buffer.mid(lengthAt + 16, lengthEnd - lengthAt - 16).toLongLong();
                if (buffer.size() < head + 4 + length)
                    break;
                QVERIFY(buffer.mid(at, 12) == "HTTP/1.1 200");
                at = head + 4 + length;
                ++answers;
            }
            // Whole answers are dropped from the front, keeping the buffer small across 3000
            // answers.
            buffer.remove(0, at);
        }
        ::close(fd);
        QCOMPARE(answers, qint64(total));
        // Every request got its answer once, and every answer came whole and in order.
        QCOMPARE(answered.load(), total);
        // The hook is cleared before the captured counter goes out of scope.
        f.web->setBeforeJson(nullptr);
#endif
    }

    // A request that announces a body is answered as soon as its header is in, whatever
    // follows; blank lines in a body start nothing new.
    void bodiesAreRefusedAtTheHeader() {
        WebFixture f;
        auto s = connectFrom(f.port);
        // 100 MB is announced. The answer must come once the header is in, without waiting for the
        // body.
        s->write("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n");
        QByteArray chunk;
        for (int i = 0; i < 10; ++i)
            chunk += QByteArray(1000, 'b') + "\r\n\r\n";
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // Body is written until an answer header arrives, the socket closes, or 3 s pass.
        while (!got.contains("\r\n\r\n") && t.elapsed() < 3000 &&
               s->state() == QAbstractSocket::ConnectedState) {
            s->write(chunk);
            s->waitForReadyRead(20);
            got += s->readAll();
        }
        QVERIFY2(got.startsWith("HTTP/1.1 413"), got.left(200).constData());
        QVERIFY(got.contains("Connection: close"));
        QVERIFY(closedWithin(*s, 5000));
    }

    // What HTTP says about closing, and malformed or ambiguous requests.
    void standardAnswers_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        const QByteArray get = "GET /json/index HTTP/1.1\r\n";
        // HTTP/1.1 with a Host header and no Connection header stays open.
        QTest::newRow("kept alive") << get + "Host: x\r\n\r\n" << 200 << false;
        QTest::newRow("Connection: close") << get + "Host: x\r\nConnection: close\r\n\r\n"
                                           << 200 << true;
        // HTTP/1.0 closes unless keep-alive is asked for, and then the answer repeats the
        // keep-alive header.
        QTest::newRow("HTTP/1.0") << QByteArray("GET /json/index HTTP/1.0\r\n\r\n") << 200 << true;
        QTest::newRow("HTTP/1.0 keep-alive")
            << QByteArray("GET /json/index HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << 200
            << false;
        // Host must appear exactly once in HTTP/1.1. Every 400 row also closes the connection.
        QTest::newRow("two Host") << get + "Host: x\r\nHost: y\r\n\r\n" << 400 << true;
        QTest::newRow("no Host") << get + "\r\n" << 400 << true;
        QTest::newRow("no colon") << get + "Host: x\r\nX-Broken\r\n\r\n" << 400 << true;
        QTest::newRow("NUL") << get + "Host: x\r\nX-A: a" + QByteArray(1, '\0') + "b\r\n\r\n"
                             << 400 << true;
        QTest::newRow("two lengths")
            << get + "Host: x\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\n"
            << 400 << true;
        QTest::newRow("length -1") << get + "Host: x\r\nContent-Length: -1\r\n\r\n" << 400 << true;
        // 2^64 does not fit a 64-bit length and is refused as malformed.
        QTest::newRow("length 2^64")
            << get + "Host: x\r\nContent-Length: 18446744073709551616\r\n\r\n"
            << 400 << true;
        // A length together with chunked coding is ambiguous and gives 400. Chunked alone is
        // refused as a body, with 413.
        QTest::newRow("length and chunks")
            << get + "Host: x\r\nContent-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n"
            << 400 << true;
        QTest::newRow("chunks") << get + "Host: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                                << 413 << true;
        QTest::newRow("folded line") << get + "Host: x\r\nX-A: a\r\n b\r\n\r\n" << 400 << true;
        QTest::newRow("blank before colon") << get + "Host : x\r\n\r\n" << 400 << true;
        // An unknown HTTP version gets 505.
        QTest::newRow("HTTP/2.0") << QByteArray("GET / HTTP/2.0\r\nHost: x\r\n\r\n") << 505 << true;
        QTest::newRow("no version") << QByteArray("GET /\r\nHost: x\r\n\r\n") << 400 << true;
    }
    void standardAnswers() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(bool, closes);
        if (!m_shared)
            m_shared = std::make_unique<WebFixture>();
        auto s = connectFrom(m_shared->port);
        s->write(request);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        // Reads until the end of the answer's header, or 3 s.
        while (!got.contains("\r\n\r\n") && t.elapsed() < 3000) {
            s->waitForReadyRead(50);
            got += s->readAll();
        }
        QVERIFY2(got.startsWith("HTTP/1.1 " + QByteArray::number(status)), got.constData());
        // A close must come within 3 s. For kept connections, half a second without a close is
        // taken as open.
        QCOMPARE(closedWithin(*s, closes ? 3000 : 500), closes);
        if (closes)
            QVERIFY(got.contains("\r\nConnection: close\r\n"));
        if (request.startsWith("GET /json/index HTTP/1.0\r\nConnection: keep-alive"))
            QVERIFY(got.contains("\r\nConnection: keep-alive\r\n"));
    }

    void takenPortIsReportedAndTheChoiceIsKept() {
        WebFixture f;
        QTcpServer other;
        // Another listener holds the port on every address.
        QVERIFY(other.listen(QHostAddress::Any, 0));
        const quint16 taken = other.serverPort();
        f.web->stop();
        // start with an empty address returns the error text, and the server stays down.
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
        // Message boxes are answered OK automatically so apply can return.
        f.prompts.setAutoOk(true);
        // A failed start makes apply return false, keeping the dialog open, and shows the same
        // error text.
        QVERIFY(!dialog.apply());
        QCOMPARE(f.prompts.asked().last().text, error);
        QCOMPARE(f.prompts.asked().last().title, QStringLiteral("Vovize Viza"));
        // The probe takes a free port from the system and frees it again for the dialog.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 free = probe.serverPort();
        probe.close();
        dialog.txtPort->setValue(free);
        // The address entry is picked by its data, not its shown text.
        dialog.cmbAdress->setCurrentIndex(dialog.cmbAdress->findData("127.0.0.1"));
        QVERIFY(dialog.apply());
        QVERIFY(f.web->running());
        QVERIFY(
            dialog.lblAdress->text().contains(QStringLiteral("http://127.0.0.1:%1/").arg(free)));
        // A working choice is stored: on, port and address.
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
        // A new load reads the stored settings and starts the server on the same port.
        auto again = f.load();
        QVERIFY(WebService::of(again->competition()).running());
        QCOMPARE(WebService::of(again->competition()).port(), free);
        WebDialog off(WebService::of(again->competition()), f.prompts);
        // Switching off through the dialog stops the server and stores False.
        off.chkWebb->setChecked(false);
        QVERIFY(off.apply());
        QVERIFY(!WebService::of(again->competition()).running());
        QCOMPARE(f.settings().GetSetting("Web", "On"), QStringLiteral("False"));
    }

    void commandLineOption() {
        TempDeskFixture f;
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 free = probe.serverPort();
        probe.close();
        // /WEB: with a port starts the server on that port for this run.
        auto w = f.load({"/STIG:1", QStringLiteral("/WEB:%1").arg(free)});
        QVERIFY(WebService::of(w->competition()).running());
        QCOMPARE(WebService::of(w->competition()).port(), free);
        QCOMPARE(httpGet(free, "/").status, 200);
        // Not stored: the option is for this run.
        QCOMPARE(f.settings().GetSetting("Web", "On"), QString());
        w.reset();

        f.prompts.setAutoOk(true);
        // A port that is not a number is reported with the 1-65535 range and nothing starts.
        auto bad = f.load({"/WEB:port"});
        QVERIFY(!WebService::of(bad->competition()).running());
        QCOMPARE(
            f.prompts.asked().last().text,
            QStringLiteral("Resultatsidan kunde inte startas: \"port\" är ingen port (1-65535)."));
        bad.reset();
        // "/WEB:" alone is port 8080 (served, or reported when something else holds it), on
        // the stored address: here 127.0.0.1 only.
        f.settings().SaveSetting("Web", "Address", "127.0.0.1");
        f.settings().sync();
        auto plain = f.load({"/WEB:"});
        WebService& web = WebService::of(plain->competition());
        // Either it serves on 8080 at the stored address, or it reports that port, since something
        // else may hold 8080.
        QVERIFY(web.running() ? web.port() == 8080 && web.address() == "127.0.0.1"
                              : f.prompts.asked().last().text.contains("port 8080 "));
    }
};

// Builds the application the widgets need and runs every slot of the class.
QTEST_MAIN(TestWebServer)
#include "tst_webserver.moc"
