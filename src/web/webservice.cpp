/*
 * Runs the results page on a thread of its own. start stops any running server, starts the thread,
 * creates a ResultsServer, moves it there and has it listen from that thread, waiting for the
 * outcome. A one-second timer copies the competition's database path into the shared
 * ResultsSource, which the server reads on each request. stop deletes the server on its own thread
 * and ends the thread. Settings live in the "Web" section, and startAtLaunch chooses between a
 * command-line port and the stored choice.
 */
#include "web/webservice.h"

#include "competition/competition.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/settingsstore.h"
#include "web/resultsserver.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace {

const QString kWeb = QStringLiteral("Web");

} // namespace

WebService::WebService(SettingsStore& settings, QString programDir,
                       std::function<QString()> databasePath, QObject* parent)
    : QObject(parent), m_settings(settings), m_programDir(std::move(programDir)),
      m_databasePath(std::move(databasePath)), m_source(std::make_shared<ResultsSource>()) {
    m_thread.setObjectName(QStringLiteral("ResultsPage"));
    m_follow.setInterval(1000);
    connect(&m_follow, &QTimer::timeout, this, &WebService::followDatabase);
}

WebService::~WebService() {
    stop();
}

WebService& WebService::of(Competition& competition) {
    // The service is a direct child of the competition and is found by type, so repeated calls
    // return the same one, and it is deleted with the competition.
    if (auto* existing = competition.findChild<WebService*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    Competition* c = &competition;
    return *new WebService(
        competition.env().settings(), competition.env().programDir(),
        [c] {
            const Exchange& x = c->exchange();
            // The path is empty unless the exchange reports the database as OK.
            return x.databaseOk ? x.JaktDB : QString();
        },
        &competition);
}

WebService::Choice WebService::storedChoice() const {
    Choice c;
    // Only the exact text "True" switches the page on. A missing setting or any other text leaves
    // it off.
    c.on = m_settings.GetSetting(kWeb, QStringLiteral("On")) == QLatin1String("True");
    c.address = m_settings.GetSetting(kWeb, QStringLiteral("Address"));
    bool ok = false;
    const uint port = m_settings.GetSetting(kWeb, QStringLiteral("Port")).toUInt(&ok);
    // The port stays 8080 unless the stored text is a number from 1 to 65535. "0" or "abc" keeps
    // 8080.
    if (ok && port >= 1 && port <= 65535)
        c.port = quint16(port);
    return c;
}

void WebService::storeChoice(const Choice& choice) {
    m_settings.SaveSetting(kWeb, QStringLiteral("On"),
                           choice.on ? QStringLiteral("True") : QStringLiteral("False"));
    m_settings.SaveSetting(kWeb, QStringLiteral("Address"), choice.address);
    m_settings.SaveSetting(kWeb, QStringLiteral("Port"), QString::number(choice.port));
    m_settings.sync();
}

QString WebService::portTakenText(quint16 port, const QString& reason) {
    return QStringLiteral("Resultatsidan kunde inte startas: port ") + QString::number(port) +
           QStringLiteral(" går inte att använda (") + reason +
           QStringLiteral(").\nPorten används kanske redan av ett annat program. Välj en annan "
                          "port.");
}

QString WebService::start(const QString& address, quint16 port) {
    stop();
    QHostAddress host(QHostAddress::Any);
    // An empty address listens on all addresses. A non-empty one must parse as an IP address, so a
    // host name fails here.
    if (!address.isEmpty() && !host.setAddress(address))
        return QStringLiteral("Resultatsidan kunde inte startas: ") + address +
               QStringLiteral(" är ingen adress på den här datorn.");
    // The source gets a path before the first request can arrive.
    followDatabase();
    m_thread.start();
    // The server is made without a parent, because Qt only moves objects that have no parent to
    // another thread.
    auto* server = new ResultsServer(m_source, m_programDir);
    server->moveToThread(&m_thread);
    QString error;
    bool ok = false;
    // The server listens from its own thread, where it answers its clients.
    QMetaObject::invokeMethod(
        server, [&] { ok = server->start(host, port, error); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        // The server that failed to listen is deleted on its own thread too. m_server stays null,
        // so running() is false.
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        return portTakenText(port, error);
    }
    m_server = server;
    m_port = server->port();
    m_address = address;
    m_follow.start();
    emit stateChanged();
    return QString();
}

void WebService::stop() {
    m_follow.stop();
    // m_server is cleared before deletion, so running() is already false. stateChanged is only
    // sent when a server was running.
    if (m_server) {
        ResultsServer* server = m_server;
        m_server = nullptr;
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        m_port = 0;
        emit stateChanged();
    }
    // The thread is ended even when no server was running.
    m_thread.quit();
    m_thread.wait();
}

void WebService::setBeforeJson(std::function<void(const QString& path)> hook) {
    // The hook is written on the server's thread while this thread waits. Nothing happens when no
    // server runs, and a later start makes a new server without the hook.
    if (ResultsServer* server = m_server)
        QMetaObject::invokeMethod(
            server, [server, hook] { server->beforeJson = hook; }, Qt::BlockingQueuedConnection);
}

void WebService::followDatabase() {
    m_source->setDatabase(m_databasePath ? m_databasePath() : QString());
}

QString WebService::addressText() const {
    if (!running())
        return QString();
    const QString port = QString::number(m_port);
    if (!m_address.isEmpty()) {
        const QHostAddress a(m_address);
        const QString host = a.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QLatin1Char('[') + m_address + QLatin1Char(']')
                                 : m_address;
        return QStringLiteral("http://") + host + QLatin1Char(':') + port + QLatin1Char('/');
    }
    QString text = QStringLiteral("http://") + QHostInfo::localHostName() + QLatin1Char(':') +
                   port + QLatin1Char('/');
    // Phones often cannot look up a computer's name: give its first network address too.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            text += QStringLiteral(" eller http://") + a.toString() + QLatin1Char(':') + port +
                    QLatin1Char('/');
            break;
        }
    }
    return text;
}

QString WebService::startAtLaunch(const QString& commandLine) {
    // The search ignores case. The port is the text up to the next space, so "/web:9000 /x" gives
    // 9000. A command-line port overrides the stored on/off and port but keeps the stored address,
    // and nothing is saved.
    const int at = commandLine.indexOf(QStringLiteral("/WEB:"), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const QString digits = commandLine.mid(at + 5).section(QLatin1Char(' '), 0, 0);
        bool ok = false;
        const uint port = digits.toUInt(&ok);
        // Empty text is tested before ok because toUInt fails on it. "/WEB:" alone means 8080.
        if (digits.isEmpty())
            return start(storedChoice().address, 8080);
        if (!ok || port < 1 || port > 65535)
            return QStringLiteral("Resultatsidan kunde inte startas: \"") + digits +
                   QStringLiteral("\" är ingen port (1-65535).");
        return start(storedChoice().address, quint16(port));
    }
    const Choice c = storedChoice();
    if (c.on)
        return start(c.address, c.port);
    return QString();
}
