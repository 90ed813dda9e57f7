#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

class ResultsServer;
class ResultsSource;

// The results page on a thread of its own, following the local database, as the windowed
// program serves it (web/webservice), without any window around it.
class ResultsWeb : public QObject {
    Q_OBJECT
public:
    ResultsWeb(QString programDir, std::function<QString()> databasePath,
               QObject* parent = nullptr);
    ~ResultsWeb() override;

    // Serves on the address (empty: every address) and port (0: any free one); the empty text
    // on success, else why not.
    QString start(const QString& address, quint16 port);
    void stop();
    quint16 port() const { return m_port; }

private:
    void followDatabase();

    QString m_programDir;
    std::function<QString()> m_databasePath;
    std::shared_ptr<ResultsSource> m_source;
    QThread m_thread;
    ResultsServer* m_server = nullptr;
    QTimer m_follow;
    quint16 m_port = 0;
};
