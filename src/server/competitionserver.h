#pragma once

#include "server/serveroptions.h"
#include "server/unattendedowner.h"

#include <QObject>
#include <QTimer>
#include <memory>

class Environment;
class Exchange;
class QLockFile;
class ResultsWeb;

// The server's role for one competition's database folder without a window: the exchange
// loaded on the folder and driven by the same ticks as the main window's timers (numbering the
// desks' drops, applying them, answering start-number requests, the folder's logs), and the
// results page on the local database.
class CompetitionServer : public QObject {
    Q_OBJECT
public:
    explicit CompetitionServer(ServerOptions options, QObject* parent = nullptr);
    ~CompetitionServer() override;

    // Loads the folder and starts the ticks and the page; false with the reason when the
    // server cannot take the folder.
    bool start(QString& error);
    // Between two ticks: the ticks stop, the page stops, the local database is let go.
    void stop();

    quint16 webPort() const;
    const Exchange& exchange() const { return *m_exchange; }

private:
    bool prepareFolders(QString& error);

    ServerOptions m_options;
    UnattendedOwner m_owner;
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<Exchange> m_exchange;
    std::unique_ptr<QLockFile> m_lock;
    ResultsWeb* m_web = nullptr;
    // The main window's two exchange timers, with its intervals (its statistics timer only
    // refreshes the window).
    QTimer m_startNrTick;
    QTimer m_writeDbTick;
};
