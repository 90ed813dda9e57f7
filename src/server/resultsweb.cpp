/*
 * Runs the results page's ResultsServer on a thread of its own and keeps the shared ResultsSource
 * pointed at the current database path. start first stops any running server, points the source
 * once, starts the thread, and has the server listen there, blocking until it answers. Only on
 * success does the once-a-second follow timer start. stop reverses this, deleting the server on
 * its thread before the thread ends.
 */
#include "server/resultsweb.h"

#include "web/resultsserver.h"

#include <QHostAddress>

ResultsWeb::ResultsWeb(QString programDir, std::function<QString()> databasePath, QObject* parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_databasePath(std::move(databasePath)),
      m_source(std::make_shared<ResultsSource>()) {
    m_thread.setObjectName(QStringLiteral("ResultsPage"));
    m_follow.setInterval(1000);
    connect(&m_follow, &QTimer::timeout, this, &ResultsWeb::followDatabase);
}

ResultsWeb::~ResultsWeb() {
    stop();
}

QString ResultsWeb::start(const QString& address, quint16 port) {
    stop();
    QHostAddress host(QHostAddress::Any);
    // An empty address listens on every address. Text that QHostAddress cannot parse fails before
    // the thread is started.
    if (!address.isEmpty() && !host.setAddress(address))
        return QStringLiteral("\"") + address + QStringLiteral("\" är ingen adress.");
    // The source gets its database before the server can answer a first request.
    followDatabase();
    m_thread.start();
    auto* server = new ResultsServer(m_source, m_programDir);
    server->moveToThread(&m_thread);
    QString error;
    bool ok = false;
    // The server listens from its own thread, where it answers its clients.
    QMetaObject::invokeMethod(
        server, [&] { ok = server->start(host, port, error); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        // A server that could not listen is deleted on its thread and the thread ends, so a later
        // start begins from nothing.
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        return QStringLiteral("port ") + QString::number(port) +
               QStringLiteral(" går inte att använda (") + error + QLatin1Char(')');
    }
    m_server = server;
    m_port = server->port();
    m_follow.start();
    return QString();
}

void ResultsWeb::stop() {
    m_follow.stop();
    if (ResultsServer* server = m_server) {
        m_server = nullptr;
        // Deleted on its own thread: its sockets belong there.
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        m_port = 0;
    }
    m_thread.quit();
    m_thread.wait();
}

void ResultsWeb::followDatabase() {
    // Called every second by the timer, so the page follows a database path that changes while it
    // serves. Without a path function, the source gets the empty path.
    m_source->setDatabase(m_databasePath ? m_databasePath() : QString());
}
