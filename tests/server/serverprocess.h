#pragma once

#include "support/childprocess.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>

// viza-server as a process of its own, as systemd starts it: no display, no platform plugin
// named, its own data folder. Stopped by its own process id; it ends with the test in any case.
class ServerProcess {
public:
    ServerProcess(QString folder, QString dataDir, QString name = QStringLiteral("SRV"))
        : m_folder(std::move(folder)), m_dataDir(std::move(dataDir)), m_name(std::move(name)) {
        QTcpServer probe; // a free port for the results page
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    ~ServerProcess() { kill(); }

    static QString binary() {
        return qEnvironmentVariable("VIZA_BUILD_DIR") + QStringLiteral("/viza-server");
    }

    // The environment of a machine without a display: nothing tells Qt of a screen.
    static QProcessEnvironment headlessEnvironment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "QT_QPA_PLATFORM_PLUGIN_PATH", "COMPUTERNAME"})
            env.remove(QLatin1String(name));
        return env;
    }

    QStringList arguments() const {
        return {QStringLiteral("--folder"),      m_folder,
                QStringLiteral("--data"),        m_dataDir,
                QStringLiteral("--name"),        m_name,
                QStringLiteral("--web-address"), QStringLiteral("127.0.0.1"),
                QStringLiteral("--web-port"),    QString::number(m_port)};
    }

    bool start() {
        m_process = std::make_unique<QProcess>();
        endWithTest(*m_process);
        m_process->setProcessEnvironment(headlessEnvironment());
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(m_dataDir + QStringLiteral(".stderr"), QIODevice::Append);
        QDir().mkpath(m_dataDir);
        m_process->start(binary(), arguments());
        return m_process->waitForStarted(10000);
    }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }

    // SIGKILL, by its own id.
    void kill() {
        if (!running())
            return;
        m_process->kill();
        m_process->waitForFinished(10000);
    }
    // SIGTERM, as systemd stops it: true when it ended by itself with exit code 0.
    bool terminate(int ms = 30000) {
        if (!running())
            return false;
        m_process->terminate();
        if (!m_process->waitForFinished(ms)) {
            kill();
            return false;
        }
        return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    }
    QByteArray stderrText() const {
        QFile f(m_dataDir + QStringLiteral(".stderr"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The shared objects the running process has mapped.
    QByteArray maps() const {
        QFile f(QStringLiteral("/proc/%1/maps").arg(pid()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Peak resident memory (VmHWM) in kB, 0 when unknown.
    long peakRssKb() const {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        return 0;
    }

    quint16 port() const { return m_port; }
    const QString& dataDir() const { return m_dataDir; }

    // One GET on 127.0.0.1: the status code (0 when there was no answer) and the body.
    int get(const QByteArray& path, QByteArray* body = nullptr, int ms = 3000) const {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (!s.waitForConnected(ms))
            return 0;
        s.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray all;
        QElapsedTimer t;
        t.start();
        while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
            s.waitForReadyRead(100);
            all += s.readAll();
        }
        all += s.readAll();
        const int end = all.indexOf("\r\n\r\n");
        if (!all.startsWith("HTTP/1.1 ") || end < 0)
            return 0;
        if (body)
            *body = all.mid(end + 4);
        return all.mid(9, 3).toInt();
    }

private:
    QString m_folder;
    QString m_dataDir;
    QString m_name;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};
