/*
 * Runs nginx on the loopback address as a serving yardstick. `start` writes the given files under
 * a temporary folder and picks a free port. It then writes a configuration that keeps the pid
 * file, error log and temp paths inside that folder, launches nginx in the foreground and polls
 * until the port accepts connections. `port` and `processes` only mean something after a
 * successful `start`. The destructor stops the master and falls back to a kill after five seconds.
 */
#pragma once

// Debian's nginx serving fixed files on 127.0.0.1, as a yardstick for the results page: started
// with a configuration and temporary folders of its own (one worker, like the page's one
// thread), stopped by its process id.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

class StaticServer {
public:
    // Serves `files` (path under the root -> bytes) as "text/html; charset=utf-8".
    bool start(const QList<std::pair<QString, QByteArray>>& files) {
        const QString nginx = QStringLiteral("/usr/sbin/nginx");
        if (!QFile::exists(nginx) || !m_dir.isValid())
            return false;
        // Its workers may run as another user (nginx started by root): they must read the
        // files.
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                              QFileDevice::ExeOther;
        // Other users must be able to traverse the folder; otherwise workers running as a
        // different user cannot reach the files.
        QFile::setPermissions(m_dir.path(), readable);
        const QString root = m_dir.filePath(QStringLiteral("www"));
        for (const auto& [path, bytes] : files) {
            // The path is appended to the root unchanged, so it should begin with a slash:
            // "/index.html" becomes ".../www/index.html".
            const QString file = root + path;
            QDir().mkpath(QFileInfo(file).path());
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return false;
            out.close();
            for (QString dir = QFileInfo(file).path(); dir.startsWith(root);
                 dir = QFileInfo(dir).path())
                QFile::setPermissions(dir, readable);
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        // Port 0 lets the system choose a free port. The probe is closed again so nginx can bind
        // the same number.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = probe.serverPort();
        probe.close();
        const QString d = m_dir.path();
        QFile conf(d + QStringLiteral("/nginx.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // "daemon off" keeps nginx as the process QProcess started, so terminate reaches the
        // master. Here %1 is the folder, %2 the port and %3 the document root.
        conf.write(QStringLiteral("daemon off;\nworker_processes 1;\npid %1/nginx.pid;\n"
                                  "error_log %1/error.log;\nevents { worker_connections 512; }\n"
                                  "http {\n access_log off;\n keepalive_requests 10000000;\n "
                                  "keepalive_timeout 60s;\n client_body_temp_path %1/body;\n"
                                  " proxy_temp_path %1/proxy;\n fastcgi_temp_path %1/fastcgi;\n"
                                  " uwsgi_temp_path %1/uwsgi;\n scgi_temp_path %1/scgi;\n"
                                  " default_type \"text/html; charset=utf-8\";\n"
                                  " server {\n  listen 127.0.0.1:%2;\n  root %3;\n }\n}\n")
                       .arg(d)
                       .arg(m_port)
                       .arg(root)
                       .toUtf8());
        conf.close();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(nginx,
                        {QStringLiteral("-p"), d, QStringLiteral("-e"),
                         d + QStringLiteral("/error.log"), QStringLiteral("-c"), conf.fileName()});
        if (!m_process.waitForStarted(5000))
            return false;
        // Each try allows 100 ms to connect and then sleeps 50 ms, so the wait is at most about 15
        // seconds.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(100))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    quint16 port() const { return m_port; }
    // The master's and its workers' process ids.
    QList<qint64> processes() const {
        QList<qint64> ids{m_process.processId()};
        // The file lists direct child ids separated by spaces. If it cannot be opened, only the
        // master's id is returned.
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(m_process.processId()));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& id : children.readAll().simplified().split(' '))
                if (!id.isEmpty())
                    ids << id.toLongLong();
        return ids;
    }
    ~StaticServer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate(); // SIGTERM to its id: the master stops its worker
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

private:
    // Holds the document root, the configuration, the logs and nginx's temp folders.
    QTemporaryDir m_dir;
    QProcess m_process;
    // Stays 0 until `start` has picked a port.
    quint16 m_port = 0;
};
