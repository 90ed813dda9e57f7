#include "web/httpconnection.h"

#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

QByteArray statusLine(int status) {
    const char* reason = "Error";
    switch (status) {
    case 200:
        reason = "OK";
        break;
    case 304:
        reason = "Not Modified";
        break;
    case 400:
        reason = "Bad Request";
        break;
    case 404:
        reason = "Not Found";
        break;
    case 405:
        reason = "Method Not Allowed";
        break;
    case 413:
        reason = "Payload Too Large";
        break;
    case 431:
        reason = "Request Header Fields Too Large";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    case 505:
        reason = "HTTP Version Not Supported";
        break;
    default:
        break;
    }
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
}

const int kLingerMs = 2000;    // after the last answer of a closed connection
const int kDoorLingerMs = 200; // after "503" to a connection over a bound: a flood of them
                               // must not hold sockets for long
const qint64 kReadChunk = 16 * 1024;

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const BoundedTcpServer::Limits& limits,
                               const BoundedTcpServer::Handler& handler)
    : QObject(socket), m_socket(socket), m_limits(limits), m_handler(handler),
      m_reader({limits.maxRequestBytes, limits.maxHeaderLines}) {
    // What the system has received stays there while the answers wait: the client's own
    // sending stops instead of this process's memory growing.
    socket->setReadBufferSize(kReadChunk);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_socket->abort();
        m_socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    setPhase(Phase::FirstByte);
}

void HttpConnection::setPhase(Phase phase) {
    m_phase = phase;
    switch (phase) {
    case Phase::FirstByte:
        m_timer.start(m_limits.firstByteTimeoutMs);
        break;
    case Phase::InRequest:
        m_timer.start(m_limits.requestTimeoutMs);
        break;
    case Phase::Idle:
        m_timer.start(m_limits.idleTimeoutMs);
        break;
    case Phase::Closing:
        m_timer.start(m_limits.idleTimeoutMs);
        break;
    }
}

void HttpConnection::turnAway() {
    m_turnedAway = true;
    refuse(503);
}

void HttpConnection::refuse(int status) {
    write(status, QByteArray(), QByteArray(), true);
}

void HttpConnection::write(int status, const QByteArray& headers, const QByteArray& body,
                           bool close, bool sayKeepAlive, bool head) {
    QByteArray out;
    out.reserve(200 + headers.size() + body.size());
    out += statusLine(status);
    out += headers;
    if (status != 304)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    else if (sayKeepAlive)
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    if (!head)
        out += body;
    m_socket->write(out);
    m_queued += out.size();
    m_ends.push_back(m_queued);
    if (close)
        closeAfterAnswers();
}

void HttpConnection::pump() {
    if (m_phase == Phase::Closing) {
        m_socket->read(kReadChunk); // what comes after the end is thrown away
        return;
    }
    if (m_pumping)
        return;
    m_pumping = true;
    answerWhatHasArrived();
    m_pumping = false;
}

void HttpConnection::onReadyRead() {
    pump();
    // The answers go out now, not on the next turn of the event loop. Only here: a flush while
    // the socket reports a write (bytesWritten) leaves the rest of its buffer unsent.
    if (m_socket->bytesToWrite() > 0 && m_phase != Phase::Closing)
        m_socket->flush();
}

void HttpConnection::answerWhatHasArrived() {
    char buffer[kReadChunk];
    while (m_phase != Phase::Closing) {
        // The socket does not report writes made while it reports one: what has gone out is
        // what it no longer holds.
        const qint64 sent = m_queued - m_socket->bytesToWrite();
        while (!m_ends.empty() && m_ends.front() <= sent)
            m_ends.pop_front();
        // The client takes its answers before more of its requests are read.
        if (m_socket->bytesToWrite() >= m_limits.maxUnsentBytes ||
            int(m_ends.size()) >= m_limits.maxAnswersInFlight)
            break;
        HttpRequest request;
        const auto result = m_reader.next(request);
        if (result == HttpRequestReader::Result::Request) {
            const HttpReply a = m_handler(request);
            write(a.status, a.headers, a.body, !request.keepAlive, request.http10, a.head);
            if (request.keepAlive)
                setPhase(m_reader.inRequest() ? Phase::InRequest : Phase::Idle);
            continue;
        }
        if (result == HttpRequestReader::Result::Error) {
            refuse(m_reader.errorStatus());
            break;
        }
        const qint64 n = m_socket->read(buffer, kReadChunk);
        if (n <= 0)
            break;
        m_reader.feed(buffer, n);
        // The request time runs from its first byte, however slowly the rest comes.
        if (m_phase != Phase::InRequest)
            setPhase(Phase::InRequest);
    }
}

void HttpConnection::onBytesWritten(qint64) {
    if (m_phase == Phase::Closing) {
        if (m_socket->bytesToWrite() == 0)
            finishClose();
        return;
    }
    // A client that takes its answers is busy, not idle.
    if (m_phase == Phase::Idle)
        setPhase(Phase::Idle);
    pump();
}

void HttpConnection::closeAfterAnswers() {
    setPhase(Phase::Closing);
    if (m_socket->bytesToWrite() == 0)
        finishClose();
}

void HttpConnection::finishClose() {
    if (m_writeShut)
        return;
    m_writeShut = true;
    // Half-close, then read and drop what the client still sends for a moment: closing with
    // unread bytes would reset the connection and could take the answer with it.
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(m_socket->socketDescriptor()), SD_SEND);
#else
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
#endif
    m_timer.start(m_turnedAway ? kDoorLingerMs : kLingerMs);
    while (m_socket->bytesAvailable() > 0)
        m_socket->read(kReadChunk);
}
