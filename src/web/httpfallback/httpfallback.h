#pragma once

// A small stand-in for the part of Qt HTTP Server that the results page uses (the abstract
// server, the request, the responder), for builds whose Qt has no HTTP Server module: Debian's
// source of that module cannot be had for the Windows tool chain here. Only GET-style requests
// with an optional Content-Length body; no chunked bodies, no upgrades. The names are the
// module's own, so the server code is the same with either.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <utility>

class QTcpServer;
class QTcpSocket;

class QHttpServerRequest {
public:
    enum class Method {
        Unknown = 0x0000,
        Get = 0x0001,
        Put = 0x0002,
        Delete = 0x0004,
        Post = 0x0008,
        Head = 0x0010,
        Options = 0x0020,
        Patch = 0x0040,
        Connect = 0x0080,
        Trace = 0x0100,
    };

    Method method() const { return m_method; }
    QUrl url() const { return m_url; }
    // The value of a header, whose name is matched without regard to case.
    QByteArray value(const QByteArray& key) const;
    QList<std::pair<QByteArray, QByteArray>> headers() const { return m_headers; }
    QByteArray body() const { return m_body; }

private:
    friend class QAbstractHttpServer;
    Method m_method = Method::Unknown;
    QUrl m_url;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    bool m_keepAlive = true;
};

class QHttpServerResponder {
public:
    enum class StatusCode : int { Ok = 200, NotModified = 304, NotFound = 404 };

    QHttpServerResponder(QHttpServerResponder&&) = default;
    ~QHttpServerResponder();

    void writeStatusLine(StatusCode status = StatusCode::Ok);
    void writeHeader(const QByteArray& key, const QByteArray& value);
    // Ends the header and sends the body; a request that asked for it then closes.
    void writeBody(const QByteArray& body);
    // A whole answer: status line, type, length and body.
    void write(const QByteArray& body, const char* mimeType, StatusCode status = StatusCode::Ok);

private:
    friend class QAbstractHttpServer;
    QHttpServerResponder(QTcpSocket* socket, bool keepAlive);
    QPointer<QTcpSocket> m_socket;
    bool m_keepAlive;
};

class QAbstractHttpServer : public QObject {
    Q_OBJECT
public:
    explicit QAbstractHttpServer(QObject* parent = nullptr);

    // Serves the connections the listening server takes from now on.
    void bind(QTcpServer* server);
    // Listens on a server of its own; the port, or 0 when it cannot listen.
    quint16 listen(const QHostAddress& address = QHostAddress::Any, quint16 port = 0);

protected:
    virtual bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) = 0;
    virtual void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) = 0;
    static QHttpServerResponder makeResponder(const QHttpServerRequest& request,
                                              QTcpSocket* socket);

private:
    void serve(QTcpSocket* socket);
    void readRequests(QTcpSocket* socket);
};
