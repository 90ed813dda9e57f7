#include "web/boundedtcpserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

void refuse(QTcpSocket* socket, const QByteArray& status) {
    socket->write("HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    socket->readAll(); // nothing of it reaches the request parser
    socket->disconnectFromHost();
}

// Watches the bytes of one connection before the HTTP module parses them. The module reads all
// that has arrived on every readyRead, so each signal carries only new bytes.
class RequestWatch : public QObject {
public:
    RequestWatch(QTcpSocket* socket, const BoundedTcpServer::Limits& limits)
        : QObject(socket), m_socket(socket), m_limits(limits) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_socket->abort(); });
        m_timer.start(m_limits.requestTimeoutMs);
        // Connected before the module connects its own handler, so this runs first.
        connect(socket, &QTcpSocket::readyRead, this, &RequestWatch::onReadyRead);
    }

private:
    void onReadyRead() {
        if (m_refused) {
            m_socket->readAll();
            return;
        }
        const QByteArray chunk = m_socket->peek(m_socket->bytesAvailable());
        for (const char c : chunk) {
            ++m_bytes;
            if (!m_inRequest) {
                m_inRequest = true;
                m_timer.start(m_limits.requestTimeoutMs);
            }
            m_tail = (m_tail << 8) | quint8(c);
            if (c == '\n') {
                ++m_lines;
                // An empty line ends the header: "\r\n\r\n" or "\n\n".
                if ((m_tail & 0xffffffffu) == 0x0d0a0d0au || (m_tail & 0xffffu) == 0x0a0au) {
                    m_bytes = 0;
                    m_lines = 0;
                    m_inRequest = false;
                    m_timer.start(m_limits.idleTimeoutMs);
                }
            }
            if (m_bytes > m_limits.maxRequestBytes) {
                m_refused = true;
                refuse(m_socket, "413 Payload Too Large");
                return;
            }
            if (m_lines > m_limits.maxHeaderLines) {
                m_refused = true;
                refuse(m_socket, "431 Request Header Fields Too Large");
                return;
            }
        }
    }

    QTcpSocket* m_socket;
    BoundedTcpServer::Limits m_limits;
    QTimer m_timer;
    qint64 m_bytes = 0;
    int m_lines = 0;
    quint32 m_tail = 0;
    bool m_inRequest = false;
    bool m_refused = false;
};

} // namespace

BoundedTcpServer::BoundedTcpServer(QObject* parent) : BoundedTcpServer(Limits(), parent) {}

BoundedTcpServer::BoundedTcpServer(const Limits& limits, QObject* parent)
    : QTcpServer(parent), m_limits(limits) {}

void BoundedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Answers go out in several writes (status, headers, body): without this, Nagle's rule and
    // the client's delayed acknowledgement hold every answer back by tens of milliseconds.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_open >= m_limits.maxConnections) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        refuse(socket, "503 Service Unavailable");
        return;
    }
    ++m_open;
    QPointer<BoundedTcpServer> self(this);
    connect(socket, &QObject::destroyed, this, [self] {
        if (self)
            --self->m_open;
    });
    new RequestWatch(socket, m_limits);
    addPendingConnection(socket);
}
