#pragma once

#include "server/serveroptions.h"
#include "server/unattendedowner.h"

#include <QObject>
#include <memory>

class Competition;
class Environment;
class QLockFile;
class WebService;

// The server's role for one competition's database folder without a window: a Competition
// loaded on the folder with its own ticks (numbering the desks' drops, applying them, answering
// start-number requests, the folder's logs, the settings reload), and the results page on the
// local database. What the server adds is its own data folder and settings file, the checks of
// the folders, the lock that keeps a second server off the folder, and its log on stderr.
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

private:
    bool prepareFolders(QString& error);
    void startWeb();

    ServerOptions m_options;
    UnattendedOwner m_owner;
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<QLockFile> m_lock;
    // After the environment it refers to, so that it goes first.
    std::unique_ptr<Competition> m_competition;
    WebService* m_web = nullptr; // the competition's, while it serves
};
