#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

class Competition;
class ResultsServer;
class ResultsSource;
class SettingsStore;

// The program's results page: switched on and off from the list window or the command line,
// kept in the settings store (section "Web"), and served from a thread of its own so that no
// client can hold up the competition's timers. It follows the competition's local database and
// needs no window: the windowed program and the headless server use the same service.
class WebService : public QObject {
    Q_OBJECT
public:
    struct Choice {
        bool on = false;
        QString address; // empty: all addresses
        quint16 port = 8080;
    };

    WebService(SettingsStore& settings, QString programDir, std::function<QString()> databasePath,
               QObject* parent = nullptr);
    ~WebService() override;

    // The service of the competition (made on first use, it goes with the competition).
    static WebService& of(Competition& competition);

    Choice storedChoice() const;
    void storeChoice(const Choice& choice);

    // Serves on the address and port; the empty text on success, else a message for the user.
    QString start(const QString& address, quint16 port);
    void stop();
    bool running() const { return m_server != nullptr; }
    quint16 port() const { return m_port; }
    QString address() const { return m_address; }
    // What to type in a browser: "http://<computer name>:8080/" and, when the name may not be
    // known on the site's network, the address too.
    QString addressText() const;

    // At start-up: "/WEB:<port>" ("/WEB:" alone: 8080) on the command line, or the stored
    // choice. The empty text or the message when it could not start.
    QString startAtLaunch(const QString& commandLine);

    // Test seam: runs on the server's thread before each JSON answer.
    void setBeforeJson(std::function<void(const QString& path)> hook);

    // The message for a port that cannot be used.
    static QString portTakenText(quint16 port, const QString& reason);

signals:
    void stateChanged();

private:
    void followDatabase();

    SettingsStore& m_settings;
    QString m_programDir;
    std::function<QString()> m_databasePath;
    std::shared_ptr<ResultsSource> m_source;
    QThread m_thread;
    ResultsServer* m_server = nullptr;
    QTimer m_follow;
    quint16 m_port = 0;
    QString m_address;
};
