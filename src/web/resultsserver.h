#pragma once

#include "web/boundedtcpserver.h"
#include "web/resultsreader.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <functional>
#include <memory>

// Where the page server finds the local database; the window side keeps it current (the
// database can be replaced or another one opened while the server runs).
class ResultsSource {
public:
    void setDatabase(const QString& path) {
        QMutexLocker lock(&m_mutex);
        m_path = path;
    }
    QString database() const {
        QMutexLocker lock(&m_mutex);
        return m_path;
    }

private:
    mutable QMutex m_mutex;
    QString m_path;
};

struct ResultsRoute;

// The read-only results page over HTTP: GET and HEAD only, every answer made at once from the
// local database through the reader's own connection. Pages and their JSON are kept per
// database state, so unchanged results cost one look at the transaction counter; a client that
// has the current state gets "304 Not Modified".
class ResultsServer : public QObject {
    Q_OBJECT
public:
    ResultsServer(std::shared_ptr<ResultsSource> source, QString programDir,
                  const BoundedTcpServer::Limits& limits = {}, QObject* parent = nullptr);
    ~ResultsServer() override;

    // Starts listening; false with the reason in errorText (a port that is taken, ...).
    bool start(const QHostAddress& address, quint16 port, QString& errorText);
    quint16 port() const;

    // Test seam: called on the server's thread before a JSON document is answered, with the
    // page's own path ("/json/stig/1/klass/1").
    std::function<void(const QString& path)> beforeJson;

private:
    struct Answer {
        int status = 200;
        QByteArray type;
        QByteArray body;
        bool followsDatabase = true; // ETag on the database state
        QByteArray etag;
        QByteArray headers;            // of the full answer
        QByteArray notModifiedHeaders; // of "304 Not Modified"
    };
    HttpReply respond(const HttpRequest& request);
    HttpReply answerFor(const HttpRequest& request);
    static HttpReply message(int status, const QString& title, const QString& text,
                             const QList<std::pair<QByteArray, QByteArray>>& extra = {});
    const Answer& answer(const ResultsRoute& route, const QString& version);
    Answer build(const ResultsRoute& route, const QString& version);

    std::shared_ptr<ResultsSource> m_source;
    ResultsReader m_reader;
    BoundedTcpServer* m_tcp;
    QString m_cacheVersion;
    QHash<QString, Answer> m_cache;
    Answer m_miss;
};
