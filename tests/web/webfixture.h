#pragma once

// A started desk with its results page served on a free port of 127.0.0.1, and a plain HTTP
// client that sends exactly the bytes it is given.

#include "../lists/listfixture.h"
#include "competition/competition.h"
#include "web/webservice.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

struct HttpAnswer {
    int status = 0; // 0: no answer
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool closed = false; // the server closed the connection
    QByteArray header(const QByteArray& name) const {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    }
};

// Ends a connection as a browser does (no more requests), and waits until the server has closed
// its side too: the server counts the connections from each address, and Windows tells it of a
// close later than Linux, so a next connection could still find this one counted.
inline void closeAndWaitForServer(QTcpSocket& s, int timeoutMs = 2000) {
    if (s.state() != QAbstractSocket::ConnectedState)
        return;
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(s.socketDescriptor()), SD_SEND);
#else
    ::shutdown(int(s.socketDescriptor()), SHUT_WR);
#endif
    QElapsedTimer t;
    t.start();
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs) {
        s.waitForReadyRead(50);
        s.readAll();
    }
}

// Sends raw bytes and reads one answer (up to its Content-Length, or to the close).
inline HttpAnswer rawHttp(quint16 port, const QByteArray& request, int timeoutMs = 5000,
                          bool headOnly = false) {
    HttpAnswer a;
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(timeoutMs))
        return a;
    s.write(request);
    s.flush();
    QByteArray data;
    QElapsedTimer t;
    t.start();
    qint64 need = -1;
    int headerEnd = -1;
    while (t.elapsed() < timeoutMs) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(100)) {
            if (s.state() != QAbstractSocket::ConnectedState) {
                a.closed = true;
                break;
            }
        }
        data += s.readAll();
        if (headerEnd < 0 && (headerEnd = int(data.indexOf("\r\n\r\n"))) >= 0) {
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            a.status = lines.value(0).split(' ').value(1).toInt();
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const int colon = int(line.indexOf(':'));
                if (colon > 0)
                    a.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
            }
            need = (headOnly || a.status == 304) ? 0 : a.header("Content-Length").toLongLong();
        }
        if (headerEnd >= 0 && data.size() - (headerEnd + 4) >= need)
            break;
    }
    if (headerEnd >= 0)
        a.body = data.mid(headerEnd + 4);
    closeAndWaitForServer(s);
    return a;
}

inline HttpAnswer httpGet(quint16 port, const QByteArray& path,
                          const QByteArray& extra = QByteArray()) {
    return rawHttp(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n");
}

struct WebFixture : ListFixture {
    WebService* web = nullptr;
    quint16 port = 0;
    WebFixture() {
        web = &WebService::of(w->competition());
        const QString error = web->start(QStringLiteral("127.0.0.1"), 0);
        if (!error.isEmpty())
            qWarning("the results page did not start: %s", qPrintable(error));
        port = web->port();
    }
};
