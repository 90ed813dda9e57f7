/*
 * Accepts each connection, hands it to an HttpConnection and counts open connections in all and
 * per peer address. A connection over either bound gets 503 and is never counted. The counts drop
 * when the socket is destroyed.
 */
#include "web/boundedtcpserver.h"

#include "web/httpconnection.h"

#include <QPointer>
#include <QTcpSocket>

BoundedTcpServer::BoundedTcpServer(const Limits& limits, Handler handler, QObject* parent)
    : QTcpServer(parent), m_limits(limits), m_handler(std::move(handler)) {}

void BoundedTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Answers go out at once: without this, Nagle's rule and the client's delayed
    // acknowledgement hold a pipelined answer back by tens of milliseconds.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto* connection = new HttpConnection(socket, m_limits, m_handler);
    const QHostAddress peer = socket->peerAddress();
    // operator[] inserts a zero count for a new peer, and the refusal path removes it, so refused
    // addresses leave no entries.
    int& fromPeer = m_perAddress[peer];
    if (m_open >= m_limits.maxConnections || fromPeer >= m_limits.maxConnectionsPerAddress) {
        if (fromPeer == 0)
            m_perAddress.remove(peer);
        connection->turnAway();
        return;
    }
    ++m_open;
    ++fromPeer;
    // The sockets are this server's children and can be destroyed while it is; the guard then
    // skips the counts.
    QPointer<BoundedTcpServer> self(this);
    connect(socket, &QObject::destroyed, this, [self, peer] {
        if (!self)
            return;
        --self->m_open;
        auto it = self->m_perAddress.find(peer);
        if (it != self->m_perAddress.end() && --*it <= 0)
            self->m_perAddress.erase(it);
    });
}
