/*
 * A small HTTP/1.x server on QTcpServer. listen opens the listening socket and bind hands each
 * pending socket to serve. readRequests cuts the socket's bytes into requests and passes each to
 * handleRequest, or to missingHandler when that returns false. An incomplete request's bytes wait
 * on the socket as a dynamic property between readyRead signals. A responder writes the status
 * line, headers and body in that order, and closes unless keep-alive.
 */
#include "httpfallback.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// What has arrived on a connection and not yet been taken as a request.
const char* const kBufferProperty = "vizaHttpBuffer";

// Codes not listed get "OK" below 400 and "Error" from 400 up: 302 gives "OK", 418 gives "Error".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return status < 400 ? QByteArray("OK") : QByteArray("Error");
    }
}

// Matching is exact and case-sensitive: "get" gives Unknown, which is passed on, not refused.
QHttpServerRequest::Method methodOf(const QByteArray& name) {
    using M = QHttpServerRequest::Method;
    static const QList<std::pair<QByteArray, M>> names = {
        {"GET", M::Get},     {"PUT", M::Put},         {"DELETE", M::Delete},
        {"POST", M::Post},   {"HEAD", M::Head},       {"OPTIONS", M::Options},
        {"PATCH", M::Patch}, {"CONNECT", M::Connect}, {"TRACE", M::Trace}};
    for (const auto& [text, method] : names)
        if (name == text)
            return method;
    return M::Unknown;
}

// Clearing the stored buffer keeps leftover bytes from being parsed again, and disconnectFromHost
// lets the written answer go out before the close.
void refuse(QTcpSocket* socket, int status) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                  "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    socket->setProperty(kBufferProperty, QByteArray());
    socket->disconnectFromHost();
}

} // namespace

// The first header whose name matches in any case wins, and a missing one gives an empty value.
QByteArray QHttpServerRequest::value(const QByteArray& key) const {
    for (const auto& [name, value] : m_headers)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray();
}

QHttpServerResponder::QHttpServerResponder(QTcpSocket* socket, bool keepAlive)
    : m_socket(socket), m_keepAlive(keepAlive) {}

QHttpServerResponder::~QHttpServerResponder() = default;

void QHttpServerResponder::writeStatusLine(StatusCode status) {
    if (!m_socket)
        return;
    const int code = int(status);
    m_socket->write("HTTP/1.1 " + QByteArray::number(code) + ' ' + reason(code) + "\r\n");
    if (!m_keepAlive)
        m_socket->write("Connection: close\r\n");
}

void QHttpServerResponder::writeHeader(const QByteArray& key, const QByteArray& value) {
    if (m_socket)
        m_socket->write(key + ": " + value + "\r\n");
}

// The empty line ends the header block, so every writeHeader must come before this call. Without
// keep-alive the socket closes once the body is out.
void QHttpServerResponder::writeBody(const QByteArray& body) {
    if (!m_socket)
        return;
    m_socket->write("\r\n");
    m_socket->write(body);
    if (!m_keepAlive)
        m_socket->disconnectFromHost();
}

void QHttpServerResponder::write(const QByteArray& body, const char* mimeType, StatusCode status) {
    writeStatusLine(status);
    writeHeader("Content-Type", mimeType);
    writeHeader("Content-Length", QByteArray::number(body.size()));
    writeBody(body);
}

QAbstractHttpServer::QAbstractHttpServer(QObject* parent) : QObject(parent) {}

// Returns the bound port, so a port of 0 reports the one the system chose. On failure the server
// is deleted and 0 comes back.
quint16 QAbstractHttpServer::listen(const QHostAddress& address, quint16 port) {
    auto* server = new QTcpServer(this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

void QAbstractHttpServer::bind(QTcpServer* server) {
    connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] {
        while (QTcpSocket* socket = server->nextPendingConnection())
            serve(socket);
    });
}

QHttpServerResponder QAbstractHttpServer::makeResponder(const QHttpServerRequest& request,
                                                        QTcpSocket* socket) {
    return QHttpServerResponder(socket, request.m_keepAlive);
}

void QAbstractHttpServer::serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // An aborted connection (the bounds' timer) may end without "disconnected": it goes too.
    connect(socket, &QAbstractSocket::stateChanged, socket,
            [socket](QAbstractSocket::SocketState state) {
                if (state == QAbstractSocket::UnconnectedState)
                    socket->deleteLater();
            });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
    // Bytes that arrived before readyRead was connected raise no new signal, so they are read now.
    if (socket->bytesAvailable() > 0)
        readRequests(socket);
}

void QAbstractHttpServer::readRequests(QTcpSocket* socket) {
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    for (;;) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        // The header block ends at whichever comes first, CRLF CRLF or a bare LF LF: "GET /
        // HTTP/1.1\n\n" gives end 14 and skip 2.
        qsizetype end = buffer.indexOf("\r\n\r\n");
        qsizetype skip = 4;
        const qsizetype bare = buffer.indexOf("\n\n");
        if (bare >= 0 && (end < 0 || bare < end)) {
            end = bare;
            skip = 2;
        }
        if (end < 0)
            break;
        QList<QByteArray> lines = buffer.left(end).split('\n');
        for (QByteArray& line : lines)
            if (line.endsWith('\r'))
                line.chop(1);
        const QList<QByteArray> first = lines.value(0).split(' ');
        // The request line must have three space-separated parts and a version starting "HTTP/1.":
        // "GET /a b HTTP/1.1" has four parts and gets 400.
        if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) {
            refuse(socket, 400);
            return;
        }
        QHttpServerRequest request;
        request.m_method = methodOf(first[0]);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0) {
                refuse(socket, 400);
                return;
            }
            request.m_headers.append(
                {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const QByteArray connection = request.value("connection").toLower();
        // HTTP/1.1 stays open unless the Connection value contains "close"; any other 1.x version
        // closes unless it contains "keep-alive".
        request.m_keepAlive = first[2] == "HTTP/1.1" ? !connection.contains("close")
                                                     : connection.contains("keep-alive");
        // Any Transfer-Encoding gets 501, so a body is only ever framed by Content-Length.
        if (!request.value("transfer-encoding").isEmpty()) {
            refuse(socket, 501);
            return;
        }
        bool lengthOk = true;
        const QByteArray lengthText = request.value("content-length");
        // No Content-Length means an empty body. A value that is not a number, or is negative,
        // gets 400.
        const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
        if (!lengthOk || length < 0) {
            refuse(socket, 400);
            return;
        }
        // The body (which the page never needs) must be all there before the answer.
        if (buffer.size() - end - skip < length)
            break;
        const QByteArray target = first[1];
        QUrl url = QUrl::fromEncoded(target);
        url.setScheme(QStringLiteral("http"));
        url.setHost(QString::fromLatin1(request.value("host").split(':').value(0)));
        if (url.host().isEmpty())
            url.setHost(socket->localAddress().toString());
        url.setPort(socket->localPort());
        request.m_url = url;
        request.m_body = buffer.mid(end + skip, length);
        // The used bytes are cut off, so a pipelined request that follows starts at the buffer's
        // front.
        buffer.remove(0, end + skip + length);
        if (!handleRequest(request, socket))
            missingHandler(request, socket);
    }
    // The loop only breaks for an incomplete request, and its bytes are kept here for the next
    // readyRead.
    socket->setProperty(kBufferProperty, buffer);
}
