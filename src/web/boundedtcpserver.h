#pragma once

#include <QTcpServer>

class QTcpSocket;

// The listening socket of the results page, with the bounds the HTTP module does not set
// itself: how many connections are open at once, how large one request may be (request line,
// headers and any body together), how many lines its header may have, and how long a client may
// take to send a request or stay idle. A client over a bound gets a short error answer and is
// disconnected, so a slow or hostile client holds nothing for long.
class BoundedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    struct Limits {
        int maxConnections = 200;
        qint64 maxRequestBytes = 16 * 1024;
        int maxHeaderLines = 100;
        int requestTimeoutMs = 10000; // from the first byte of a request to its end
        int idleTimeoutMs = 30000;    // a kept-alive connection with nothing to do
    };
    explicit BoundedTcpServer(QObject* parent = nullptr);
    explicit BoundedTcpServer(const Limits& limits, QObject* parent = nullptr);

    const Limits& limits() const { return m_limits; }
    int openConnections() const { return m_open; }

protected:
    void incomingConnection(qintptr handle) override;

private:
    Limits m_limits;
    int m_open = 0;
};
