#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private CUPS server for tests: its own cupsd with configuration, spool, cache, state and
// logs under a temporary folder, listening on its own socket, with one cups-pdf queue "pdf" as
// its default. While it runs, CUPS_SERVER and CUPS_SERVERROOT point this process (and the
// programs it starts) at it, so printing goes to the queue and nothing touches the machine's
// own CUPS set-up. cups-pdf writes every job as a PDF file into its output folder.
//
//     CupsServer cups;
//     if (!cups.start()) QSKIP(qPrintable(cups.errorString()));
//     cups.markOutput();
//     ... print ...
//     const QString pdf = cups.waitForPdf();   // the job's file, removed again by the fixture
//
// The destructor stops cupsd by its process id and restores the environment.
class CupsServer {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Starts cupsd and adds the default queue. False with errorString() when it cannot.
    bool start();
    void stop();
    bool isRunning() const;
    QString errorString() const { return m_error; }
    QString queueName() const { return QStringLiteral("pdf"); }

    // The folder cups-pdf writes into: its "Out" setting, with ${HOME} the home of the user
    // this runs as (/root when root).
    static QString outputFolder();

    // Remembers the PDF files already in the output folder; waitForPdf looks for newer ones.
    void markOutput();
    // Waits for a new, complete PDF file in the output folder and returns its path (empty after
    // the timeout). The fixture removes the files it returned when it is destroyed.
    QString waitForPdf(int timeoutMs = 60000);

    // Runs a CUPS command-line tool against this server; its exit code (-1 when it did not run).
    int run(const QString& program, const QStringList& args, QString* output = nullptr);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
    QString m_error;
    QSet<QString> m_before;
    QStringList m_found;
    QByteArray m_oldServer, m_oldServerRoot;
    bool m_hadServer = false, m_hadServerRoot = false;
    bool m_envSet = false;
};
