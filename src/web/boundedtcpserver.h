#pragma once

#include "web/httprequest.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <functional>

// An answer as the page server makes it; the connection adds the status line, the length and
// whether it stays open.
struct HttpReply {
    int status = 200;
    QByteArray headers; // "Name: value\r\n" lines
    QByteArray body;
    bool head = false; // HEAD: the headers of GET, no body
};

// The listening socket of the results page, and the HTTP/1.1 of its connections, with bounds on
// everything a client can make it hold: connections in all and from one address, the size and
// the lines of a request, answers not yet taken by the client, and how long a client may take
// to start, to finish a request or to stay idle. A client over a bound gets a short error
// answer and is disconnected, so a slow or hostile client holds little, and not for long.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    struct Limits {
        int maxConnections = 200;
        int maxConnectionsPerAddress = 16;
        qint64 maxRequestBytes = 16 * 1024;
        int maxHeaderLines = 100;
        // A connection's answers not yet sent: past either bound its requests wait unread.
        qint64 maxUnsentBytes = 256 * 1024;
        int maxAnswersInFlight = 32;
        int firstByteTimeoutMs = 3000; // a new connection that sends nothing
        int requestTimeoutMs = 10000;  // from the first byte of a request to its end
        int idleTimeoutMs = 30000;     // kept alive with nothing to do, or nothing taken
    };
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    BoundedTcpServer(const Limits& limits, Handler handler, QObject* parent = nullptr);

    const Limits& limits() const { return m_limits; }
    int openConnections() const { return m_open; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    Limits m_limits;
    Handler m_handler;
    int m_open = 0;
    QHash<QHostAddress, int> m_perAddress;
};
