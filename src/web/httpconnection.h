#pragma once

#include "web/boundedtcpserver.h"

#include <QObject>
#include <QTimer>
#include <deque>

class QTcpSocket;

// One client connection of the page server: reads requests while the client takes its answers,
// answers them in turn, and closes as HTTP says (an error, "Connection: close", HTTP/1.0) or
// when a time bound runs out. Owned by its socket.
class HttpConnection : public QObject {
public:
    HttpConnection(QTcpSocket* socket, const BoundedTcpServer::Limits& limits,
                   const BoundedTcpServer::Handler& handler);

    // Answers with the status and closes; nothing the client sent is read as a request.
    void refuse(int status);
    // "503" to a connection over the server's bounds, before it has sent anything.
    void turnAway();

private:
    enum class Phase { FirstByte, InRequest, Idle, Closing };
    void onReadyRead();
    void pump();
    void answerWhatHasArrived();
    void write(int status, const QByteArray& headers, const QByteArray& body, bool close,
               bool sayKeepAlive = false, bool head = false);
    void onBytesWritten(qint64 bytes);
    void closeAfterAnswers();
    void finishClose();
    void setPhase(Phase phase);

    QTcpSocket* m_socket;
    const BoundedTcpServer::Limits m_limits;
    const BoundedTcpServer::Handler m_handler;
    HttpRequestReader m_reader;
    QTimer m_timer;
    Phase m_phase = Phase::FirstByte;
    bool m_writeShut = false;
    bool m_pumping = false;
    bool m_turnedAway = false;
    qint64 m_queued = 0;       // bytes of answers handed to the socket
    qint64 m_sent = 0;         // of those, taken by the system
    std::deque<qint64> m_ends; // where each answer not yet sent ends, in m_queued terms
};
